/*
 * Turns a font name into a QFont in two independent steps, both ignoring case: the prefix picks a
 * list of families, the suffix a weight. Other names get the simplified Chinese families and
 * normal weight.
 */
#include "widgets/KOFonts.h"

QFont KOFonts::fontWithName(const QString& name, double pointSize) {
    QFont f;
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("pingfangtc")))
        f.setFamilies({QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK SC")});
    else if (lower.startsWith(QLatin1String("rubik")))
        f.setFamilies({QStringLiteral("Rubik"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    else
        f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    // The hyphen is part of each match, so "-semibold" cannot be taken for "-bold".
    if (lower.endsWith(QLatin1String("-medium")))
        f.setWeight(QFont::Medium);
    else if (lower.endsWith(QLatin1String("-semibold")))
        f.setWeight(QFont::DemiBold);
    else if (lower.endsWith(QLatin1String("-bold")))
        f.setWeight(QFont::Bold);
    else if (lower.endsWith(QLatin1String("-light")))
        f.setWeight(QFont::Light);
    else
        f.setWeight(QFont::Normal);
    // Qt refuses pixel sizes of 0 or less, hence the minimum: 14.5 becomes 15 and 0.4 becomes 1.
    f.setPixelSize(qMax(1, qRound(pointSize)));
    return f;
}

QFont KOFonts::systemFont(double pointSize) {
    return fontWithName(QStringLiteral("PingFangSC-Regular"), pointSize);
}
