// The whole app as a program of its own (oven_app_driver, put together as the program puts it),
// ended the way a desktop ends programs: a logout or a shutdown sends SIGTERM, Ctrl+C in a
// terminal SIGINT, a terminal that closes SIGHUP, and a person or a session in a hurry sends
// them again while the app quits; a session's end takes its X server with it too, before or after
// its SIGTERM. It ends as when its window is closed: the oven, which the testbed's simulator
// plays, stops naming this account as its camera's viewer, the program ends with code 0 and opens
// again signed in with its oven. And what reaches its console through Qt's handler is masked.
#include "DrivenApp.h"
#include "OvenTabTestbed.h"
#include "devicelink/KRVMosquittoClient.h"

#include <DesktopEndings.h>
#include <KTTerminationSignals.h>
#include <TestCamera.h>

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

class AppEndsFixture : public OvenTabTestbed {
protected:
    // At the oven's own pace: a bake preheats for minutes, during which the camera may be watched.
    static void SetUpTestSuite() { startTestbed("1"); }

    void SetUp() override {
        OvenTabTestbed::SetUp();
        if (HasFatalFailure())
            return;
        oven = std::make_unique<TestMqttPeer>(s_broker->port(), QStringLiteral("oven-reports"));
        ASSERT_TRUE(oven->subscribe(QStringLiteral("$krv/iot/%1/shadow/sub/reported").arg(kOvenTabDid)));
        QFile::remove(cameraAddressFile());
        QString why;
        ASSERT_TRUE(startCamera(camera, &why)) << why.toStdString();

        static int phones = 0;
        ASSERT_TRUE(app.start());
        const auto id = app.command(QStringLiteral("signin 1390000%1").arg(9400 + (++phones)));
        ASSERT_TRUE(id);
        app.memberId = *id;
        QFile qr(s_state->filePath(QStringLiteral("qr/%1-json.txt").arg(kOvenTabDid)));
        ASSERT_TRUE(qr.open(QIODevice::ReadOnly));
        ASSERT_TRUE(app.command(QStringLiteral("bind ") + QString::fromUtf8(qr.readAll()).trimmed()));
        ASSERT_TRUE(app.command(QStringLiteral("oven")));
        // The camera is there while the oven works.
        ASSERT_TRUE(app.command(QStringLiteral("bake")));
    }
    void TearDown() override {
        // The account gives the oven up for the next case, from the app opened again if it ended.
        if (!app.isRunning() && app.start())
            app.command(QStringLiteral("oven"));
        app.finish();
        QFile::remove(cameraAddressFile());
        oven.reset();
        OvenTabTestbed::TearDown();
    }

    // Who the oven names as its camera's viewer in its latest report that says.
    std::optional<QString> ovenViewer() const {
        const QList<TestMqttPeer::Message> reports = oven->messages();
        for (auto it = reports.crbegin(); it != reports.crend(); ++it) {
            const QJsonObject control = QJsonDocument::fromJson(it->payload)
                                            .object()
                                            .value(QStringLiteral("state"))
                                            .toObject()
                                            .value(QStringLiteral("reported"))
                                            .toObject()
                                            .value(QStringLiteral("control"))
                                            .toObject();
            if (control.contains(QStringLiteral("pullLiveUser")))
                return control.value(QStringLiteral("pullLiveUser")).toString();
        }
        return std::nullopt;
    }
    bool ovenNamesTheApp() const { return ovenViewer().value_or(QString()).startsWith(app.memberId + '$'); }

    // Opens the camera page: the picture plays and the oven names this account its viewer.
    bool playTheCamera() {
        if (!app.command(QStringLiteral("open video")))
            return false;
        if (!until([&] {
                const AppScreen s = app.screen();
                return s.picture() && s.viewer().startsWith(app.memberId + '$');
            })) {
            ADD_FAILURE() << app.transcriptSince(0).toStdString();
            return false;
        }
        return until([&] { return ovenNamesTheApp(); });
    }

    TestCamera camera;
    DrivenApp app{QStringLiteral("app")};
    std::unique_ptr<TestMqttPeer> oven;
};

