// One finger move on the ruler, i.e. the time per scroll event of a drag: the surface moves, the
// scale follows, the value is reported and dressed (only the value and its unit are laid out
// again) and the haptic test runs. The cost must not grow with the number of lines.
//   bench_ruler --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "KTManualScheduler.h"
#include "WDDividingRulerView.h"
#include "WDScrollSurface.h"

namespace {

void BM_RulerMove(benchmark::State& state) {
    WDDividingRulerView ruler;
    ruler.resize(375, 170);
    auto& s = ruler.settings();
    s.minValue = 0;
    s.maxValue = double(state.range(0));
    s.minRealValue = 0;
    s.maxRealValue = s.maxValue;
    s.defaultValue = 0;
    s.rulerStyle = 1;
    s.scaleTextFormatBlock = [](double v, qint64) { return QString::number(v); };
    s.dividingRulerDidScrollBlock = [](double v, QPointF) { return QString::number(v) + QChar(0x2103); };
    ruler.updateRuler();
    ruler.hitTest(QPoint(10, 100));
    auto* surface = ruler.maskScrollView();
    // Back and forth over 100 lines, so every move shows a new value and none reaches an end.
    double x = 370;
    double step = -3;
    surface->beginDrag(x);
    int moves = 0;
    for (auto _ : state) {
        if (++moves % 600 == 0)
            step = -step;
        x += step;
        surface->moveDrag(x);
    }
    state.counters["lines"] = double(ruler.count());
}
BENCHMARK(BM_RulerMove)->Arg(3000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

// Settle animations wait for a clock that never moves.
static const KorvelBenchSetUp rulerBenchClock([] { KTManualScheduler::installNew(); });
