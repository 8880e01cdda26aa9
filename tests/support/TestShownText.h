#pragma once

#include <KTCollectionViewCell.h>
#include <KTLabel.h>
#include <KTTableViewCell.h>

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

// Finding what a page shows by its text, as the person reading it does.
namespace KTTestSupport {

// The text a widget shows, when it shows one.
inline QString shownText(const QWidget* w) {
    if (const auto* l = qobject_cast<const KTLabel*>(w))
        return l->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return {};
}

// The first visible widget under root that shows text, or nullptr.
inline QWidget* findShown(QWidget* root, const QString& text) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && shownText(w) == text)
            return w;
    return nullptr;
}

// The row or tile holding a widget (the widget itself outside any): what the person presses there.
inline QWidget* rowOf(QWidget* w) {
    for (QWidget* up = w; up; up = up->parentWidget())
        if (qobject_cast<KTTableViewCell*>(up) || qobject_cast<KTCollectionViewCell*>(up))
            return up;
    return w;
}

// The row or tile holding the visible widget under root that shows text, or nullptr.
inline QWidget* rowShowing(QWidget* root, const QString& text) {
    return rowOf(findShown(root, text));
}

} // namespace KTTestSupport
