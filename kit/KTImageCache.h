#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class KTHttpClient;

// Pictures from URLs, kept in memory and on disk (the app's caches folder, one file per URL named
// by its hash), so a picture seen once shows at once and without the network the next time.
// Loads run on the main thread's event loop; the callback gets a null image on failure. HTTPS
// pictures are fetched under the app's one trust (KTServerTrust).
class KTImageCache : public QObject {
    Q_OBJECT
public:
    static KTImageCache& shared();
    explicit KTImageCache(const QString& folder = QString(), QObject* parent = nullptr);

    // Calls done with the picture (from memory at once, else from disk or the network later).
    // context: the callback is dropped when it goes away.
    void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done);
    QImage cachedImage(const QUrl& url);
    void removeAll();
    QString folder() const { return m_folder; }
    QString fileFor(const QUrl& url) const;
    // Network fetches started (tests read it).
    int fetchCount() const { return m_fetches; }

private:
    KTHttpClient* network();

    QString m_folder;
    QCache<QString, QImage> m_memory;
    QPointer<KTHttpClient> m_network;
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(const QImage&)> done;
    };
    QHash<QString, QList<Waiter>> m_waiting;
    int m_fetches = 0;
};
