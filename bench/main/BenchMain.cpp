/*
 * Runs the registered benchmarks inside one QApplication. File-level KorvelBenchSetUp objects fill
 * two lists before main starts; main runs the set-ups once the font and button style are in place,
 * then the benchmarks, then the tear-downs while the application object still lives.
 */
#include "BenchMain.h"

#include <KTAppExit.h>
#include <KTButtonStyle.h>
#include <KTFont.h>

#include <QApplication>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct KorvelBenchHooks {
    std::vector<std::function<void()>> setUps;
    std::vector<std::function<void()>> tearDowns;
};

// The function-local static is built on first use, so file-level objects may register from other
// source files in whatever order those initialise.
KorvelBenchHooks& korvelBenchHooks() {
    static KorvelBenchHooks hooks;
    return hooks;
}

} // namespace

KorvelBenchSetUp::KorvelBenchSetUp(std::function<void()> setUp, std::function<void()> tearDown) {
    if (setUp)
        korvelBenchHooks().setUps.push_back(std::move(setUp));
    if (tearDown)
        korvelBenchHooks().tearDowns.push_back(std::move(tearDown));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    // As the program does.
    KTFont::useAsApplicationDefault();
    KTButtonStyle::install();
    for (const auto& setUp : korvelBenchHooks().setUps)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // In order of registration, not reversed.
    for (const auto& tearDown : korvelBenchHooks().tearDowns)
        tearDown();
    return 0;
}
