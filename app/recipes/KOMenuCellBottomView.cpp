/*
 * Paints one pixmap over the whole widget and takes no mouse input, so presses reach the widget
 * underneath.
 */
#include "recipes/KOMenuCellBottomView.h"

#include <KTImage.h>

#include <QPainter>

KOMenuCellBottomView::KOMenuCellBottomView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KOMenuCellBottomView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), KTImage::named(QStringLiteral("menu_img_bgshadow"), size()));
}
