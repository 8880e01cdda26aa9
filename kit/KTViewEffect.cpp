#include "KTViewEffect.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

KTViewEffect::KTViewEffect(QObject* parent) : QGraphicsOpacityEffect(parent) {}

KTViewEffect* KTViewEffect::of(QWidget* widget) {
    auto* e = qobject_cast<KTViewEffect*>(widget->graphicsEffect());
    if (!e) {
        const auto* plain = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        const double opacity = plain ? plain->opacity() : 1.0;
        e = new KTViewEffect(widget);
        e->setOpacity(opacity);
        widget->setGraphicsEffect(e);
    }
    return e;
}

void KTViewEffect::dropIfIdentity(QWidget* widget) {
    auto* e = qobject_cast<KTViewEffect*>(widget->graphicsEffect());
    if (e && e->isIdentity())
        widget->setGraphicsEffect(nullptr);
}

void KTViewEffect::setScale(double scale) {
    setTransform(QTransform::fromScale(scale, scale));
}

void KTViewEffect::setTransform(const QTransform& transform) {
    m_transform = transform;
    updateBoundingRect();
    update();
}

void KTViewEffect::setClip(const QRectF& rect, double radius) {
    m_clip = rect;
    m_clipRadius = qMax(0.0, radius);
    update();
}

QTransform KTViewEffect::aboutCentre(const QRectF& source) const {
    const QPointF c = source.center();
    return QTransform::fromTranslate(-c.x(), -c.y()) * m_transform * QTransform::fromTranslate(c.x(), c.y());
}

QRectF KTViewEffect::boundingRectFor(const QRectF& r) const {
    if (m_transform.isIdentity())
        return r;
    return r.united(aboutCentre(r).mapRect(r));
}

void KTViewEffect::draw(QPainter* painter) {
    const double alpha = opacity();
    if (alpha <= 0.0)
        return;
    if (m_transform.isIdentity() && m_clip.isEmpty()) {
        if (alpha >= 1.0) {
            drawSource(painter);
            return;
        }
    }
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * alpha);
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
