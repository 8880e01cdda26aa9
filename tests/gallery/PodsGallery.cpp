/*
 * Registers gallery pictures of three widgets: the dividing ruler at rest and in mid-drag, the
 * floating debug dot, and the temperature curves in live and record form. The curve items fill a
 * chart with computed oven and probe readings, then set its current time and size the panel to its
 * hint. The ruler and dot items take a second function that brings the widget into the state to be
 * shown. The dot item alone runs on a manual clock, shared by its two functions through a
 * file-level pointer.
 */
#include "Gallery.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "QWFlexDotView.h"
#include "WDDividingRulerView.h"
#include "WDScrollSurface.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"

namespace {

// Set when the dot item is built and dropped in its second function; the two lambdas capture
// nothing, so the clock is passed between them here.
std::shared_ptr<KTManualScheduler> s_dotClock;

// The change-while-cooking row's ruler: 30-250 °C selectable on 0-300, a number every 20.
WDDividingRulerView* makeRuler() {
    auto* ruler = new WDDividingRulerView;
    ruler->resize(375, 170);
    auto& s = ruler->settings();
    s.minValue = 0;
    s.maxValue = 300;
    s.unitValue = 1;
    s.minRealValue = 30;
    s.maxRealValue = 250;
    s.defaultValue = 180;
    s.scalesCountBetweenLargeLine = 10;
    s.scalesCountBetweenScaleText = 10;
    s.lineSpace = 9;
    s.rulerStyle = 1;
    s.largeLineColor = QColor(0x1F, 0x1F, 0x1F);
    s.smallLineColor = QColor(0x8A, 0x8A, 0x8A);
    s.scaleSelTextColor = QColor(255, 63, 0);
    s.scaleTextFormatBlock = [](double v, qint64) { return QString::number(v); };
    // 0x2103 is the single character ℃, so the chosen value reads 180℃ both during and after a
    // scroll, while the numbers on the scale stay bare.
    s.dividingRulerDidScrollBlock = [](double v, QPointF) { return QString::number(v) + QChar(0x2103); };
    s.dividingRulerDidEndScrollingBlock = [](double v) { return QString::number(v) + QChar(0x2103); };
    // The settings were changed in place through the reference, so this call has to come after the
    // last of them.
    ruler->updateRuler();
    return ruler;
}

QVariantMap reading(double temp, double timeNow) {
    return {{QStringLiteral("temp"), temp}, {QStringLiteral("timeNow"), timeNow}};
}

// A 40-minute cook: the oven heats to its set point and holds it, the probe follows slowly.
void feed(KOTemperatureBezierPathView* chart, bool fahrenheit, qint64 seconds) {
    KOTemperaturePoints oven, probe;
    // The end is included: 2400 seconds give 241 readings of each kind, the last one exactly at
    // the time later set as now.
    for (qint64 t = 0; t <= seconds; t += 10) {
        // The oven nears 180 with a swing of 3 degrees and the probe nears 73. At t = 300 the oven
        // is 20 + 101.1 - 0.6, rounded to 121; at t = 1200 the probe is 18 + 34.8, rounded to 53.
        double c = 20 + 160 * (1 - std::exp(-double(t) / 300.0)) + 3 * std::sin(double(t) / 90.0);
        double p = 18 + 55 * (1 - std::exp(-double(t) / 1200.0));
        // Converted before rounding, so the Fahrenheit curves also hold whole degrees: 20 becomes
        // 68.
        if (fahrenheit) {
            c = c * 9 / 5 + 32;
            p = p * 9 / 5 + 32;
        }
        oven.push_back(reading(std::round(c), double(t)));
        probe.push_back(reading(std::round(p), double(t)));
    }
    chart->setOvenTempsArray(oven);
    chart->setProbeTempsArray(probe);
}

// The status page's panel (dark card, live) or the record page's (white card, record mode).
QWidget* curvePanel(bool fahrenheit, bool record) {
    auto config = record ? KOBezierPathConfig::recordDetailConfig(fahrenheit)
                         : KOBezierPathConfig::statusPageConfig(fahrenheit ? 1 : 0);
    auto* panel = new KOStatusBezierPathView(config);
    panel->setStyleSheet(QStringLiteral("KOStatusBezierPathView { background: %1; }")
                             .arg(record ? QStringLiteral("white") : QStringLiteral("rgb(25,26,30)")));
    // Qt leaves out the style sheet background of a QWidget subclass that does not paint it
    // itself, unless this attribute is set.
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* chart = panel->bezierPathView();
    chart->setRecordData(record);
    // The record curve covers 50 minutes, the live one 40.
    const qint64 seconds = record ? 3000 : 2400;
    feed(chart, fahrenheit, seconds);
    chart->updateTimeNow(seconds, false);
    panel->resize(375, panel->sizeHint().height());
    return panel;
}

} // namespace

