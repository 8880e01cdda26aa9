#include "KTImageCache.h"

#include "KTHttpClient.h"
#include "KTPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

KTImageCache& KTImageCache::shared() {
    static KTImageCache* cache = new KTImageCache;
    return *cache;
}

KTImageCache::KTImageCache(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? KTPaths::caches() + QStringLiteral("/images") : folder) {
    // The memory cache counts kilobytes: about 40 MB of decoded pictures.
    m_memory.setMaxCost(40 * 1024);
}

KTHttpClient* KTImageCache::network() {
    // Ended with the program: pictures still loading then reach their callers as null images.
    if (!m_network)
        m_network = KTHttpClient::create(this);
    return m_network;
}

QString KTImageCache::fileFor(const QUrl& url) const {
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash);
}

QImage KTImageCache::cachedImage(const QUrl& url) {
    const QString key = url.toString();
    if (QImage* img = m_memory.object(key))
        return *img;
    QImage img(fileFor(url));
    if (!img.isNull())
        m_memory.insert(key, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
    return img;
}

void KTImageCache::removeAll() {
    m_memory.clear();
    QDir(m_folder).removeRecursively();
}

void KTImageCache::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done) {
    // Addresses come from the server: pictures are fetched from the web, never read from a local
    // file, the app's resources or an inline address.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        if (done)
            done(QImage());
        return;
    }
    const QImage cached = cachedImage(url);
    if (!cached.isNull()) {
        if (done)
            done(cached);
        return;
    }
    const QString key = url.toString();
    const bool inFlight = m_waiting.contains(key);
    m_waiting[key].append({QPointer<QObject>(context), context != nullptr, std::move(done)});
    if (inFlight)
        return;
    ++m_fetches;
    KTHttpRequest request(url);
    request.setTransferTimeout(30000);
    // Pictures come from the app's own servers as often as from a CDN: the same trust as every
    // other HTTPS client (KTHttpClient sends under it), following the environment in use.
    KTHttpReply* reply = network()->send(request);
    connect(reply, &KTHttpReply::finished, this, [this, reply, url, key] {
        reply->deleteLater();
        QImage img;
        if (reply->error() == KTHttpReply::ErrorNone) {
            const QByteArray data = reply->readAll();
            img.loadFromData(data);
            // Only what decodes as a picture is kept.
            if (!img.isNull()) {
                KTPaths::makePrivatePath(m_folder);
                QSaveFile file(fileFor(url));
                if (file.open(QIODevice::WriteOnly)) {
                    KTPaths::makePrivate(file);
                    file.write(data);
                    file.commit();
                }
                m_memory.insert(key, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
            }
        }
        const auto waiting = m_waiting.take(key);
        for (const Waiter& w : waiting)
            if (w.done && (!w.hasContext || w.context))
                w.done(img);
    });
}
