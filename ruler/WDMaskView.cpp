/*
 * Paints a two-colour linear gradient over the whole widget, with each setter scheduling a
 * repaint.
 */
#include "WDMaskView.h"

#include <QLinearGradient>
#include <QPainter>

WDMaskView::WDMaskView(QWidget* parent) : QWidget(parent) {}

void WDMaskView::setColors(const QColor& start, const QColor& end) {
    m_start = start;
    m_end = end;
    update();
}

void WDMaskView::setPoints(QPointF start, QPointF end) {
    m_startPoint = start;
    m_endPoint = end;
    update();
}

void WDMaskView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Unit points are scaled at each paint, so the fade follows a resize: (0,0) to (1,0) at width
    // 50 runs from x = 0 to 50.
    QLinearGradient gradient(m_startPoint.x() * width(), m_startPoint.y() * height(),
                             m_endPoint.x() * width(), m_endPoint.y() * height());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter.fillRect(rect(), gradient);
}
