/*
 * Answers whether notifications can be shown, through one replaceable settings object held in a
 * function-local static. shared() fills that slot with the desktop settings whenever it finds it
 * empty, so install(nullptr) takes effect at the next shared() call. The desktop settings never
 * report a refusal and leave the question of a service to a session bus query.
 */
#include "KTNotificationSettings.h"

#ifdef KT_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStringList>
#endif

namespace {

// The desktop asks nobody's leave to show the app's notifications: its notification service
// shows them, or there is none and nothing does.
class DesktopNotificationSettings : public KTNotificationSettings {
public:
    bool isDenied() const override { return false; }
    bool hasService() const override { return desktopServiceAvailable(); }
};

std::shared_ptr<KTNotificationSettings>& installed() {
    static std::shared_ptr<KTNotificationSettings> settings;
    return settings;
}

} // namespace

std::shared_ptr<KTNotificationSettings> KTNotificationSettings::shared() {
    std::shared_ptr<KTNotificationSettings>& settings = installed();
    if (!settings)
        settings = std::make_shared<DesktopNotificationSettings>();
    return settings;
}

void KTNotificationSettings::install(std::shared_ptr<KTNotificationSettings> settings) {
    // Callers still holding the earlier settings keep them alive and go on asking those.
    installed() = std::move(settings);
}

bool KTNotificationSettings::desktopServiceAvailable() {
#ifdef KT_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    if (daemon->isServiceRegistered(name))
        return true;
    // A service that is not running has no registered name yet, but the bus lists it here if it
    // can start it.
    const QDBusReply<QStringList> startable = daemon->call(QStringLiteral("ListActivatableNames"));
    return startable.isValid() && startable.value().contains(name);
#else
    return false;
#endif
}
