// What one received shadow costs the cooking pages, from the gateway's parsed snapshot on:
//   bench_cooking --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// ViewModel: the card's view model alone (values, texts, clock). Card: the same with the card's
// bindings moving its digits, rings and captions (painting excluded). Ball: the floating
// entrance's model and its ball and list item. Each report re-announces the oven's elapsed
// time, as a running oven does, so every one restarts the clock.
#include "BenchMain.h"

#include "StandardModeTable.h"
#include <QApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include "KTManualScheduler.h"
#include "KTWindow.h"
#include "cooking/KOCookingView.h"
#include "cooking/KOSuspendEntrance.h"
#include "shell/ComponentLaunch.h"

namespace {

KRVShadowSnapshot cookingReport(qint64 n) {
    const QByteArray text = QStringLiteral(R"({"device_status": 1, "version": %1,
        "device": {"ovenStatus": 1, "cookingStatus": 3, "ovenTemperature": 180, "probeInsert": 1,
                   "probeTemperature": %2, "tempUnit": 0},
        "control": {"recipeMenu": 8, "upPipeTemp": 180, "upPipeTime": 3600, "timeNow": %3,
                    "updateTimeNow": %1, "hotWindEnable": 1}})")
                                .arg(n)
                                .arg(20 + n % 40)
                                .arg(n % 3600)
                                .toUtf8();
    return KRVShadowSnapshot(QJsonDocument::fromJson(text).object());
}

std::vector<KRVShadowSnapshot> reports() {
    std::vector<KRVShadowSnapshot> out;
    for (qint64 n = 1; n <= 1000; ++n)
        out.push_back(cookingReport(n));
    return out;
}

void BM_ViewModel(benchmark::State& state) {
    const auto all = reports();
    KOCookingViewModel vm;
    vm.setUserTimer(true);
    auto catalogue = std::make_shared<TestModeCatalogue>(standardModeTable());
    vm.setFunViewModel(catalogue);
    size_t i = 0;
    for (auto _ : state)
        vm.updateSmartOvenShadow(all[i++ % all.size()]);
}
BENCHMARK(BM_ViewModel)->Unit(benchmark::kMicrosecond);

void BM_Card(benchmark::State& state) {
    const auto all = reports();
    KOCookingView card;
    auto catalogue = std::make_shared<TestModeCatalogue>(standardModeTable());
    card.viewModel()->setFunViewModel(catalogue);
    size_t i = 0;
    for (auto _ : state)
        card.updateSmartOvenShadow(all[i++ % all.size()]);
}
BENCHMARK(BM_Card)->Unit(benchmark::kMicrosecond);

void BM_Ball(benchmark::State& state) {
    const auto all = reports();
    KTWindow window;
    window.makeKey();
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    KOSuspendEntrance entrance;
    size_t i = 0;
    for (auto _ : state)
        entrance.updateSmartOvenShadow(all[i++ % all.size()].dict());
}
BENCHMARK(BM_Ball)->Unit(benchmark::kMicrosecond);

} // namespace

// The rings and the clock run on the scheduler; a clock that never moves keeps them out.
static const KorvelBenchSetUp cookingBenchClock([] { KTManualScheduler::installNew(); });
