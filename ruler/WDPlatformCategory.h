#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "WDExport.h"

// Helpers the ruler adds to the platform's colour and font classes.

// Six hexadecimal digits ("#FF3F00", "0xff3f00", " ff3f00\n") as an opaque-or-given-alpha colour.
// Text that is too short or not six digits once its prefixes are dropped gives the clear colour.
// A pair that does not start with a hexadecimal digit reads as 0 for its channel.
KPDIVIDINGRULER_EXPORT QColor wd_colorWithHexString(const QString& text, double alpha = 1.0);

// True when an installed font family carries a font of exactly this name.
KPDIVIDINGRULER_EXPORT bool isFontValueJudeName(const QString& name);

// The font for a design font name at a point size. Names that are not installed fall back to the
// system's choice for that family, so text always draws.
KPDIVIDINGRULER_EXPORT QFont wd_fontWithName(const QString& name, double pointSize);
