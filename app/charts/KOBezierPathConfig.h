#pragma once

#include <QColor>
#include <QtGlobal>
#include <memory>

// Look and scale of the temperature chart. The owner fills it in; the panel and the chart share
// one instance, and a change of temperature unit rewrites its scale in place. Colours left
// invalid mean "unset" and fall back to the chart's defaults.
struct KOBezierPathConfig {
    double moveLeftAxisX = 0;   // left margin: grid and degree labels start here
    double moveRightAxisX = 0;  // right margin; part of the plot's right inset
    double axisXStepValue = 0;  // carried for owners; the chart does not read it
    double checkLeftAxisX = 0;  // extra left inset of the plot inside the grid
    double checkRightAxisX = 0; // extra right inset of the plot
    double moveAxisY = 0;       // top and bottom margin of the grid
    double startAxisYValue = 0; // degrees at the bottom grid line
    double endAxisYValue = 0;   // degrees the scale must reach
    double axisYStepValue = 0;  // degrees between grid lines
    qint64 tempUnit = 0;        // 1: Fahrenheit (0-500 scale); anything else: 0-250
    QColor gradientColor;       // the card's colour under the chart
    QColor timeTextColor;       // degree and time labels
    QColor axisXColor;          // grid lines
    QColor yLineColor;          // the vertical end line

    // The two looks the app uses. The scale follows the unit: 0-500 in 100s for Fahrenheit (1),
    // else 0-250 in 50s.
    // The oven tab's status page, on its dark card (the chart's own background stays clear).
    static std::shared_ptr<KOBezierPathConfig> statusPageConfig(qint64 tempUnit);
    // A finished cook's record, on a white card (the chart's background white as well).
    static std::shared_ptr<KOBezierPathConfig> recordDetailConfig(bool fahrenheit);
};
