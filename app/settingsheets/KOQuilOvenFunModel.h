#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The cooking modes are data: two property lists among the resources (one per temperature
// unit) describe every mode, its adjustable settings, gear presets and on/off extras. These
// records hold them as the tables write them (every scalar a string) and are never changed
// after loading; the view models turn the texts into numbers.

// The kind of an adjustable setting (the "type" field); the numbers are the tables' format.
enum ModeSetType : int {
    ModeSetTypeTempGear = 0,
    ModeSetTypePowerGear = 1,
    ModeSetTypeTemperature = 2,
    ModeSetTypeTime = 3,
    ModeSetTypeProbeTemp = 4,
};

// The kind of an on/off extra (the "moreType" field).
enum MoreSetType : int {
    MoreSetTypeHotWind = 0,
    MoreSetTypeRotate = 1,
    MoreSetTypeProbe = 2,
    MoreSetTypePreheat = 3,
};

// Readings of the tables' texts, shared by every view model of the catalogue.
namespace KOQuilText {
// The leading decimal integer (optional sign, leading blanks skipped); 0 without digits.
qint64 integerValue(const QString& text);
// A leading non-zero digit, "Y" or "T" (either case) is true; "0", empty or anything else false.
bool boolValue(const QString& text);
// A table scalar as text: strings as they stand; numbers and booleans the tables might carry
// are written as decimal text so that a hand-edited table still reads.
QString scalar(const QVariant& value);
} // namespace KOQuilText

class KOQuilOvenFunGearTimeModel {
public:
    QString gearId;
    QString gearName;
    QString gearImg;
    QString minValue;
    QString maxValue;
    QString minRealValue;
    QString maxRealValue;
    QString unitValue;
    QString defaultValue;
    QString textStep;
    QString rulerStep;
    QString currentValue; // kept as the table has it; never read
    QString configValue;  // kept as the table has it; never read
    QString associateType;
    QString associateAble;

    static KOQuilOvenFunGearTimeModel fromVariant(const QVariant& value);
};

class KOQuilOvenFunGearTempModel {
public:
    QString gear;
    QString name;
    QString temp;

    static KOQuilOvenFunGearTempModel fromVariant(const QVariant& value);
};

class KOQuilOvenFunMoreSetModel {
public:
    QString moreSetName;
    QString moreType;
    QString moreSetImg;
    QString canControlled;
    QString enable;
    QString showDetail;

    static KOQuilOvenFunMoreSetModel fromVariant(const QVariant& value);
};

class KOQuilOvenFunSetModel {
public:
    QString type;
    QString ownModelId;
    QString tempUnit;
    QString modeSetTitle;
    QString minValue;
    QString maxValue;
    QString minRealValue;
    QString maxRealValue;
    QString unitValue;
    QString defaultValue;
    QString textStep;
    QString rulerStep;
    QString canControlled;
    QList<KOQuilOvenFunGearTimeModel> gearTime;
    QList<KOQuilOvenFunMoreSetModel> moreSet;
    QList<KOQuilOvenFunGearTempModel> gearTemp;

    static KOQuilOvenFunSetModel fromVariant(const QVariant& value);
};

class KOQuilOvenFunModel {
public:
    QString modeName;
    QString imageUrl;
    QString modeId;
    QString canControlled;
    QString tempUnit;
    QList<KOQuilOvenFunSetModel> modeSet;

    static KOQuilOvenFunModel fromVariant(const QVariant& value);
    // The root array of a table, every record in table order (offered or not); an empty list
    // when the file is missing or is not a list.
    static QList<KOQuilOvenFunModel> listFromFile(const QString& path);
    static QList<KOQuilOvenFunModel> listFromVariant(const QVariant& root);
};