KORVEL_GALLERY_ITEM(QStringLiteral("pods-ruler-rest"), [] { return static_cast<QWidget*>(makeRuler()); });

KORVEL_GALLERY_ITEM(
    QStringLiteral("pods-ruler-mid-drag"), [] { return static_cast<QWidget*>(makeRuler()); },
    [](QWidget* w) {
        auto* ruler = static_cast<WDDividingRulerView*>(w);
        ruler->hitTest(QPoint(187, 100));
        auto* surface = ruler->maskScrollView();
        surface->beginDrag(300);
        // The finger goes from 300 to 175, that is 125 to the left. No end of the drag follows, so
        // the ruler is pictured while still held.
        surface->moveDrag(300 - 10 * 12.5); // the finger rests between two lines
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("pods-debug-dot"),
    [] {
        s_dotClock = KTManualScheduler::installNew();
        auto* window = new QLabel(KOLocalized(QStringLiteral("烤箱")));
        window->setAlignment(Qt::AlignCenter);
        window->setStyleSheet(QStringLiteral("background:#F7F7F7; color:#8A8A8A; font-size:20px;"));
        window->resize(375, 420);
        // Both dots are children of the label and are deleted with it.
        auto* dot = new QWFlexDotView(QRect(0, 200, 60, 60), window);
        dot->show();
        auto* tucked = new QWFlexDotView(QRect(0, 60, 60, 60), window);
        tucked->changeStatus(); // the second dot dimmed and tucked at the edge
        tucked->show();
        return static_cast<QWidget*>(window);
    },
    [](QWidget*) {
        // The clock must advance while it is still held; the pointer is dropped and the scheduler
        // uninstalled after that.
        s_dotClock->advance(1200); // the tuck and the dimming have run
        s_dotClock.reset();
        KTScheduler::install(nullptr);
    });

KORVEL_GALLERY_ITEM(QStringLiteral("pods-curves-live-celsius"), [] { return curvePanel(false, false); });
KORVEL_GALLERY_ITEM(QStringLiteral("pods-curves-live-fahrenheit"), [] { return curvePanel(true, false); });
KORVEL_GALLERY_ITEM(QStringLiteral("pods-curves-record-celsius"), [] { return curvePanel(false, true); });
KORVEL_GALLERY_ITEM(QStringLiteral("pods-curves-record-fahrenheit"), [] { return curvePanel(true, true); });

// A 10-hour cook at one reading a second, as the status page shows it at the end.
KORVEL_GALLERY_ITEM(QStringLiteral("pods-curves-live-10h"), [] {
    auto* panel = new KOStatusBezierPathView(KOBezierPathConfig::statusPageConfig(0));
    panel->setStyleSheet(QStringLiteral("KOStatusBezierPathView { background: rgb(25,26,30); }"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* chart = panel->bezierPathView();
    // Readings are appended one by one here, where feed() hands over whole arrays: 36000 of each
    // kind, the probe ending at 78.
    for (int t = 1; t <= 36000; ++t) {
        const double oven = std::round(20 + 160 * (1 - std::exp(-t / 300.0)) + 4 * std::sin(t / 37.0));
        const double probe = std::round(18 + 60 * (1 - std::exp(-t / 5000.0)));
        chart->appendOvenTemp(reading(oven, t));
        chart->appendProbeTemp(reading(probe, t));
    }
    chart->updateTimeNow(36000, false);
    panel->resize(375, panel->sizeHint().height());
    return static_cast<QWidget*>(panel);
});
