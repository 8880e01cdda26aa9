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

void KODesktopNotificationPictures::shown(uint id, const QString& picture) {
    if (picture.isEmpty())
        return;
#ifdef KORVEL_HAVE_DBUS
    if (!m_listening)
        m_listening = QDBusConnection::sessionBus().connect(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("NotificationClosed"), this,
            SLOT(notificationClosed(uint, uint)));
#endif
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
