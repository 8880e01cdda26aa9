/*
 * Keeps a map of typed values in memory and mirrors it to one file. The constructor loads the file
 * once; reads are then answered from the map, and a change to the map rewrites the whole file
 * through save(). The shared instance is made on the first call of standard(), with the path
 * KTPaths gives at that moment.
 */
#include "KTUserDefaults.h"

#include "KTLog.h"
#include "KTPaths.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

// Stored as one QDataStream of the whole map: QVariant keeps every value's type across a
// restart (an INI file would hand booleans and numbers back as strings).
struct KTUserDefaults::Private {
    QString path;
    QVariantMap values;

    void load() {
        QFile f(path);
        // A file that cannot be opened, as on a first launch, leaves the map empty.
        if (!f.open(QIODevice::ReadOnly))
            return;
        QDataStream in(&f);
        // Has to match the version set in save(), as the encoding of values can differ between
        // stream versions.
        in.setVersion(QDataStream::Qt_6_4);
        QByteArray magic;
        in >> magic;
        // Tested before the map is read, so that other content is not decoded as values. The map
        // stays empty, and the next successful save() replaces the file.
        if (magic != "KTUD1") {
            KTLog::warning(QStringLiteral("defaults"), QStringLiteral("unreadable defaults file ignored"));
            return;
        }
        in >> values;
        // A file that ends early may have filled part of the map; it is dropped whole.
        if (in.status() != QDataStream::Ok)
            values.clear();
    }

    void save() {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            KTLog::warning(QStringLiteral("defaults"), QStringLiteral("cannot write %1").arg(path));
            return;
        }
        KTPaths::makePrivate(f);
        QDataStream out(&f);
        out.setVersion(QDataStream::Qt_6_4);
        out << QByteArray("KTUD1") << values;
        // QSaveFile has written to a temporary file until here; commit() puts it in place of the
        // old one, so a crash before this leaves the old file intact.
        f.commit();
    }
};

static std::unique_ptr<KTUserDefaults> s_standard;

KTUserDefaults& KTUserDefaults::standard() {
    if (!s_standard)
        s_standard = std::make_unique<KTUserDefaults>(KTPaths::appData() + QStringLiteral("/defaults.dat"));
    return *s_standard;
}

void KTUserDefaults::resetStandard() {
    // References handed out by standard() earlier dangle after this.
    s_standard.reset();
}

KTUserDefaults::KTUserDefaults(const QString& filePath) : d(std::make_unique<Private>()) {
    d->path = filePath;
    d->load();
}

KTUserDefaults::~KTUserDefaults() = default;

QVariant KTUserDefaults::object(const QString& key) const {
    return d->values.value(key);
}

void KTUserDefaults::setObject(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // A value set again unchanged is not written again: the app sets some on every launch, and
    // each write is synced to disk before the first screen.
    const auto it = d->values.constFind(key);
    // QVariant's == converts between numeric types, so int 1 equals double 1.0; comparing the
    // types first lets a change of type alone reach the file.
    if (it != d->values.constEnd() && it->metaType() == value.metaType() && *it == value)
        return;
    d->values.insert(key, value);
    d->save();
}

void KTUserDefaults::removeObject(const QString& key) {
    // remove() returns the number of entries removed, so an absent key causes no write.
    if (d->values.remove(key))
        d->save();
}

bool KTUserDefaults::contains(const QString& key) const {
    return d->values.contains(key);
}
QString KTUserDefaults::string(const QString& key) const {
    return d->values.value(key).toString();
}
// An absent key gives 0, just like a stored 0; contains() tells them apart. The other typed
// getters fall back to false or empty values in the same way.
qint64 KTUserDefaults::integer(const QString& key) const {
    return d->values.value(key).toLongLong();
}
double KTUserDefaults::doubleValue(const QString& key) const {
    return d->values.value(key).toDouble();
}
bool KTUserDefaults::boolValue(const QString& key) const {
    return d->values.value(key).toBool();
}
QByteArray KTUserDefaults::data(const QString& key) const {
    return d->values.value(key).toByteArray();
}
QVariantList KTUserDefaults::array(const QString& key) const {
    return d->values.value(key).toList();
}
QVariantMap KTUserDefaults::dictionary(const QString& key) const {
    return d->values.value(key).toMap();
}
QStringList KTUserDefaults::allKeys() const {
    return d->values.keys();
}

void KTUserDefaults::clear() {
    d->values.clear();
    d->save();
}

void KTUserDefaults::synchronize() {
    // Writes even when nothing has changed since the last save.
    d->save();
}
QString KTUserDefaults::filePath() const {
    return d->path;
}
