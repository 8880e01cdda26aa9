// Start-up of the program as a person starts it: a new process, every library it links loaded,
// the window up and the root screen painted once. The program reports its first painted frame
// on its standard output (KORVEL_REPORT_FIRST_FRAME); the time counted here runs from the start
// of the process to that line. Storage is a fresh folder per state, shared by every run of it.
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QProcessEnvironment environmentFor(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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

void launchToFirstFrame(benchmark::State& state, const QString& root) {
    double total = 0;
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(environmentFor(root));
        QElapsedTimer timer;
        timer.start();
        app.start(QStringLiteral(KORVEL_APP_PATH), {});
        QByteArray out;
        while (!out.contains("first-frame") && app.waitForReadyRead(10000))
            out += app.readAllStandardOutput();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        app.kill();
        app.waitForFinished(5000);
        if (!out.contains("first-frame")) {
            state.SkipWithError("the program painted no frame within 10 s");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    state.counters["first_frame_ms"] = total / double(state.iterations());
}

} // namespace

static void BM_ProcessStartSignedOut(benchmark::State& state) {
    static QTemporaryDir root;
    launchToFirstFrame(state, root.path());
}
BENCHMARK(BM_ProcessStartSignedOut)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

static void BM_ProcessStartSignedInWithOven(benchmark::State& state) {
    static QTemporaryDir root;
    static const bool stored = (storeSignedInSession(root.path()), true);
    (void)stored;
    launchToFirstFrame(state, root.path());
}
BENCHMARK(BM_ProcessStartSignedInWithOven)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own names, so that the stored session lands where it reads it.
    QApplication::setApplicationName(QStringLiteral("KorvelOvenApp"));
    QApplication::setOrganizationName(QStringLiteral("Korvel"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