class AppEnds : public AppEndsFixture, public ::testing::WithParamInterface<DesktopEnding> {};

// The app plays the oven's camera when the desktop's signals come: the oven is told before the
// program ends, nobody is named its viewer any more, and the program ends as a closed window
// ends it, with code 0 and no report of a sanitizer. Opened again, it is signed in with its oven.
TEST_P(AppEnds, TheDesktopsSignalsClearTheCamerasViewerAndEndTheAppCleanly) {
    ASSERT_TRUE(playTheCamera());
    app.endBy(GetParam());
    EXPECT_TRUE(app.endedCleanly()) << app.errors().toStdString();
    EXPECT_TRUE(until([&] { return ovenViewer() == QString(); }))
        << "the oven names " << ovenViewer().value_or(QString()).toStdString();

    ASSERT_TRUE(app.start());
    EXPECT_TRUE(app.command(QStringLiteral("oven"))) << "not signed in with its oven";
}

INSTANTIATE_TEST_SUITE_P(Signals, AppEnds, ::testing::ValuesIn(desktopEndings()),
                         [](const ::testing::TestParamInfo<DesktopEnding>& info) {
                             return desktopEndingName(info.param);
                         });

// A part of the testbed that stops answering while the app quits: the broker, which is to carry
// the oven's release, or the cloud; it answers again a moment after the first signal, or only
// once the app has ended.
struct Stalled {
    enum Part { Broker, Cloud };
    const char* name;
    Part part;
    int answersAfterMs; // after the first signal; -1: once the app has ended
    DesktopEnding ending;
};

inline void PrintTo(const Stalled& stalled, std::ostream* out) {
    *out << stalled.name << " with " << stalled.ending.name;
}

class AppEndsStalled : public AppEndsFixture, public ::testing::WithParamInterface<Stalled> {
protected:
    void TearDown() override {
        if (m_paused)
            resume();
        AppEndsFixture::TearDown();
    }
    bool pause() {
        m_paused = GetParam().part == Stalled::Broker ? s_broker->pause() : TestbedCloud::pause();
        return m_paused;
    }
    bool resume() {
        m_paused = false;
        return GetParam().part == Stalled::Broker ? s_broker->resume() : TestbedCloud::resume();
    }
    bool m_paused = false;
};

// Signals sent again while the broker or the cloud answers nothing. The app ends within its
// bounds (a second for the broker's handshake of the release, then the bound of the rest of the
// quit), with code 0. A broker that answers within that second carries the release to the oven,
// however many signals came meanwhile; a cloud that answers nothing is no part of the release.
// (A broker silent for longer takes the release's first packet but never ends its handshake: the
// oven cannot hear it, and the app may not wait for ever.)
TEST_P(AppEndsStalled, TheAppEndsInItsBoundsAndTheReleaseIsNotCutShort) {
    const Stalled& stalled = GetParam();
    ASSERT_TRUE(playTheCamera());
    ASSERT_TRUE(pause());
    QElapsedTimer quitting;
    quitting.start();
    app.endBy(stalled.ending);
    if (stalled.answersAfterMs >= 0) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::max<qint64>(0, stalled.answersAfterMs - quitting.elapsed())));
        ASSERT_TRUE(resume());
    }
    EXPECT_TRUE(app.endedCleanly()) << app.errors().toStdString();
    // Beyond both bounds, only the time a loaded machine takes to run the quit at all.
    const qint64 boundMs =
        KRVMosquittoClient::DeliveryWaitMs + KTTerminationSignals::TidyBoundSeconds * 1000 + 4000;
    EXPECT_LT(quitting.elapsed(), boundMs);
    if (m_paused) {
        ASSERT_TRUE(resume());
    }
    if (stalled.part == Stalled::Broker && stalled.answersAfterMs < 0)
        return;
    EXPECT_TRUE(until([&] { return ovenViewer() == QString(); }))
        << "the oven names " << ovenViewer().value_or(QString()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, AppEndsStalled,
    ::testing::Values(
        Stalled{"BrokerAnswering300msLate", Stalled::Broker, 300, desktopEnding("SIGTERMTwice30msApart")},
        Stalled{"BrokerSilent", Stalled::Broker, -1, desktopEnding("SIGINTTwice30msApart")},
        Stalled{"CloudSilent", Stalled::Cloud, -1, desktopEnding("SIGHUPThenSIGTERM30msApart")}),
    [](const ::testing::TestParamInfo<Stalled>& info) {
        return std::string(info.param.name) + "With" + desktopEndingName(info.param.ending);
    });

