/*
 * Paints a shadow inside a path from a cached picture. The setters and a resize mark the picture
 * stale and ask for a repaint; the next paint, or a direct call of renderedImage, then has
 * KOShadowPainter draw it once, however many values changed in between.
 */
#include "widgets/KOInnerShadowLayer.h"

#include <QPainter>

#include "widgets/KOShadowPainter.h"

KOInnerShadowLayer::KOInnerShadowLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KOInnerShadowLayer::setKo_shadowPath(const QPainterPath& path) {
    m_path = path;
    invalidate();
}
void KOInnerShadowLayer::setKo_shadowColor(const QColor& color) {
    m_color = color;
    invalidate();
}
void KOInnerShadowLayer::setKo_shadowOpacity(double opacity) {
    m_opacity = opacity;
    invalidate();
}
void KOInnerShadowLayer::setKo_shadowRadius(double radius) {
    m_radius = radius;
    invalidate();
}
void KOInnerShadowLayer::setKo_shadowOffset(const QSizeF& offset) {
    m_offset = offset;
    invalidate();
}

void KOInnerShadowLayer::invalidate() {
    m_dirty = true;
    update();
}

QImage KOInnerShadowLayer::renderedImage() {
    const qreal dpr = devicePixelRatioF();
    // The size test also catches a change of pixel ratio, which goes through no setter.
    if (m_dirty || m_cache.size() != size() * dpr) {
        KOShadowSpec s;
        s.path = m_path;
        QColor c = m_color.isValid() ? m_color : QColor(Qt::transparent);
        // Opacity scales the colour's own alpha: 0.5 at opacity 0.5 gives 0.25. It starts at 0, so
        // the shadow stays invisible until an opacity is set.
        c.setAlphaF(c.alphaF() * float(qBound(0.0, m_opacity, 1.0)));
        s.color = c;
        s.blurRadius = m_radius;
        s.offset = QPointF(m_offset.width(), m_offset.height());
        s.inner = true;
        s.drawShape = false;
        m_cache = KOShadowPainter::render(s, size(), dpr);
        m_dirty = false;
    }
    return m_cache;
}

void KOInnerShadowLayer::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, renderedImage());
}

void KOInnerShadowLayer::resizeEvent(QResizeEvent*) {
    invalidate();
}
