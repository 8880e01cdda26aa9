/*
 * Advances a progress value by a fixed step on a repeating scheduler tick and paints it as an arc
 * over a grey track. m_progress drives the percentage label and decides when the ring is full;
 * m_strokeEnd grows by the same step and drives the arc. The owner's calls change the step, the
 * callbacks or the timer, and later ticks and repaints pick that up. When the ring fills, a
 * time-out callback that is still set takes precedence over the completion block.
 */
#include "binding/KODeviceBindingProgressView.h"

#include <KTFont.h>
#include <KTImage.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

KODeviceBindingProgressView::KODeviceBindingProgressView(const QRect& frame, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    const int w = frame.width();
    const int h = frame.height();
    m_progressLabel = new QLabel(QStringLiteral("0%"), this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->setFont(KTFont::font(QStringLiteral("Rubik-Regular"), 24));
    m_progressLabel->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_progressLabel->setGeometry(0, h / 2 - 25, w, 50);
    startTimer();
}

KODeviceBindingProgressView::~KODeviceBindingProgressView() {
    m_timer.cancel();
}

void KODeviceBindingProgressView::startTimer() {
    // The period is 0.1 * 1000 = 100 ms, and each tick adds 1/1200, so 600 ticks (60 s) show 50%.
    m_timer = KTScheduler::shared().every(
        qint64(kTimeInterval * 1000), [this] { progressAuto(); }, this);
}

void KODeviceBindingProgressView::timeoutWithCallback(std::function<void()> callback) {
    m_timeoutCallback = std::move(callback);
}

void KODeviceBindingProgressView::toFinish(std::function<void()> complete) {
    // Dropping the time-out first is what lets the full ring reach m_complete in progressAuto.
    m_timeoutCallback = nullptr;
    // Spreads what is left over ten ticks: at 0.4 the step becomes 0.6 * 0.1 = 0.06. Only the step
    // changes here, so a paused or stopped ring does not start moving.
    m_progressInterval = (1.0 - m_progress) * kTimeInterval;
    if (complete)
        m_complete = std::move(complete);
}

void KODeviceBindingProgressView::invalidateTimer() {
    m_timeoutCallback = nullptr;
    // Clearing the pause mark as well keeps a later continuTimer from reviving a stopped ring.
    m_paused = false;
    m_timer.cancel();
    m_timer = KTTimerHandle();
}

// Unlike invalidateTimer this keeps the time-out callback, so a resumed ring can still report it.
// A ring that is not ticking is not marked as paused.
void KODeviceBindingProgressView::pauseTimer() {
    if (!m_timer.isActive())
        return;
    m_timer.cancel();
    m_paused = true;
}

void KODeviceBindingProgressView::continuTimer() {
    // Only a paused ring resumes; a stopped one stays stopped.
    if (!m_paused)
        return;
    m_paused = false;
    // One step is taken at once instead of after a full period; the timer is then restarted only
    // if that step did not fill the ring.
    progressAuto();
    if (m_progress < 1.0 && !m_timer.isActive())
        startTimer();
}

void KODeviceBindingProgressView::progressAuto() {
    m_progress += m_progressInterval;
    // A hair of slack so that ten equal tenths land on full rather than a rounding tick later.
    if (m_progress < 1.0 - 1e-9) {
        m_strokeEnd += m_progressInterval;
    } else {
        m_progress = 1.0;
        m_strokeEnd = 1.0;
        if (m_timeoutCallback) {
            // The local copy stays valid while it runs, even if the callback calls
            // invalidateTimer, which empties the member.
            auto callback = m_timeoutCallback;
            callback();
            invalidateTimer();
        } else {
            invalidateTimer();
            if (m_complete) {
                auto complete = m_complete;
                complete();
            }
        }
    }
    m_progressLabel->setText(QString::number(std::round(m_progress * 100.0), 'f', 0) + QLatin1Char('%'));
    update();
}

void KODeviceBindingProgressView::bindingSuccess() {
    m_backName = QStringLiteral("add_process_ok");
    // An empty pixmap makes the next paint load the picture for the new name.
    m_backImage = QPixmap();
    m_backShown = true;
    m_progressLabel->hide();
    m_arcShown = true;
    update();
}

void KODeviceBindingProgressView::bindingFail() {
    m_backName = QStringLiteral("add_process_bg_failed");
    m_backImage = QPixmap();
    m_backShown = true;
    m_progressLabel->hide();
    m_arcShown = false;
    update();
}

void KODeviceBindingProgressView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    if (m_backShown) {
        if (m_backImage.isNull())
            m_backImage = KTImage::named(m_backName);
        if (!m_backImage.isNull()) {
            // The logical size centres the picture correctly on high-density screens too.
            const QSizeF size = m_backImage.deviceIndependentSize();
            p.drawPixmap(QPointF((w - size.width()) / 2, (height() - size.height()) / 2), m_backImage);
        }
    }
    // The inset is half the 5-wide pen, so the stroke stays inside the widget. The height also
    // comes from the width, so the ring is a circle at the top of the frame.
    const QRectF circle(2.5, 2.5, w - 5, w - 5);
    QPen track(QColor(0xF5, 0xF6, 0xF8), 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    if (m_arcShown) {
        QPen arc(QColor(0xFF, 0x3F, 0x00), 5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arc);
        // A quarter gives -360 * 0.25 = -90 degrees and ends at three o'clock. Below 0.001, as at
        // the start, a round dot at twelve o'clock stands in for the arc.
        const double fraction = std::clamp(m_strokeEnd, 0.0, 1.0);
        QPainterPath path;
        // Qt counts angles anticlockwise from three o'clock; the ring grows clockwise from twelve.
        path.arcMoveTo(circle, 90);
        path.arcTo(circle, 90, -360.0 * fraction);
        if (fraction < 0.001)
            p.drawPoint(QPointF(w / 2, 2.5));
        else
            p.drawPath(path);
    }
}
