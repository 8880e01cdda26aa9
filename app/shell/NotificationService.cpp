#include "shell/NotificationService.h"

#include "shell/NotificationPicture.h"

#include <KTDownloadWriter.h>
#include <KTHttpClient.h>
#include <KTPaths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

#include <memory>

const QString KONotificationContent::DefaultSound = QStringLiteral("default");

namespace {
// The platform gives a service extension about thirty seconds.
constexpr int kDownloadTimeoutMs = 25000;
} // namespace

NotificationService::NotificationService(QObject* parent) : QObject(parent) {}

NotificationService::~NotificationService() = default;

void NotificationService::didReceiveNotificationRequest(const KONotificationContent& request,
                                                        ContentHandler contentHandler) {
    m_contentHandler = std::move(contentHandler);
    m_bestAttemptContent = request;
    m_bestAttemptContent.sound = KONotificationContent::DefaultSound;
    QVariantMap userInfo = m_bestAttemptContent.userInfo;
    userInfo.insert(QStringLiteral("hasHandled"), true);
    m_bestAttemptContent.userInfo = userInfo;

    const QVariant imagePath = getValueForKey(QStringLiteral("imagePath"), userInfo);
    if (!imagePath.isValid() || imagePath.toString().isEmpty()) {
        deliver();
        return;
    }
    QPointer<NotificationService> self(this);
    downloadAndSave(QUrl(imagePath.toString()), [self](const QString& path) {
        if (!self)
            return;
        if (path.isEmpty()) {
            self->deliver();
            return;
        }
        // Judging a picture means decoding it whole, up to the limits' size: a second on a large
        // animation. On the phone this runs in a process of its own; here the app's main thread
        // would freeze for it, so it runs on the thread pool, the one place the app starts a
        // thread of its own for work of its own. The job touches nothing but the files and hands
        // its result back to the main thread, where the service (if it is still there) acts.
        QThreadPool::globalInstance()->start([self, path]() {
            const QString kept = keepPicture(path);
            QMetaObject::invokeMethod(
                qApp,
                [self, kept]() {
                    // Only a picture makes an attachment, as on the phone. A picture judged after
                    // the content went out without it is of no use to anyone and does not stay.
                    if (!kept.isEmpty() && self && !self->m_delivered)
                        self->m_bestAttemptContent.attachments = {KONotificationAttachment{
                            QStringLiteral("attachment"), QUrl::fromLocalFile(kept)}};
                    else if (!kept.isEmpty())
                        removeAttachment(kept);
                    if (self)
                        self->deliver();
                },
                Qt::QueuedConnection);
        });
    });
}

QString NotificationService::keepPicture(const QString& download) {
    // Read by the picture's rewrite once it has its share of the pool, not before.
    QFile file(download);
    const QString name =
        attachmentsFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile picture(name + QStringLiteral(".part"));
    QByteArray format;
    if (file.open(QIODevice::ReadOnly) && picture.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
        KTPaths::makePrivate(picture)) {
        format = NotificationPicture::writeAnew(&file, &picture);
        if (!picture.flush() || picture.error() != QFileDevice::NoError)
            format.clear();
        picture.close();
    }
    // What the address gave is never kept as it came, whatever it turns out to be.
    file.close();
    QFile::remove(download);
    const QString kept = name + QLatin1Char('.') + QString::fromLatin1(format);
    if (format.isEmpty() || !picture.rename(kept)) {
        picture.remove();
        return {};
    }
    return kept;
}

void NotificationService::serviceExtensionTimeWillExpire() {
    deliver();
}

void NotificationService::deliver() {
    if (m_delivered || !m_contentHandler)
        return;
    m_delivered = true;
    m_contentHandler(m_bestAttemptContent);
}

QVariant NotificationService::getValueForKey(const QString& key, const QVariantMap& userInfo) {
    for (auto it = userInfo.constBegin(); it != userInfo.constEnd(); ++it) {
        if (it.key() == key)
            return it.value();
        if (it.value().typeId() == QMetaType::QVariantMap) {
            const QVariant found = getValueForKey(key, it.value().toMap());
            if (found.isValid())
                return found;
        }
    }
    return {};
}

QString NotificationService::attachmentsFolder() {
    const QString folder = KTPaths::temporary() + QStringLiteral("/notification-pictures");
    KTPaths::makePrivatePath(folder);
    return folder;
}

void NotificationService::removeAttachment(const QString& path) {
    const QFileInfo file(path);
    if (!path.isEmpty() && file.absolutePath() == QFileInfo(attachmentsFolder()).absoluteFilePath())
        QFile::remove(path);
}

void NotificationService::removeLeftAttachments() {
    QDir folder(attachmentsFolder());
    for (const QString& name : folder.entryList(QDir::Files | QDir::System | QDir::Hidden))
        folder.remove(name);
}

void NotificationService::downloadAndSave(const QUrl& url, std::function<void(const QString&)> handler) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (handler)
            handler(QString());
        return;
    }
    // Ended with the program (KTHttpClient): a picture still loading then leaves the content
    // without it.
    if (!m_network)
        m_network = KTHttpClient::create(this);
    KTHttpRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    KTHttpReply* reply = m_network->send(request);
    // More than any picture the service shows is not fetched to its end.
    connect(reply, &KTHttpReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > NotificationPicture::MaxBytes || total > NotificationPicture::MaxBytes)
            reply->abort();
    });
    // Named by the app: the address's own name says nothing of what it gave. On disk as it
    // arrives: pictures of notifications arriving together are not held in memory whole, before
    // the pool has counted them, and a disk that fills up ends the download at once.
    auto file = std::make_shared<KTDownloadWriter>(attachmentsFolder() + QLatin1Char('/') +
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                                   QStringLiteral(".download"));
    connect(reply, &KTHttpReply::readyRead, reply, [reply, file]() { file->writeFrom(reply); });
    connect(reply, &KTHttpReply::finished, this, [reply, handler, file]() {
        reply->deleteLater();
        QString result;
        const int status = reply->httpStatus();
        // A picture cut short by a full disk is no picture: it is not shown.
        if (reply->error() == KTHttpReply::ErrorNone && (status == 0 || (status >= 200 && status < 300)) &&
            reply->isOpen() && file->writeFrom(reply) && file->close()) {
            file->keep();
            result = file->fileName();
        }
        if (handler)
            handler(result);
    });
    if (!file->isGood())
        reply->abort();
}
