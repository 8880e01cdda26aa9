/*
 * Paints a rounded, optionally bordered rectangle. The fill colour is kept by KTView, while radius
 * and border are kept here and clamped to zero or more.
 */
#include "KTBoxView.h"

#include "KTView.h"

#include <QPainter>
#include <QPainterPath>

KTBoxView::KTBoxView(QWidget* parent) : QWidget(parent) {}

QColor KTBoxView::backgroundColor() const {
    return KTView::backgroundColor(this);
}

void KTBoxView::setBackgroundColor(const QColor& color) {
    KTView::setBackgroundColor(this, color);
}

void KTBoxView::setCornerRadius(double radius) {
    m_radius = qMax(0.0, radius);
    update();
}

void KTBoxView::setBorder(double width, const QColor& color) {
    m_borderWidth = qMax(0.0, width);
    m_borderColor = color;
    update();
}

void KTBoxView::paintEvent(QPaintEvent*) {
    const QColor background = backgroundColor();
    if (background.alpha() == 0 && m_borderWidth <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    // A pen straddles its path, so the path is inset by half the border: a width of 4 insets each
    // side by 2, and the stroke's outer edge meets the widget's edge instead of being clipped.
    const QRectF r =
        QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    if (background.alpha() > 0)
        p.fillPath(path, background);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.drawPath(path);
    }
}
