/*
 * Configures the HTTP module once at start-up, then serves it through two callbacks:
 * dynamicHeaders supplies the token and language, and handleResponse looks for a lost session or a
 * cleared device. Both of those cases clear local data first and rebuild the root on completion,
 * through the callback that LaunchHelper installs after the start-up commands have run.
 */
#include "shell/NetworkLaunch.h"

#include "session/KOLanguageSync.h"
#include "session/KOServerEnvironment.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "shell/KODebugTools.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkError.h>
#include <KPNetworkResponse.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTPropertyList.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>

#include <QJsonObject>

NetworkLaunch* NetworkLaunch::shareLaunch() {
    static NetworkLaunch launch;
    return &launch;
}

void NetworkLaunch::executeCommand() {
    KPNetworkConfigure* configure = KPNetworkConfigure::shareInstance();
    KOServerEnvironment::applyToNetworkModule();
    KODebugTools::applySwitch();
    configure->setRespondeMsgKeys({QStringLiteral("msg"), QStringLiteral("message")});
    configure->setRespondeSuccessCode(QStringLiteral("0"));
    configure->setRespondeDataKeys({QStringLiteral("data")});
    KPHeaderDictionary headers{{QStringLiteral("platform"), QStringLiteral("iOS")},
                               {QStringLiteral("channel"), QStringLiteral("App Store")}};
    const QVariant version = KTBundle::infoValue(QStringLiteral("CFBundleShortVersionString"));
    // Without a version in the bundle the header is left out, not sent empty.
    if (version.isValid())
        headers.insert(QStringLiteral("version"), version.toString());
    configure->setGeneralHeaders(headers);
    // Passed as a function, so each call reads the current token and language; the general headers
    // above are fixed at this point.
    configure->setGeneralDynamicHeaders([](const QJsonObject&) { return dynamicHeaders(); });
    // The callback captures this, so the object must outlive its use; the static in shareLaunch
    // lasts until the program exits.
    configure->setResponseUnifiedCallBack(
        [this](const QJsonValue& content, const KPNetworkError* error) { handleResponse(content, error); });
    // A language the server did not take in an earlier run goes now that requests can be sent,
    // and again at each sign-in.
    KOLanguageSync::shared().start();
}

QMap<QString, QString> NetworkLaunch::dynamicHeaders() {
    QMap<QString, QString> headers;
    const QString token = KOUserInfo::userInfo()->token();
    if (!token.isNull())
        headers.insert(QStringLiteral("token"), token);
    // The stored choice wins, the bundle's value stands in for an empty one, and with neither
    // there is no "lang" header.
    QString language = KTUserDefaults::standard().string(QStringLiteral("KOLanguage"));
    if (language.isEmpty())
        language = KTBundle::infoValue(QStringLiteral("KOLanguage")).toString();
    if (!language.isEmpty())
        headers.insert(QStringLiteral("lang"), language);
    return headers;
}

void NetworkLaunch::rebuildRoot() const {
    // Calling an empty std::function would throw.
    if (m_updateRootViewController)
        m_updateRootViewController();
}

void NetworkLaunch::handleResponse(const QJsonValue& content, const KPNetworkError* error) {
    const bool isDictionary = content.isObject();
    // Anything but an object gives 0, which matches none of the ServerCode values.
    const qint64 code =
        isDictionary ? KPNetworkResponse::integerValue(content.toObject().value(QStringLiteral("code"))) : 0;
    // The error counts only when no object came. A body with code 1003 or 231 ends the session,
    // while a body with code 401 does not; 401 or 403 must come from a valid error.
    const bool expired =
        (isDictionary && (code == ServerCodeSessionExpired || code == ServerCodeSessionExpiredAlt)) ||
        (!isDictionary && error && error->isValid() &&
         (error->code() == ServerCodeUnauthorized || error->code() == ServerCodeForbidden));
    // Several requests in flight can fail with the expired session together: only the first
    // finds a session to end, so the tip and the return to the login page happen once.
    if (expired && KOUserInfo::isLogin()) {
        KTScheduler::shared().after(
            400, []() { KOShellPresenter::shared().showTips(KOLocalized(QStringLiteral("用户登录超时"))); });
        KOUserInfo::userInfo()->clearInfoCompletion([this]() { rebuildRoot(); });
    }
    // Code 60101 is not an expiry code, so one response never takes both branches.
    if (isDictionary && code == ServerCodeDeviceCleared)
        KOUserInfo::userInfo()->clearDeviceModel([this]() { rebuildRoot(); });
}
