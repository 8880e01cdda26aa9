#pragma once

#include <QJsonValue>
#include <QStringView>
#include <QVariant>
#include <optional>

// The app's one way of reading an integer out of what a server, a table or a property sends.
class KTJson {
public:
    // The integer a text starts with: white space, an optional sign, then decimal digits
    // ("42", " -7", "+7x" and "7.9" read 7). A text without those digits has none. Beyond 64
    // bits it saturates.
    static std::optional<qint64> leadingInteger(QStringView text);

    // Whole JSON numbers exactly over all 64 bits; fractions cut toward zero; true and false as 1
    // and 0; texts by leadingInteger. Null, arrays, objects, numbers beyond 64 bits and texts
    // without digits have none.
    static std::optional<qint64> integer(const QJsonValue& value);
    static qint64 integer(const QJsonValue& value, qint64 fallback) {
        return integer(value).value_or(fallback);
    }

    // The same rules for a variant (property lists, QObject properties, JSON turned variant).
    static std::optional<qint64> integer(const QVariant& value);

    // Only a JSON number that is whole and fits 64 bits (180 and 180.0 alike), exactly.
    static std::optional<qint64> wholeNumber(const QJsonValue& value);
};
