// Start-up of the program as a person starts it: a new process, every library it links loaded,
// the window up and the root screen painted once, on the window system (xcb) a person's program
// meets: the display in DISPLAY, or an Xvfb of the benchmark's own when there is none. The program reports
// its first painted frame on its standard output (KORVEL_REPORT_FIRST_FRAME); the time counted here runs from
// the start of the process to that line. Storage is a fresh folder per state, shared by every run of it. Each
// run of the program is followed by a run of a bare Qt window (bench_startup_bare_window), 25 of each per
// state, as single starts on a shared machine spread over +-20 %; the ratio of
// the two medians is printed per state. Signed out, two more follow: the least that shows the sign-in page
// (bench_startup_first_screen_texts) and the same loading the outside libraries the program loads
// (bench_startup_first_screen_floor), which no program showing that page with those libraries starts faster
// than. Signed in, the least that shows the oven tab's first frame follows: its ready card and the tab bar,
// their texts and pictures alone (bench_startup_oven_tab_texts).
#include "BenchMain.h"

#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The X server the programs draw on: DISPLAY's, or an Xvfb started once for the whole run on a
// display number it picks itself (-displayfd), so that runs beside each other never collide.
std::unique_ptr<QProcess>& ownServer() {
    static std::unique_ptr<QProcess> server;
    return server;
}

QString windowSystemDisplay() {
    static QString display = [] {
        const QString given = qEnvironmentVariable("DISPLAY");
        if (!given.isEmpty())
            return given;
        auto server = std::make_unique<QProcess>();
        server->start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("480x900x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server->waitForReadyRead(10000))
            number += server->readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            std::fprintf(stderr, "bench_startup: no DISPLAY and Xvfb did not start\n");
            std::exit(1);
        }
        ownServer() = std::move(server);
        return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }();
    return display;
}

// How every program is started: on xcb on that display.
QProcessEnvironment windowSystemEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), windowSystemDisplay());
    return env;
}

QProcessEnvironment environmentFor(const QString& root) {
    QProcessEnvironment env = windowSystemEnvironment();
    env.insert(QStringLiteral("KORVEL_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    return env;
}

// The stored session of a person signed in with a bound oven, written where the program will
// look for it.
void storeSignedInSession(const QString& root) {
    const QProcessEnvironment env = environmentFor(root);
    for (const QString& key : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                               QStringLiteral("XDG_CACHE_HOME")})
        qputenv(key.toLocal8Bit(), env.value(key).toLocal8Bit());
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setTokenByResponseHeader(QStringLiteral("bench-token"));
    info->setMember_id(QStringLiteral("42"));
    info->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "KRV8A1C2E0001"}, {"device_status", 1}}));
    KOUserInfo::cacheInfo(info);
}

// Starts program and waits for its first painted frame: the milliseconds from the start, or -1
// when it painted nothing within 10 s.
double launchOnce(const QString& program, const QProcessEnvironment& env) {
    QProcess app;
    app.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    app.start(program, {});
    QByteArray out;
    while (!out.contains("first-frame") && app.waitForReadyRead(10000))
        out += app.readAllStandardOutput();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    app.kill();
    app.waitForFinished(5000);
    return out.contains("first-frame") ? ms : -1;
}

double startupMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// A floor beyond the bare window: a program and what it shows.
struct Floor {
    QString program;
    const char* what;
};

// Each iteration starts the program, then the bare window, then the further floors, so all meet
// the machine in the same state; the ratios of their medians are printed with the state's name.
void launchToFirstFrame(benchmark::State& state, const QString& root, const char* name,
                        const std::vector<Floor>& floors = {}) {
    std::vector<double> app, bare;
    std::vector<std::vector<double>> floorTimes(floors.size());
    for (auto _ : state) {
        const double ms = launchOnce(QStringLiteral(KORVEL_APP_PATH), environmentFor(root));
        if (ms < 0) {
            state.SkipWithError("the program painted no frame within 10 s");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        app.push_back(ms);
        state.PauseTiming();
        const QProcessEnvironment plain = windowSystemEnvironment();
        const double bareMs = launchOnce(QStringLiteral(KORVEL_BARE_WINDOW_PATH), plain);
        if (bareMs > 0)
            bare.push_back(bareMs);
        for (size_t i = 0; i < floors.size(); ++i) {
            const double floorMs = launchOnce(floors[i].program, plain);
            if (floorMs > 0)
                floorTimes[i].push_back(floorMs);
        }
        state.ResumeTiming();
    }
    const double appMedian = startupMedian(app);
    const double bareMedian = startupMedian(bare);
    state.counters["first_frame_ms"] = appMedian;
    state.counters["bare_window_ms"] = bareMedian;
    state.counters["ratio"] = bareMedian > 0 ? appMedian / bareMedian : 0;
    std::printf("%s: start-up median %.1f ms, bare Qt window %.1f ms; start-up / bare Qt window: %.2f\n",
                name, appMedian, bareMedian, bareMedian > 0 ? appMedian / bareMedian : 0.0);
    for (size_t i = 0; i < floors.size(); ++i) {
        const double floorMedian = startupMedian(floorTimes[i]);
        std::printf("%s: %s %.1f ms; floor / bare Qt window: %.2f; start-up / floor: %.2f\n", name,
                    floors[i].what, floorMedian, bareMedian > 0 ? floorMedian / bareMedian : 0.0,
                    floorMedian > 0 ? appMedian / floorMedian : 0.0);
    }
    std::fflush(stdout);
}

} // namespace

static void BM_ProcessStartSignedOut(benchmark::State& state) {
    static QTemporaryDir root;
    launchToFirstFrame(
        state, root.path(), "signed out",
        {{QStringLiteral(KORVEL_FIRST_SCREEN_TEXTS_PATH), "the sign-in page's texts and pictures"},
         {QStringLiteral(KORVEL_FIRST_SCREEN_FLOOR_PATH),
          "the same with the program's outside libraries loaded"}});
}
BENCHMARK(BM_ProcessStartSignedOut)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

static void BM_ProcessStartSignedInWithOven(benchmark::State& state) {
    static QTemporaryDir root;
    static const bool stored = (storeSignedInSession(root.path()), true);
    (void)stored;
    launchToFirstFrame(state, root.path(), "signed in with an oven",
                       {{QStringLiteral(KORVEL_OVEN_TAB_TEXTS_PATH), "the oven tab's texts and pictures"}});
}
BENCHMARK(BM_ProcessStartSignedInWithOven)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

// The program's own names, so that the stored session lands where it reads it.
// The benchmark's own X server, if it started one, ends with it.
static const KorvelBenchSetUp startupBenchNames(
    [] {
        QApplication::setApplicationName(QStringLiteral("KorvelOvenApp"));
        QApplication::setOrganizationName(QStringLiteral("Korvel"));
    },
    [] {
        if (QProcess* server = ownServer().get()) {
            server->terminate();
            server->waitForFinished(5000);
        }
        ownServer().reset();
    });
