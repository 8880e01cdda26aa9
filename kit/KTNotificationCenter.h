#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

struct KTNotification {
    QString name;
    QObject* object = nullptr;
    QVariantMap userInfo;
};

class KTObserverEntry;

// A token for one observation; removeObserver(token) ends it. Copies refer to the same one.
class KTObserverToken {
public:
    KTObserverToken() = default;
    explicit KTObserverToken(std::shared_ptr<KTObserverEntry> entry) : m_entry(std::move(entry)) {}
    bool isValid() const { return bool(m_entry); }
    std::shared_ptr<KTObserverEntry> entry() const { return m_entry; }

private:
    std::shared_ptr<KTObserverEntry> m_entry;
};

// The process-wide notification centre: string names, an optional object, a user-info map.
// Posting delivers synchronously, on the posting thread, to the observers registered for the
// name (and for the object, when the observer asked for one), in the order they registered.
// An observer with an owner is removed when its owner is destroyed.
class KTNotificationCenter {
public:
    using Handler = std::function<void(const KTNotification&)>;

    static KTNotificationCenter& defaultCenter();

    // owner may be null (then the observation lasts until removed by token). When object is
    // given, only posts carrying that object are delivered.
    KTObserverToken addObserver(const QString& name, const QObject* owner, Handler handler,
                                const QObject* object = nullptr);
    void removeObserver(const KTObserverToken& token);
    // Removes every observation of owner (for one name, when name is given).
    void removeObserver(const QObject* owner, const QString& name = QString());

    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

    KTNotificationCenter();
    ~KTNotificationCenter();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
