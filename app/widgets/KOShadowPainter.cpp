/*
 * Renders a path's shadow in stages: the shape is drawn into a mask, the mask's alpha is blurred,
 * the result is tinted, and it is then drawn at the offset, with the black shape on top if wanted.
 * The blur alternates horizontal and vertical box passes between two float buffers. Drawing uses
 * logical units while the blur counts device pixels, so render scales the radius.
 */
#include "widgets/KOShadowPainter.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace {

void boxBlurH(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r) {
    const float inv = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float* row = src.data() + size_t(y) * w;
        float* out = dst.data() + size_t(y) * w;
        float acc = 0;
        // The sum for the first pixel repeats the edge value for positions outside the row.
        // Sliding on adds one value and drops one, so the cost does not depend on r: with r = 1,
        // the row 0 0 9 0 0 becomes 0 3 3 3 0. src and dst must be different buffers.
        for (int x = -r; x <= r; ++x)
            acc += row[qBound(0, x, w - 1)];
        for (int x = 0; x < w; ++x) {
            out[x] = acc * inv;
            acc += row[qMin(x + r + 1, w - 1)] - row[qMax(x - r, 0)];
        }
    }
}

void boxBlurV(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r) {
    const float inv = 1.0f / float(2 * r + 1);
    for (int x = 0; x < w; ++x) {
        float acc = 0;
        for (int y = -r; y <= r; ++y)
            acc += src[size_t(qBound(0, y, h - 1)) * w + x];
        for (int y = 0; y < h; ++y) {
            dst[size_t(y) * w + x] = acc * inv;
            acc += src[size_t(qMin(y + r + 1, h - 1)) * w + x] - src[size_t(qMax(y - r, 0)) * w + x];
        }
    }
}

} // namespace

void KOShadowPainter::blur(QImage& image, double radius) {
    // Such an image is left wholly unchanged; any other comes back as black with only its alpha
    // kept.
    if (radius <= 0.5 || image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const double sigma = radius / 2.0;
    // Three box passes of this width approximate a gaussian of sigma.
    const int r = qMax(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
    std::vector<float> a(size_t(w) * h), b(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurH(a, b, w, h, r);
        boxBlurV(b, a, w, h, r);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Running float sums can drift slightly past the range, hence the clamp.
            const int al = qBound(0, int(std::lround(a[size_t(y) * w + x])), 255);
            line[x] = qRgba(0, 0, 0, al);
        }
    }
}

QImage KOShadowPainter::render(const KOShadowSpec& spec, const QSize& size, qreal dpr) {
    QImage out(size * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    if (size.isEmpty() || spec.path.isEmpty())
        return out;

    QRectF bounds(QPointF(0, 0), QSizeF(size));
    if (spec.borderWidth != 0)
        bounds.adjust(spec.borderWidth, spec.borderWidth, -spec.borderWidth, -spec.borderWidth);

    QPainterPath shape = spec.path;
    if (spec.inner) {
        // Three times the rectangle about its centre, plus the path: filled even-odd this is
        // everything outside the path.
        QPainterPath big;
        // A size of 100 by 40 with a border of 2 leaves 96 by 36, so this rectangle is 288 by 108.
        big.addRect(bounds.adjusted(-bounds.width(), -bounds.height(), bounds.width(), bounds.height()));
        big.addPath(spec.path);
        big.closeSubpath();
        shape = big;
    }
    shape.setFillRule(Qt::OddEvenFill);

    // The shadow: the shape's coverage, blurred, tinted, moved by the offset.
    QImage mask(out.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::black);
        if (spec.stroke)
            p.strokePath(shape, QPen(Qt::black, 1));
    }
    blur(mask, spec.blurRadius * dpr);
    {
        QPainter p(&mask);
        // Keeps the blurred alpha and scales it by the colour's: half coverage with a half-opaque
        // colour gives a quarter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), spec.color);
    }

    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    if (spec.inner)
        p.setClipPath(spec.path);
    p.drawImage(spec.offset, mask);
    if (spec.drawShape) {
        p.fillPath(shape, Qt::black);
        if (spec.stroke)
            p.strokePath(shape, QPen(Qt::black, 1));
    }
    return out;
}
