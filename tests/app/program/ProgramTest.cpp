// The real program, started as a process on the offscreen platform with storage of its own, up to
// its first frame (KORVEL_REPORT_FIRST_FRAME), where it stops (KORVEL_STOP_AT_FIRST_FRAME) so that
// what it has loaded is read at that moment and not after the work that waited for the frame.
#include <gtest/gtest.h>

#include <DesktopEndings.h>
#include <TestSupport.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

struct Started {
    bool painted = false;
    QByteArray output;
    QByteArray errors;
    QByteArray maps; // the process's mappings at its first frame
};

// Starts the program with extra environment and waits (up to 60 s) for its first frame.
Started startProgram(const QTemporaryDir& root, const QList<QPair<QString, QString>>& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVEL_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("KORVEL_STOP_AT_FIRST_FRAME"), QStringLiteral("1"));
    for (const char* dir : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(dir), root.filePath(QString::fromLatin1(dir)));
    for (const auto& [key, value] : extra)
        env.insert(key, value);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KORVEL_APP_PATH), {});
    Started started;
    while (!started.output.contains("first-frame") && program.state() != QProcess::NotRunning &&
           program.waitForReadyRead(60000))
        started.output += program.readAllStandardOutput();
    started.painted = started.output.contains("first-frame");
    if (started.painted) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        if (maps.open(QIODevice::ReadOnly))
            started.maps = maps.readAll();
    }
    program.kill();
    program.waitForFinished(10000);
    started.errors = program.readAllStandardError();
    return started;
}

// What LD_PRELOAD takes to load `module` first: in a sanitized build the sanitizer's run-time must
// still come before every other library, so it goes in front of the module.
QString preloading(const QString& module) {
#if defined(__SANITIZE_ADDRESS__)
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype at = line.indexOf('/');
            if (at >= 0 && line.contains("/libasan.so"))
                return QString::fromLocal8Bit(line.mid(at)) + QLatin1Char(' ') + module;
        }
    }
#endif
    return module;
}

} // namespace

// The app's code is built into the program: it maps no shared library of the app's own, which
// would cost every start the look-ups of their symbols. Nor does its first frame wait for the
// network library (the HTTP backend and Qt Network, with the security libraries they bring):
// nothing before it does HTTP, and choosing the server environment only reads its certificate.
TEST(ProgramTest, CarriesTheAppsCodeRatherThanLoadingItsLibraries) {
    QTemporaryDir root;
    const Started started = startProgram(root);
    ASSERT_TRUE(started.painted) << started.errors.constData();
    EXPECT_FALSE(started.maps.isEmpty());
    for (const char* library :
         {"libkorvel_app.so", "libkit.so", "libKPNetworkModule.so", "libKPDividingRuler.so",
          "libQWFlexDotView.so", "libkorvel_http.so", "libQt6Network.so", "libkorvel_pdf.so", "libQt6Pdf.so"})
        EXPECT_FALSE(started.maps.contains(library)) << library << " is loaded at start";
}

// Each module finds in the program every symbol it takes from the app: loaded with the program
// and every reference bound at once, a missing one stops the process before its first frame.
TEST(ProgramTest, EveryModuleFindsWhatItTakesFromTheProgram) {
    for (const char* module :
         {"libkorvel_webengine.so", "libkorvel_pdf.so", "libkorvel_camera.so", "libkorvel_http.so"}) {
        SCOPED_TRACE(module);
        QTemporaryDir root;
        const QString path = QStringLiteral(KORVEL_MODULE_DIR "/") + QLatin1String(module);
        ASSERT_TRUE(QFile::exists(path));
        const Started started = startProgram(root, {{QStringLiteral("LD_PRELOAD"), preloading(path)},
                                                    {QStringLiteral("LD_BIND_NOW"), QStringLiteral("1")}});
        EXPECT_FALSE(started.errors.contains("symbol lookup error")) << started.errors.constData();
        EXPECT_TRUE(started.painted) << started.errors.constData();
        EXPECT_TRUE(started.maps.contains(module));
    }
}

// However the desktop ends the program (a logout or a shutdown with SIGTERM, Ctrl+C with SIGINT,
// its terminal closing with SIGHUP, and any of them again 30 ms later while it quits), it ends
// as closing its window does: through its own teardown, with code 0, not by a signal.
class ProgramEnds : public ::testing::TestWithParam<DesktopEnding> {};

TEST_P(ProgramEnds, TheDesktopsSignalsEndTheProgramAsClosingItsWindowDoes) {
    QTemporaryDir root;
    // Its server refuses every connection: nothing the program does after its first frame
    // reaches outside the machine.
    QFile environment(root.filePath(QStringLiteral("env.json")));
    ASSERT_TRUE(environment.open(QIODevice::WriteOnly));
    environment.write(QJsonDocument(QJsonObject{{"name", "refusing"},
                                                {"value", KTTestSupport::refusingServer()},
                                                {"type", "test"},
                                                {"certificate", KTTestSupport::refusingServerCertificate()}})
                          .toJson());
    environment.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVEL_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("KORVEL_ENV_FILE"), environment.fileName());
    for (const char* dir : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(dir), root.filePath(QString::fromLatin1(dir)));
    QProcess program;
    program.setProcessEnvironment(env);
    KTTestSupport::endWithTest(program);
    program.start(QStringLiteral(KORVEL_APP_PATH), {});
    QByteArray output;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        output += program.readAllStandardOutput();
        return output.contains("first-frame") || program.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(output.contains("first-frame")) << program.readAllStandardError().constData();
    GetParam().sendTo(program.processId());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return program.state() == QProcess::NotRunning; }));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
    EXPECT_EQ(program.exitCode(), 0) << errors.constData();
    EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("runtime error")) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEnds, ::testing::ValuesIn(desktopEndings()),
                         [](const ::testing::TestParamInfo<DesktopEnding>& info) {
                             return desktopEndingName(info.param);
                         });
