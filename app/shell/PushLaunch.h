#pragma once

#include "session/LaunchCommand.h"
#include "shell/KOPushClient.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The second start-up command: sets the push client up two seconds after launch, receives the
// platform's registration and notification callbacks, keeps the badge at zero, decides whether a
// notification is shown while the app is in front, and keeps the push alias ("<member id>_<
// environment type>") bound to the signed-in user: bound on login, deleted on logout.
class PushLaunch : public LaunchCommand, public KOPushDelegate {
public:
    static PushLaunch* shareLaunch();

    static constexpr qint64 SetUpDelayMs = 2000;
    static constexpr int AliasSetSeq = 100;
    static constexpr int AliasDeleteSeq = 101;
    // Badge, sound, alert and the app's own notification settings.
    static constexpr int NotificationTypes = 39;

    void executeCommand() override;
    void didRegisterForRemoteNotifications(const QByteArray& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const QString& error) override;
    void didReceiveRemoteNotification(const QVariantMap& userInfo) override;
    void didReceiveRemoteNotification(const QVariantMap& userInfo, std::function<void(int)> completion);

    void bindPushAlias();
    void unbindPushAlias();
    void resetPushBadge();

    // The alias of a member on the environment in use.
    static QString pushAlias(const QString& memberId);
    // The "type" of the listed environment whose "value" is the server in use, else of the
    // second entry; empty when the list has neither.
    static QString environmentType();

    QString registrationID() const { return m_registrationID; }
    void setRegistrationID(const QString& id);
    QVariantMap options() const { return m_options; }
    void setOptions(const QVariantMap& options) { m_options = options; }

    void willPresentNotification(const KOPushNotification& notification,
                                 std::function<void(int options)> completion) override;
    void didReceiveNotificationResponse(const KOPushNotification& notification,
                                        std::function<void()> completion) override;

    // Stops the alias observer and forgets the registration (a fresh launch in tests).
    void resetForTesting();

private:
    PushLaunch() = default;
    void setUp();
    void memberChanged();
    void combine();

    QString m_registrationID;
    QVariantMap m_options;
    std::unique_ptr<QObject> m_observer;
    std::optional<QString> m_lastMember;
    bool m_memberSeen = false;
    bool m_registrationSeen = false;
};
