/*
 * Keeps one process-wide list of end steps and runs it newest first, skipping and dropping steps
 * whose owner has been destroyed.
 */
#include "KTAppExit.h"

#include <QList>
#include <QPointer>

namespace {

struct KTAppExitStep {
    QPointer<QObject> owner;
    // Tells a step added without an owner, which stays for good, from one whose owner has died:
    // the pointer is null in both cases.
    bool owned = false;
    std::function<void()> end;

    bool isGone() const { return owned && !owner; }
};

QList<KTAppExitStep>& exitSteps() {
    static QList<KTAppExitStep> steps;
    return steps;
}

void dropGoneOwners() {
    exitSteps().removeIf([](const KTAppExitStep& step) { return step.isGone(); });
}

} // namespace

void KTAppExit::add(QObject* owner, std::function<void()> end) {
    if (!end)
        return;
    dropGoneOwners();
    exitSteps().append({QPointer<QObject>(owner), owner != nullptr, std::move(end)});
}

void KTAppExit::run() {
    // A copy: an end step may delete other owners or register new ones.
    const QList<KTAppExitStep> steps = exitSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (!it->isGone())
            it->end();
    dropGoneOwners();
}
