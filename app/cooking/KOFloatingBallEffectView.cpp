#include "cooking/KOFloatingBallEffectView.h"

#include <QPainter>
#include <algorithm>

KOFloatingBallEffectView::KOFloatingBallEffectView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath KOFloatingBallEffectView::outline(const QRectF& r, unsigned corners) {
    const double rx = r.width() / 2;
    const double ry = r.height() / 2;
    const double radius = qMin(rx, ry);
    QPainterPath path;
    const auto corner = [&](unsigned bit) { return (corners & bit) ? radius : 0.0; };
    const double tl = corner(KORectCornerTopLeft), tr = corner(KORectCornerTopRight);
    const double bl = corner(KORectCornerBottomLeft), br = corner(KORectCornerBottomRight);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

KTOutline KOFloatingBallEffectView::plateOutline() const {
    QRectF r(geometry());
    const double radius = std::min(r.width(), r.height()) / 2;
    const auto corner = [&](unsigned bit) { return (m_corners & bit) ? radius : 0.0; };
    // The flat side lies along the window's edge where the plate docks: the ring runs a little in
    // from it, on the plate, so that it shows whole rather than running off the window there.
    constexpr double kEdgeInset = 3;
    if (m_corners != 0 && !(m_corners & (KORectCornerTopLeft | KORectCornerBottomLeft)))
        r.setLeft(r.left() + kEdgeInset);
    if (m_corners != 0 && !(m_corners & (KORectCornerTopRight | KORectCornerBottomRight)))
        r.setRight(r.right() - kEdgeInset);
    return {r,
            corner(KORectCornerTopLeft),
            corner(KORectCornerTopRight),
            corner(KORectCornerBottomRight),
            corner(KORectCornerBottomLeft),
            true};
}

QPainterPath KOFloatingBallEffectView::updateMaskCorners(unsigned corners) {
    m_corners = corners;
    update();
    return outline(QRectF(rect()), corners);
}

void KOFloatingBallEffectView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void KOFloatingBallEffectView::paintEvent(QPaintEvent*) {
    // A black plate cut to the outline, with a black 2-point outline along its edge (the half of
    // it inside the cut shows), so the antialiased edge stays black against light pages.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline(QRectF(rect()), m_corners);
    p.fillPath(path, Qt::black);
    p.setClipPath(path);
    p.strokePath(path, QPen(Qt::black, 2));
}
