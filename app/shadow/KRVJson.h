#pragma once

#include "shadow/KRVShadowEnums.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

// The reading rules every part of the shadow model shares, and the one way we turn a document
// into the text we publish. Reading never fails: a value of the wrong kind counts as absent and
// the caller picks the field's fallback.
class KRVJson {
public:
    // A JSON number that is a whole number and fits 64 bits (180 and 180.0 alike), or true/false
    // as 1/0. Texts (even "180"), fractions, nulls, containers and numbers too large are absent.
    static std::optional<qint64> integer(const QJsonValue& value);
    static qint64 integer(const QJsonValue& value, qint64 fallback) {
        return integer(value).value_or(fallback);
    }

    // Only a JSON string is a text; anything else reads as the empty text.
    static QString text(const QJsonValue& value) { return value.isString() ? value.toString() : QString(); }
    static std::optional<QString> optionalText(const QJsonValue& value);
    // A field the cloud sends as text or as number, as text: texts unchanged, whole numbers
    // without a decimal point, fractions as written, true/false as 1/0, anything else empty.
    static QString textOrNumber(const QJsonValue& value);

    // A flag of the recipe programme: true/false, or the whole numbers 1 and 0; anything else is NO.
    static bool flag(const QJsonValue& value) { return boolean(value).value_or(false); }
    // A Boolean of a business event: true/false, or a number equal to 1 or 0; else absent.
    static std::optional<bool> boolean(const QJsonValue& value);

    // The object, or an empty one when the value is anything else.
    static QJsonObject object(const QJsonValue& value) {
        return value.isObject() ? value.toObject() : QJsonObject();
    }

    // Reads an enumerated field: the integer (0 when absent) converted to E; a number outside the
    // set takes outOfSet (the 0 member for most fields).
    template <class E> static E enumeration(const QJsonValue& value, E outOfSet = E(0)) {
        return KRVShadowEnum<E>::fromRaw(integer(value, 0)).value_or(outOfSet);
    }

    // Whether a value can be written as JSON without changing its meaning: non-finite numbers
    // would silently become null, and undefined has no JSON form at all.
    static bool isEncodable(const QJsonValue& value);
    static bool isEncodable(const QJsonObject& object);

    // Converts a dictionary of arbitrary values; nothing when one of them has no JSON form (a
    // byte array, a date, an object pointer, a non-finite number ...).
    static std::optional<QJsonValue> fromVariant(const QVariant& value);
    static std::optional<QJsonObject> fromVariantMap(const QVariantMap& map);

    // The indented JSON text we publish; nothing when the document cannot be encoded faithfully.
    static std::optional<QByteArray> prettyJson(const QJsonObject& object);
};
