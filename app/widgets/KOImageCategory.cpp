/*
 * Makes and reshapes images measured in points, with the scale carried as the image's device pixel
 * ratio. Most operations share one path: canvas() allocates a transparent image, a QPainter draws
 * on it in points, and the source's scale is kept; cropping copies pixels instead. fittedRect()
 * works out where an image goes for a content mode, and drawInRect() and the resize that takes a
 * mode build on it. A null source image or an empty requested size gives a null image.
 */
#include "KOImageCategory.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

namespace {

// A blank, transparent canvas of size points at scale.
QImage canvas(const QSizeF& size, double scale) {
    // Rounds up so that a fractional size is covered: 10.2 points at scale 2 are 20.4 pixels and
    // become 21. Subtracting 1e-6 keeps floating-point noise just above a whole number from adding
    // a pixel.
    const QSize pixels(qMax(1, int(std::ceil(size.width() * scale - 1e-6))),
                       qMax(1, int(std::ceil(size.height() * scale - 1e-6))));
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Set before a painter opens on the image, so that callers draw in points rather than pixels.
    out.setDevicePixelRatio(scale);
    return out;
}

// Counts a ratio of 0 or less as 1, so that callers can divide by the result.
double scaleOf(const QImage& image) {
    return image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
}

// A rectangle with only the chosen corners rounded.
QPainterPath roundedPath(const QRectF& r, int corners, double radius) {
    QPainterPath path;
    // Two corners share a side, so the radius stops at half the shorter one: a 100 by 40 rectangle
    // asked for 30 gets 20. A negative radius becomes 0.
    const double rad = qMax(0.0, qMin(radius, qMin(r.width(), r.height()) / 2));
    const bool tl = corners & KOImageCategory::RectCornerTopLeft;
    const bool tr = corners & KOImageCategory::RectCornerTopRight;
    const bool bl = corners & KOImageCategory::RectCornerBottomLeft;
    const bool br = corners & KOImageCategory::RectCornerBottomRight;
    const double d = rad * 2;
    path.moveTo(r.left() + (tl ? rad : 0), r.top());
    path.lineTo(r.right() - (tr ? rad : 0), r.top());
    // Qt measures angles anticlockwise from three o'clock, so a sweep of -90 from 90 runs
    // clockwise from the top of the circle to its right, where the next edge begins. Without
    // rounding the two edges simply meet in the corner.
    if (tr)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - (br ? rad : 0));
    if (br)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + (bl ? rad : 0), r.bottom());
    if (bl)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.lineTo(r.left(), r.top() + (tl ? rad : 0));
    if (tl)
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

