#include "widgets/KOTransformEffect.h"

#include <QPainter>

KOTransformEffect::KOTransformEffect(QObject* parent) : QGraphicsEffect(parent) {}

void KOTransformEffect::setOpacity(double opacity) {
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

void KOTransformEffect::setScale(double scale) {
    m_scale = qMax(0.0, scale);
    updateBoundingRect();
    update();
}

QRectF KOTransformEffect::boundingRectFor(const QRectF& r) const {
    if (m_scale <= 1.0)
        return r;
    const QPointF c = r.center();
    return QRectF(c.x() - r.width() * m_scale / 2, c.y() - r.height() * m_scale / 2, r.width() * m_scale,
                  r.height() * m_scale);
}

void KOTransformEffect::draw(QPainter* painter) {
    if (m_opacity <= 0.0)
        return;
    if (isIdentity()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = src.center();
    painter->translate(c);
    painter->scale(m_scale, m_scale);
    painter->translate(-c);
    painter->drawPixmap(offset, pm);
    painter->restore();
}
