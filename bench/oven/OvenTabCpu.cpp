// What watching the oven tab costs: the page built as the tab bar builds it (offscreen, on the
// real clock, so its animations run as a person sees them), fed the oven simulator's report once a
// second, and per state the CPU time of the whole process per wall second and the frames the
// window painted per second. The states: the waiting card (the oven idle), the cooking card
// preheating (ring with particles and needle, rolling digits), cooking a timed programme
// (countdown ring), cooking without a time (the turning sweep) and the status page in front
// during the cook.
//   bench_oven_tab_cpu [seconds per state] [rounds] [part of a state's name]   (10 s, 3 rounds, all)
// Each state is measured once per round; the line per state gives the median over the rounds.
#include "OvenTabCpu.h"

#include <KTAppExit.h>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    const int seconds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 10;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();

    OvenTabCpuFrameCounter counter;
    app.installEventFilter(&counter);
    const std::vector<OvenTabCpuState> states = ovenTabCpuStates();
    std::vector<std::vector<double>> cpu(states.size()), fps(states.size());
    {
        OvenTabBenchPage page(OvenTabBenchPage::RealClock);
        qint64 version = 1;
        for (int r = 0; r < rounds; ++r) {
            for (size_t k = 0; k < states.size(); ++k) {
                if (!only.isEmpty() && !QByteArray(states[k].name).contains(only))
                    continue;
                const OvenTabCpuFigure f = ovenTabCpuMeasure(page, states[k], version, seconds, counter);
                std::printf("  round %d  %-30s %5.2f %% of a core, %4.1f frames/s\n", r + 1, states[k].name,
                            f.cpuShare * 100, f.framesPerSecond);
                std::fflush(stdout);
                cpu[k].push_back(f.cpuShare);
                fps[k].push_back(f.framesPerSecond);
            }
        }
    }
    std::printf("medians over %d rounds of %d s:\n", rounds, seconds);
    for (size_t k = 0; k < states.size(); ++k)
        if (!cpu[k].empty())
            std::printf("%s: %.2f %% of a core, %.1f frames/s\n", states[k].name,
                        ovenTabCpuMedian(cpu[k]) * 100, ovenTabCpuMedian(fps[k]));
    return 0;
}
