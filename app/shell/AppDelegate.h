#pragma once

#include "shell/ActivityLaunch.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>

#include <KTWindow.h>

// What the phone's application object keeps for the app and this platform lacks: the icon
// badge, the screen's idle timer and background tasks. The app schedules no local notifications
// of its own, so there are none to cancel here.
class KOApplication {
public:
    static constexpr quint64 InvalidBackgroundTask = 0;
    static KOApplication& sharedApplication();

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int badge) { m_badge = badge; }
    // The app's own hold on the screen's idle timer (KTIdleTimer), taken while it is in front.
    bool isIdleTimerDisabled() const;
    void setIdleTimerDisabled(bool disabled);
    quint64 beginBackgroundTask();
    void endBackgroundTask(quint64 identifier);
    bool isBackgroundTaskRunning(quint64 identifier) const;

private:
    int m_badge = 0;
    quint64 m_nextTask = 1;
    QList<quint64> m_runningTasks;
};

// The application delegate: starts the app when launching finishes, forwards the platform's URL,
// user-activity and remote-notification callbacks to the start-up command that handles each,
// and does the foreground and background housekeeping.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using FetchCompletion = std::function<void(int backgroundFetchResult)>;
    static constexpr int BackgroundFetchResultNewData = 0;

    static AppDelegate* shared();

    KTWindow* window() const { return m_window; }
    // Takes the window (deleted with the old one replaced).
    void setWindow(KTWindow* window);
    quint64 idiaskIdentifier() const { return m_idiaskIdentifier; }

    bool didFinishLaunchingWithOptions(const QVariantMap& launchOptions);
    // Follows the app's life cycle (KTAppLifecycle) from now on.
    void watchLifecycle();

    bool openURL(const QUrl& url, const QVariantMap& options);
    bool continueUserActivity(const KOUserActivity& activity);
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const QString& error);
    void didReceiveRemoteNotification(const QVariantMap& userInfo, FetchCompletion completion);

    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    AppDelegate() = default;
    QPointer<KTWindow> m_window;
    quint64 m_idiaskIdentifier = KOApplication::InvalidBackgroundTask;
    bool m_watching = false;
};
