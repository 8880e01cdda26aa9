#pragma once

#include <functional>

// The one main of the benchmark programs: an offscreen application (unless QT_QPA_PLATFORM says
// otherwise), then every benchmark the program registered. A program that needs more around its
// benchmarks registers it with a file-level object:
//   static const KorvelBenchSetUp manualClock([] { KTManualScheduler::installNew(); });
// Set-ups run once the application object exists, tear-downs after the last benchmark.
struct KorvelBenchSetUp {
    explicit KorvelBenchSetUp(std::function<void()> setUp, std::function<void()> tearDown = {});
};
