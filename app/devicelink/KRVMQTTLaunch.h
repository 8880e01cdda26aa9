#pragma once

#include "devicelink/KRVMQTTConfigInfos.h"
#include "session/LaunchCommand.h"

#include "KTDisposable.h"

#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

// The last start-up command: brings the device link up and down with the session's current
// oven, reacts to the oven being unbound or going offline, and stops the oven's live video before
// every disconnect the gateway makes.
class KRVMQTTLaunch : public LaunchCommand {
public:
    static KRVMQTTLaunch* shareLaunch();

    void executeCommand() override;

    std::function<void()> updateRootViewController;

    // "app_ios_<uid>_<milliseconds>" (whole seconds times 1000).
    static QString getClientIdByUid(const QString& uid);
    // Compact {"did":..., "uid":...}; empty when either is null.
    static QString getUserName(const QString& did, const QString& uid);

    // Handles the broker-configuration reply: the first "APP" entry of the list connects the
    // gateway for the session's current oven. Only the data counts.
    void handleConfigReply(const QJsonValue& data);

private:
    KRVMQTTLaunch() = default;
    KTDisposeBag m_bag;
    bool m_executed = false;
};
