#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// Paints a page's or bar's own background without a style sheet, which would spread to every
// row and label inside it.
inline void KOFillBackground(QWidget* view, const QColor& color) {
    if (!view)
        return;
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, color);
    view->setPalette(pal);
}
