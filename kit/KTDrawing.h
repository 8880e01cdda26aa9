#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

// Drawing helpers for what layers did on the phone: rounded chosen corners, borders, shadows,
// gradients and masks by path.
class KTDrawing {
public:
    enum Corner : int {
        CornerTopLeft = 1,
        CornerTopRight = 2,
        CornerBottomLeft = 4,
        CornerBottomRight = 8,
        CornerAll = 15,
        CornerTop = CornerTopLeft | CornerTopRight,
        CornerBottom = CornerBottomLeft | CornerBottomRight,
    };

    // A rectangle with the chosen corners rounded.
    static QPainterPath roundedPath(const QRectF& rect, double radius, int corners = CornerAll);
    static void fillRounded(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                            int corners = CornerAll);
    // A border of width inside rect (as a layer's border is drawn inside its bounds).
    static void strokeRounded(QPainter& p, const QRectF& rect, double radius, double width,
                              const QColor& color, int corners = CornerAll);

    // A soft shadow of path: offset, blur radius and colour (its alpha times opacity). Draw it
    // before the shape itself; the painter must allow drawing blur pixels around path.
    static void drawShadow(QPainter& p, const QPainterPath& path, const QPointF& offset, double blur,
                           const QColor& color, double opacity = 1.0);
    // The same shadow on a widget through a graphics effect (a widget carries one effect: not
    // together with KTView::setAlpha below 1).
    static void applyShadow(QWidget* widget, const QPointF& offset, double blur, const QColor& color,
                            double opacity = 1.0);

    // A gradient across rect from start to end given in unit coordinates ((0,0) top-left,
    // (1,1) bottom-right), colours at locations (evenly spread when locations is empty).
    static QLinearGradient linearGradient(const QRectF& rect, const QPointF& start, const QPointF& end,
                                          const QList<QColor>& colors, const QList<double>& locations = {});

    // Clips widget (and its children) to path. Masks are not antialiased: for smooth round
    // corners draw them in paintEvent instead.
    static void setMaskPath(QWidget* widget, const QPainterPath& path);

    // A gaussian-like blur (three box passes) of image by radius pixels.
    static QImage blurred(const QImage& image, double radius);
    // An image filled with colour (bar backgrounds and the like).
    static QImage imageWithColor(const QColor& color, const QSize& size = QSize(1, 1));
};
