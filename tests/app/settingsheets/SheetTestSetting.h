#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>

// A bake temperature setting (100 to 230 °C in steps of 5, 175 at first) with the fields m changes:
// the value the sheets and pickers here are opened on.
inline KOQuilOvenModeSetViewModelPtr sheetTestSetting(const QVariantMap& m) {
    QVariantMap base{{"type", "2"},           {"ownModelId", "8"}, {"tempUnit", "C"},
                     {"minValue", "100"},     {"maxValue", "230"}, {"minRealValue", "100"},
                     {"maxRealValue", "230"}, {"unitValue", "5"},  {"defaultValue", "175"},
                     {"canControlled", "1"},  {"textStep", "5"},   {"rulerStep", "5"}};
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        base.insert(it.key(), it.value());
    return std::make_shared<KOQuilOvenModeSetViewModel>(KOQuilOvenFunSetModel::fromVariant(base));
}

// The probe sheet's setting: a probe temperature of 40 to 100 °C by the degree, 65 at first, with
// the probe's switch on or off.
inline KOQuilOvenModeSetViewModelPtr probeTestSetting(bool probeOn) {
    const QVariantList extras{
        QVariantMap{{"moreType", "2"}, {"canControlled", "1"}, {"enable", probeOn ? "1" : "0"}}};
    return sheetTestSetting({{"type", "4"},
                             {"minRealValue", "40"},
                             {"maxRealValue", "100"},
                             {"unitValue", "1"},
                             {"defaultValue", "65"},
                             {"moreSet", extras}});
}
