#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// A start-up command: LaunchHelper runs every command's executeCommand once, in its fixed order,
// and forwards the platform's callbacks to those that take them.
class LaunchCommand {
public:
    virtual ~LaunchCommand() = default;

    virtual void executeCommand() = 0;

    // Optional: an incoming URL; true when the command handled it.
    virtual bool openURL(const QUrl& url, const QVariantMap& options) {
        Q_UNUSED(url);
        Q_UNUSED(options);
        return false;
    }
    virtual void didRegisterForRemoteNotifications(const QByteArray& deviceToken) { Q_UNUSED(deviceToken); }
    virtual void didFailToRegisterForRemoteNotifications(const QString& error) { Q_UNUSED(error); }
    virtual void didReceiveRemoteNotification(const QVariantMap& userInfo) { Q_UNUSED(userInfo); }
    virtual void updateRootViewController() {}
    virtual void updateAPPLanguage() {}
};
