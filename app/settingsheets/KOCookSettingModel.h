#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

// The kind of a row of the cook-setting panel; the numbers are what callers branch on.
enum CookSettingType : uint {
    CookSettingTypeCancel = 0,
    CookSettingTypeTemperature = 1,
    CookSettingTypeTime = 2,
    CookSettingTypeHotWind = 3,
    CookSettingTypeProbe = 4,
    CookSettingTypeProbeOff = 5, // set only by the panel when the probe switch is turned off
};

// One row of the cook-setting panel, built by the caller from a dictionary whose keys are the
// property names.
class KOCookSettingModel {
public:
    QString settingTitle;
    QString settingImageName;
    uint settingType = CookSettingTypeCancel;
    QString settingDefaultValue; // null: no value (a probe that is off)
    qint64 tempUnit = 0;

    static std::shared_ptr<KOCookSettingModel> fromDictionary(const QVariantMap& dict);
};

using KOCookSettingModelPtr = std::shared_ptr<KOCookSettingModel>;
