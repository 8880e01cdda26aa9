/*
 * Plays a looping animation in a small widget that lets mouse events through. Display-link ticks
 * add up elapsed time in tick(), which advances m_frame, has renderFrame() rasterise it into
 * m_image and asks for a repaint; paintEvent() then draws that image. The two ends share
 * m_suspended: tick() stops the clock while the widget is out of sight, and the next paint starts
 * it again.
 */
#include "KOCurveMarkerView.h"

#include <QFile>
#include <QPainter>
#include <rlottie.h>

#include "KTAnimator.h"

KOCurveMarkerView::KOCurveMarkerView(const QString& animationName, QWidget* parent)
    : QWidget(parent), m_link(new KTDisplayLink([this](qint64, qint64 since) { tick(since); }, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    QFile file(QStringLiteral(":/animations/%1.json").arg(animationName));
    if (file.open(QIODevice::ReadOnly)) {
        m_animation =
            rlottie::Animation::loadFromData(file.readAll().toStdString(), animationName.toStdString());
        if (m_animation) {
            // tick() divides by both values, so the frame count is at least 1 and a rate of zero
            // or less becomes 25.
            m_totalFrames = qMax<size_t>(1, m_animation->totalFrame());
            m_frameRate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 25;
        }
    }
    resize(30, 30);
}

KOCurveMarkerView::~KOCurveMarkerView() = default;

void KOCurveMarkerView::play() {
    if (m_playing)
        return;
    m_playing = true;
    m_suspended = false;
    m_sinceFrame = 0;
    m_link->start();
}

void KOCurveMarkerView::tick(qint64 sinceLastMs) {
    // Out of sight (the status page scrolled away) the marker stops its clock until it is
    // painted again.
    if (isVisible() && visibleRegion().isEmpty()) {
        m_link->stop();
        // m_playing stays true, so play() would return early; the restart is left to paintEvent().
        m_suspended = true;
        return;
    }
    // One frame of the animation for every frame interval of its own that has passed.
    const qint64 interval = qMax<qint64>(KTAnimator::FrameInterval, qint64(1000.0 / m_frameRate));
    m_sinceFrame += sinceLastMs;
    if (m_sinceFrame < interval)
        return;
    m_frame = (m_frame + size_t(m_sinceFrame / interval)) % m_totalFrames;
    // The remainder carries over: at a 40 ms interval, 90 ms gathered moves two frames on and
    // keeps 10 ms.
    m_sinceFrame %= interval;
    renderFrame();
    update();
}

void KOCurveMarkerView::stop() {
    m_playing = false;
    // Cleared so that a later paint does not restart the link.
    m_suspended = false;
    m_link->stop();
    m_frame = 0;
    renderFrame();
    update();
}

void KOCurveMarkerView::renderFrame() {
    if (!m_animation || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (m_image.size() != px)
        m_image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage is uninitialised and a reused one still holds the previous frame.
    m_image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_image.bits()), size_t(px.width()),
                             size_t(px.height()), size_t(m_image.bytesPerLine()));
    m_animation->renderSync(m_frame, surface);
    // Makes drawImage() fit the widget's logical size; size() still counts device pixels, as the
    // comparisons here and in paintEvent() expect.
    m_image.setDevicePixelRatio(dpr);
}

void KOCurveMarkerView::paintEvent(QPaintEvent*) {
    if (m_suspended) {
        m_suspended = false;
        m_link->start();
    }
    // Covers a first paint before any tick, and a changed size or pixel ratio.
    if (m_image.isNull() || m_image.size() != (QSizeF(size()) * devicePixelRatioF()).toSize())
        renderFrame();
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_image);
}
