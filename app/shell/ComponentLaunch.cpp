#include "shell/ComponentLaunch.h"

#include "session/KOOutsideRouting.h"
#include "session/KOServiceKeys.h"
#include "widgets/KPTipsUtil.h"

#include <KTJson.h>
#include <KTLog.h>
#include <KTReachability.h>
#include <KTScheduler.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {
// URL schemes compare without regard to case (QUrl keeps them in lower case).
bool sameScheme(const QUrl& url, const QString& scheme) {
    return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

} // namespace

ComponentLaunch* ComponentLaunch::shareLaunch() {
    static ComponentLaunch* launch = new ComponentLaunch;
    return launch;
}

void ComponentLaunch::executeCommand() {
    // Registration is slow on the phone and never needed for the first frame: it runs after the
    // other start-up commands have returned, or later still when the program says when.
    if (!m_defersRegistration)
        KTScheduler::shared().after(0, [this]() { registerServices(); });
}

void ComponentLaunch::registerServices() {
    m_tencentOAuth = std::make_unique<KOTencentOAuth>(KOServiceKeys::qqAppId());
    KOQQApiInterface::setAppId(KOServiceKeys::qqAppId());
    m_tencentOAuth->setShareType(0);
    startMonitoring();
    KOWeChatApi::startLogByLevel(0, [](const QString& message) {
        KTLog::debug(QStringLiteral("shell"), QStringLiteral("log : %1").arg(message));
    });
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    KOCrashReporter::startWithAppId(KOServiceKeys::crashReporterAppId());
}

void ComponentLaunch::startMonitoring() {
    if (m_monitor)
        return;
    m_monitor = std::make_unique<QObject>();
    QObject::connect(&KTReachability::shared(), &KTReachability::statusChanged, m_monitor.get(),
                     [this](int status) { KONetworkStatus::set(status); });
    KTReachability::shared().startMonitoring();
    // After each start the current status is published once, then every change.
    QPointer<QObject> guard(m_monitor.get());
    KTScheduler::shared().after(0, [guard]() {
        if (guard)
            KONetworkStatus::set(KTReachability::shared().status());
    });
}

void ComponentLaunch::stopMonitoring() {
    // The shared monitor itself stops, so no page reacts to the network while the app is away.
    m_monitor.reset();
    KTReachability::shared().stopMonitoring();
}

std::optional<int> ComponentLaunch::qqShareResult(const QUrl& url) {
    const QString text = url.toString();
    if (!text.contains(QStringLiteral("&error")) || !text.contains(QStringLiteral("&version")))
        return std::nullopt;
    const QString marker = QStringLiteral("&error=");
    const int at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // Leading digits only: the value stops at the next "&"; none reads as 0. A number beyond an
    // int is a failure all the same.
    const qint64 value = KTJson::leadingInteger(QStringView(text).mid(at + marker.size())).value_or(0);
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ComponentLaunch::openURL(const QUrl& url, const QVariantMap& options) {
    KTLog::debug(QStringLiteral("shell"), url.scheme());
    const QString qqId = KOServiceKeys::qqAppId();
    if (url.host() == QStringLiteral("safepay"))
        return true;
    if (sameScheme(url, KOServiceKeys::weChatAppId())) {
        if (KOOutsideRouting::checkWechatAutoURL(url, options))
            return true;
        return KOWeChatApi::handleOpenURL(url, KOOutsideRouting::weChatResponder());
    }
    if (sameScheme(url, QStringLiteral("tencent") + qqId)) {
        if (const auto result = qqShareResult(url))
            KPTipsUtil::showTips(*result == 0 ? QStringLiteral("分享成功") : QStringLiteral("分享失败"));
        if (m_tencentOAuth && m_tencentOAuth->canHandleOpenURL(url))
            return m_tencentOAuth->handleOpenURL(
                url, KOOutsideRouting::signInResponder() ? KOOutsideRouting::signInResponder() : this);
        return KOQQApiInterface::handleOpenURL(url, this);
    }
    if (sameScheme(url, QStringLiteral("QQ") + qqId))
        return KOQQApiInterface::handleOpenURL(url, this);
    return false;
}

void ComponentLaunch::onOutsideResponse(const QString&, const QVariantMap&) {
    // The QQ platform's delegate calls have no effect of their own.
}
