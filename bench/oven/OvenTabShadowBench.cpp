// One received shadow to every view model of the oven tab: the page built as the tab bar builds
// it (offscreen, manual clock) three minutes into a bake with the probe in, fed the oven
// simulator's report of the next second.
//   bench_oven_tab_shadow --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// ThroughGateway: the MQTT client hands the report (the published JSON text) to the device
// gateway, which takes it up on the main loop, reads it and publishes it; timed until the
// control, cooking and status view models all hold it. Arg 0 with the cook page in front, 1 with
// the status page in front (it then also takes the temperatures to its curves).
// PageDispatch: the report as the gateway has read it (made before timing) straight into the
// page's dispatch.
// Each iteration carries the next second (a new version, clock and count), so nothing is
// skipped as unchanged; the hour of reports is made before timing and then used round.
#include "BenchMain.h"

#include "OvenTabBenchPage.h"

#include "charts/KOTemperatureBezierPathView.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kOvenTabShadowWarmUpSeconds = 180;
constexpr int kOvenTabShadowReports = 3600;

OvenStatusSequence ovenTabShadowOven() {
    OvenStatusSequence::Options o;
    o.recipeMenu = 8; // bake
    o.targetC = 180;
    o.preheat = false;
    o.probe = true;
    return OvenStatusSequence(o);
}

// The page, three minutes of a cook behind it (a report a second, the clock moved a second each),
// with the chosen page in front; then the next hour of reports, ready to send.
struct OvenTabShadowFixture {
    explicit OvenTabShadowFixture(int frontPage) : oven(ovenTabShadowOven()) {
        page.page->setSelectedItemAtIndex(frontPage);
        page.flush();
        for (int s = 0; s < kOvenTabShadowWarmUpSeconds; ++s) {
            page.receive(OvenTabBenchPage::reportMessage(oven));
            page.answerTempListQuery(oven);
            page.clock->advance(1000);
            page.flush();
            oven.step();
        }
        for (int s = 0; s < kOvenTabShadowReports; ++s) {
            wire.push_back(OvenTabBenchPage::reportMessage(oven));
            flat.push_back(oven.shadow());
            oven.step();
        }
    }
    OvenTabBenchPage page;
    OvenStatusSequence oven;
    std::vector<QVariantMap> wire;
    std::vector<QJsonObject> flat;
};

void BM_OvenTabShadowThroughGateway(benchmark::State& state) {
    OvenTabShadowFixture f(int(state.range(0)));
    size_t next = 0;
    int missed = 0;
    for (auto _ : state) {
        OvenTabBenchPage::post(f.wire[next]);
        OvenTabBenchPage::takeUp();
        state.PauseTiming();
        if (!f.page.allTookTheGatewaysShadow())
            ++missed;
        next = (next + 1) % f.wire.size();
        f.page.flush();
        state.ResumeTiming();
    }
    if (missed)
        state.SkipWithError("a view model did not take a report");
    state.counters["chartOvenPoints"] = double(f.page.page->statusView()->chart()->ovenTempsArray().size());
}
BENCHMARK(BM_OvenTabShadowThroughGateway)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OvenTabShadowPageDispatch(benchmark::State& state) {
    OvenTabShadowFixture f(int(state.range(0)));
    size_t next = 0;
    int missed = 0;
    KRVShadowSnapshot snapshot(f.flat[next]);
    for (auto _ : state) {
        f.page.page->updateSmartOvenShadow(snapshot);
        state.PauseTiming();
        const KRVShadow* sent = snapshot.sharedShadow().get();
        if (f.page.page->controlViewModel()->ovenShadow.value().get() != sent ||
            f.page.page->cookingView()->viewModel()->ovenShadow().get() != sent ||
            f.page.page->statusView()->viewModel()->ovenShadow().get() != sent)
            ++missed;
        next = (next + 1) % f.flat.size();
        snapshot = KRVShadowSnapshot(f.flat[next]);
        f.page.flush();
        state.ResumeTiming();
    }
    if (missed)
        state.SkipWithError("a view model did not take a report");
}
BENCHMARK(BM_OvenTabShadowPageDispatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
