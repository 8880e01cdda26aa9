#include "shell/KODesktopNotificationPictures.h"

#include "shell/NotificationService.h"

#include <QCoreApplication>
#include <QPointer>

#ifdef KORVEL_HAVE_DBUS
#include <QDBusConnection>
#endif

KODesktopNotificationPictures& KODesktopNotificationPictures::shared() {
    // Goes with the application object, before the bus it listens on does.
    static QPointer<KODesktopNotificationPictures> pictures;
    if (!pictures)
        pictures = new KODesktopNotificationPictures(qApp);
    return *pictures;
}

KODesktopNotificationPictures::KODesktopNotificationPictures(QObject* parent) : QObject(parent) {}

void KODesktopNotificationPictures::listen() {
#ifdef KORVEL_HAVE_DBUS
    // The bus routes the close to this app only once it has heard the app ask for it. Asked on the
    // connection the notification then goes out on, the ask is ahead of the notification, so even
    // a desktop that closes it at once (do not disturb) is heard.
    if (!m_listening)
        m_listening = QDBusConnection::sessionBus().connect(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("NotificationClosed"), this,
            SLOT(notificationClosed(uint, uint)));
#endif
}

void KODesktopNotificationPictures::shown(uint id, const QString& picture) {
    if (picture.isEmpty())
        return;
    // A later notification the desktop numbered the same replaced the earlier one.
    const QString replaced = m_pictures.value(id);
    if (!replaced.isEmpty() && replaced != picture)
        NotificationService::removeAttachment(replaced);
    m_pictures.insert(id, picture);
}

void KODesktopNotificationPictures::notificationClosed(uint id, uint reason) {
    Q_UNUSED(reason);
    NotificationService::removeAttachment(m_pictures.take(id));
}
