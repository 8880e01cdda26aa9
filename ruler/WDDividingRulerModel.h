#pragma once

#include <QColor>
#include <QString>

// How one position of the ruler's line pattern looks. The ruler makes one per pattern position
// and lends it to every line at that position, setting isDisable just before each line is drawn,
// so a reader takes what it needs at once and keeps nothing.
struct WDDividingRulerModel {
    double lineWidth = 1.0;
    double largeLineWidth = 1.4;
    double largeLineHeight = 30;
    double smallLineHeight = 25;
    double lineSpace = 0; // carried, never filled
    QColor largeLineColor;
    QColor smallLineColor;
    QColor disableLineColor;
    bool isLargeLine = false;
    bool isDisable = false;
    bool isShowFirstNoOnSamllLine = true;
    bool isShowLastNoOnLargeLine = true;
    QColor scaleTextColor;
    double scaleTextFloat = 14.3;
    QString scaleLableFontName;
    QColor scaleSelTextColor;
    double scaleSelTextFloat = 16;
    QString scaleSelLableFontName;
};
