/*
 * Keeps observers in lists by name and calls the matching ones when a name is posted.
 * addObserver() appends an entry and hands out a token for it; the other ways to end an
 * observation, by owner or by the owner's destruction, all come down to removal by token. The
 * mutex guards the lists only and is free while handlers run, so a handler may add, remove or post
 * itself.
 */
#include "KTNotificationCenter.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <vector>

class KTObserverEntry {
public:
    QString name;
    // Tells "no owner given" from "owner destroyed", since the QPointer reads null in both cases;
    // hasObject does the same for object.
    bool hasOwner = false;
    QPointer<const QObject> owner;
    // Only compared, never dereferenced, so it still identifies the owner once the QPointer has
    // cleared.
    const QObject* ownerKey = nullptr;
    bool hasObject = false;
    QPointer<const QObject> object;
    KTNotificationCenter::Handler handler;
    std::atomic<bool> removed{false};
    QMetaObject::Connection destroyedConnection;
};

struct KTNotificationCenter::Private {
    mutable QMutex mutex;
    QHash<QString, std::vector<std::shared_ptr<KTObserverEntry>>> byName;
};

KTNotificationCenter::KTNotificationCenter() : d(std::make_unique<Private>()) {}
KTNotificationCenter::~KTNotificationCenter() = default;

KTNotificationCenter& KTNotificationCenter::defaultCenter() {
    static KTNotificationCenter center;
    return center;
}

KTObserverToken KTNotificationCenter::addObserver(const QString& name, const QObject* owner, Handler handler,
                                                  const QObject* object) {
    auto entry = std::make_shared<KTObserverEntry>();
    entry->name = name;
    entry->hasOwner = owner != nullptr;
    entry->owner = owner;
    entry->ownerKey = owner;
    entry->hasObject = object != nullptr;
    entry->object = object;
    entry->handler = std::move(handler);
    {
        QMutexLocker lock(&d->mutex);
        d->byName[name].push_back(entry);
    }
    if (owner) {
        // Weak, so the connection does not keep a removed entry and its handler alive.
        std::weak_ptr<KTObserverEntry> weak = entry;
        entry->destroyedConnection = QObject::connect(owner, &QObject::destroyed, [this, weak]() {
            if (auto e = weak.lock())
                removeObserver(KTObserverToken(e));
        });
    }
    return KTObserverToken(entry);
}

void KTNotificationCenter::removeObserver(const KTObserverToken& token) {
    auto entry = token.entry();
    if (!entry)
        return;
    // Erasing below cannot reach the copy a running post() works from; this flag does.
    entry->removed = true;
    QObject::disconnect(entry->destroyedConnection);
    QMutexLocker lock(&d->mutex);
    auto it = d->byName.find(entry->name);
    if (it == d->byName.end())
        return;
    auto& list = it.value();
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    if (list.empty())
        d->byName.erase(it);
}

void KTNotificationCenter::removeObserver(const QObject* owner, const QString& name) {
    if (!owner)
        return;
    // Collected first because removal by token locks the same non-recursive mutex and may erase
    // the hash node being iterated.
    std::vector<std::shared_ptr<KTObserverEntry>> toRemove;
    {
        QMutexLocker lock(&d->mutex);
        for (auto it = d->byName.begin(); it != d->byName.end(); ++it) {
            if (!name.isEmpty() && it.key() != name)
                continue;
            for (const auto& e : it.value())
                if (e->ownerKey == owner)
                    toRemove.push_back(e);
        }
    }
    for (const auto& e : toRemove)
        removeObserver(KTObserverToken(e));
}

void KTNotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo) {
    std::vector<std::shared_ptr<KTObserverEntry>> targets;
    {
        QMutexLocker lock(&d->mutex);
        auto it = d->byName.constFind(name);
        if (it == d->byName.constEnd())
            return;
        // With A, B and C registered, A removing B leaves B in this copy but flagged, so C comes
        // next; an observer added by A waits for the next post.
        targets = it.value();
    }
    const KTNotification note{name, object, userInfo};
    for (const auto& e : targets) {
        // An observer removed by an earlier handler of this same post is not called.
        if (e->removed)
            continue;
        if (e->hasOwner && e->owner.isNull())
            continue;
        // The null test matters when the watched object is gone: its null pointer would otherwise
        // equal that of a post without an object.
        if (e->hasObject && (e->object.isNull() || e->object.data() != object))
            continue;
        e->handler(note);
    }
}

int KTNotificationCenter::observerCount(const QString& name) const {
    QMutexLocker lock(&d->mutex);
    auto it = d->byName.constFind(name);
    return it == d->byName.constEnd() ? 0 : int(it.value().size());
}
