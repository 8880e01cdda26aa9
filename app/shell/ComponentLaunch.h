#pragma once

#include "session/KONetworkStatus.h"
#include "session/KOOutsideServices.h"
#include "session/LaunchCommand.h"

#include <KTObservable.h>

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

// The third start-up command: registers the outside sign-in, sharing and crash-reporting
// services, starts the network monitor and publishes its status, and routes incoming URLs to the
// service they belong to.
class ComponentLaunch : public LaunchCommand, public KOOutsideResponder {
public:
    static ComponentLaunch* shareLaunch();

    void executeCommand() override;
    // Registers the outside services and starts the network monitor: right after the start-up
    // commands, or, once deferred, when the program calls it (after its first frame).
    void registerServices();
    void setDefersRegistration(bool defers) { m_defersRegistration = defers; }
    bool openURL(const QUrl& url, const QVariantMap& options) override;

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return bool(m_monitor); }

    // The last status the monitor reported (KONetworkStatus); 0 before the first report.
    const KTObservable<int>& networkStatus() const { return KONetworkStatus::observable(); }
    int networkStatusValue() const { return KONetworkStatus::value(); }
    // Test hook and the monitor's report.
    void setNetworkStatus(int status) { KONetworkStatus::set(status); }

    KOTencentOAuth* tencentOAuth() const { return m_tencentOAuth.get(); }

    // The share result a QQ callback carries: 0 success, another number failure, nothing when
    // the URL carries no result.
    static std::optional<int> qqShareResult(const QUrl& url);

    void onOutsideResponse(const QString& service, const QVariantMap& response) override;

private:
    ComponentLaunch() = default;

    std::unique_ptr<KOTencentOAuth> m_tencentOAuth;
    std::unique_ptr<QObject> m_monitor;
    bool m_defersRegistration = false;
};
