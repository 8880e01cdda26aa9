/*
 * Ties the session notifications to the stored user data and the shell; globalNoti() has to run
 * before they have any effect. A renewed token goes to KOUserInfo directly in the handler. A
 * forced logout moves to the main queue, clears the user data, has KOShellPresenter rebuild the
 * root and then shows the dialog.
 */
#include "session/KOSessionNotifications.h"

#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"

#include <KTLocalization.h>
#include <KTScheduler.h>

const QString KOSessionNotifications::UpdateTokenNotification =
    QStringLiteral("kUserUpdateTokenNotification");
const QString KOSessionNotifications::ResetLoginNotification = QStringLiteral("kUserResetLoginNotification");
const QString KOSessionNotifications::LogoutNotification = QStringLiteral("kLogoutNotification");
const QString KOSessionNotifications::LogoutObjectKey = QStringLiteral("object");
const QString KOSessionNotifications::LogoutLoginType = QStringLiteral("loginType");

void KOSessionNotifications::globalNoti() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    center.addObserver(UpdateTokenNotification, nullptr, &KOSessionNotifications::updateToken);
    center.addObserver(ResetLoginNotification, nullptr, &KOSessionNotifications::resetLogin);
    center.addObserver(LogoutNotification, nullptr, &KOSessionNotifications::logout);
}

void KOSessionNotifications::updateToken(const KTNotification& notification) {
    // A notification without "token" passes an empty text on.
    KOUserInfo::userInfo()->setTokenByResponseHeader(
        notification.userInfo.value(QStringLiteral("token")).toString());
}

void KOSessionNotifications::resetLogin(const KTNotification&) {
    // Session expiry is handled by the unified response callback.
}

void KOSessionNotifications::logout(const KTNotification& notification) {
    // Copied out here so that the queued lambda does not depend on the notification still existing
    // when it runs.
    const QVariant reason = notification.userInfo.value(LogoutObjectKey);
    KTScheduler::runOnMain([reason]() {
        // The type is checked too, because toString() would also turn a byte array into text. A
        // missing key gives an invalid variant and stops here.
        if (reason.metaType().id() != QMetaType::QString || reason.toString() != LogoutLoginType)
            return;
        KOUserInfo::userInfo()->clearInfoCompletion(
            []() { KOShellPresenter::shared().updateRootViewController(); });
        // The delay counts from this call, not from the end of the completion above.
        KTScheduler::shared().after(100, []() { alertWithLogout(); });
    });
}

void KOSessionNotifications::alertWithLogout() {
    KOShellPresenter& presenter = KOShellPresenter::shared();
    presenter.dismissAlerts();
    presenter.showSmartOvenAlert(KOLocalized(QStringLiteral("您的账号已在其它设备登录")), true, QString(),
                                 QString(), {}, KOLocalized(QStringLiteral("知道了")), {});
}
