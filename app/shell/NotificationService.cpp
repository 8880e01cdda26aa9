#include "shell/NotificationService.h"

#include <KTDownloadWriter.h>
#include <KTHttpClient.h>
#include <KTPaths.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

const QString KONotificationContent::DefaultSound = QStringLiteral("default");

namespace {
// The platform gives a service extension about thirty seconds.
constexpr int kDownloadTimeoutMs = 25000;
// An animation of more frames than this is no notification's picture.
constexpr int kMaxFrames = 500;

// True when data is one whole picture in a format every phone shows: PNG, JPEG or GIF, known by
// its content (never by its name), decoded to its end without an error, and ending where the
// picture ends. A download that only starts like a picture, a picture with something after it,
// or a picture of another kind (a bitmap, a targa, X bitmap or portable bitmap text, a vector
// drawing that may carry a script) is none.
bool isWholePicture(const QByteArray& data) {
    struct Format {
        const char* name;
        QByteArray start;
        QByteArray end;
    };
    static const Format formats[] = {
        {"png", QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("IEND\xae\x42\x60\x82", 8)},
        {"jpeg", QByteArray("\xff\xd8\xff", 3), QByteArray("\xff\xd9", 2)},
        {"gif", QByteArray("GIF87a"), QByteArray(";")},
        {"gif", QByteArray("GIF89a"), QByteArray(";")},
    };
    const Format* format = nullptr;
    for (const Format& f : formats)
        if (data.startsWith(f.start) && data.endsWith(f.end) && data.size() > f.start.size() + f.end.size())
            format = &f;
    if (!format)
        return false;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format->name);
    reader.setDecideFormatFromContent(false);
    // Every frame is decoded, not only the first: an animation broken further on is no picture.
    const int frames = qMax(1, reader.imageCount());
    if (frames > kMaxFrames)
        return false;
    for (int i = 0; i < frames; ++i) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            return false;
    }
    return true;
}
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
        if (!path.isEmpty()) {
            // Only a picture makes an attachment, as on the phone. Anything else the address
            // gave is of no use to anyone and does not stay behind in the temporary folder.
            QFile file(path);
            const bool picture = file.open(QIODevice::ReadOnly) && isWholePicture(file.readAll());
            file.close();
            if (picture)
                self->m_bestAttemptContent.attachments = {
                    KONotificationAttachment{QStringLiteral("attachment"), QUrl::fromLocalFile(path)}};
            else
                QFile::remove(path);
        }
        self->deliver();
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
