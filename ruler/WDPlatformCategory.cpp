/*
 * Turns hex strings into colours and font names into fonts, and tells whether a font name is
 * installed. The colour parser answers transparent for a wrong length, while the font builder
 * returns a font without checking that the name exists.
 */
#include "WDPlatformCategory.h"

#include <QFontDatabase>

namespace {

// Reads hexadecimal digits from the start of a pair and stops at the first other character, so
// "1G" reads as 1 and "GG" as 0.
quint32 leadingHex(QStringView pair) {
    quint32 value = 0;
    for (QChar c : pair) {
        const char16_t u = c.unicode();
        quint32 digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QColor wd_colorWithHexString(const QString& text, double alpha) {
    QString s = text.trimmed().toUpper();
    if (s.size() < 6)
        return QColor(Qt::transparent);
    // The text is already upper case, so "0x" matches here too. The length is tested again after
    // the prefixes go: "0xFF00" passes the first test but leaves four digits and gives
    // transparent.
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return QColor(Qt::transparent);
    const float r = float(leadingHex(QStringView(s).mid(0, 2))) / 255.0f;
    const float g = float(leadingHex(QStringView(s).mid(2, 2))) / 255.0f;
    const float b = float(leadingHex(QStringView(s).mid(4, 2))) / 255.0f;
    // Alpha is clamped because fromRgbF() rejects components outside its range.
    return QColor::fromRgbF(r, g, b, float(qBound(0.0, alpha, 1.0)));
}

bool isFontValueJudeName(const QString& name) {
    bool found = false;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (family == name)
            found = true;
        // A font's full name is its family plus its style ("Noto Sans CJK SC Medium").
        const QStringList styles = QFontDatabase::styles(family);
        for (const QString& style : styles) {
            // Accepts a family alone, "Family-Style" or "Family Style", compared exactly,
            // including case.
            if (family + QLatin1Char('-') + style == name || family + QLatin1Char(' ') + style == name)
                found = true;
        }
    }
    return found;
}

QFont wd_fontWithName(const QString& name, double pointSize) {
    QFont font;
    // Splits at the first dash: "DINNextLTPro-Light" gives family "DINNextLTPro" and style
    // "Light". With no dash, or a leading one, the whole name is the family and the style stays
    // empty.
    const int dash = name.indexOf(QLatin1Char('-'));
    const QString family = dash > 0 ? name.left(dash) : name;
    const QString style = dash > 0 ? name.mid(dash + 1) : QString();
    // The full name is tried first, then the bare family, for systems that list fonts by family
    // only.
    font.setFamilies({name, family});
    if (style.contains(QLatin1String("Medium")) || style.contains(QLatin1String("Semibold")))
        font.setWeight(QFont::Medium);
    else if (style.contains(QLatin1String("Light")))
        font.setWeight(QFont::Light);
    if (style.contains(QLatin1String("Condensed")))
        font.setStretch(QFont::Condensed);
    // The size is applied in pixels, rounded to a whole number (14.3 becomes 14) and kept at 1 or
    // more, since Qt refuses sizes of zero or less.
    font.setPixelSize(qMax(1, qRound(pointSize)));
    return font;
}
