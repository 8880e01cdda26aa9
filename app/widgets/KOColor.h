#pragma once

#include <QColor>
#include <QString>

// Colour helpers every page uses. Colours come from packed integers or from hex texts written
// by designers ("#F5F6F8", "AFB3C1", "0xAFB3C1", "#CC336680", "#F00"). The hex reader has its own
// rules rather than QColor's: an optional "#" or "0x" prefix, 3, 4, 6 or 8 digits with the alpha
// last, surrounding white space ignored. An unusable text gives an invalid QColor, which callers
// pass straight on so the widget keeps its default colour.
class KOColor {
public:
    // 0xRRGGBB, alpha 1.
    static QColor colorWithRGB(quint32 rgb);
    // 0xRRGGBBAA: the lowest byte is the alpha.
    static QColor colorWithRGBA(quint32 rgba);
    // 0xRRGGBB with the given alpha (0 ... 1).
    static QColor colorWithRGB(quint32 rgb, double alpha);
    // The colour a hex text describes, or an invalid colour.
    static QColor colorWithHexString(const QString& text);
    // first × (1 − ratio) + second × ratio on red, green and blue; alpha 1. A ratio above 1
    // counts as 1.
    static QColor mixColorWithFirstColor(const QColor& first, const QColor& second, double ratio);
};
