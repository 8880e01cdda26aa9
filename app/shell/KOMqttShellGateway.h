#pragma once

#include "session/KOShellGateway.h"

// The shell's view of the real device gateway (KRVMqttMsgService): its shadow, the shadow query,
// the debug overlay and the language reconnect. Installing it also gives the gateway its
// reconnect card over the root screen, shown only while the oven tab (or a screen without tabs)
// is in front.
class KOMqttShellGateway : public KOShellGateway {
public:
    static void installShared();

    QJsonObject smartOvenShadow() const override;
    KTDisposable observeSmartOvenShadow(std::function<void(const QJsonObject&)> sink,
                                        const QObject* owner) override;
    void synShadowInfo() override;
    void debugViewsLayoutWithView(QWidget* view) override;
    void debugViewsHidden(int mode) override;
    void updateLanguage() override;
};
