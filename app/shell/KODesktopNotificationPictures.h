#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The pictures of the notifications the desktop shows. A picture is kept for as long as its
// notification is on the desktop, and removed when the desktop's notification service says the
// notification closed (expired, dismissed, or closed by a call); what is still shown when the app
// ends goes at its next start.
class KODesktopNotificationPictures : public QObject {
    Q_OBJECT
public:
    static KODesktopNotificationPictures& shared();

    // Listens for the desktop's closes; called before a notification with a picture goes out.
    void listen();
    // The desktop answered the notification showing picture with id.
    void shown(uint id, const QString& picture);

private slots:
    void notificationClosed(uint id, uint reason);

private:
    explicit KODesktopNotificationPictures(QObject* parent);

    QHash<uint, QString> m_pictures;
    bool m_listening = false;
};
