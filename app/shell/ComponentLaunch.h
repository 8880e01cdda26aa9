#pragma once

#include "shell/KOOutsideServices.h"
#include "shell/LaunchCommand.h"

#include <KTObservable.h>

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

// The network status the app reads.
enum NetworkStatus : int {
    NetworkStatusUnknown = -1,
    NetworkStatusNotReachable = 0,
    NetworkStatusCellular = 1,
    NetworkStatusWiFi = 2,
};

// The third start-up command: registers the outside sign-in, sharing and crash-reporting
// services, starts the network monitor and publishes its status, and routes incoming URLs to the
// service they belong to.
class ComponentLaunch : public LaunchCommand, public KOOutsideResponder {
public:
    static ComponentLaunch* shareLaunch();

    void executeCommand() override;
    bool openURL(const QUrl& url, const QVariantMap& options) override;

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return bool(m_monitor); }

    // The last status the monitor reported; 0 before the first report.
    const KTObservable<int>& networkStatus() const { return m_networkStatus; }
    int networkStatusValue() const { return m_networkStatus.value(); }
    // Test hook and the monitor's report.
    void setNetworkStatus(int status) { m_networkStatus.set(status); }

    KOTencentOAuth* tencentOAuth() const { return m_tencentOAuth.get(); }

    // The account pages' sign-in manager: whether a URL is a WeChat sign-in callback (which it
    // then handles itself), and the receiver of the WeChat platform's other responses. Until the
    // account pages install theirs no URL counts as a sign-in callback.
    static void setWechatSignInCheck(std::function<bool(const QUrl&, const QVariantMap&)> check);
    static bool checkWechatAutoURL(const QUrl& url, const QVariantMap& options);
    static void setWeChatResponder(KOOutsideResponder* responder);
    static KOOutsideResponder* weChatResponder();
    static void setSignInResponder(KOOutsideResponder* responder);
    static KOOutsideResponder* signInResponder();

    // The share result a QQ callback carries: 0 success, another number failure, nothing when
    // the URL carries no result.
    static std::optional<int> qqShareResult(const QUrl& url);

    void onOutsideResponse(const QString& service, const QVariantMap& response) override;

private:
    ComponentLaunch() = default;
    void registerServices();

    KTObservable<int> m_networkStatus{NetworkStatusNotReachable};
    std::unique_ptr<KOTencentOAuth> m_tencentOAuth;
    std::unique_ptr<QObject> m_monitor;
};
