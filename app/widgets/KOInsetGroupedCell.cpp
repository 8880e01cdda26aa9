/*
 * Fills a card inset from the row's edges, with its upper, its lower, all or none of its corners
 * rounded. Most setters store a value and schedule a repaint; paintEvent then runs cardRect, which
 * clamps the margins, and cardPath, which traces the outline. Separately, setCornerRadius switches
 * on a mask over the whole row, which resizeEvent rebuilds for the new size.
 */
#include "KOInsetGroupedCell.h"

#include <QPainter>
#include <QRegion>

KOInsetGroupedCell::KOInsetGroupedCell(const QString& reuseIdentifier, QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    KTTableViewCell::setBackgroundColor(Qt::transparent);
}

void KOInsetGroupedCell::setCellCornerType(unsigned type) {
    m_cornerType = type;
    update();
}

void KOInsetGroupedCell::setLeftRightMagin(double margin) {
    m_leftRight = margin;
    update();
}

void KOInsetGroupedCell::setTopBottomMagin(double margin) {
    m_topBottom = margin;
    update();
}

void KOInsetGroupedCell::setBackgroundColor(const QColor& color) {
    KTTableViewCell::setBackgroundColor(Qt::transparent);
    m_bgColor = color;
    update();
}

void KOInsetGroupedCell::setCornerRadius(double radius) {
    m_radius = radius;
    m_clips = true;
    updateClip();
    update();
}

void KOInsetGroupedCell::updateClip() {
    if (!m_clips)
        return;
    // Clipping stays switched on here, so a radius stored later by setLayerCornerRadius becomes a
    // mask at the next resize.
    if (m_radius <= 0) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void KOInsetGroupedCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    updateClip();
}

QRectF KOInsetGroupedCell::cardRect(const QRectF& bounds, double& leftRight, double& topBottom) {
    // Each margin stops at half the bounds, so the card shrinks to nothing instead of turning
    // inside out: a margin of 30 in a width of 40 becomes 20 and leaves width 0, which paintEvent
    // skips.
    leftRight = qMin(qMax(leftRight, 0.0), bounds.width() / 2);
    topBottom = qMin(qMax(topBottom, 0.0), bounds.height() / 2);
    return bounds.adjusted(leftRight, topBottom, -leftRight, -topBottom);
}

QPainterPath KOInsetGroupedCell::cardPath(const QRectF& r, unsigned type, double radius) {
    QPainterPath path;
    // Half the shorter side is the limit, so that arcs sharing a side cannot overlap: radius 20 on
    // a 100 by 30 card becomes 15.
    const double rad = qMax(0.0, qMin(radius, qMin(r.width(), r.height()) / 2));
    const bool top = type == CellCornerTypeTop || type == CellCornerTypeAll;
    const bool bottom = type == CellCornerTypeBottom || type == CellCornerTypeAll;
    if (rad <= 0 || (!top && !bottom)) {
        path.addRect(r);
        return path;
    }
    const double d = rad * 2;
    // The outline runs clockwise from the left side. arcTo takes the box of the full circle, hence
    // d, and counts angles counterclockwise from three o'clock, hence the sweeps of -90.
    path.moveTo(r.left(), r.top() + (top ? rad : 0));
    if (top)
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.lineTo(r.right() - (top ? rad : 0), r.top());
    if (top)
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - (bottom ? rad : 0));
    if (bottom)
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + (bottom ? rad : 0), r.bottom());
    if (bottom)
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.closeSubpath();
    return path;
}

// Only the card: the table's own row background, highlight and hairline are left to the
// subclasses, which draw their separators inside the card.
void KOInsetGroupedCell::paintEvent(QPaintEvent*) {
    const QRectF card = cardRect(QRectF(rect()), m_leftRight, m_topBottom);
    if (card.width() <= 0 || card.height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cardPath(card, m_cornerType, m_radius), m_bgColor.isValid() ? m_bgColor : QColor(Qt::white));
}
