// Two whole apps of two accounts on one oven and its camera, each a program of its own with its
// own settings (oven_app_driver), against the testbed cloud, broker, oven simulator and camera.
// What each screen shows is what its person meets: one camera picture at a time, the other phone
// waiting under the in-use tip with no picture of any stream, and one app's leaving (a language
// change, an unbinding) never ending the other's viewing.
#include "DrivenApp.h"
#include "OvenTabTestbed.h"

#include <TestCamera.h>

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace {

const QString kInUseTip = QStringLiteral("其他用户正在观看直播，请稍后再试");

} // namespace

class TwoApps : public OvenTabTestbed {
protected:
    // At the oven's own pace: a bake preheats for minutes, during which the camera may be watched.
    static void SetUpTestSuite() { startTestbed("1"); }

    void SetUp() override {
        OvenTabTestbed::SetUp();
        if (HasFatalFailure())
            return;
        QFile::remove(cameraAddressFile());
        QString why;
        ASSERT_TRUE(startCamera(camera, &why)) << why.toStdString();

        static int phones = 0;
        ASSERT_TRUE(a.start());
        ASSERT_TRUE(b.start());
        const auto idA = a.command(QStringLiteral("signin 1390000%1").arg(9300 + (++phones)));
        const auto idB = b.command(QStringLiteral("signin 1390000%1").arg(9300 + (++phones)));
        ASSERT_TRUE(idA && idB);
        a.memberId = *idA;
        b.memberId = *idB;
        // A binds the oven by the code on its display and shares it; B binds by A's sharing code.
        QFile qr(s_state->filePath(QStringLiteral("qr/%1-json.txt").arg(kOvenTabDid)));
        ASSERT_TRUE(qr.open(QIODevice::ReadOnly));
        ASSERT_TRUE(a.command(QStringLiteral("bind ") + QString::fromUtf8(qr.readAll()).trimmed()));
        const auto shared = a.command(QStringLiteral("share ") + QString::fromLatin1(kOvenTabDid));
        ASSERT_TRUE(shared);
        ASSERT_TRUE(b.command(QStringLiteral("bind ") + *shared));
        ASSERT_TRUE(a.command(QStringLiteral("oven")));
        ASSERT_TRUE(b.command(QStringLiteral("oven")));
        // A bakes; the camera is there while the oven works.
        ASSERT_TRUE(a.command(QStringLiteral("bake")));
    }
    void TearDown() override {
        // Each account gives the oven up for the next case: the sharer first, then the owner.
        b.finish();
        a.finish();
        QFile::remove(cameraAddressFile());
        OvenTabTestbed::TearDown();
    }

    static QString viewerName(const DrivenApp& app) { return app.memberId + QLatin1Char('$'); }

    // The app plays the oven's camera and the oven names it as the viewer.
    static bool watches(const DrivenApp& app) {
        const AppScreen s = app.screen();
        return s.picture() && s.viewer().startsWith(viewerName(app));
    }

    // The app was refused the camera as its person meets it, since mark: the in-use tip, the
    // waiting look, and at no moment a picture or a stream's frame, playing or paused. In a race
    // (both asked in the same moment) the loser's player may have begun to open the stream before
    // the oven named the winner; it shows nothing of it and ends stopped.
    enum class Asked { Alone, InARace };
    static void refusedSince(const DrivenApp& app, qsizetype mark, Asked asked = Asked::Alone) {
        EXPECT_TRUE(app.toastsSince(mark).contains(kInUseTip)) << app.transcriptSince(mark).toStdString();
        for (const AppScreen& s : app.screensSince(mark)) {
            EXPECT_FALSE(s.picture()) << "a picture on the refused phone\n"
                                      << app.transcriptSince(mark).toStdString();
            EXPECT_EQ(s.number("frame"), 0) << "a frame of a stream on the refused phone\n"
                                            << app.transcriptSince(mark).toStdString();
            if (asked == Asked::Alone) {
                EXPECT_EQ(s.number("playing"), 0) << app.transcriptSince(mark).toStdString();
            }
        }
        const AppScreen now = app.screen();
        EXPECT_EQ(now.number("playing"), 0) << app.transcriptSince(mark).toStdString();
        EXPECT_EQ(now.number("page"), 2);
        EXPECT_EQ(now.number("waiting"), 1) << "the waiting look";
        EXPECT_EQ(now.number("playbutton"), 0) << "a paused play button";
    }

