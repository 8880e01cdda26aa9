/*
 * Forwards the shell gateway's calls to the shared KRVMqttMsgService, so no state is kept here.
 * installShared() puts an instance behind KOShellGateway and gives the service a reconnect card
 * whose two callbacks look up the window anew whenever they are asked, so a changed root screen is
 * followed.
 */
#include "shell/KOMqttShellGateway.h"

#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "shell/AppDelegate.h"
#include "shell/KOTabBarController.h"

void KOMqttShellGateway::installShared() {
    KOShellGateway::install(std::make_shared<KOMqttShellGateway>());
    auto hud = std::make_shared<KRVTipsReconnectHud>();
    hud->hostView = []() -> QWidget* {
        KTWindow* window = AppDelegate::shared()->window();
        // Null while there is no window or no root screen yet, so both are checked before view().
        return window && window->rootViewController() ? window->rootViewController()->view() : nullptr;
    };
    hud->shouldShow = []() {
        KTWindow* window = AppDelegate::shared()->window();
        auto* tabs = window ? qobject_cast<KTTabBarController*>(window->rootViewController()) : nullptr;
        // A root that is no tab controller, or no window at all, counts as allowed; with tabs,
        // only the oven tab does.
        return !tabs || tabs->selectedIndex() == TabIndexOven;
    };
    KRVMqttMsgService::share()->setReconnectHud(hud);
}

QJsonObject KOMqttShellGateway::smartOvenShadow() const {
    const KRVShadowSnapshot& shadow = KRVMqttMsgService::share()->smartOvenShadow().value();
    return shadow.isNull() ? QJsonObject() : shadow.dict();
}

// Null and empty shadows are filtered out before sink, whereas smartOvenShadow() turns a null one
// into an empty object.
KTDisposable KOMqttShellGateway::observeSmartOvenShadow(std::function<void(const QJsonObject&)> sink,
                                                        const QObject* owner) {
    return KRVMqttMsgService::share()
        ->smartOvenShadow()
        .signal()
        .filter([](const KRVShadowSnapshot& shadow) { return !shadow.isNull() && !shadow.dict().isEmpty(); })
        .subscribe([sink = std::move(sink)](const KRVShadowSnapshot& shadow) { sink(shadow.dict()); }, owner);
}

void KOMqttShellGateway::synShadowInfo() {
    KRVMqttMsgService::share()->synShadowInfo();
}

void KOMqttShellGateway::debugViewsLayoutWithView(QWidget* view) {
    KRVMqttMsgService::share()->debugViewsLayoutWithView(view);
}

void KOMqttShellGateway::debugViewsHidden(int mode) {
    KRVMqttMsgService::share()->debugViewsHidden(mode);
}

void KOMqttShellGateway::updateLanguage() {
    KRVMqttMsgService::share()->updateLanguage();
}
