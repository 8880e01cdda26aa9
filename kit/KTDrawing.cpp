/*
 * Builds paths, gradients and images with no state kept between calls. Filling and stroking both
 * get their outline from roundedPath(). drawShadow() paints the path into an offscreen image,
 * softens it with blurred() and draws the result at the offset, while applyShadow() leaves that
 * work to Qt's effect.
 */
#include "KTDrawing.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>
#include <cmath>

QPainterPath KTDrawing::roundedPath(const QRectF& r, double radius, int corners) {
    QPainterPath path;
    // Half the shorter side is the most two neighbouring arcs can share: a 100 x 20 rectangle
    // asked for radius 30 gets 10.
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0 || corners == 0) {
        path.addRect(r);
        return path;
    }
    if (corners == CornerAll) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    const double d = radius * 2;
    // The outline runs clockwise from the top left. Qt counts angles anticlockwise from three
    // o'clock, so each arc sweeps -90, and each starts where the line before it ended. A square
    // corner is just a line to the corner point.
    path.moveTo(r.left() + ((corners & CornerTopLeft) ? radius : 0), r.top());
    if (corners & CornerTopRight) {
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (corners & CornerBottomRight) {
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (corners & CornerBottomLeft) {
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    if (corners & CornerTopLeft) {
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.lineTo(r.topLeft());
    }
    path.closeSubpath();
    return path;
}

void KTDrawing::fillRounded(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                            int corners) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(rect, radius, corners), brush);
    p.restore();
}

void KTDrawing::strokeRounded(QPainter& p, const QRectF& rect, double radius, double width,
                              const QColor& color, int corners) {
    if (width <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path, so the path moves in by half the width and its radius shrinks as
    // much. With radius 8 and width 2 the path has radius 7 and the border's outer edge keeps 8.
    const double h = width / 2;
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedPath(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h), corners));
    p.restore();
}

void KTDrawing::drawShadow(QPainter& p, const QPainterPath& path, const QPointF& offset, double blur,
                           const QColor& color, double opacity) {
    // Room for the blur to spread: a blur of 10 gives a margin of 20, while three passes of 5
    // pixels reach 15.
    const double margin = std::ceil(blur * 2);
    const QRectF bounds = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    // The image is made in device pixels to stay sharp on dense screens: at ratio 2, bounds 100
    // wide take 200 pixels. blurred() counts pixels too, so the radius is scaled by the same ratio
    // below.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage image((bounds.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is handed to blurred().
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        // Puts the top left of bounds, margin included, at the image's origin.
        ip.translate(-bounds.topLeft());
        QColor c = color;
        c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
        ip.fillPath(path, c);
    }
    const QImage soft = blurred(image, blur * dpr);
    p.drawImage(bounds.topLeft() + offset, soft);
}

void KTDrawing::applyShadow(QWidget* widget, const QPointF& offset, double blur, const QColor& color,
                            double opacity) {
    if (!widget)
        return;
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setOffset(offset);
    effect->setBlurRadius(blur * 2);
    QColor c = color;
    c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    effect->setColor(c);
    // The widget takes ownership of the effect and deletes the one it had, so repeated calls do
    // not pile up.
    widget->setGraphicsEffect(effect);
}

QLinearGradient KTDrawing::linearGradient(const QRectF& rect, const QPointF& start, const QPointF& end,
                                          const QList<QColor>& colors, const QList<double>& locations) {
    const QPointF a(rect.left() + start.x() * rect.width(), rect.top() + start.y() * rect.height());
    const QPointF b(rect.left() + end.x() * rect.width(), rect.top() + end.y() * rect.height());
    QLinearGradient g(a, b);
    for (int i = 0; i < colors.size(); ++i) {
        // A colour without a location of its own gets its even share: three colours and no
        // locations give 0, 0.5 and 1. A single colour sits at 0, which avoids dividing by zero.
        const double at = i < locations.size() ? locations[i]
                                               : (colors.size() == 1 ? 0.0 : double(i) / (colors.size() - 1));
        g.setColorAt(std::clamp(at, 0.0, 1.0), colors[i]);
    }
    return g;
}

void KTDrawing::setMaskPath(QWidget* widget, const QPainterPath& path) {
    if (widget)
        widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QImage KTDrawing::blurred(const QImage& source, double radius) {
    // Too small a radius to show returns the source as it is, in its own format.
    if (radius < 0.5 || source.isNull())
        return source;
    // Premultiplied, so the colour of transparent pixels does not bleed into the averages; also
    // four bytes a pixel, which the quint32 access below relies on.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    // Three box blurs approximate a gaussian of the given radius.
    const int r = std::max(1, int(std::round(radius / 2)));
    // Holds the row or column as it was before the pass, because the results overwrite pixels the
    // sums still need. Sized for the longer side, it serves both directions.
    std::vector<quint32> line(size_t(std::max(w, h)));
    // The pixels are reached through one pointer taken once: QImage::scanLine() checks for a
    // shared copy on every call, which made each pixel of every pass cost a function call.
    auto* const bits = reinterpret_cast<quint32*>(img.bits());
    // In pixels rather than bytes, since it is added to a quint32 pointer.
    const qsizetype stride = img.bytesPerLine() / qsizetype(sizeof(quint32));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        const qsizetype step = horizontal ? 1 : stride;
        for (int o = 0; o < outer; ++o) {
            quint32* const first = horizontal ? bits + o * stride : bits + o;
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = first[i * step];
            int sum[4] = {0, 0, 0, 0};
            auto add = [&sum](quint32 v, int sign) {
                sum[0] += sign * int((v >> 24) & 0xff);
                sum[1] += sign * int((v >> 16) & 0xff);
                sum[2] += sign * int((v >> 8) & 0xff);
                sum[3] += sign * int(v & 0xff);
            };
            const int n = 2 * r + 1;
            // Fills the window for pixel 0. Positions outside the line repeat its edge pixel, so
            // the sum always has n entries: radius 10 gives r = 5 and n = 11.
            for (int i = -r; i <= r; ++i)
                add(line[size_t(std::clamp(i, 0, inner - 1))], 1);
            for (int i = 0; i < inner; ++i) {
                first[i * step] = (quint32(sum[0] / n) << 24) | (quint32(sum[1] / n) << 16) |
                                  (quint32(sum[2] / n) << 8) | quint32(sum[3] / n);
                // Slides the window one pixel on, dropping the leftmost entry and taking in the
                // next on the right, so the cost per pixel does not grow with the radius.
                add(line[size_t(std::clamp(i - r, 0, inner - 1))], -1);
                add(line[size_t(std::clamp(i + r + 1, 0, inner - 1))], 1);
            }
        }
    };
    // A row pass followed by a column pass equals one square box blur, at far less cost.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return img;
}

QImage KTDrawing::imageWithColor(const QColor& color, const QSize& size) {
    // An invalid size, such as a default QSize, falls back to one pixel; 0 x 0 counts as valid and
    // gives a null image.
    QImage img(size.isValid() ? size : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}
