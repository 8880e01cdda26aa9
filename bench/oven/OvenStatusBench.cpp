// The oven tab's status page ten hours into a cook: two 36,000-reading curves (a reading a
// second), seeded from the oven's temperature lists and carried on by the page's one-second clock.
//   bench_oven_status --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Redraw: one second of the page's life (the clock ticks, both curves grow by a point and the
// span moves on) and the whole page painted into an offscreen image.
// Tick: the same second without painting.
#include "BenchMain.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <benchmark/benchmark.h>
#include <cmath>

#include "KTManualScheduler.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "oven/KOStatusView.h"

namespace {

constexpr int kOvenStatusReadings = 36000;
constexpr qint64 kOvenStatusStart = 1767225600000LL;

int ovenStatusOvenTemp(int t) {
    return int(std::lround(25 + 155 * (1 - std::exp(-t / 300.0)) + 4 * std::sin(t / 37.0)));
}
int ovenStatusProbeTemp(int t) {
    return int(std::lround(25 + 60 * (1 - std::exp(-t / 5000.0)) + (t % 7 == 0 ? 1 : 0)));
}

QJsonObject ovenStatusReport(qint64 now) {
    const QJsonObject device{{"ovenStatus", 1},
                             {"cookingStatus", 3},
                             {"tempUnit", 0},
                             {"probeInsert", 1},
                             {"ovenTemperature", ovenStatusOvenTemp(int(now))},
                             {"probeTemperature", ovenStatusProbeTemp(int(now))}};
    const QJsonObject control{{"recipeMenu", 9},
                              {"hotWindEnable", 0},
                              {"upPipeTemp", 180},
                              {"startCookingTime", kOvenStatusStart},
                              {"currentCookingTime", kOvenStatusStart + now * 1000}};
    return QJsonObject{{"device_status", 1}, {"device", device}, {"control", control}, {"version", now}};
}

struct OvenStatusFixture {
    OvenStatusFixture() {
        clock = KTManualScheduler::installNew();
        // The lists arrive below, as the oven's answer would.
        page.viewModel()->setQuerySender([] {});
        page.resize(375, 812 - 88 - 83);
        page.showStatusView(true);
        page.updateSmartOvenShadow(ovenStatusReport(kOvenStatusReadings));
        QJsonArray oven, probe;
        for (int t = 0; t < kOvenStatusReadings; ++t) {
            oven.append(
                QJsonObject{{"timestamp", kOvenStatusStart + t * 1000LL}, {"temp", ovenStatusOvenTemp(t)}});
            probe.append(
                QJsonObject{{"timestamp", kOvenStatusStart + t * 1000LL}, {"temp", ovenStatusProbeTemp(t)}});
        }
        page.viewModel()->receiveTempListMessage(QJsonObject{
            {"action", 2}, {"tempList", QJsonObject{{"ovenTempList", oven}, {"probeTempList", probe}}}});
        image = QImage(page.size(), QImage::Format_ARGB32_Premultiplied);
        now = kOvenStatusReadings;
    }
    // One second: the oven's report, then what the page's clock tick does (the count moves on).
    // The manual clock itself stands still, which keeps the markers' pulse out of the figures.
    void second() {
        ++now;
        page.updateSmartOvenShadow(ovenStatusReport(now));
        page.viewModel()->timeNow = now;
    }
    void paint() {
        image.fill(Qt::black);
        page.render(&image);
    }
    std::shared_ptr<KTManualScheduler> clock;
    KOStatusView page;
    QImage image;
    qint64 now = 0;
};

void BM_StatusPageRedrawTwo36kCurves(benchmark::State& state) {
    OvenStatusFixture f;
    f.paint();
    for (auto _ : state) {
        f.second();
        f.paint();
        benchmark::DoNotOptimize(f.image.constBits());
    }
    const auto& drawn = f.page.chart()->drawn();
    state.counters["ovenPoints"] = double(f.page.chart()->ovenTempsArray().size());
    state.counters["probePoints"] = double(f.page.chart()->probeTempsArray().size());
    state.counters["drawnPoints"] = drawn.ovenPointsDrawn + drawn.probePointsDrawn;
}
BENCHMARK(BM_StatusPageRedrawTwo36kCurves)->Unit(benchmark::kMillisecond);

void BM_StatusPageSecondWithoutPainting(benchmark::State& state) {
    OvenStatusFixture f;
    f.paint();
    for (auto _ : state)
        f.second();
}
BENCHMARK(BM_StatusPageSecondWithoutPainting)->Unit(benchmark::kMicrosecond);

} // namespace

static const KorvelBenchSetUp ovenStatusBenchClock({}, [] { KTScheduler::install(nullptr); });
