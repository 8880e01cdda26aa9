/*
 * Keeps one process-wide list of weak widget pointers, whose dead entries are swept out by the
 * next append, listing or removal.
 */
#include "widgets/KHUDHelp.h"

KHUDHelp* KHUDHelp::share() {
    static KHUDHelp help; // thread-safe one-time initialisation
    return &help;
}

void KHUDHelp::prune() {
    m_hudViews.removeIf([](const QPointer<QWidget>& v) { return v.isNull(); });
}

QList<QWidget*> KHUDHelp::hudViews() {
    prune();
    QList<QWidget*> out;
    for (const auto& v : m_hudViews)
        out << v.data();
    return out;
}

void KHUDHelp::append(QWidget* view) {
    prune();
    if (view)
        m_hudViews.append(view);
}

// Dead entries go in the same pass, so no separate prune is needed.
void KHUDHelp::removeAll(QWidget* view) {
    m_hudViews.removeIf([view](const QPointer<QWidget>& v) { return v.isNull() || v.data() == view; });
}

void KHUDHelp::clear() {
    m_hudViews.clear();
}
