/*
 * Builds a settings-panel row from a dictionary; a missing settingType reads as 0, which is
 * CookSettingTypeCancel.
 */
#include "settingsheets/KOCookSettingModel.h"

KOCookSettingModelPtr KOCookSettingModel::fromDictionary(const QVariantMap& dict) {
    auto model = std::make_shared<KOCookSettingModel>();
    model->settingTitle = dict.value(QStringLiteral("settingTitle")).toString();
    model->settingImageName = dict.value(QStringLiteral("settingImageName")).toString();
    model->settingType = dict.value(QStringLiteral("settingType")).toUInt();
    const QVariant value = dict.value(QStringLiteral("settingDefaultValue"));
    // A missing or null entry leaves the string null, so callers can still tell "no value" from
    // text.
    if (value.isValid() && !value.isNull())
        model->settingDefaultValue = value.toString();
    model->tempUnit = dict.value(QStringLiteral("tempUnit")).toLongLong();
    return model;
}
