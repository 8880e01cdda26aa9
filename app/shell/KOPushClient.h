#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class KOPushChannel;

// A notification as the push client hands it to its delegate.
struct KOPushNotification {
    QString title;
    QString body;
    QVariantMap userInfo;
    // Delivered by the push service (not a local notification of the app).
    bool remoteTrigger = true;
};

class KOPushDelegate {
public:
    virtual ~KOPushDelegate() = default;
    // The app decides whether a notification arriving while it is in front is shown: completion
    // with presentation options (badge 1, sound 2, alert 4; 0 shows nothing).
    virtual void willPresentNotification(const KOPushNotification& notification,
                                         std::function<void(int options)> completion) = 0;
    // The user opened a notification.
    virtual void didReceiveNotificationResponse(const KOPushNotification& notification,
                                                std::function<void()> completion) = 0;
    virtual void openSettingsForNotification() {}
    virtual void notificationAuthorization(int status, const QVariantMap& info) {
        Q_UNUSED(status);
        Q_UNUSED(info);
    }
};

// The push-notification service's client, as far as this platform has one: it keeps the
// registration, the alias and the badge the app sets, gives the installation a stable
// registration id, and shows the notifications it is handed on the desktop (over D-Bus, where a
// notification server answers) after running them through the app's notification service.
// Where the environment in use names a push service ("pushServer", an https address), the
// client listens there while it is set up and an alias is set, and shows what arrives.
class KOPushClient {
public:
    using AliasCompletion = std::function<void(int resCode, const QString& alias, int seq)>;

    static KOPushClient& shared();

    void registerForRemoteNotificationConfig(int types, KOPushDelegate* delegate);
    void setLogOFF() { m_logOn = false; }
    void setupWithOption(const QVariantMap& launchOptions, const QString& appKey, const QString& channel,
                         bool apsForProduction, const QString& advertisingIdentifier);
    // Code 0 and the id once set up with an app key; a non-zero code before.
    void
    registrationIDCompletionHandler(std::function<void(int resCode, const QString& registrationID)> handler);
    void registerDeviceToken(const QByteArray& deviceToken) { m_deviceToken = deviceToken; }
    void handleRemoteNotification(const QVariantMap& payload) { m_handledPayloads.append(payload); }
    void setAlias(const QString& alias, AliasCompletion completion, int seq);
    void deleteAlias(AliasCompletion completion, int seq);
    void setBadge(int badge) { m_badge = badge; }

    // The service delivers a notification: the app's notification service prepares it, then it
    // is shown (asking the delegate first while the app is in front). Returns whether it was shown.
    bool deliverRemoteNotification(const KOPushNotification& notification, bool appInFront);
    // The user opened a shown notification.
    void openNotification(const KOPushNotification& notification);

    // Whether the line to the push service is open and registered.
    bool isListening() const;

    bool isSetUp() const { return m_setUp; }
    bool isLogOn() const { return m_logOn; }
    int registeredTypes() const { return m_types; }
    KOPushDelegate* delegate() const { return m_delegate; }
    QString appKey() const { return m_appKey; }
    QString channel() const { return m_channel; }
    bool isProduction() const { return m_production; }
    QVariantMap launchOptions() const { return m_launchOptions; }
    QString alias() const { return m_alias; }
    // Every alias call: (seq, alias or empty for a deletion).
    QList<QPair<int, QString>> aliasCalls() const { return m_aliasCalls; }
    int badge() const { return m_badge; }
    QByteArray deviceToken() const { return m_deviceToken; }
    QList<QVariantMap> handledPayloads() const { return m_handledPayloads; }
    int desktopNotificationsShown() const { return m_shown; }

    void resetForTesting();

private:
    bool showOnDesktop(const QString& title, const QString& body, const QString& imagePath);
    static QString installationId();
    // Opens, keeps or closes the line to the push service after a change of set-up or alias.
    void updateChannel();
    void receive(const QVariantMap& payload);

    bool m_setUp = false;
    bool m_logOn = true;
    int m_types = 0;
    KOPushDelegate* m_delegate = nullptr;
    QString m_appKey;
    QString m_channel;
    bool m_production = false;
    QVariantMap m_launchOptions;
    QString m_alias;
    QList<QPair<int, QString>> m_aliasCalls;
    int m_badge = 0;
    QByteArray m_deviceToken;
    QList<QVariantMap> m_handledPayloads;
    int m_shown = 0;
    std::shared_ptr<KOPushChannel> m_line;
};