// Endings after which the oven never hears the release: a kill (a crash, a power loss) runs no
// quit, and a broker that stalls across the quit takes the release's first packet but never ends
// its handshake. The oven goes on naming the account, and another account's camera waits; the
// release is owed, and the app sends it as it opens again, once it is on the link.
struct Unreleased {
    enum How { Killed, BrokerStalledAcrossTheQuit };
    const char* name;
    How how;
};

inline void PrintTo(const Unreleased& ending, std::ostream* out) {
    *out << ending.name;
}

class AppEndsUnreleased : public AppEndsFixture, public ::testing::WithParamInterface<Unreleased> {
protected:
    void TearDown() override {
        if (m_paused)
            s_broker->resume();
        other.finish();
        AppEndsFixture::TearDown();
    }
    // Waits for the oven's next reports after now: what it names then is its word after the end.
    bool ovenReportedTwiceMore() {
        const qsizetype from = oven->messages().size();
        return until([&] { return oven->messages().size() >= from + 2; });
    }

    DrivenApp other{QStringLiteral("other")};
    bool m_paused = false;
};

TEST_P(AppEndsUnreleased, TheNextStartReleasesTheCameraAndAnotherAccountsCameraPlays) {
    ASSERT_TRUE(playTheCamera());
    if (GetParam().how == Unreleased::Killed) {
        app.kill();
    } else {
        ASSERT_TRUE(m_paused = s_broker->pause());
        app.endBy(desktopEnding("SIGTERM"));
        EXPECT_TRUE(app.endedCleanly()) << app.errors().toStdString();
        ASSERT_TRUE(s_broker->resume());
        m_paused = false;
    }
    ASSERT_FALSE(app.isRunning());
    ASSERT_TRUE(ovenReportedTwiceMore());
    ASSERT_TRUE(ovenNamesTheApp()) << "the oven names " << ovenViewer().value_or(QString()).toStdString();

    // Opened again, the app gives the camera back before anything else, with no page opened.
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(until([&] { return ovenViewer() == QString(); }))
        << "the oven names " << ovenViewer().value_or(QString()).toStdString();

    // Another account on the same oven watches its camera now.
    static int phones = 0;
    ASSERT_TRUE(other.start());
    const auto id = other.command(QStringLiteral("signin 1390000%1").arg(9450 + (++phones)));
    ASSERT_TRUE(id);
    other.memberId = *id;
    const auto shared = app.command(QStringLiteral("share ") + QString::fromLatin1(kOvenTabDid));
    ASSERT_TRUE(shared);
    ASSERT_TRUE(other.command(QStringLiteral("bind ") + *shared));
    ASSERT_TRUE(other.command(QStringLiteral("oven")));
    ASSERT_TRUE(other.command(QStringLiteral("open video")));
    EXPECT_TRUE(until([&] {
        const AppScreen s = other.screen();
        return s.picture() && s.viewer().startsWith(other.memberId + '$');
    })) << other.transcriptSince(0).toStdString();
    EXPECT_TRUE(until([&] { return ovenViewer().value_or(QString()).startsWith(other.memberId + '$'); }));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AppEndsUnreleased,
    ::testing::Values(Unreleased{"Killed", Unreleased::Killed},
                      Unreleased{"BrokerStalledAcrossTheQuit", Unreleased::BrokerStalledAcrossTheQuit}),
    [](const ::testing::TestParamInfo<Unreleased>& info) { return std::string(info.param.name); });

