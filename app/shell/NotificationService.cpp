#include "shell/NotificationService.h"

#include "shell/NotificationPicture.h"

#include <KTDownloadWriter.h>
#include <KTHttpClient.h>
#include <KTPaths.h>

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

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
        // thread of its own for work of its own. The job touches nothing but the file and hands
        // its verdict back to the main thread, where the service (if it is still there) acts.
        QThreadPool::globalInstance()->start([self, path]() {
            QFile file(path);
            const bool picture = file.open(QIODevice::ReadOnly) &&
                                 file.size() <= NotificationPicture::MaxBytes &&
                                 NotificationPicture::isWhole(file.readAll());
            file.close();
            QMetaObject::invokeMethod(
                qApp,
                [self, path, picture]() {
                    // Only a picture makes an attachment, as on the phone. Anything else the
                    // address gave, or a picture judged after the content went out without it, is
                    // of no use to anyone and does not stay behind in the temporary folder.
                    if (picture && self && !self->m_delivered)
                        self->m_bestAttemptContent.attachments = {KONotificationAttachment{
                            QStringLiteral("attachment"), QUrl::fromLocalFile(path)}};
                    else
                        QFile::remove(path);
                    if (self)
                        self->deliver();
                },
                Qt::QueuedConnection);
        });
    });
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

QString NotificationService::safeFileName(const QUrl& url) {
    QString name = url.fileName(QUrl::FullyDecoded);
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("attachment");
    return name;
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
    connect(reply, &KTHttpReply::finished, this, [reply, url, handler]() {
        reply->deleteLater();
        QString result;
        const int status = reply->httpStatus();
        if (reply->error() == KTHttpReply::ErrorNone && (status == 0 || (status >= 200 && status < 300))) {
            const QString folder = KTPaths::temporary();
            const QString destination = QStringLiteral("%1/%2").arg(folder, safeFileName(url));
            QFile::remove(destination);
            // A picture cut short by a full disk is no picture: it is not shown.
            KTDownloadWriter file(destination);
            if (file.write(reply->readAll()) && file.close()) {
                file.keep();
                result = destination;
            }
        }
        if (handler)
            handler(result);
    });
}