    TestCamera camera;
    DrivenApp a{QStringLiteral("A")};
    DrivenApp b{QStringLiteral("B")};
};

// Both open the camera in the same moment: one plays, the other waits under the tip and never
// shows a picture, however long it stays.
TEST_F(TwoApps, BothOpenTheCameraAtOnceOnePlaysTheOtherWaits) {
    const qsizetype markA = a.mark(), markB = b.mark();
    a.send(QStringLiteral("open video"));
    b.send(QStringLiteral("open video"));
    ASSERT_TRUE(a.answer() && b.answer());
    ASSERT_TRUE(until([&] { return watches(a) || watches(b); }))
        << "A:\n"
        << a.transcriptSince(markA).toStdString() << "\nB:\n"
        << b.transcriptSince(markB).toStdString();
    DrivenApp& player = watches(a) ? a : b;
    DrivenApp& other = watches(a) ? b : a;
    const qsizetype markOther = &other == &a ? markA : markB;
    ASSERT_TRUE(until([&] { return other.toastsSince(markOther).contains(kInUseTip); }))
        << other.transcriptSince(markOther).toStdString();
    // A while longer: the other phone does not start after all.
    until([] { return false; }, 3000);
    refusedSince(other, markOther, Asked::InARace);
    EXPECT_TRUE(watches(player)) << player.transcriptSince(0).toStdString();
}

// B watched first and left; A now watches. B opening the camera again meets the tip over the
// waiting look, never the frame of its earlier visit.
TEST_F(TwoApps, OneAfterTheOtherTheSecondNeverShowsAnOldFrame) {
    ASSERT_TRUE(b.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return watches(b); })) << b.transcriptSince(0).toStdString();
    ASSERT_TRUE(b.command(QStringLiteral("close video")));
    // B's viewing ends 1 s after it left the page and the oven is told 10 s later.
    ASSERT_TRUE(until([&] { return a.screen().viewer().isEmpty(); }, 20000))
        << a.transcriptSince(0).toStdString();
    ASSERT_TRUE(a.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return watches(a); })) << a.transcriptSince(0).toStdString();
    ASSERT_TRUE(until([&] { return b.screen().viewer().startsWith(viewerName(a)); }));

    const qsizetype mark = b.mark();
    ASSERT_TRUE(b.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return b.toastsSince(mark).contains(kInUseTip); }))
        << b.transcriptSince(mark).toStdString();
    until([] { return false; }, 2000);
    refusedSince(b, mark);
    EXPECT_TRUE(watches(a));
}

// B watches while A changes its language and then unbinds the oven: B's picture never stops and
// the oven goes on naming B.
TEST_F(TwoApps, TheOtherAppsLanguageChangeOrUnbindingLeavesTheViewing) {
    ASSERT_TRUE(b.command(QStringLiteral("open video")));
    ASSERT_TRUE(until([&] { return watches(b); })) << b.transcriptSince(0).toStdString();
    const qsizetype mark = b.mark();

    ASSERT_TRUE(a.command(QStringLiteral("language en_US")));
    // A back on the link, its rebuilt oven tab showing the oven's state.
    ASSERT_TRUE(a.command(QStringLiteral("oven")));
    ASSERT_TRUE(until([&] { return a.screen().viewer().startsWith(viewerName(b)); }))
        << a.transcriptSince(0).toStdString();
    ASSERT_TRUE(a.command(QStringLiteral("unbind")));
    // Long enough for a clear A sent on its way out to have reached the oven and come back.
    until([] { return false; }, 3000);

    for (const AppScreen& s : b.screensSince(mark)) {
        EXPECT_TRUE(s.picture()) << "B's picture stopped\n" << b.transcriptSince(mark).toStdString();
        EXPECT_TRUE(s.viewer().startsWith(viewerName(b))) << b.transcriptSince(mark).toStdString();
    }
    EXPECT_TRUE(watches(b)) << b.transcriptSince(mark).toStdString();
}
