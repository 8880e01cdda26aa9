#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Property lists (XML or binary) as QVariant trees: dictionaries become QVariantMap, arrays
// QVariantList, integers qint64, reals double, booleans bool, dates QDateTime, data QByteArray.
class KTPropertyList {
public:
    static QVariant fromData(const QByteArray& data, bool* ok = nullptr);
    // path may be a file or a Qt resource (":/plists/KOEnv.plist").
    static QVariant fromFile(const QString& path, bool* ok = nullptr);
    static QByteArray toXml(const QVariant& value);
};

// The app's information file (resources/Info.plist, embedded as ":/Info.plist").
class KTBundle {
public:
    static QVariant infoValue(const QString& key);
    static QString version();      // "CFBundleShortVersionString"
    static QString buildVersion(); // "CFBundleVersion"
};