double KOImageCategory::mainScreenScale() {
    if (auto* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

// An image of 90 by 60 pixels at ratio 3 measures 30 by 20 points.
QSizeF KOImageCategory::pointSize(const QImage& image) {
    return QSizeF(image.size()) / scaleOf(image);
}

QImage KOImageCategory::imageWithColor(const QColor& color) {
    return imageWithColor(color, QSizeF(1, 1));
}

QImage KOImageCategory::imageWithColor(const QColor& color, const QSizeF& size) {
    if (!color.isValid() || size.width() <= 0 || size.height() <= 0)
        return {};
    // There is no source image to take a scale from, so the screen's is used.
    QImage out = canvas(size, mainScreenScale());
    QPainter p(&out);
    p.fillRect(QRectF(QPointF(0, 0), size), color);
    return out;
}

// Negative widths and heights are made positive first. The modes that only place the image keep
// its size, so a larger image hangs over the rectangle's edges; a mode without a case of its own
// gets the whole rectangle.
QRectF KOImageCategory::fittedRect(const QRectF& rectIn, const QSizeF& sizeIn, int mode) {
    const QRectF rect = rectIn.normalized();
    const QSizeF size(std::fabs(sizeIn.width()), std::fabs(sizeIn.height()));
    const QPointF c = rect.center();
    auto centred = [&](const QSizeF& s) {
        return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
    };
    switch (mode) {
    case ContentModeScaleAspectFit:
    case ContentModeScaleAspectFill: {
        // Sides this small would divide by zero or give enormous factors. The empty result makes
        // drawInRect() draw nothing.
        if (rect.width() < 0.01 || rect.height() < 0.01 || size.width() < 0.01 || size.height() < 0.01)
            return QRectF(c, QSizeF(0, 0));
        // An image of 100 by 50 in a 60 by 60 rectangle is not the narrower one: fit takes 60 /
        // 100 and gives 60 by 30, fill takes 60 / 50 and gives 120 by 60.
        const bool imageNarrower = size.width() / size.height() < rect.width() / rect.height();
        double factor;
        if (mode == ContentModeScaleAspectFit)
            factor = imageNarrower ? rect.height() / size.height() : rect.width() / size.width();
        else
            factor = imageNarrower ? rect.width() / size.width() : rect.height() / size.height();
        return centred(size * factor);
    }
    case ContentModeCenter:
        return centred(size);
    case ContentModeTop:
        return QRectF(c.x() - size.width() / 2, rect.top(), size.width(), size.height());
    case ContentModeBottom:
        return QRectF(c.x() - size.width() / 2, rect.bottom() - size.height(), size.width(), size.height());
    case ContentModeLeft:
        return QRectF(rect.left(), c.y() - size.height() / 2, size.width(), size.height());
    case ContentModeRight:
        return QRectF(rect.right() - size.width(), c.y() - size.height() / 2, size.width(), size.height());
    case ContentModeTopLeft:
        return QRectF(rect.topLeft(), size);
    case ContentModeTopRight:
        return QRectF(QPointF(rect.right() - size.width(), rect.top()), size);
    case ContentModeBottomLeft:
        return QRectF(QPointF(rect.left(), rect.bottom() - size.height()), size);
    case ContentModeBottomRight:
        return QRectF(QPointF(rect.right() - size.width(), rect.bottom() - size.height()), size);
    default:
        return rect;
    }
}

void KOImageCategory::drawInRect(const QImage& image, QPainter* painter, const QRectF& rect, int mode,
                                 bool clipsToBounds) {
    const QRectF target = fittedRect(rect, pointSize(image), mode);
    if (target.width() == 0 || target.height() == 0 || !painter)
        return;
    if (clipsToBounds) {
        // Saving and restoring confines the clip to this one draw, and intersecting respects a
        // clip the caller has already set.
        painter->save();
        painter->setClipRect(rect.normalized(), Qt::IntersectClip);
        painter->drawImage(target, image);
        painter->restore();
    } else {
        painter->drawImage(target, image);
    }
}

QImage KOImageCategory::imageByResizeToSize(const QImage& image, const QSizeF& size) {
    if (size.width() <= 0 || size.height() <= 0 || image.isNull())
        return {};
    // The size is in points at the source's scale: 50 by 50 at ratio 2 gives 100 by 100 pixels.
    QImage out = canvas(size, scaleOf(image));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return out;
}

QImage KOImageCategory::imageByResizeToSize(const QImage& image, const QSizeF& size, int mode) {
    if (size.width() <= 0 || size.height() <= 0 || image.isNull())
        return {};
    QImage out = canvas(size, scaleOf(image));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Needs no clip, because whatever an aspect fill pushes past the size falls off the canvas.
    drawInRect(image, &p, QRectF(QPointF(0, 0), size), mode, false);
    return out;
}

QImage KOImageCategory::imageByCropToRect(const QImage& image, const QRectF& rect) {
    const double s = scaleOf(image);
    const QRectF px(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s);
    if (px.width() <= 0 || px.height() <= 0 || image.isNull())
        return {};
    // Parts of the rectangle outside the image come out as zero pixels instead of shrinking the
    // result.
    QImage out = image.copy(px.toRect());
    out.setDevicePixelRatio(s);
    return out;
}

QImage KOImageCategory::imageByRoundCornerRadius(const QImage& image, double radius) {
    // A border width of 0 with an invalid colour leaves just the rounding.
    return imageByRoundCornerRadius(image, radius, 0, QColor());
}

QImage KOImageCategory::imageByRoundCornerRadius(const QImage& image, double radius, double borderWidth,
                                                 const QColor& borderColor) {
    return imageByRoundCornerRadius(image, radius, RectCornerAllCorners, borderWidth, borderColor,
                                    Qt::MiterJoin);
}

QImage KOImageCategory::imageByRoundCornerRadius(const QImage& image, double radius, int corners,
                                                 double borderWidth, const QColor& borderColor,
                                                 Qt::PenJoinStyle borderLineJoin) {
    if (image.isNull())
        return {};
    // Qt draws with the origin at the top left, so the corner bits need no flipping.
    corners &= RectCornerAllCorners;
    const double s = scaleOf(image);
    const QSizeF size = pointSize(image);
    const QRectF frame(QPointF(0, 0), size);
    const double minSide = qMin(size.width(), size.height());
    QImage out = canvas(size, s);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A border of half the shorter side or more leaves no room inside, so nothing is drawn and the
    // result is a transparent image of the same size.
    if (borderWidth < minSide / 2) {
        const QRectF inner = frame.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
        p.save();
        p.setClipPath(roundedPath(inner, corners, radius));
        // Drawn over the full frame, not shrunk into the inner rectangle, so the clip cuts off the
        // strip that the border width takes up.
        p.drawImage(frame, image);
        // Ends the clip before the border is stroked, since it would otherwise cut the stroke at
        // the inner edge.
        p.restore();
        // The width test matters because Qt draws a pen of width 0 as a one-pixel line, not as
        // nothing.
        if (borderColor.isValid() && borderWidth > 0) {
            const double inset = (std::floor(borderWidth * s) + 0.5) / s;
            const double strokeRadius = radius > s / 2 ? radius - s / 2 : 0;
            QPen pen(borderColor, borderWidth);
            // The join style shows at square corners; arcs run smoothly into their edges.
            pen.setJoinStyle(borderLineJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(roundedPath(frame.adjusted(inset, inset, -inset, -inset), corners, strokeRadius));
        }
    }
    return out;
}
