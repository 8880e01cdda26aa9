// Temperature curves of a 10-hour cook (one reading a second: 36,000 per curve).
//   bench_charts --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Redraw: the panel with two full curves painted into an offscreen image, from the data.
// Append: what one live update costs: the owner's list grows by one reading and is handed over
// whole (or the reading is appended in place), and the span moves on. Painting excluded; that
// is the redraw above.
#include "BenchMain.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

#include "KTManualScheduler.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"

namespace {

constexpr int kReadings = 36000;

QVariantMap reading(double temp, double timeNow) {
    return {{QStringLiteral("temp"), temp}, {QStringLiteral("timeNow"), timeNow}};
}

double ovenTemp(int t) {
    return std::round(20 + 160 * (1 - std::exp(-t / 300.0)) + 4 * std::sin(t / 37.0));
}
double probeTemp(int t) {
    return std::round(18 + 60 * (1 - std::exp(-t / 5000.0)) + (t % 7 == 0 ? 1 : 0));
}

struct Fixture {
    Fixture() : panel(KOBezierPathConfig::statusPageConfig(0)) {
        panel.resize(375, panel.sizeHint().height());
        for (int t = 1; t <= kReadings; ++t) {
            oven.push_back(reading(ovenTemp(t), t));
            probe.push_back(reading(probeTemp(t), t));
        }
        chart()->setOvenTempsArray(oven);
        chart()->setProbeTempsArray(probe);
        chart()->updateTimeNow(kReadings, false);
        image = QImage(panel.size(), QImage::Format_ARGB32_Premultiplied);
    }
    KOTemperatureBezierPathView* chart() { return panel.bezierPathView(); }
    void paint() {
        image.fill(QColor(25, 26, 30));
        panel.render(&image);
    }
    KOStatusBezierPathView panel;
    KOTemperaturePoints oven, probe;
    QImage image;
};

void BM_PanelRedrawTwo36kCurves(benchmark::State& state) {
    Fixture f;
    qint64 t = kReadings;
    for (auto _ : state) {
        // A new span makes every reading move: the whole picture is worked out again.
        f.chart()->updateTimeNow(++t, false);
        f.paint();
        benchmark::DoNotOptimize(f.image.constBits());
    }
    state.counters["drawnPoints"] = f.chart()->drawn().ovenPointsDrawn + f.chart()->drawn().probePointsDrawn;
}
BENCHMARK(BM_PanelRedrawTwo36kCurves)->Unit(benchmark::kMillisecond);

// The two halves of a redraw: working out what to draw, and painting it.
void BM_RedrawBookkeepingOnly(benchmark::State& state) {
    Fixture f;
    qint64 t = kReadings;
    for (auto _ : state) {
        f.chart()->updateTimeNow(++t, false);
        f.chart()->redrawNow();
    }
}
BENCHMARK(BM_RedrawBookkeepingOnly)->Unit(benchmark::kMillisecond);

void BM_PaintOnly(benchmark::State& state) {
    Fixture f;
    f.paint();
    for (auto _ : state) {
        f.paint();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

void BM_AppendOneReading(benchmark::State& state) {
    Fixture f;
    f.paint();
    int t = kReadings;
    for (auto _ : state) {
        ++t;
        f.oven.push_back(reading(ovenTemp(t), t));
        f.probe.push_back(reading(probeTemp(t), t));
        f.chart()->setOvenTempsArray(f.oven);
        f.chart()->setProbeTempsArray(f.probe);
        f.chart()->updateTimeNow(t, true);
    }
}
BENCHMARK(BM_AppendOneReading)->Unit(benchmark::kMicrosecond);

void BM_AppendOneReadingInPlace(benchmark::State& state) {
    Fixture f;
    f.paint();
    int t = kReadings;
    for (auto _ : state) {
        ++t;
        f.chart()->appendOvenTemp(reading(ovenTemp(t), t));
        f.chart()->appendProbeTemp(reading(probeTemp(t), t));
        f.chart()->updateTimeNow(t, true);
    }
}
BENCHMARK(BM_AppendOneReadingInPlace)->Unit(benchmark::kMicrosecond);

void BM_AppendOneReadingAndRedraw(benchmark::State& state) {
    Fixture f;
    int t = kReadings;
    for (auto _ : state) {
        ++t;
        f.oven.push_back(reading(ovenTemp(t), t));
        f.probe.push_back(reading(probeTemp(t), t));
        f.chart()->setOvenTempsArray(f.oven);
        f.chart()->setProbeTempsArray(f.probe);
        f.chart()->updateTimeNow(t, true);
        f.paint();
    }
}
BENCHMARK(BM_AppendOneReadingAndRedraw)->Unit(benchmark::kMillisecond);

} // namespace

// The axis glides and the markers pulse on the scheduler; a clock that never moves keeps those out
// of the figures.
static const KorvelBenchSetUp chartsBenchClock([] { KTManualScheduler::installNew(); });
