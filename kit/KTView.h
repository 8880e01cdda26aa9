#pragma once

#include <QColor>
#include <QPixmap>
#include <QTransform>

class QWidget;

// Per-widget visual state the phone gave every view and Qt widgets lack: an alpha that covers the
// whole widget tree, a transform the widget draws itself with, and a background colour.
class KTView {
public:
    // Alpha for a widget and its children: the one alpha of the app. Below 1 the widget is drawn
    // through its KTViewEffect (an opacity effect that may also carry a drawn transform and clip);
    // when nothing is left to draw the effect is removed again so that fully opaque widgets pay
    // nothing. A widget that carries an unrelated graphics effect keeps it and is drawn opaque.
    static void setAlpha(QWidget* widget, double alpha);
    static double alpha(const QWidget* widget);

    // A transform (scale, rotation, translation about the widget's centre) that the widget applies
    // when it paints; widgets of the kit that draw content (snapshots, images) honour it, and
    // app widgets read it in their paintEvent through transform(). Setting it repaints.
    static void setTransform(QWidget* widget, const QTransform& transform);
    static QTransform transform(const QWidget* widget);
    // The transform as a painter needs it: about the centre of rect.
    static QTransform transformAboutCenter(const QTransform& transform, const QRectF& rect);
    static QTransform scale(double sx, double sy) { return QTransform::fromScale(sx, sy); }

    // A filled background in colour (transparent colours allowed): square, filled by Qt, or
    // painted by a KTBoxView inside its curved corners and border.
    static void setBackgroundColor(QWidget* widget, const QColor& color);
    static QColor backgroundColor(const QWidget* widget);

    // The widget and its children as they are drawn now, at the screen's device pixel ratio.
    static QPixmap snapshot(QWidget* widget);

    // Geometry of widget in the coordinates of target (which need not be an ancestor).
    static QRect frameIn(const QWidget* widget, const QWidget* target);

    // Shown, yet with nothing of it on screen: scrolled away inside an ancestor (a page of a
    // paged scroll view that is not in front) or covered by an opaque widget. Movements there
    // are not seen, so they may jump to where they end and clocks may stand until the widget is
    // painted again.
    static bool isOutOfSight(const QWidget* widget);
};
