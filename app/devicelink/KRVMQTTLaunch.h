#pragma once

#include "devicelink/KRVMQTTConfigInfos.h"
#include "session/LaunchCommand.h"

#include "KTDisposable.h"
#include "KTScheduler.h"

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
    // gateway for the session's current oven. Only the data counts. requestedDid names the oven
    // the configuration was asked for: a reply that arrives after that oven was cleared or
    // replaced is ignored. Without it the reply is for the current oven.
    void handleConfigReply(const QJsonValue& data);
    void handleConfigReply(const QJsonValue& data, const QString& requestedDid);

private:
    KRVMQTTLaunch() = default;
    KTDisposeBag m_bag;
    KTScopedTimer m_teardownTimer;
    bool m_executed = false;
};
