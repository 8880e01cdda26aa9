#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The views callers named for a HUD, so that one call can clear them all. The list holds its
// views weakly: a page that goes away is not kept alive by a spinner, and drops out of the list.
// A view shown two HUDs stands in it twice.
class KHUDHelp {
public:
    static KHUDHelp* share();

    // The listed views that still exist, in order, repeats included.
    QList<QWidget*> hudViews();
    void append(QWidget* view);
    // Drops every occurrence of the view.
    void removeAll(QWidget* view);
    void clear();

private:
    void prune();
    QList<QPointer<QWidget>> m_hudViews;
};
