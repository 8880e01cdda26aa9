#pragma once

#include <QColor>

// Settings of the time axis; the chart fills them from its own.
struct KOTimeViewConfig {
    double leftOffset = 0;  // left inset of the axis within the screen width
    double rightOffset = 0; // right inset of the axis within the screen width
    QColor textColor;       // invalid: white
    QColor gradientColor;   // invalid: white
};
