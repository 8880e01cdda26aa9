/*
 * Each setter stores its value and emits changed() only when it differs; the three widget setters
 * go through adopt(), which also disposes of the widget being replaced.
 */
#include "KTNavigationItem.h"

KTNavigationItem::~KTNavigationItem() {
    // The bar may hold the widgets as children while the page is on top; they belong to the page.
    delete m_titleView.data();
    delete m_left.data();
    delete m_right.data();
}

void KTNavigationItem::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void KTNavigationItem::adopt(QPointer<QWidget>& slot, QWidget* widget) {
    if (slot == widget)
        return;
    // Deferred, so a widget may be replaced from its own signal handler.
    if (slot)
        slot->deleteLater();
    slot = widget;
    // Without a parent the widget would be a window of its own if shown.
    if (widget && !widget->parent())
        widget->hide();
    emit changed();
}

void KTNavigationItem::setTitleView(QWidget* view) {
    adopt(m_titleView, view);
}
void KTNavigationItem::setLeftBarWidget(QWidget* widget) {
    adopt(m_left, widget);
}
void KTNavigationItem::setRightBarWidget(QWidget* widget) {
    adopt(m_right, widget);
}

void KTNavigationItem::setHidesBackButton(bool hides) {
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    emit changed();
}
