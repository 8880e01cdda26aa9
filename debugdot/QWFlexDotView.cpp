/*
 * Turns mouse events on a button that covers the dot into taps and drags, and lets the dot dim and
 * tuck away after a delay. eventFilter tells the two apart: a drag goes through locationChange, a
 * plain click reaches cBtnClicked. Both brighten the dot and schedule a fade step, a drag only on
 * release, and that step runs changeStatus. m_center and m_alpha take their target values at once
 * while the animations catch up, so decisions use the target and animations start from what is
 * visible.
 */
#include "QWFlexDotView.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>

#include "KTAnimator.h"
#include "KTLog.h"
#include "KTPhoneProfile.h"
#include "QWDebugExplorerPage.h"
#include "QWDebugLogBuffer.h"

namespace {
constexpr qint64 kFadeDelayMs = 3000;
constexpr double kTouchedAlpha = 0.8;
constexpr double kDimAlpha = 0.3;
// How far the finger moves before a press on the dot turns into a drag.
constexpr double kPanSlop = 4;
} // namespace

QWFlexDotView::QWFlexDotView(const QRect& frame, QWidget* parent, ShowExplorer showExplorer)
    : QWidget(parent), m_showExplorer(std::move(showExplorer)) {
    setGeometry(frame);
    // Taken as QRectF because QRect::center() works on whole pixels: the frame (0, 200, 60, 60)
    // gives (30, 230) here, but (29, 229) there.
    m_center = QRectF(frame).center();
    QWDebugLogBuffer::install();
    initViews();
}

QWFlexDotView::~QWFlexDotView() {
    for (auto& h : m_fadeSteps)
        h.cancel();
}

// Each component is 0.5 plus up to 254/255. A draw of 100 gives about 0.89, while 128 gives just
// over 1 and is cut to 1, so the colours lean bright.
QColor QWFlexDotView::randomDotColor() {
    auto component = [] { return double(QRandomGenerator::global()->generate() % 255) / 255.0 + 0.5; };
    const double r = component(), g = component(), b = component();
    return QColor::fromRgbF(float(qMin(1.0, r)), float(qMin(1.0, g)), float(qMin(1.0, b)), 1.0f);
}

void QWFlexDotView::initViews() {
    m_color = randomDotColor();
    setAttribute(Qt::WA_TranslucentBackground);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(m_alpha);
    setGraphicsEffect(m_opacity);

    m_cBtn = new QPushButton(this);
    m_cBtn->setGeometry(0, 0, width(), height());
    m_cBtn->setFlat(true);
    m_cBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_cBtn->setCursor(Qt::PointingHandCursor);
    m_cBtn->installEventFilter(this);
    connect(m_cBtn, &QPushButton::clicked, this, [this] {
        // A release that ends a drag must not also count as a tap.
        if (!m_panning)
            cBtnClicked();
    });
    scheduleFade();
}

QSizeF QWFlexDotView::screenSize() const {
    const auto& phone = KTPhoneProfile::current();
    return QSizeF(phone.width, phone.height);
}

int QWFlexDotView::pendingFadeSteps() const {
    int n = 0;
    for (const auto& h : m_fadeSteps)
        n += h.isActive() ? 1 : 0;
    return n;
}

void QWFlexDotView::scheduleFade() {
    // Only finished handles are dropped, to keep the list from growing. Waiting steps stay, so
    // taps at 0 s and 2 s lead to steps at 3 s and 5 s.
    std::erase_if(m_fadeSteps, [](const KTTimerHandle& h) { return !h.isActive(); });
    m_fadeSteps.push_back(KTScheduler::shared().after(
        kFadeDelayMs, [this] { changeStatus(); }, this));
}

void QWFlexDotView::cBtnClicked() {
    KTLog::debug(QStringLiteral("QWFlexDotView"), QStringLiteral("tap tap tap"));
    animateAlpha(kTouchedAlpha, 0);
    if (m_showExplorer)
        m_showExplorer(window());
    else
        QWDebugExplorerPage::showOver(window());

    const QSizeF screen = screenSize();
    const double w = width(), h = height();
    QPointF c = m_center;
    // Exact comparison works because tuckPoint assigns exactly 0 or the screen size. With a 60
    // wide dot, a centre of (0, 230) moves to (30, 230). A corner tucks sideways only, so
    // correcting one axis is enough.
    if (c.x() == 0)
        c.setX(w / 2);
    else if (c.x() == screen.width())
        c.setX(screen.width() - w / 2);
    else if (c.y() == 0)
        c.setY(h / 2);
    else if (c.y() == screen.height())
        c.setY(screen.height() - h / 2);
    setCenterNow(c);
    // Comes after the explorer has opened, so that the dot ends up above a page in the same
    // window.
    raise();
    scheduleFade();
}

void QWFlexDotView::locationChange(PanState state, QPointF p) {
    switch (state) {
    case PanStateBegan:
        // Without this a step left from an earlier touch could dim and tuck the dot under the
        // finger; the release starts a new countdown.
        for (auto& h : m_fadeSteps)
            h.cancel();
        m_fadeSteps.clear();
        animateAlpha(kTouchedAlpha, 0);
        break;
    case PanStateChanged:
        setCenterNow(p);
        break;
    case PanStateEnded:
        scheduleFade();
        animateCenter(snapPoint(p, size(), screenSize()), 300);
        break;
    default:
        break; // cancelled or failed: stay where the last move put it, bright, with no fade
    }
}

