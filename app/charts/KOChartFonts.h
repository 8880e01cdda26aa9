#pragma once

#include <QFont>

// The chart's one typeface: light, with the bundled family first and the system's sans after.
inline QFont KORubikLightFont(double pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Rubik"), QStringLiteral("Rubik Light"), QStringLiteral("Noto Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::Light);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}
