#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class KTHttpClient;

struct KONotificationAttachment {
    QString identifier;
    QUrl fileURL;
};

// The content of one notification as the notification service prepares it.
struct KONotificationContent {
    static const QString DefaultSound; // "default"
    QString title;
    QString body;
    QString sound;
    QVariantMap userInfo;
    QList<KONotificationAttachment> attachments;
};

// Runs for each incoming notification before it is shown: sets the default sound, marks the
// payload as handled ("hasHandled") and attaches the image whose address the payload carries
// under "imagePath", decoded and written anew (NotificationPicture). Whoever shows the content
// removes its attachment when the notification goes. It never withholds a notification: without an image, or
// when the image cannot be fetched, the content is delivered without one. The content is delivered once.
class NotificationService : public QObject {
    Q_OBJECT
public:
    using ContentHandler = std::function<void(const KONotificationContent&)>;

    explicit NotificationService(QObject* parent = nullptr);
    ~NotificationService() override;

    void didReceiveNotificationRequest(const KONotificationContent& request, ContentHandler contentHandler);
    // The platform's time is up: the best attempt so far goes out.
    void serviceExtensionTimeWillExpire();

    // The value under key at any depth of userInfo, the first one met in the dictionary's order;
    // invalid when no entry at any depth has the key.
    static QVariant getValueForKey(const QString& key, const QVariantMap& userInfo);
    // Fetches an http(s) address into the attachments' folder, under a name of the app's own
    // making; the handler gets the local path, or an empty text on any failure.
    void downloadAndSave(const QUrl& url, std::function<void(const QString& path)> handler);

    // Where the pictures of notifications are kept while they are shown: a private folder of its
    // own in the temporary folder, whose files are the app's alone to make and remove.
    static QString attachmentsFolder();
    // Removes a kept picture once its notification is gone (nothing outside the folder).
    static void removeAttachment(const QString& path);
    // Removes what the last run left behind: the pictures of notifications shown then, and
    // downloads it did not finish.
    static void removeLeftAttachments();

    ContentHandler contentHandler() const { return m_contentHandler; }
    KONotificationContent bestAttemptContent() const { return m_bestAttemptContent; }
    bool isDelivered() const { return m_delivered; }

private:
    void deliver();
    // Makes the picture a download gave into the attachment kept, written anew under a name of
    // the app's own; the download goes either way. Empty when it was no picture. Off the main
    // thread.
    static QString keepPicture(const QString& download);

    ContentHandler m_contentHandler;
    KONotificationContent m_bestAttemptContent;
    QPointer<KTHttpClient> m_network;
    bool m_delivered = false;
};
