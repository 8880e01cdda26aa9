/*
 * Builds the two chart looks from one shared base of margins and scale, each adding its own right
 * inset and colours. Every call returns a fresh object, so rewriting one chart's scale leaves the
 * others alone.
 */
#include "charts/KOBezierPathConfig.h"

namespace {
std::shared_ptr<KOBezierPathConfig> baseConfig(bool fahrenheit) {
    auto c = std::make_shared<KOBezierPathConfig>();
    c->moveLeftAxisX = 16;
    c->moveRightAxisX = 16;
    c->checkLeftAxisX = 26;
    c->moveAxisY = 40;
    c->startAxisYValue = 0;
    c->endAxisYValue = fahrenheit ? 500 : 250;
    // Either unit gives five steps, 500 / 100 or 250 / 50, so the number of grid lines stays the
    // same.
    c->axisYStepValue = fahrenheit ? 100 : 50;
    c->yLineColor = QColor(159, 162, 172);
    return c;
}
} // namespace

std::shared_ptr<KOBezierPathConfig> KOBezierPathConfig::statusPageConfig(qint64 tempUnit) {
    auto c = baseConfig(tempUnit == 1);
    c->checkRightAxisX = 32;
    c->tempUnit = tempUnit;
    c->gradientColor = QColor(25, 26, 30);
    c->timeTextColor = QColor(118, 121, 131);
    // White at one tenth opacity, so the dark card shows through the lines.
    c->axisXColor = QColor::fromRgbF(1, 1, 1, 0.1f);
    return c;
}

std::shared_ptr<KOBezierPathConfig> KOBezierPathConfig::recordDetailConfig(bool fahrenheit) {
    auto c = baseConfig(fahrenheit);
    c->checkRightAxisX = 31;
    c->gradientColor = Qt::white;
    c->timeTextColor = QColor(175, 179, 193);
    c->axisXColor = QColor(216, 219, 229);
    return c;
}
