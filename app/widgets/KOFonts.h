#pragma once

#include <QFont>
#include <QString>

// The designers' font names ("PingFangSC-Medium", "Rubik-Regular") mapped onto what the machine
// has, sized in points of the 375-point design (one point is one logical pixel).
class KOFonts {
public:
    static QFont fontWithName(const QString& name, double pointSize);
    static QFont systemFont(double pointSize);
};
