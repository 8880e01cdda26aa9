/*
 * Copies values between Qt properties and dictionaries by reflection. fill and toDictionary share
 * one walk over the class chain, forEachOwnProperty, and the same rename map, so a record uses the
 * same keys both ways. Only fill converts values, by the declared type of the property;
 * toDictionary passes on what the property returns.
 */
#include "session/KOObjectMapper.h"

#include <KTJson.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

namespace {

// An invalid result means that the value does not fit, and fill then leaves the property as it
// was.
QVariant convertForProperty(const QMetaProperty& property, const QVariant& value) {
    switch (property.metaType().id()) {
    case QMetaType::QString:
        // QVariant would turn a truth value into "true" or "false"; a text field gets "1" or "0"
        // instead.
        if (value.metaType().id() == QMetaType::Bool)
            return QString::number(value.toBool() ? 1 : 0);
        if (value.metaType().id() == QMetaType::Double) {
            // 3.0 arrives as a double from JSON; a text field wants "3", not "3.0".
            const double d = value.toDouble();
            // Only whole numbers take this path: 3.5 becomes 3 as an integer, differs, and is
            // converted as text below.
            if (d == double(qint64(d)))
                return QString::number(qint64(d));
        }
        if (value.canConvert<QString>())
            return value.toString();
        // A nested object or another value without a text form ends here.
        return {};
    case QMetaType::Int:
        return int(KOObjectMapper::integerValue(value));
    case QMetaType::LongLong:
        return KOObjectMapper::integerValue(value);
    case QMetaType::Bool:
        if (value.metaType().id() == QMetaType::QString) {
            const QString text = value.toString().trimmed().toLower();
            // QVariant's own conversion would read "no" as true. Here "no" has no leading digits,
            // counts as 0 and gives false, while "2" gives true.
            return text == QLatin1String("true") || text == QLatin1String("yes") ||
                   KOObjectMapper::integerValue(text) != 0;
        }
        return value.toBool();
    default:
        return value;
    }
}

template <class Fn> void forEachOwnProperty(const QMetaObject* meta, const QMetaObject* stopAt, Fn fn) {
    // Stopping at QObject by default keeps objectName out of the records.
    if (!stopAt)
        stopAt = &QObject::staticMetaObject;
    for (const QMetaObject* m = meta; m && m != stopAt; m = m->superClass()) {
        // propertyCount includes inherited properties, so starting at the offset visits each
        // class's own ones once.
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i)
            fn(m->property(i));
    }
}

} // namespace

qint64 KOObjectMapper::integerValue(const QVariant& value) {
    return KTJson::integer(value).value_or(0);
}

void KOObjectMapper::fill(QObject* object, const QVariantMap& dictionary, const KeyMap& renames,
                          const QMetaObject* stopAt) {
    if (!object)
        return;
    forEachOwnProperty(object->metaObject(), stopAt, [&](const QMetaProperty& property) {
        // Read-only properties are passed over here, though toDictionary still reports them.
        if (!property.isWritable())
            return;
        const QString name = QString::fromLatin1(property.name());
        const QString key = renames.value(name, name);
        const auto it = dictionary.constFind(key);
        if (it == dictionary.constEnd() || !it->isValid() || it->isNull())
            return;
        const QVariant converted = convertForProperty(property, *it);
        if (converted.isValid())
            property.write(object, converted);
    });
}

QVariantMap KOObjectMapper::toDictionary(const QObject* object, const KeyMap& renames,
                                         const QMetaObject* stopAt, const QSet<QString>& skip) {
    QVariantMap result;
    if (!object)
        return result;
    forEachOwnProperty(object->metaObject(), stopAt, [&](const QMetaProperty& property) {
        const QString name = QString::fromLatin1(property.name());
        if (skip.contains(name))
            return;
        const QVariant value = property.read(object);
        if (!value.isValid())
            return;
        // Only a null text is dropped; an empty one that is not null is kept, so a caller can send
        // a blank on purpose.
        if (value.metaType().id() == QMetaType::QString && value.toString().isNull())
            return;
        if (value.metaType().id() == QMetaType::Nullptr)
            return;
        // The walk goes from the derived class to its bases, so if two properties share a key, the
        // base's value, inserted last, remains.
        result.insert(renames.value(name, name), value);
    });
    return result;
}
