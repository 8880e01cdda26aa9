#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSize>

// Draws a blurred shadow along a path into an image, the way a drawing context with a shadow
// set would: the shape is filled (even-odd) and optionally stroked in opaque black, and every
// drawn pixel casts a shadow of the given colour, offset and blur radius. An inner shadow clips
// to the path and draws the region outside it, so only the shadow falling inside shows.
struct KOShadowSpec {
    QPainterPath path;
    QColor color = Qt::black; // alpha already applied
    double blurRadius = 0;
    QPointF offset;
    bool inner = false;
    bool stroke = false;
    bool drawShape = true; // false: the shadow alone
    double borderWidth = 0;

    bool operator==(const KOShadowSpec& o) const {
        return path == o.path && color == o.color && blurRadius == o.blurRadius && offset == o.offset &&
               inner == o.inner && stroke == o.stroke && drawShape == o.drawShape &&
               borderWidth == o.borderWidth;
    }
};

class KOShadowPainter {
public:
    static QImage render(const KOShadowSpec& spec, const QSize& size, qreal devicePixelRatio);
    // Blurs the alpha of a premultiplied image in place (three box passes, close to a gaussian
    // with sigma = radius / 2).
    static void blur(QImage& image, double radius);
};
