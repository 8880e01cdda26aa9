/*
 * Paints a rounded rectangle with an optional fill and border; setters clamp negative sizes to 0
 * and ask for a repaint.
 */
#include "widgets/KOBoxView.h"

#include <QPainter>
#include <QPainterPath>

KOBoxView::KOBoxView(QWidget* parent) : QWidget(parent) {}

void KOBoxView::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void KOBoxView::setCornerRadius(double radius) {
    m_radius = qMax(0.0, radius);
    update();
}

void KOBoxView::setBorder(double width, const QColor& color) {
    m_borderWidth = qMax(0.0, width);
    m_borderColor = color;
    update();
}

void KOBoxView::paintEvent(QPaintEvent*) {
    if (m_background.alpha() == 0 && m_borderWidth <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    // A pen is centred on its path, so the path moves in by half the border: a border of 2 insets
    // it by 1 and the stroke's outer edge meets the widget's edge.
    const QRectF r =
        QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    if (m_background.alpha() > 0)
        p.fillPath(path, m_background);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.drawPath(path);
    }
}
