#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QObject;
struct QMetaObject;

// Turns a record's Qt properties into a key-value dictionary and back: the records the server
// sends (user information, bound ovens) and the request classes whose own properties are their
// parameters. The key of a property is its name unless the record renames it.
//
// Values follow the wire rules: a text that holds nothing (a null QString) and an empty QVariant
// are left out; integers and booleans are always present. Reading converts what the server may
// send in another form: a number into a text field, a numeric text into an integer field.
class KOObjectMapper {
public:
    using KeyMap = QHash<QString, QString>; // property name -> dictionary key

    // Fills the properties that the object's class and its bases down to (not including) stopAt
    // declare. Keys missing from the dictionary, and JSON nulls, leave the property alone.
    static void fill(QObject* object, const QVariantMap& dictionary, const KeyMap& renames = {},
                     const QMetaObject* stopAt = nullptr);

    // The dictionary of the object's set properties, from its class down to (not including)
    // stopAt, leaving out the names in skip.
    static QVariantMap toDictionary(const QObject* object, const KeyMap& renames = {},
                                    const QMetaObject* stopAt = nullptr, const QSet<QString>& skip = {});

    // A value read the way the platform's text-to-integer conversion reads it: leading white
    // space, an optional sign, then the leading digits (0 when there are none). Numbers give
    // their integer part.
    static qint64 integerValue(const QVariant& value);
};
