#pragma once

#include "cooking/KOCookingViewModel.h"

#include <KTPhoneProfile.h>

#include <QColor>

// What the modes tab and the mode detail page share: their grey page colour, the bars they lay
// out around, and how they read a number of the oven's state.
namespace KOModesLook {

inline QColor pageBackground() {
    return QColor(245, 246, 248);
}

inline int statusBarHeight() {
    return KTPhoneProfile::current().statusBarHeight;
}

inline int tabBarHeight() {
    return KTPhoneProfile::current().tabBarTotalHeight();
}

// A number of the oven's state, 0 while the oven has not reported it.
inline qint64 ovenValue(const KOCookingViewModel::Value<qint64>& value) {
    return value.value().value_or(0);
}

} // namespace KOModesLook