// Away from the edges tuckPoint returns the same centre, so the dot only dims.
void QWFlexDotView::changeStatus() {
    animateAlpha(kDimAlpha, 1000);
    animateCenter(tuckPoint(m_center, size(), screenSize()), 500);
}

// The screen half picks the side. Top and bottom win when the centre is within h / 2 + 40 of them
// and at least w / 2 + 20 from that side. For a 60 by 60 dot on 390 by 844, (100, 60) rests at
// (100, 30) and (100, 400) at (30, 400).
QPointF QWFlexDotView::snapPoint(QPointF p, QSizeF dot, QSizeF screen) {
    const double w = dot.width(), h = dot.height(), W = screen.width(), H = screen.height();
    if (p.x() <= W / 2) {
        if (p.y() <= h / 2 + 40 && p.x() >= w / 2 + 20)
            return {p.x(), h / 2};
        if (p.y() >= H - h / 2 - 40 && p.x() >= w / 2 + 20)
            return {p.x(), H - h / 2};
        if (p.x() < w / 2 + 20 && p.y() > H - h / 2)
            return {w / 2, H - h / 2};
        // Only the top needs a limit here: any y beyond H - h / 2 has already returned through the
        // bottom or the corner case.
        return {w / 2, p.y() < h / 2 ? h / 2 : p.y()};
    }
    if (p.y() <= h / 2 + 40 && p.x() < W - w / 2 - 20)
        return {p.x(), h / 2};
    if (p.y() >= H - 40 - h / 2 && p.x() < W - w / 2 - 20)
        return {p.x(), H - h / 2};
    if (p.x() > W - w / 2 - 20 && p.y() < h / 2)
        return {W - w / 2, h / 2};
    return {W - w / 2, p.y() > H - h / 2 ? H - h / 2 : p.y()};
}

// Puts the centre on the screen edge itself, which leaves half the dot visible. For a 60 by 60 dot
// on 390 by 844, (30, 400) becomes (0, 400), (100, 30) becomes (100, 0), and the corner (30, 30)
// becomes (0, 30).
QPointF QWFlexDotView::tuckPoint(QPointF c, QSizeF dot, QSizeF screen) {
    const double w = dot.width(), h = dot.height(), W = screen.width(), H = screen.height();
    double x = c.x(), y = c.y();
    if (c.x() < w / 2 + 20)
        x = 0;
    else if (c.x() > W - 20 - w / 2)
        x = W;
    if (c.y() < h / 2 + 40)
        y = 0;
    else if (c.y() > H - 40 - h / 2)
        y = H;
    // In a corner the dot tucks sideways only.
    if ((x == 0 || x == W) && (y == 0 || y == H))
        y = c.y();
    return {x, y};
}

void QWFlexDotView::setCenterNow(QPointF c) {
    // A snap or tuck still running would otherwise go on moving the dot away from c.
    KTAnimator::stopAll(this, "center");
    m_center = c;
    move((c - QPointF(width() / 2.0, height() / 2.0)).toPoint());
}

void QWFlexDotView::animateCenter(QPointF c, qint64 ms) {
    // Read from the geometry, since m_center may already hold the target of an unfinished move.
    const QPointF from = QRectF(geometry()).center();
    m_center = c;
    const QPointF half(width() / 2.0, height() / 2.0);
    KTAnimator::animate(this, "center", ms, KTTiming::linear(), [this, from, c, half](double t) {
        // Eases in and out over linear time: a quarter of the way through, the dot has covered
        // about 0.16 of the distance, and at half time exactly half.
        const double eased = t * t * (3 - 2 * t);
        move((from + (c - from) * eased - half).toPoint());
    });
}

void QWFlexDotView::animateAlpha(double a, qint64 ms) {
    const double from = m_opacity->opacity();
    m_alpha = a;
    // Stopped before the immediate case too, or a running dim would overwrite the opacity set
    // there.
    KTAnimator::stopAll(this, "alpha");
    if (ms <= 0) {
        m_opacity->setOpacity(a);
        return;
    }
    KTAnimator::value(this, "alpha", from, a, ms, KTTiming::linear(),
                      [this](double value) { m_opacity->setOpacity(value); });
}

void QWFlexDotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

bool QWFlexDotView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_cBtn)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        m_pressed = true;
        m_panning = false;
        m_pressPos = e->scenePosition();
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed)
            break;
        const QPointF inWindow = window()->mapFromGlobal(e->globalPosition());
        // manhattanLength() adds both axes, so a move of (3, 1) is still a tap and (3, 2) starts a
        // drag.
        if (!m_panning && (e->scenePosition() - m_pressPos).manhattanLength() > kPanSlop) {
            m_panning = true;
            locationChange(PanStateBegan, inWindow);
        }
        // Also runs for the move that started the drag, so the dot centres on the finger straight
        // away.
        if (m_panning)
            locationChange(PanStateChanged, inWindow);
        return m_panning;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        m_pressed = false;
        if (m_panning) {
            locationChange(PanStateEnded, window()->mapFromGlobal(e->globalPosition()));
            // Let the button see the release so it leaves its pressed state, but no click.
            m_cBtn->setDown(false);
            m_panning = false;
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QWFlexDotView* QWFlexDotView::installOnce(QWidget* window) {
    static bool installed = false;
    if (installed || !window)
        return nullptr;
    // Set only once a window is given, so a call with null does not use up the single
    // installation.
    installed = true;
    auto* dot = new QWFlexDotView(QRect(0, 200, 60, 60), window);
    dot->show();
    dot->raise();
    return dot;
}
