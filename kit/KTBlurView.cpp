#include "KTBlurView.h"

#include "KTDrawing.h"

#include <QPainter>

KTBlurView::KTBlurView(Style style, QWidget* parent) : QWidget(parent), m_style(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void KTBlurView::setStyle(Style style) {
    m_style = style;
    update();
}

void KTBlurView::setBlurRadius(double radius) {
    m_radius = radius;
    rebuild();
}

void KTBlurView::setIntensity(double intensity) {
    m_intensity = std::clamp(intensity, 0.0, 1.0);
    update();
}

void KTBlurView::setSourcePixmap(const QPixmap& pixmap) {
    m_explicitSource = !pixmap.isNull();
    m_source = pixmap;
    rebuild();
}

void KTBlurView::updateBackdrop() {
    if (m_explicitSource || !parentWidget() || m_grabbing || size().isEmpty())
        return;
    // Grab what the parent draws under us, without us in it.
    m_grabbing = true;
    const bool wasVisible = isVisible();
    if (wasVisible)
        setVisible(false);
    // Everything the window draws there, not just the parent: the parent is often a clear mask.
    QWidget* top = window();
    m_source = top->grab(QRect(mapTo(top, QPoint(0, 0)), size()));
    if (wasVisible)
        setVisible(true);
    m_grabbing = false;
    rebuild();
}

void KTBlurView::rebuild() {
    // Blurring is the costly part and only a paint shows it: a view built but not yet on screen
    // (a page beside the one in front, a sheet not yet opened) never pays for it.
    m_blurred = QImage();
    m_blurPending = !m_source.isNull();
    update();
}

const QImage& KTBlurView::blurredSource() {
    if (m_blurPending) {
        m_blurPending = false;
        const qreal dpr = m_source.devicePixelRatio();
        m_blurred = KTDrawing::blurred(m_source.toImage(), m_radius * dpr);
        m_blurred.setDevicePixelRatio(dpr);
    }
    return m_blurred;
}

void KTBlurView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_grabbing)
        updateBackdrop();
}

void KTBlurView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible() && !m_grabbing)
        updateBackdrop();
}

void KTBlurView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_source.isNull() && m_intensity < 1.0)
        p.drawPixmap(rect(), m_source);
    if (const QImage& blurred = blurredSource(); !blurred.isNull()) {
        p.setOpacity(m_intensity);
        p.drawImage(rect(), blurred);
    }
    QColor tint;
    switch (m_style) {
    case StyleExtraLight:
        tint = QColor(255, 255, 255, 200);
        break;
    case StyleLight:
        tint = QColor(255, 255, 255, 90);
        break;
    case StyleDark:
        tint = QColor(20, 20, 20, 130);
        break;
    case StyleProminent:
        // A denser frost than light: the page beneath reads as shapes, not as text.
        tint = QColor(255, 255, 255, 170);
        break;
    }
    p.setOpacity(m_intensity);
    p.fillRect(rect(), tint);
}
