/*
 * Builds the nested mode records from a parsed property list. listFromFile loads the file and
 * passes its root to listFromVariant, which makes one mode per array element; a mode then reads
 * its settings, and a setting its presets, extras and gear values, through the records template.
 * Scalars go through field and KOQuilText::scalar, so a missing key becomes an empty string
 * instead of an error. integerValue and boolValue are the way back from those texts to numbers and
 * flags.
 */
#include "settingsheets/KOQuilOvenFunModel.h"

#include <KTJson.h>

#include <KTPropertyList.h>

#include <QVariantMap>

#include <limits>

namespace KOQuilText {

// A text without digits and a written "0" give the same result, so a caller that must tell an
// absent field from zero has to test for an empty text first.
qint64 integerValue(const QString& text) {
    return KTJson::leadingInteger(text).value_or(0);
}

// Skips blanks, then one sign, then every leading zero, and judges only the character it stops at.
// " +007" stops at 7 and is true; "0.5" stops at the point and is false; "true" is true by its T
// and "no" false by its N.
bool boolValue(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < n && text.at(i) == QLatin1Char('0'))
        ++i;
    // Nothing is left after the zeros: an empty text, blanks alone or "000".
    if (i >= n)
        return false;
    const QChar c = text.at(i).toUpper();
    return c == QLatin1Char('Y') || c == QLatin1Char('T') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

QString scalar(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        // Written as digits so that boolValue reads the same truth back.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Up to 15 significant digits without trailing zeros: 180.0 becomes "180" and 37.5 stays
        // "37.5".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        // Lists, maps and the invalid variant of a missing key end here.
        return QString();
    }
}

} // namespace KOQuilText

namespace {
QString field(const QVariantMap& map, const char* key) {
    return KOQuilText::scalar(map.value(QLatin1String(key)));
}

// Converts a nested array in its own order. A missing key gives an empty list. An element that is
// not a map still yields a record, with empty fields, because toMap returns an empty map for it;
// the count therefore matches the array.
template <class Record> QList<Record> records(const QVariantMap& map, const char* key) {
    QList<Record> out;
    const QVariantList list = map.value(QLatin1String(key)).toList();
    for (const QVariant& element : list)
        out.append(Record::fromVariant(element));
    return out;
}
} // namespace

KOQuilOvenFunGearTimeModel KOQuilOvenFunGearTimeModel::fromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    KOQuilOvenFunGearTimeModel r;
    r.gearId = field(m, "gearId");
    r.gearName = field(m, "gearName");
    r.gearImg = field(m, "gearImg");
    r.minValue = field(m, "minValue");
    r.maxValue = field(m, "maxValue");
    r.minRealValue = field(m, "minRealValue");
    r.maxRealValue = field(m, "maxRealValue");
    r.unitValue = field(m, "unitValue");
    r.defaultValue = field(m, "defaultValue");
    r.textStep = field(m, "textStep");
    r.rulerStep = field(m, "rulerStep");
    r.currentValue = field(m, "currentValue");
    r.configValue = field(m, "configValue");
    r.associateType = field(m, "associateType");
    r.associateAble = field(m, "associateAble");
    return r;
}

KOQuilOvenFunGearTempModel KOQuilOvenFunGearTempModel::fromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    KOQuilOvenFunGearTempModel r;
    r.gear = field(m, "gear");
    r.name = field(m, "name");
    r.temp = field(m, "temp");
    return r;
}

KOQuilOvenFunMoreSetModel KOQuilOvenFunMoreSetModel::fromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    KOQuilOvenFunMoreSetModel r;
    r.moreSetName = field(m, "moreSetName");
    r.moreType = field(m, "moreType");
    r.moreSetImg = field(m, "moreSetImg");
    r.canControlled = field(m, "canControlled");
    r.enable = field(m, "enable");
    r.showDetail = field(m, "showDetail");
    return r;
}

KOQuilOvenFunSetModel KOQuilOvenFunSetModel::fromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    KOQuilOvenFunSetModel r;
    r.type = field(m, "type");
    r.ownModelId = field(m, "ownModelId");
    r.tempUnit = field(m, "tempUnit");
    r.modeSetTitle = field(m, "modeSetTitle");
    r.minValue = field(m, "minValue");
    r.maxValue = field(m, "maxValue");
    r.minRealValue = field(m, "minRealValue");
    r.maxRealValue = field(m, "maxRealValue");
    r.unitValue = field(m, "unitValue");
    r.defaultValue = field(m, "defaultValue");
    r.textStep = field(m, "textStep");
    r.rulerStep = field(m, "rulerStep");
    r.canControlled = field(m, "canControlled");
    r.gearTime = records<KOQuilOvenFunGearTimeModel>(m, "gearTime");
    r.moreSet = records<KOQuilOvenFunMoreSetModel>(m, "moreSet");
    r.gearTemp = records<KOQuilOvenFunGearTempModel>(m, "gearTemp");
    return r;
}

KOQuilOvenFunModel KOQuilOvenFunModel::fromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    KOQuilOvenFunModel r;
    r.modeName = field(m, "modeName");
    r.imageUrl = field(m, "imageUrl");
    r.modeId = field(m, "modeId");
    r.canControlled = field(m, "canControlled");
    r.tempUnit = field(m, "tempUnit");
    r.modeSet = records<KOQuilOvenFunSetModel>(m, "modeSet");
    return r;
}

// The type is tested rather than converted, so a dictionary or an invalid root gives an empty
// list.
QList<KOQuilOvenFunModel> KOQuilOvenFunModel::listFromVariant(const QVariant& root) {
    QList<KOQuilOvenFunModel> out;
    if (root.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant& element : root.toList())
        out.append(fromVariant(element));
    return out;
}

QList<KOQuilOvenFunModel> KOQuilOvenFunModel::listFromFile(const QString& path) {
    bool ok = false;
    const QVariant root = KTPropertyList::fromFile(path, &ok);
    // The caller gets the same empty list for a failed load as for a table without modes.
    if (!ok)
        return {};
    return listFromVariant(root);
}
