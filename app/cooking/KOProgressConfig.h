#pragma once

#include <QColor>
#include <QList>

// How a progress ring looks and moves: band widths, the two radii that place the ring in its
// view, the kind of ring, and the colour stops it passes through as its progress grows.
// Every field starts at zero, off or empty; the creator sets what it needs.
struct KOProgressConfig {
    double progressLineWidth = 0;
    double backgroundProgressLineWitdh = 0;
    QColor backgroundProgressLineColor; // invalid: white at alpha 0.1
    bool isShowNeedle = false;
    bool isUpdateColor = false;
    bool isRotate = false;
    double progressCircleRadius = 0;
    double needleCircleRadius = 0;
    double outerShadowRadius = 0;
    QList<QColor> gradientLayerColors;
    QList<QColor> innerColors;
    QList<QColor> outerColors;
    QList<QColor> emitterColors;
    QList<QColor> progressColors;
    QList<QColor> needleColors;
    QList<double> locations;
    // What lies under the ring (invalid: the ring is see-through). An opaque colour lets the ring
    // paint it itself, so a frame of the ring repaints the ring alone and not every view under it.
    QColor backdropColor;

    // The colour of a stop array at progress p: entry 0 up to and including locations[0], the
    // last entry above the last location, and a blend of the two neighbouring entries between.
    // A missing entry reads as the nearest one there is; an empty array gives fallback.
    static QColor colorAt(const QList<QColor>& colors, const QList<double>& locations, double p,
                          const QColor& fallback);
    // The first colour of an array, or fallback when it is empty.
    static QColor first(const QList<QColor>& colors, const QColor& fallback) {
        return colors.isEmpty() ? fallback : colors.first();
    }
};
