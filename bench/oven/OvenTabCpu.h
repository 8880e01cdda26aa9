#pragma once

// What watching the oven tab costs, per state of the page: the CPU time of the whole process per
// wall second and the frames the window painted per second, the page fed the oven simulator's
// report once a second on the real clock (bench_oven_tab_cpu, bench_oven_tab_cpu_web).
// CPU time is the process's own (CLOCK_PROCESS_CPUTIME_ID), so other programs on the machine do
// not count, only what they take from this one's wall time.
#include "OvenTabBenchPage.h"

#include <KTScheduler.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

inline double processCpuSeconds() {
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

inline OvenStatusSequence::Options ovenTabCpuBake(bool preheat) {
    OvenStatusSequence::Options o;
    o.recipeMenu = 8; // bake
    o.targetC = 180;
    o.preheat = preheat;
    return o;
}

inline std::vector<OvenTabCpuState> ovenTabCpuStates() {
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
inline QVariantMap ovenTabCpuReport(const OvenTabCpuState& state, const OvenStatusSequence& oven,
                                    qint64 version) {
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
inline void ovenTabCpuRun(OvenTabBenchPage& page, const OvenTabCpuState& state, OvenStatusSequence& oven,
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

inline OvenTabCpuFigure ovenTabCpuMeasure(OvenTabBenchPage& page, const OvenTabCpuState& state,
                                          qint64& version, int seconds, OvenTabCpuFrameCounter& counter) {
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

inline double ovenTabCpuMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
