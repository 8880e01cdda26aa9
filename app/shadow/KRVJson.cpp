/*
 * Implements both directions of the model's JSON handling. The reading helpers look at the JSON
 * type first and report a wrong kind as absent or as empty text, which lets callers choose
 * fallbacks. The writing side converts variants recursively and gives up on the whole value as
 * soon as one nested part has no faithful JSON form. Values that are already JSON skip the
 * conversion but must still pass isEncodable, the same check prettyJson makes before it produces
 * text.
 */
#include "shadow/KRVJson.h"

#include <KTJson.h>

#include <QJsonDocument>
#include <cmath>
#include <limits>

// Booleans are handled before the number rule, so a field sent as true reads the same as one sent
// as 1. The enumeration and fallback readers build on this and inherit it.
std::optional<qint64> KRVJson::integer(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return KTJson::wholeNumber(value);
}

std::optional<QString> KRVJson::optionalText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

QString KRVJson::textOrNumber(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers take this path so that all digits of a 64-bit value survive; the 15
        // significant digits used below would shorten a longer one. 180.0 gives "180" and 0.5
        // falls through to give "0.5".
        if (const std::optional<qint64> whole = integer(value))
            return QString::number(*whole);
        return QString::number(d, 'g', 15);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// Exact comparison is enough because 1 and 0 have exact double forms. 2, 0.5 and the text "1" are
// all absent, not true.
std::optional<bool> KRVJson::boolean(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == 1.0)
            return true;
        if (number == 0.0)
            return false;
    }
    return std::nullopt;
}

bool KRVJson::isEncodable(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        // Infinities and NaN are turned away here, at any depth, since the object and array cases
        // recurse down to this one.
        return std::isfinite(value.toDouble());
    case QJsonValue::Object:
        return isEncodable(value.toObject());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            if (!isEncodable(element))
                return false;
        return true;
    }
    case QJsonValue::Undefined:
        return false;
    // Null, Boolean and text values remain, and each has a direct JSON form.
    default:
        return true;
    }
}

bool KRVJson::isEncodable(const QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!isEncodable(it.value()))
            return false;
    return true;
}

// The result has two levels: an empty optional means the value cannot be converted, while an
// optional holding JSON null is a successful conversion. Test the optional itself, not the value
// inside.
std::optional<QJsonValue> KRVJson::fromVariant(const QVariant& value) {
    switch (value.typeId()) {
    // An invalid variant counts as null, so a map entry without a value keeps its key.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        // JSON integers are held as signed 64-bit here. 9223372036854775807 passes, and one more
        // is refused because the cast would make it negative.
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QJsonValue(qint64(n));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return QJsonValue(d);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QString& s : value.toStringList())
            array.append(s);
        return QJsonValue(array);
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList()) {
            auto converted = fromVariant(element);
            // One bad element fails the whole list; skipping it would shift the positions of those
            // after it.
            if (!converted)
                return std::nullopt;
            array.append(*converted);
        }
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap: {
        auto object = fromVariantMap(value.toMap());
        if (!object)
            return std::nullopt;
        return QJsonValue(*object);
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QJsonObject object;
        for (auto it = hash.begin(); it != hash.end(); ++it) {
            auto converted = fromVariant(it.value());
            if (!converted)
                return std::nullopt;
            object.insert(it.key(), *converted);
        }
        return QJsonValue(object);
    }
    case QMetaType::QJsonValue: {
        // A JSON value can itself be undefined or hold a non-finite number, so it is checked
        // before it is passed on unchanged.
        const QJsonValue json = value.toJsonValue();
        return isEncodable(json) ? std::optional<QJsonValue>(json) : std::nullopt;
    }
    case QMetaType::QJsonObject: {
        const QJsonObject json = value.toJsonObject();
        return isEncodable(json) ? std::optional<QJsonValue>(json) : std::nullopt;
    }
    case QMetaType::QJsonArray: {
        const QJsonValue json(value.toJsonArray());
        return isEncodable(json) ? std::optional<QJsonValue>(json) : std::nullopt;
    }
    default:
        // Enumerations registered with the meta-object system travel as their numbers.
        if (value.metaType().flags().testFlag(QMetaType::IsEnumeration))
            return QJsonValue(value.toLongLong());
        return std::nullopt;
    }
}

// Also serves nested maps through fromVariant, so a failure deep inside reaches the outermost
// caller as an empty optional. An empty map succeeds and gives an empty object.
std::optional<QJsonObject> KRVJson::fromVariantMap(const QVariantMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        auto converted = fromVariant(it.value());
        if (!converted)
            return std::nullopt;
        object.insert(it.key(), *converted);
    }
    return object;
}

std::optional<QByteArray> KRVJson::prettyJson(const QJsonObject& object) {
    // Checked first because the Qt writer would put null in place of a non-finite number without
    // reporting it.
    if (!isEncodable(object))
        return std::nullopt;
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
