#include "recipes/KOMenuCellBottomView.h"

#include <QLinearGradient>
#include <QPainter>

KOMenuCellBottomView::KOMenuCellBottomView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KOMenuCellBottomView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(rect(), shade);
}
