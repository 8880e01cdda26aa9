// What watching the oven tab costs: the page built as the tab bar builds it (offscreen, on the
// real clock, so its animations run as a person sees them), fed the oven simulator's report once a
// second, and per state the CPU time of the whole process per wall second and the frames the
// window painted per second. The states: the waiting card (the oven idle), the cooking card
// preheating (ring with particles and needle, rolling digits), cooking a timed programme
// (countdown ring), cooking without a time (the turning sweep) and the status page in front
// during the cook.
//   bench_oven_tab_cpu [seconds per state] [rounds] [part of a state's name]   (10 s, 3 rounds, all)
// Each state is measured once per round; the line per state gives the median over the rounds.
// CPU time is the process's own (CLOCK_PROCESS_CPUTIME_ID), so other programs on the machine do
// not count, only what they take from this one's wall time.
#include "OvenTabBenchPage.h"

#include <KTAppExit.h>
#include <KTScheduler.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Counts the frames painted: a window's update request that paints at least one widget.
class OvenTabCpuFrameCounter : public QObject {
public:
    int frames = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            m_requested = true;
        if (event->type() == QEvent::Paint && m_requested) {
            m_requested = false;
            ++frames;
        }
        return false;
    }

private:
    bool m_requested = false;
};

struct OvenTabCpuState {
    const char* name;
    int frontPage; // 0 the cooking card, 1 the status page
    OvenStatusSequence::Options options;
    int secondsIn; // oven seconds before watching starts
    std::function<void(QJsonObject& control, QJsonObject& device)> adjust; // the report's differences
};

struct OvenTabCpuFigure {
    double cpuShare = 0;
    double framesPerSecond = 0;
};

OvenStatusSequence::Options ovenTabCpuBake(bool preheat) {
    OvenStatusSequence::Options o;
    o.recipeMenu = 8; // bake
    o.targetC = 180;
    o.preheat = preheat;
    return o;
}

std::vector<OvenTabCpuState> ovenTabCpuStates() {
    return {
        {"waiting card", 0, ovenTabCpuBake(false), 0,
         [](QJsonObject&, QJsonObject& device) {
             device.insert("ovenStatus", 0);
             device.insert("cookingStatus", 0);
         }},
        {"cooking card (preheat)", 0, ovenTabCpuBake(true), 60, nullptr},
        {"cooking card (countdown)", 0, ovenTabCpuBake(false), 60, nullptr},
        {"cooking card (count-up sweep)", 0, ovenTabCpuBake(false), 60,
         [](QJsonObject& control, QJsonObject&) { control.insert("upPipeTime", 0); }},
        {"status page (cooking)", 1, ovenTabCpuBake(false), 60, nullptr},
    };
}

// The simulator's report of this second, under the run's own rising version.
QVariantMap ovenTabCpuReport(const OvenTabCpuState& state, const OvenStatusSequence& oven, qint64 version) {
    QVariantMap msg = OvenTabBenchPage::reportMessage(oven);
    QJsonObject doc = QJsonDocument::fromJson(msg.value("string").toString().toUtf8()).object();
    if (state.adjust) {
        QJsonObject st = doc.value("state").toObject();
        QJsonObject reported = st.value("reported").toObject();
        QJsonObject control = reported.value("control").toObject();
        QJsonObject device = reported.value("device").toObject();
        state.adjust(control, device);
        reported.insert("control", control);
        reported.insert("device", device);
        st.insert("reported", reported);
        doc.insert("state", st);
    }
    doc.insert("version", version);
    msg.insert("string", QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    return msg;
}

// Runs the event loop for ms of wall time, the oven reporting every second.
void ovenTabCpuRun(OvenTabBenchPage& page, const OvenTabCpuState& state, OvenStatusSequence& oven,
                   qint64& version, qint64 ms) {
    QEventLoop loop;
    KTScopedTimer reports = KTScheduler::shared().every(1000, [&] {
        oven.step();
        page.receive(ovenTabCpuReport(state, oven, ++version));
        page.answerTempListQuery(oven);
    });
    KTScopedTimer end = KTScheduler::shared().after(ms, [&loop] { loop.quit(); });
    loop.exec();
}

OvenTabCpuFigure ovenTabCpuMeasure(OvenTabBenchPage& page, const OvenTabCpuState& state, qint64& version,
                                   int seconds, OvenTabCpuFrameCounter& counter) {
    OvenStatusSequence oven(state.options);
    for (int s = 0; s < state.secondsIn; ++s)
        oven.step();
    page.page->setSelectedItemAtIndex(state.frontPage);
    page.receive(ovenTabCpuReport(state, oven, ++version));
    page.answerTempListQuery(oven);
    // A second to settle: the page switch, the first report's layout and animations.
    ovenTabCpuRun(page, state, oven, version, 1000);

    counter.frames = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = processCpuSeconds();
    ovenTabCpuRun(page, state, oven, version, seconds * 1000LL);
    const double cpu = processCpuSeconds() - cpu0;
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    return {cpu / wallSeconds, counter.frames / wallSeconds};
}

double ovenTabCpuMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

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
