// The whole app as a program of its own (oven_app_driver, put together as the program puts it),
// ended the way a desktop ends programs: a logout or a shutdown sends SIGTERM, Ctrl+C in a
// terminal SIGINT. It ends as when its window is closed: the oven, which the testbed's simulator
// plays, stops naming this account as its camera's viewer, the program ends with code 0 and opens
// again signed in with its oven. And what reaches its console through Qt's handler is masked.
#include "DrivenApp.h"
#include "OvenTabTestbed.h"

#include <TestCamera.h>

#include <QJsonDocument>

#include <csignal>

class AppEnds : public OvenTabTestbed, public ::testing::WithParamInterface<int> {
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

    TestCamera camera;
    DrivenApp app{QStringLiteral("app")};
    std::unique_ptr<TestMqttPeer> oven;
};

// The app plays the oven's camera when the desktop's signal comes: the oven is told before the
// program ends, nobody is named its viewer any more, and the program ends as a closed window
// ends it, with code 0 and no report of a sanitizer. Opened again, it is signed in with its oven.
TEST_P(AppEnds, TheDesktopsSignalClearsTheCamerasViewerAndEndsTheAppCleanly) {
    ASSERT_TRUE(app.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] {
        const AppScreen s = app.screen();
        return s.picture() && s.viewer().startsWith(app.memberId + '$');
    })) << app.transcriptSince(0).toStdString();
    ASSERT_TRUE(until([&] { return ovenNamesTheApp(); }));

    app.signal(GetParam());
    EXPECT_TRUE(app.endedCleanly()) << app.errors().toStdString();
    EXPECT_TRUE(until([&] { return ovenViewer() == QString(); }))
        << "the oven names " << ovenViewer().value_or(QString()).toStdString();

    ASSERT_TRUE(app.start());
    EXPECT_TRUE(app.command(QStringLiteral("oven"))) << "not signed in with its oven";
}

INSTANTIATE_TEST_SUITE_P(Signals, AppEnds, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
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
