#pragma once

#include "session/LaunchCommand.h"

#include <QJsonValue>
#include <functional>

class KPNetworkError;

// Result codes the unified response handling reacts to.
enum ServerCode : int {
    ServerCodeSessionExpiredAlt = 231,
    ServerCodeUnauthorized = 401,
    ServerCodeForbidden = 403,
    ServerCodeSessionExpired = 1003,
    ServerCodeDeviceCleared = 60101,
};

// The start-up command that sets up the HTTP module: the server of the chosen environment and
// its certificate, how a reply is read, the headers of every request, and the app's single
// reaction to a lost session (local logout, login page, one tip) and to a cleared oven (the
// binding start page).
class NetworkLaunch : public LaunchCommand {
public:
    static NetworkLaunch* shareLaunch();

    void executeCommand() override;

    std::function<void()> updateRootViewController() const { return m_updateRootViewController; }
    void setUpdateRootViewController(std::function<void()> callback) {
        m_updateRootViewController = std::move(callback);
    }

    // The per-request headers: "token" while logged in, "lang" when a language is known.
    static QMap<QString, QString> dynamicHeaders();
    // The unified response callback: the parsed body of an answered request, or the error of a
    // failed one.
    void handleResponse(const QJsonValue& content, const KPNetworkError* error);

private:
    void rebuildRoot() const;

    std::function<void()> m_updateRootViewController;
};
