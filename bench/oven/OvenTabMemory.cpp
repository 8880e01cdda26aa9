// The oven tab's memory over an hour of cooking: the page built as the tab bar builds it
// (offscreen, manual clock, status page in front), fed the oven simulator's report once a
// simulated second (a bake at 180 degrees with the probe in, preheat first), the manual clock
// moved 1000 ms before each, so the status page's one-second clock and curves grow as in use.
// Prints the resident set size after one minute and after one hour, and the growth between.
//   bench_oven_tab_memory [seconds]      (3600 unless given)
#include "OvenTabBenchPage.h"

#include "charts/KOTemperatureBezierPathView.h"

#include <KTAppExit.h>

#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kOvenTabMemoryFirstMinute = 60;

// The resident set size in KiB (/proc/self/statm, second field, in pages).
long ovenTabMemoryRssKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

void ovenTabMemoryPrint(const char* when, int seconds, const OvenTabBenchPage& page) {
    const KOTemperatureBezierPathView* chart = page.page->statusView()->chart();
    std::printf("%-6s %5d reports  RSS %8ld KiB  curve points oven %lld probe %lld  all took: %s\n", when,
                seconds, ovenTabMemoryRssKiB(), qlonglong(chart->ovenTempsArray().size()),
                qlonglong(chart->probeTempsArray().size()), page.allTookTheGatewaysShadow() ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 3600;
    if (seconds < kOvenTabMemoryFirstMinute) {
        std::fprintf(stderr, "usage: bench_oven_tab_memory [seconds >= %d]\n", kOvenTabMemoryFirstMinute);
        return 2;
    }
    long minuteKiB = 0;
    {
        OvenTabBenchPage page;
        page.page->setSelectedItemAtIndex(1);
        page.flush();
        OvenStatusSequence::Options o;
        o.recipeMenu = 8; // bake
        o.targetC = 180;
        o.preheat = true;
        o.probe = true;
        OvenStatusSequence oven(o);
        std::printf("start  %5d reports  RSS %8ld KiB\n", 0, ovenTabMemoryRssKiB());
        for (int s = 1; s <= seconds; ++s) {
            page.clock->advance(1000);
            page.flush();
            page.receive(OvenTabBenchPage::reportMessage(oven));
            page.answerTempListQuery(oven);
            oven.step();
            if (s == kOvenTabMemoryFirstMinute) {
                minuteKiB = ovenTabMemoryRssKiB();
                ovenTabMemoryPrint("minute", s, page);
            }
        }
        const long endKiB = ovenTabMemoryRssKiB();
        ovenTabMemoryPrint("end", seconds, page);
        const double hours = (seconds - kOvenTabMemoryFirstMinute) / 3600.0;
        std::printf("growth %ld KiB from report %d to %d (%.0f KiB per hour)\n", endKiB - minuteKiB,
                    kOvenTabMemoryFirstMinute, seconds, (endKiB - minuteKiB) / hours);
    }
    return 0;
}
