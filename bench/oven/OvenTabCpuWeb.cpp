// What watching the cooking card costs on the window system a person's program meets (xcb: the
// display in DISPLAY, or an Xvfb of the benchmark's own when there is none), before any web page
// has opened in the run and after the way a person reads the user agreement while the oven cooks:
// from the oven tab to "我的", its settings, "关于应用", a tap on the agreement's link, the
// document (served over HTTPS by the testbed cloud the benchmark starts) drawn and read a while,
// closed with the back button, the about page closed, back to the oven tab. In the same run, in
// the same window. A web page in a window makes Qt compose that window through GL, which on a
// machine without a GPU runs on the CPU; the window must compose as cheaply after the page as
// before it, and nothing the page started may go on working after it.
//   bench_oven_tab_cpu_web [seconds per measurement] [rounds]   (10 s, 3 rounds)
// The card is the cooking card counting down a timed bake (preheat off). Each measurement is taken
// once per round before the agreement and once per round after it; the medians are compared.
#include "AgreementWay.h"
#include "OvenTabCpu.h"

#include "mine/KOAppSetupController.h"
#include "session/KOServerEnvironment.h"

#include <KTAppExit.h>
#include <KTButtonStyle.h>
#include <KTFont.h>
#include <KTTabBarController.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using agreement_way::OwnXServer;
using agreement_way::runUntil;

// The testbed cloud, serving the app's documents over HTTPS under the certificate the app pins,
// as a person's app meets them; the app is pointed at it through KORVEL_ENV_FILE.
class DocumentCloud {
public:
    bool start() {
#ifdef TESTBED_CLOUD_BIN
        const QString ready = m_state.filePath(QStringLiteral("env.json"));
        m_cloud.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cloud.start(QStringLiteral(TESTBED_CLOUD_BIN),
                      {QStringLiteral("--data"), m_state.filePath(QStringLiteral("data")),
                       QStringLiteral("--ovens"),
                       QStringLiteral(KORVEL_SOURCE_DIR "/testbed/ovensim/ovens.json"),
                       QStringLiteral("--static"), QStringLiteral(KORVEL_SOURCE_DIR "/testbed/cloud/static"),
                       QStringLiteral("--ready-file"), ready});
        if (!m_cloud.waitForStarted() || !runUntil([&] { return QFile(ready).size() > 0; }, 60000))
            return false;
        qputenv("KORVEL_ENV_FILE", ready.toLocal8Bit());
        KOServerEnvironment::applyToNetworkModule();
        return true;
#else
        return false;
#endif
    }
    ~DocumentCloud() {
        if (m_cloud.state() == QProcess::NotRunning)
            return;
        m_cloud.kill();
        m_cloud.waitForFinished(3000);
    }

private:
    QTemporaryDir m_state;
    QProcess m_cloud;
};

} // namespace

int main(int argc, char** argv) {
    OwnXServer ownServer;
    if (!agreement_way::useTheWindowSystem(ownServer, "bench_oven_tab_cpu_web"))
        return 1;
    QApplication app(argc, argv);
    // As the program does: network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    KTFont::useAsApplicationDefault();
    KTButtonStyle::install();
    const int seconds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 10;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;
    std::printf("display %s\n", qgetenv("DISPLAY").constData());

    OvenTabCpuFrameCounter counter;
    app.installEventFilter(&counter);
    const std::vector<OvenTabCpuState> states = ovenTabCpuStates();
    const OvenTabCpuState card = *std::find_if(states.begin(), states.end(), [](const OvenTabCpuState& s) {
        return QByteArray(s.name) == "cooking card (countdown)";
    });
    DocumentCloud cloud;
    if (!cloud.start()) {
        std::fprintf(stderr, "bench_oven_tab_cpu_web: the testbed cloud did not start\n");
        return 1;
    }
    std::vector<double> cpuBefore, cpuAfter, fpsBefore, fpsAfter;
    {
        // The app's tabs as far as the way goes: the oven tab, and "我的" on its settings page.
        KTTabBarController* tabs = nullptr;
        KONavigationController* mine = nullptr;
        OvenTabBenchPage page(OvenTabBenchPage::RealClock, [&](KONavigationController* oven) {
            tabs = new KTTabBarController;
            mine = new KONavigationController(new KOAppSetupController);
            tabs->setViewControllers({oven, mine});
            tabs->setSelectedIndex(0);
            return tabs;
        });
        qint64 version = 1;
        const auto measure = [&](const char* moment, std::vector<double>& cpu, std::vector<double>& fps) {
            for (int r = 0; r < rounds; ++r) {
                const OvenTabCpuFigure f = ovenTabCpuMeasure(page, card, version, seconds, counter);
                std::printf("  round %d  %-36s %5.2f %% of a core, %4.1f frames/s\n", r + 1, moment,
                            f.cpuShare * 100, f.framesPerSecond);
                std::fflush(stdout);
                cpu.push_back(f.cpuShare);
                fps.push_back(f.framesPerSecond);
            }
        };
        measure("cooking card before any web page", cpuBefore, fpsBefore);
        if (!agreement_way::readTheAgreementAndComeBack(*page.window, *tabs, 1, 0, *mine))
            return 1;
        measure("cooking card after the agreement", cpuAfter, fpsAfter);
    }
    const double before = ovenTabCpuMedian(cpuBefore);
    const double after = ovenTabCpuMedian(cpuAfter);
    std::printf("medians over %d rounds of %d s:\n", rounds, seconds);
    std::printf("cooking card before any web page: %.2f %% of a core, %.1f frames/s\n", before * 100,
                ovenTabCpuMedian(fpsBefore));
    std::printf("cooking card after the agreement: %.2f %% of a core, %.1f frames/s\n", after * 100,
                ovenTabCpuMedian(fpsAfter));
    std::printf("cooking card after the agreement / before: %.2f\n", before > 0 ? after / before : 0.0);
    return 0;
}
