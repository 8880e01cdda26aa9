/*
 * Connects the app to its push client and binds the push alias to the signed-in member. Launch
 * starts two paths: a delayed set-up that configures the client and asks for the registration id,
 * and an observer on the member id. Both paths end in combine(), which binds or deletes the alias
 * once a member change and a registration id have each been seen. The platform's callbacks pass
 * tokens and payloads on to the client and clear the badge when a notification is presented or
 * answered.
 */
#include "shell/PushLaunch.h"

#include "session/KOServerEnvironment.h"
#include "session/KOServiceKeys.h"
#include "session/KOUserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/NotificationService.h"

#include <KTLog.h>
#include <KTScheduler.h>

#include <QJsonDocument>
#include <QJsonObject>

// Created on first use and never deleted, so the delayed set-up may capture a bare this.
PushLaunch* PushLaunch::shareLaunch() {
    static PushLaunch* launch = new PushLaunch;
    return launch;
}

void PushLaunch::resetForTesting() {
    // Destroying the observer cuts the member id connection, since it is that connection's context
    // object.
    m_observer.reset();
    m_registrationID.clear();
    m_lastMember.reset();
    m_memberSeen = false;
    m_registrationSeen = false;
}

void PushLaunch::executeCommand() {
    // The pictures of the last run's notifications went with them, or with that run.
    NotificationService::removeLeftAttachments();
    KTScheduler::shared().after(SetUpDelayMs, [this]() { setUp(); });
    // The alias follows the member id (changes only) together with the registration id (once
    // known); nothing happens until both have been seen.
    m_observer = std::make_unique<QObject>();
    // Taken before connecting, so the member already present at launch is no change; setUp() binds
    // the alias for that one.
    m_lastMember = KOUserInfo::userInfo()->member_id();
    QObject::connect(KOUserInfo::userInfo(), &KOUserInfo::member_idChanged, m_observer.get(),
                     [this]() { memberChanged(); });
}

void PushLaunch::memberChanged() {
    const QString member = KOUserInfo::userInfo()->member_id();
    // An unset last member counts as a change, even when the new id is empty.
    if (m_lastMember && *m_lastMember == member)
        return;
    m_lastMember = member;
    m_memberSeen = true;
    combine();
}

void PushLaunch::setRegistrationID(const QString& id) {
    m_registrationID = id;
    // A null id is stored but starts nothing, and does not undo an earlier registration; an empty
    // id that is not null still counts as seen.
    if (id.isNull())
        return;
    m_registrationSeen = true;
    combine();
}

void PushLaunch::combine() {
    if (!m_memberSeen || !m_registrationSeen)
        return;
    // An empty member id means signed out, so the alias is deleted instead of bound.
    if (m_lastMember && !m_lastMember->isEmpty())
        bindPushAlias();
    else
        unbindPushAlias();
}

void PushLaunch::setUp() {
    KOPushClient& client = KOPushClient::shared();
    client.registerForRemoteNotificationConfig(NotificationTypes, this);
    client.setLogOFF();
    // m_options is read here, after the delay, so options set later than that never reach the
    // client.
    client.setupWithOption(m_options, KOServiceKeys::pushAppKey(), KOServiceKeys::pushChannel(), false,
                           QString());
    // Does not wait for the registration id: with an unchanged member, combine() would never bind.
    if (KOUserInfo::isLogin())
        bindPushAlias();
    client.registrationIDCompletionHandler([](int resCode, const QString& registrationID) {
        if (resCode != 0)
            return;
        KTLog::info(QStringLiteral("push"),
                    QStringLiteral("registrationID获取成功：%1").arg(KTRedact::secret(registrationID)));
        PushLaunch::shareLaunch()->setRegistrationID(registrationID);
    });
}

QString PushLaunch::environmentType() {
    const QVariantList list = KOServerEnvironment::environments();
    const QString server = KOServerEnvironment::currentServer();
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].toMap().value(QStringLiteral("value")).toString() == server) {
            index = i;
            break;
        }
    }
    // With three entries and no match, index 1 picks the second; with a single entry, index 1 is
    // past the end and the type is empty.
    if (index < 0)
        index = 1;
    // A list too short for the fallback entry gives no type rather than a crash.
    if (index >= list.size())
        return QString();
    return list[index].toMap().value(QStringLiteral("type")).toString();
}

QString PushLaunch::pushAlias(const QString& memberId) {
    // Member "42" on type "test" gives "42_test"; without a type it is "42_". Both values go in by
    // one arg call, so a "%2" inside the member id is not replaced.
    return QStringLiteral("%1_%2").arg(memberId, environmentType());
}

void PushLaunch::bindPushAlias() {
    const QString alias = pushAlias(KOUserInfo::userInfo()->member_id());
    KOPushClient::shared().setAlias(
        alias,
        [](int resCode, const QString& a, int) {
            KTLog::info(QStringLiteral("push"),
                        QStringLiteral("alias %1 result %2").arg(KTRedact::secret(a)).arg(resCode));
        },
        AliasSetSeq);
}

void PushLaunch::unbindPushAlias() {
    KOPushClient::shared().deleteAlias(
        [](int resCode, const QString& a, int) {
            KTLog::info(QStringLiteral("push"),
                        QStringLiteral("alias %1 result %2").arg(KTRedact::secret(a)).arg(resCode));
        },
        AliasDeleteSeq);
}

void PushLaunch::resetPushBadge() {
    KOApplication::sharedApplication().setApplicationIconBadgeNumber(0);
    KOPushClient::shared().setBadge(0);
}

void PushLaunch::didRegisterForRemoteNotifications(const QByteArray& deviceToken) {
    KOPushClient::shared().registerDeviceToken(deviceToken);
}

void PushLaunch::didFailToRegisterForRemoteNotifications(const QString& error) {
    KTLog::warning(QStringLiteral("push"),
                   QStringLiteral("did Fail To Register For Remote Notifications With Error: %1").arg(error));
}

void PushLaunch::didReceiveRemoteNotification(const QVariantMap& userInfo) {
    // Passes an empty completion, which is why the other overload tests it before calling.
    didReceiveRemoteNotification(userInfo, {});
}

void PushLaunch::didReceiveRemoteNotification(const QVariantMap& userInfo,
                                              std::function<void(int)> completion) {
    KOPushClient::shared().handleRemoteNotification(userInfo);
    KTLog::debug(QStringLiteral("push"),
                 QStringLiteral("remote notification with %1 keys").arg(userInfo.size()));
    if (completion)
        completion(AppDelegate::BackgroundFetchResultNewData);
}

void PushLaunch::willPresentNotification(const KOPushNotification& notification,
                                         std::function<void(int options)> completion) {
    resetPushBadge();
    // Only a remote notification for a signed-in user gets 7; the rest get 0, and completion is
    // called in both cases.
    const int options = notification.remoteTrigger && KOUserInfo::isLogin() ? 7 : 0;
    if (completion)
        completion(options);
}

void PushLaunch::didReceiveNotificationResponse(const KOPushNotification& notification,
                                                std::function<void()> completion) {
    resetPushBadge();
    // The payload is handed on only when signed in, unlike in didReceiveRemoteNotification, which
    // does not check the session.
    if (KOUserInfo::isLogin() && notification.remoteTrigger)
        KOPushClient::shared().handleRemoteNotification(notification.userInfo);
    if (completion)
        completion();
}
