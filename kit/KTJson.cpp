/*
 * Turns JSON values, variants and text into 64-bit integers, or nothing when the input holds none.
 * The public readers try the exact integer types first and go through double only for what is
 * left, since a double would round large values. Text goes to the digit parser, and a variant that
 * wraps a JSON value is handed to the JSON overload.
 */
#include "KTJson.h"

#include <cmath>
#include <limits>

namespace {

// 2^63 as a double: the first value past the range of qint64.
constexpr double kTwoTo63 = 9223372036854775808.0;

// With truncate, 7.9 gives 7 and -7.9 gives -7; without it, both give nothing.
std::optional<qint64> fromDouble(double d, bool truncate) {
    // NaN would pass both range comparisons below and reach the cast.
    if (!std::isfinite(d))
        return std::nullopt;
    const double whole = std::trunc(d);
    if (!truncate && whole != d)
        return std::nullopt;
    // The bounds differ because -2^63 is a qint64 and 2^63 is not. The test must precede the cast,
    // which is undefined out of range.
    if (whole >= kTwoTo63 || whole < -kTwoTo63)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

// Integers that Qt keeps as integers (from JSON text or a variant) are read as such: a double
// holds only 53 bits.
std::optional<qint64> exactInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return v.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<qint64> KTJson::leadingInteger(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const qsizetype digitsFrom = i;
    quint64 magnitude = 0;
    // A negative number may reach 2^63, one more than a positive one.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        const quint64 digit = quint64(text.at(i).unicode() - '0');
        // Dividing the limit tests for overflow without causing it. After 922337203685477580, a
        // positive number still takes a 7 exactly, while an 8 gives the limit, where any further
        // digits leave it.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
        ++i;
    }
    if (i == digitsFrom)
        return std::nullopt;
    // The magnitude 2^63 has no positive qint64 to negate, so the minimum is returned directly.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

std::optional<qint64> KTJson::wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    if (const std::optional<qint64> exact = exactInteger(value.toVariant()))
        return exact;
    return fromDouble(value.toDouble(), false);
}

std::optional<qint64> KTJson::integer(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double:
        if (const std::optional<qint64> exact = exactInteger(value.toVariant()))
            return exact;
        return fromDouble(value.toDouble(), true);
    case QJsonValue::String:
        return leadingInteger(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> KTJson::integer(const QVariant& value) {
    if (const std::optional<qint64> exact = exactInteger(value))
        return exact;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), true);
    case QMetaType::QString:
        return leadingInteger(value.toString());
    case QMetaType::QByteArray:
        return leadingInteger(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QJsonValue:
        return integer(value.toJsonValue());
    default:
        return std::nullopt;
    }
}
