#include "KTAppExit.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

struct KTAppExitStep {
    QPointer<QObject> owner;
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

void KTAppExit::add(QNetworkAccessManager* manager) {
    if (!manager)
        return;
    add(manager, [manager] {
        // Aborted before the manager goes, so that whoever waits on a reply hears of its end.
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            replies.append(reply);
        QPointer<QNetworkAccessManager> alive(manager);
        for (const QPointer<QNetworkReply>& reply : replies)
            if (reply)
                reply->abort();
        delete alive.data();
    });
}

void KTAppExit::run() {
    // A copy: an end step may delete other owners or register new ones.
    const QList<KTAppExitStep> steps = exitSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (!it->isGone())
            it->end();
    dropGoneOwners();
}
