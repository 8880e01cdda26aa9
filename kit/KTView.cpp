/*
 * Stores alpha, transform and background colour as dynamic properties on the widget itself, so the
 * getters return what was set, however it ends up drawn. Drawing takes a different path for each:
 * alpha goes through a graphics effect, the background through the palette or the widget's own
 * painting, and a transform only requests a repaint in which the widget must apply it. A null
 * widget is accepted throughout and gives a neutral result.
 */
#include "KTView.h"

#include "KTBoxView.h"
#include "KTImageView.h"
#include "KTViewEffect.h"

#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QVariant>
#include <QWidget>

static const char* const kAlphaKey = "kt_alpha";
static const char* const kTransformKey = "kt_transform";
static const char* const kBackgroundKey = "kt_backgroundColor";

void KTView::setAlpha(QWidget* widget, double alpha) {
    if (!widget)
        return;
    // Values outside the range are pulled in before they are stored: 1.3 is kept, and read back,
    // as 1.
    alpha = std::clamp(alpha, 0.0, 1.0);
    widget->setProperty(kAlphaKey, alpha);
    auto* effect = widget->graphicsEffect();
    if (auto* drawn = qobject_cast<KTViewEffect*>(effect)) {
        drawn->setOpacity(alpha);
        KTViewEffect::dropIfIdentity(widget);
        return;
    }
    if (alpha >= 1.0) {
        if (qobject_cast<QGraphicsOpacityEffect*>(effect))
            widget->setGraphicsEffect(nullptr);
        return;
    }
    // A widget holds one graphics effect, and setting another deletes the first, so an unrelated
    // one stays. alpha() still returns the stored value, say 0.4, although nothing fades.
    if (effect && !qobject_cast<QGraphicsOpacityEffect*>(effect))
        return;
    KTViewEffect::of(widget)->setOpacity(alpha);
}

double KTView::alpha(const QWidget* widget) {
    if (!widget)
        return 1.0;
    const QVariant v = widget->property(kAlphaKey);
    return v.isValid() ? v.toDouble() : 1.0;
}

void KTView::setTransform(QWidget* widget, const QTransform& transform) {
    if (!widget)
        return;
    widget->setProperty(kTransformKey, QVariant::fromValue(transform));
    widget->update();
}

QTransform KTView::transform(const QWidget* widget) {
    if (!widget)
        return {};
    const QVariant v = widget->property(kTransformKey);
    return v.isValid() ? v.value<QTransform>() : QTransform();
}

QTransform KTView::transformAboutCenter(const QTransform& transform, const QRectF& rect) {
    const QPointF c = rect.center();
    // Products of QTransform apply from left to right: centre to origin, transform, then back.
    // Scaling by 2 in a 100 by 100 rect at the origin keeps (50, 50) in place and moves (0, 0) to
    // (-50, -50).
    return QTransform::fromTranslate(-c.x(), -c.y()) * transform * QTransform::fromTranslate(c.x(), c.y());
}

void KTView::setBackgroundColor(QWidget* widget, const QColor& color) {
    if (!widget)
        return;
    widget->setProperty(kBackgroundKey, color);
    // A box paints the colour itself, inside its corners and border; an image view inside its
    // corners, under the image.
    if (qobject_cast<KTBoxView*>(widget) || qobject_cast<KTImageView*>(widget)) {
        widget->update();
        return;
    }
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    // With alpha 0 the fill is switched off, so what lies behind the widget shows through.
    widget->setAutoFillBackground(color.alpha() > 0);
    widget->update();
}

QColor KTView::backgroundColor(const QWidget* widget) {
    if (!widget)
        return Qt::transparent;
    const QVariant v = widget->property(kBackgroundKey);
    if (v.isValid())
        return v.value<QColor>();
    // Without a stored colour, the palette's counts only if the widget really fills itself with
    // it.
    return widget->autoFillBackground() ? widget->palette().color(QPalette::Window) : QColor(Qt::transparent);
}

QPixmap KTView::snapshot(QWidget* widget) {
    if (!widget)
        return {};
    return widget->grab();
}

bool KTView::isOutOfSight(const QWidget* widget) {
    // A hidden widget gives false, so a false result does not mean that the widget can be seen.
    return widget && widget->isVisible() && widget->visibleRegion().isEmpty();
}

QRect KTView::frameIn(const QWidget* widget, const QWidget* target) {
    if (!widget)
        return {};
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
    // Goes through window coordinates, which takes both widgets to be in the same window: a widget
    // at (30, 40) there and a target at (10, 10) give (20, 30). Without a target the result stays
    // in window coordinates.
    const QPoint inTarget = target ? target->mapFrom(target->window(), topLeft) : topLeft;
    return QRect(inTarget, widget->size());
}
