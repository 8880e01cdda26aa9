#include "KTNotificationSettings.h"

#ifdef KT_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStringList>
#endif

namespace {

// The desktop shows notifications only through its notification service: without one, the
// app's reminders reach nobody, as if the user had turned them off.
class DesktopNotificationSettings : public KTNotificationSettings {
public:
    bool isDenied() const override { return !desktopServiceAvailable(); }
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
    const QDBusReply<QStringList> startable = daemon->call(QStringLiteral("ListActivatableNames"));
    return startable.isValid() && startable.value().contains(name);
#else
    return false;
#endif
}
