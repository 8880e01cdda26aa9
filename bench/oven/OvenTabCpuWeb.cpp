// What watching the cooking card costs on the window system a person's program meets (xcb: the
// display in DISPLAY, or an Xvfb of the benchmark's own when there is none), before any web page
// has opened in the run and after one has opened, been drawn and closed: in the same run, the
// page's window the same window. A web page in a window makes Qt compose that window through GL,
// which on a machine without a GPU runs on the CPU; the window must compose as cheaply after the
// page as before it.
//   bench_oven_tab_cpu_web [seconds per measurement] [rounds]   (10 s, 3 rounds)
// The card is the cooking card counting down a timed bake (preheat off). Each measurement is taken
// once per round before the web page and once per round after it; the medians are compared.
#include "OvenTabCpu.h"

#include "mine/KOInfoWebVC.h"

#include <KTAppExit.h>
#include <KTButtonStyle.h>
#include <KTFont.h>

#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>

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

// The web page's background, looked for on screen to know it has been drawn.
constexpr QRgb kWebPageColour = qRgb(0x1f, 0xa0, 0x5a);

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

bool webPageOnScreen(KTWindow& window, QWidget* view) {
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    const QRect area(view->mapTo(&window, QPoint()), view->size());
    int matching = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 8)
        for (int x = area.left(); x <= area.right(); x += 8, ++all)
            matching += shot.valid(x, y) && (shot.pixel(x, y) & 0xffffff) == (kWebPageColour & 0xffffff);
    return matching > all / 2;
}

// Opens a document page over the oven tab as the personal tab does (pushed), waits until it is on
// screen, shows it a while and closes it (popped); false when it did not come on screen.
bool openAndCloseAWebPage(OvenTabBenchPage& page) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.html")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<html><head><title>Korvel terms</title></head><body style=\"background:#1fa05a\">"
               "<h1>Terms</h1><p>The oven, the app and you.</p></body></html>");
    file.close();
    QPointer<KOInfoWebVC> web = new KOInfoWebVC;
    web->setUrl(QUrl::fromLocalFile(file.fileName()).toString());
    page.nav->pushViewController(web, true);
    QElapsedTimer shown;
    shown.start();
    if (!runUntil([&] { return web && web->webView() && webPageOnScreen(*page.window, web->webView()); },
                  60000)) {
        std::fprintf(stderr, "bench_oven_tab_cpu_web: the web page did not come on screen\n");
        return false;
    }
    std::printf("web page on screen after %.1f s\n", shown.nsecsElapsed() / 1e9);
    runUntil([] { return false; }, 2000);
    page.nav->popViewController(true);
    runUntil([&] { return web.isNull(); }, 10000);
    // The window's work after the page went (a new native window) settles before measuring.
    runUntil([] { return false; }, 1000);
    return web.isNull();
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
    std::vector<double> cpuBefore, cpuAfter, fpsBefore, fpsAfter;
    {
        OvenTabBenchPage page(OvenTabBenchPage::RealClock);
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
        if (!openAndCloseAWebPage(page))
            return 1;
        measure("cooking card after a web page", cpuAfter, fpsAfter);
    }
    const double before = ovenTabCpuMedian(cpuBefore);
    const double after = ovenTabCpuMedian(cpuAfter);
    std::printf("medians over %d rounds of %d s:\n", rounds, seconds);
    std::printf("cooking card before any web page: %.2f %% of a core, %.1f frames/s\n", before * 100,
                ovenTabCpuMedian(fpsBefore));
    std::printf("cooking card after a web page: %.2f %% of a core, %.1f frames/s\n", after * 100,
                ovenTabCpuMedian(fpsAfter));
    std::printf("cooking card after a web page / before: %.2f\n", before > 0 ? after / before : 0.0);
    return 0;
}
