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
#include "OvenTabCpu.h"

#include "mine/KOAppAboutController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOInfoWebVC.h"
#include "session/KOServerEnvironment.h"
#include "widgets/LinkLabel.h"

#include <TestLinkSpot.h>

#include <KTAppExit.h>
#include <KTButtonStyle.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTTabBarController.h>

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb of the benchmark's own on a display number it picks itself (-displayfd), so that runs
// beside each other never collide; started before the application object, which connects to it.
class OwnXServer {
public:
    // The display, or empty when Xvfb did not start.
    QByteArray start() {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            const QByteArray fd = QByteArray::number(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "480x900x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        return number.isEmpty() ? QByteArray() : ":" + number;
    }
    ~OwnXServer() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
};

// Runs the event loop until done() holds or ms pass; done().
bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QEventLoop loop;
        KTScopedTimer tick = KTScheduler::shared().after(50, [&loop] { loop.quit(); });
        loop.exec();
    }
    return done();
}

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

// Whether the document's text is on screen: dark points on the page's light background.
bool documentOnScreen(KTWindow& window, QWidget* view) {
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    const QRect area(view->mapTo(&window, QPoint()), view->size());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            dark += shot.valid(x, y) && qGray(shot.pixel(x, y)) < 100;
    return dark > 50;
}

// A tap as a person's: press and release at the point.
void tap(QWidget* widget, QPoint point) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

bool pageOnTop(KTNavigationController* nav, KTViewController* page) {
    return nav->topViewController() == page && page->appearanceState() == KTViewController::Appeared;
}

// The way a person reads the user agreement while the oven cooks, and comes back: from the oven
// tab to "我的", its settings, "关于应用", a tap on the agreement's link under the about page;
// the document drawn, read a while, closed with the back button, the about page closed too, and
// back to the oven tab. False when a step did not come.
bool readTheAgreementAndComeBack(OvenTabBenchPage& page, KTTabBarController& tabs,
                                 KONavigationController& mine) {
    const auto fail = [](const char* step) {
        std::fprintf(stderr, "bench_oven_tab_cpu_web: %s did not come\n", step);
        return false;
    };
    tabs.selectIndexByUser(1);
    KTViewController* settings = mine.topViewController();
    if (!runUntil([&] { return pageOnTop(&mine, settings); }, 10000))
        return fail("the settings page");
    // What the settings page's "关于应用" row pushes.
    QPointer<KOAppAboutController> about = new KOAppAboutController;
    mine.pushViewController(about, true);
    if (!runUntil([&] { return about && pageOnTop(&mine, about); }, 10000))
        return fail("the about page");
    auto* link = about->view()->findChild<LinkLabel*>(QStringLiteral("linkLabel"));
    const QPoint spot =
        link ? linkSpot(link, KOLocalized(QStringLiteral("科维尔App《用户协议》"))) : QPoint();
    if (spot.isNull())
        return fail("the agreement's link");
    tap(link, spot);
    QPointer<KOInfoWebVC> web;
    QElapsedTimer shown;
    shown.start();
    if (!runUntil(
            [&] {
                web = qobject_cast<KOInfoWebVC*>(mine.topViewController());
                return web && web->webView() && pageOnTop(&mine, web) &&
                       documentOnScreen(*page.window, web->webView());
            },
            60000))
        return fail("the agreement on screen");
    std::printf("the agreement on screen after %.1f s\n", shown.nsecsElapsed() / 1e9);
    runUntil([] { return false; }, 2000);
    mine.popViewController(true);
    if (!runUntil([&] { return web.isNull() && pageOnTop(&mine, about); }, 10000))
        return fail("the about page again");
    mine.popViewController(true);
    if (!runUntil([&] { return about.isNull() && pageOnTop(&mine, settings); }, 10000))
        return fail("the settings page again");
    tabs.selectIndexByUser(0);
    // The window's work after the page went (a new native window) settles before measuring.
    runUntil([] { return false; }, 1000);
    return tabs.selectedIndex() == 0 && page.window->isVisible();
}

} // namespace

int main(int argc, char** argv) {
    OwnXServer ownServer;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const QByteArray display = ownServer.start();
        if (display.isEmpty()) {
            std::fprintf(stderr, "bench_oven_tab_cpu_web: no DISPLAY and Xvfb did not start\n");
            return 1;
        }
        qputenv("DISPLAY", display);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // As the app's run script does: the engine's sandbox does not run for root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
        if (!readTheAgreementAndComeBack(page, *tabs, *mine))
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
