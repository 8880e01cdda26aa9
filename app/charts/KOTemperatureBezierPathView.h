#pragma once

#include <QLabel>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <vector>

#include "charts/KOBezierPathConfig.h"

class KOTimeView;
class KOCurveMarkerView;

// One temperature reading: "temp" (degrees in the chart's unit, a number or its text) and either
// "timeNow" (seconds since cooking started) or "timestamp" (ms since 1970).
using KOTemperaturePoints = QList<QVariantMap>;

// The temperature history of one cooking run: a grid with degree labels, the oven curve and
// (from two points on) the probe curve as smoothed lines with a colour ramp and a translucent
// fill, a pulsing marker with the latest temperature at each curve's end, and the time axis
// underneath.
//
// Long cooks carry tens of thousands of points. Readings are parsed once as they arrive (an
// appended point costs one parse), and a redraw thins them to what the plot's pixels can show
// before smoothing, so its cost follows the plot's width rather than the cook's length.
class KOTemperatureBezierPathView : public QWidget {
    Q_OBJECT
public:
    explicit KOTemperatureBezierPathView(std::shared_ptr<KOBezierPathConfig> config,
                                         QWidget* parent = nullptr);
    ~KOTemperatureBezierPathView() override;

    std::shared_ptr<KOBezierPathConfig> config() const { return m_config; }

    const KOTemperaturePoints& ovenTempsArray() const { return m_oven.source; }
    void setOvenTempsArray(const KOTemperaturePoints& points);
    const KOTemperaturePoints& probeTempsArray() const { return m_probe.source; }
    void setProbeTempsArray(const KOTemperaturePoints& points);
    // The live path: one new reading at the end of a list, without handing the whole list over
    // (which makes the owner's copy and the chart's part ways, a copy of every reading).
    void appendOvenTemp(const QVariantMap& point);
    void appendProbeTemp(const QVariantMap& point);
    // Drops the last reading (a live curve keeps only the ends of a run of equal readings).
    void removeLastOvenTemp();
    void removeLastProbeTemp();
    // Server lists arrive as JSON.
    static KOTemperaturePoints pointsFromJson(const QJsonArray& array);

    qint64 timeNow() const { return m_timeNow; }
    // Sets the span the plot's width stands for, redraws and tells the time axis. A span of 0
    // also empties both lists.
    void updateTimeNow(qint64 timeNow, bool animation);
    // Switches the scale for a new unit (1: 0-500 in 100s, else 0-250 in 50s) and redraws;
    // the same unit again does nothing.
    void updateTempUnit(qint64 unit);
    // Redraws and hides the time axis until the next updateTimeNow.
    void stopAnimation();
    // Record mode: a finished run. The temperature labels go for good and the markers stand still.
    void setRecordData(bool recordData);
    bool isRecordData() const { return m_recordData; }

    KOTimeView* timeView() const { return m_timeView; }
    KOCurveMarkerView* ovenMarkerView() const { return m_ovenMarker; }
    KOCurveMarkerView* probeMarkerView() const { return m_probeMarker; }
    QLabel* ovenCurrTempLabel() const { return m_ovenLabel; }
    QLabel* probeCurrTempLabel() const { return m_probeLabel; }

    // The drawing rules, public for the chart's own tests and the benchmark.
    int axisYLineCount() const;
    double convertPointY(double heightAboveBase) const;
    // Every reading of a list in view coordinates, exactly as the mapping places it.
    QList<QPointF> pointFromDataArray(const KOTemperaturePoints& points, bool isProbe) const;
    // A uniform Catmull-Rom spline through the points, sampled granularity - 1 times per segment;
    // samples at or right of xLimit are left out. With minSpacing > 0 a segment gets no more
    // samples than one per minSpacing points of its length: dense curves gain nothing visible
    // from twenty samples across a pixel, and stroking them is what a redraw spends its time on.
    static QPainterPath smoothedPathWithPoints(const QList<QPointF>& points, int granularity, double xLimit,
                                               double minSpacing = 0);

    // Runs the redraw's bookkeeping now (paths, markers, labels) without painting; painting
    // does the same when something changed since the last time.
    void redrawNow();
    int redrawRequests() const { return m_redrawRequests; }

    // What the last redraw drew.
    struct Drawn {
        QList<QLineF> gridLines;
        QList<QPair<QRectF, QString>> degreeLabels;
        QLineF endLine;
        bool ovenLineVisible = false, ovenFillVisible = false;
        bool probeLineVisible = false, probeFillVisible = false;
        QPainterPath ovenLine, ovenFill, probeLine, probeFill;
        int ovenPointsDrawn = 0, probePointsDrawn = 0; // after thinning
        // Curves with more readings than the plot has pixels are drawn as the band the line
        // would cover (filled, not stroked): stroking a line that doubles back within every
        // pixel is what a redraw of a long cook would otherwise spend its time on.
        bool ovenDense = false, probeDense = false;
    };
    const Drawn& drawn() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum TimeKind : int { TimeKindNone = 0, TimeKindTimeNow = 1, TimeKindTimestamp = 2 };
    struct Reading {
        double time = 0; // seconds (timeNow) or milliseconds (timestamp)
        int temp = 0;
        TimeKind kind = TimeKindNone;
    };
    struct Curve {
        KOTemperaturePoints source;
        std::vector<Reading> readings;
    };
    struct Mapping {
        double plotLeft = 0, plotRight = 0, baseY = 0, pixelsPerDegree = 0, pixelsPerSecond = 0;
        double referenceSeconds = 0; // the first oven reading's timestamp, in seconds
    };

    static void assignPoints(Curve& curve, const KOTemperaturePoints& points);
    static Reading parseReading(const QVariantMap& item);
    Mapping mapping() const;
    QPointF mapReading(const Reading& r, const Mapping& m) const;
    // The curve's readings in view coordinates, thinned to a few per pixel column.
    struct Shape {
        QPainterPath line, fill;
        QPointF last;
        int pointsDrawn = 0;
        bool dense = false;
    };
    Shape curveShape(const Curve& curve, bool isProbe, const Mapping& m) const;
    QPainterPath fillPath(const QList<QPointF>& points, double xLimit, double minSpacing) const;
    void scheduleRedraw();
    void hiddenAllAction();
    void viewsLayout();
    void placeLabel(QLabel* label, const KOCurveMarkerView* marker);
    void showCurveEnd(KOCurveMarkerView* marker, QLabel* label, QPointF markerOrigin,
                      const QVariantMap& lastItem);
    void paintCurve(QPainter& painter, const QPainterPath& path, bool fill, const QColor& colour,
                    double maxAlpha);

    std::shared_ptr<KOBezierPathConfig> m_config;
    Curve m_oven;
    Curve m_probe;
    qint64 m_timeNow = 0;
    bool m_recordData = false;
    bool m_dirty = true;
    int m_redrawRequests = 0;
    Drawn m_drawn;

    KOTimeView* m_timeView = nullptr;
    KOCurveMarkerView* m_ovenMarker = nullptr;
    KOCurveMarkerView* m_probeMarker = nullptr;
    QPointer<QLabel> m_ovenLabel;
    QPointer<QLabel> m_probeLabel;
};
