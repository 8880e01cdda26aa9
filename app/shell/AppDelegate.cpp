/*
 * Drives start-up through LaunchHelper and passes platform callbacks on to the launch commands.
 * Once watchLifecycle has run, four life-cycle signals call the application methods, which share
 * the KOApplication singleton and ComponentLaunch's network monitor. Entering the background drops
 * the idle-timer hold and opens a background task; returning to the foreground reverses both.
 * m_idiaskIdentifier carries the task's id between those two calls.
 */
#include "shell/AppDelegate.h"

#include "session/KOSessionNotifications.h"
#include "shell/ComponentLaunch.h"
#include "shell/LaunchHelper.h"
#include "shell/PushLaunch.h"

#include <KTAppLifecycle.h>
#include <KTIdleTimer.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

KOApplication& KOApplication::sharedApplication() {
    static KOApplication application;
    return application;
}

bool KOApplication::isIdleTimerDisabled() const {
    return KTIdleTimer::isHeldBy(this);
}

// The hold is keyed by this object's address, so taking, releasing and querying it must all pass
// the same pointer.
void KOApplication::setIdleTimerDisabled(bool disabled) {
    if (disabled)
        KTIdleTimer::hold(this);
    else
        KTIdleTimer::release(this);
}

// Ids count up from 1 and are not reused, which leaves 0 free to mean InvalidBackgroundTask.
quint64 KOApplication::beginBackgroundTask() {
    const quint64 id = m_nextTask++;
    m_runningTasks.append(id);
    return id;
}

// An unknown or already ended id, 0 included, removes nothing, so a repeated call does no harm.
void KOApplication::endBackgroundTask(quint64 identifier) {
    m_runningTasks.removeAll(identifier);
}

bool KOApplication::isBackgroundTaskRunning(quint64 identifier) const {
    return m_runningTasks.contains(identifier);
}

AppDelegate* AppDelegate::shared() {
    static AppDelegate* delegate = new AppDelegate;
    return delegate;
}

void AppDelegate::setWindow(KTWindow* window) {
    // Without this check, setting the current window again would schedule it for deletion while it
    // is still in use.
    if (m_window == window)
        return;
    // Deletion waits for the event loop, so a window may be replaced from inside one of its own
    // handlers.
    if (m_window)
        m_window->deleteLater();
    m_window = window;
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& launchOptions) {
    KOSessionNotifications::globalNoti();
    // A cold start leaves the screen's idle timer as the platform has it: the app takes its hold
    // from the first return to the foreground on.
    // The new image set, on every launch; the personal centre may change it while the app runs.
    KTUserDefaults::standard().setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("1"));
    LaunchHelper::share()->launchWithApplication(launchOptions);
    LaunchHelper::share()->helperExecute();
    return true;
}

void AppDelegate::watchLifecycle() {
    // A second round of connections would run every life-cycle handler twice per signal.
    if (m_watching)
        return;
    m_watching = true;
    KTAppLifecycle& life = KTAppLifecycle::shared();
    connect(&life, &KTAppLifecycle::didBecomeActive, this, [this]() { applicationDidBecomeActive(); });
    connect(&life, &KTAppLifecycle::willResignActive, this, [this]() { applicationWillResignActive(); });
    connect(&life, &KTAppLifecycle::didEnterBackground, this, [this]() { applicationDidEnterBackground(); });
    connect(&life, &KTAppLifecycle::willEnterForeground, this,
            [this]() { applicationWillEnterForeground(); });
}

bool AppDelegate::openURL(const QUrl& url, const QVariantMap& options) {
    return ComponentLaunch::shareLaunch()->openURL(url, options);
}

bool AppDelegate::continueUserActivity(const KOUserActivity& activity) {
    return ActivityLaunch::shareLaunch()->userActivity(activity);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) {
    PushLaunch::shareLaunch()->didRegisterForRemoteNotifications(deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString& error) {
    PushLaunch::shareLaunch()->didFailToRegisterForRemoteNotifications(error);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& userInfo, FetchCompletion completion) {
    PushLaunch::shareLaunch()->didReceiveRemoteNotification(userInfo, std::move(completion));
}

void AppDelegate::applicationDidBecomeActive() {
    PushLaunch::shareLaunch()->resetPushBadge();
    // Does nothing while the monitor already runs, so repeated activations add no second status
    // connection.
    ComponentLaunch::shareLaunch()->startMonitoring();
}

void AppDelegate::applicationWillResignActive() {
    ComponentLaunch::shareLaunch()->stopMonitoring();
}

void AppDelegate::applicationDidEnterBackground() {
    KOApplication& app = KOApplication::sharedApplication();
    app.setApplicationIconBadgeNumber(0);
    app.setIdleTimerDisabled(false);
    // Resigning active normally stopped the monitor already; stopping it again finds it empty and
    // is harmless.
    ComponentLaunch::shareLaunch()->stopMonitoring();
    m_idiaskIdentifier = app.beginBackgroundTask();
}

void AppDelegate::applicationWillEnterForeground() {
    KOApplication& app = KOApplication::sharedApplication();
    app.setApplicationIconBadgeNumber(0);
    // The screen stays on while the app is in front.
    app.setIdleTimerDisabled(true);
    // If no background entry came first, the id is still 0 and this ends nothing.
    app.endBackgroundTask(m_idiaskIdentifier);
    // Clearing the id keeps a later foreground entry from ending the same task again.
    m_idiaskIdentifier = KOApplication::InvalidBackgroundTask;
    LaunchHelper::share()->services().checkVersion();
}