// The end of a desktop session as it comes to a program on its X display: the X server goes and
// the session's SIGTERM comes, one a moment before the other or both at once, or the X server goes
// alone.
struct DisplayEnding {
    const char* name;
    bool sigterm;       // the session's SIGTERM comes too
    int sigtermAfterMs; // after the X server went; negative: before it
};

inline void PrintTo(const DisplayEnding& ending, std::ostream* out) {
    *out << ending.name;
}

class AppEndsWithTheDisplay : public AppEndsFixture, public ::testing::WithParamInterface<DisplayEnding> {
protected:
    AppEndsWithTheDisplay() { app.setDisplay(x.display); }
    void TearDown() override {
        // Opened again to give the oven up, on a screen that is still there.
        app.setDisplay(QString());
        AppEndsFixture::TearDown();
    }
    void endTheSession(const DisplayEnding& ending) {
        if (ending.sigterm && ending.sigtermAfterMs < 0) {
            app.endBy(desktopEnding("SIGTERM"));
            std::this_thread::sleep_for(std::chrono::milliseconds(-ending.sigtermAfterMs));
        }
        ASSERT_TRUE(x.end());
        if (ending.sigterm && ending.sigtermAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ending.sigtermAfterMs));
            app.endBy(desktopEnding("SIGTERM"));
        }
    }
    KTTestSupport::XServer x{KTTestSupport::XServer::OwnServer};
};

// The session ends while a cook runs, the floating ball shows it on another tab, and the oven
// still names this phone its camera's viewer (the camera page's clear waits ten seconds after it
// went). With its display gone the app cannot close its window, and still ends as a closed window
// ends it: the oven is told, and the program ends with code 0, neither crashing on its way out nor
// with a sanitizer's report.
TEST_P(AppEndsWithTheDisplay, TheSessionsEndClearsTheCamerasViewerAndEndsTheAppCleanly) {
    ASSERT_FALSE(x.display.isEmpty()) << "no X server of the test's own (Xvfb)";
    ASSERT_TRUE(playTheCamera());
    ASSERT_TRUE(app.command(QStringLiteral("tab 3")));
    ASSERT_TRUE(until([&] { return app.screen().number("ball") == 1; }))
        << app.transcriptSince(0).toStdString();
    ASSERT_TRUE(ovenNamesTheApp());
    ASSERT_NO_FATAL_FAILURE(endTheSession(GetParam()));
    EXPECT_TRUE(app.endedCleanly()) << app.errors().toStdString();
    EXPECT_TRUE(until([&] { return ovenViewer() == QString(); }))
        << "the oven names " << ovenViewer().value_or(QString()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Display, AppEndsWithTheDisplay,
                         ::testing::Values(DisplayEnding{"XServerAlone", false, 0},
                                           DisplayEnding{"XServerThenSIGTERM30msApart", true, 30},
                                           DisplayEnding{"SIGTERMThenXServer30msApart", true, -30},
                                           DisplayEnding{"XServerAndSIGTERMTogether", true, 0}),
                         [](const ::testing::TestParamInfo<DisplayEnding>& info) {
                             return std::string(info.param.name);
                         });

// The app's own program, not only the person's, puts the masking handler in front of Qt's: what
// Qt or a library writes to its console shows no secret and no number.
class AppConsole : public OvenTabTestbed {};

TEST_F(AppConsole, LinesQtAndTheLibrariesWriteAreMasked) {
    DrivenApp app(QStringLiteral("app"));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(
        app.command(QStringLiteral("warn qt.network: Authorization: Bearer abcdef123456 for 138 0013 8000")));
    app.send(QStringLiteral("quit"));
    ASSERT_TRUE(app.endedCleanly());
    const QByteArray console = app.errors();
    EXPECT_TRUE(console.contains("qt.network: Authorization: Bearer ***(12) for ***(11)"))
        << console.constData();
    EXPECT_FALSE(console.contains("abcdef123456")) << console.constData();
    EXPECT_FALSE(console.contains("0013 8000")) << console.constData();
}
