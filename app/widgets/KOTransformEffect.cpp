/*
 * Paints a widget's picture with an alpha, a transform about its centre and an optional rounded
 * clip. The setters store their value and request a repaint, in which draw() skips the source,
 * passes it through or paints it as a pixmap. aboutCentre() serves both draw() and
 * boundingRectFor(), so the area reported to Qt covers the transformed picture.
 */
#include "widgets/KOTransformEffect.h"

#include <QPainter>
#include <QPainterPath>

KOTransformEffect::KOTransformEffect(QObject* parent) : QGraphicsEffect(parent) {}

void KOTransformEffect::setOpacity(double opacity) {
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

void KOTransformEffect::setScale(double scale) {
    setTransform(QTransform::fromScale(scale, scale));
}

void KOTransformEffect::setTransform(const QTransform& transform) {
    m_transform = transform;
    // Qt has to be told that boundingRectFor() now gives another result; alpha and clip do not
    // affect it.
    updateBoundingRect();
    update();
}

void KOTransformEffect::setClip(const QRectF& rect, double radius) {
    m_clip = rect;
    m_clipRadius = qMax(0.0, radius);
    update();
}

QTransform KOTransformEffect::aboutCentre(const QRectF& source) const {
    const QPointF c = source.center();
    // The leftmost factor applies first: at scale 2 about (50, 20), the corner (0, 0) goes to
    // (-50, -20), (-100, -40), then (-50, -20).
    return QTransform::fromTranslate(-c.x(), -c.y()) * m_transform * QTransform::fromTranslate(c.x(), c.y());
}

QRectF KOTransformEffect::boundingRectFor(const QRectF& r) const {
    if (m_transform.isIdentity())
        return r;
    return r.united(aboutCentre(r).mapRect(r));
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
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setTransform(aboutCentre(src), true);
    if (!m_clip.isEmpty()) {
        QPainterPath clip;
        clip.addRoundedRect(m_clip.translated(src.topLeft()), m_clipRadius, m_clipRadius);
        painter->setClipPath(clip, Qt::IntersectClip);
    }
    painter->drawPixmap(offset, pm);
    painter->restore();
}
