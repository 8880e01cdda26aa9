// The camera player on libmpv against the testbed's camera: nginx with the RTMP module relaying
// ffmpeg's test picture on loopback.

#include "PlayerLogCapture.h"
#include "TestCamera.h"
#include "TestSupport.h"

#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "widgets/KOActivityIndicatorView.h"
#include "widgets/KOLiveStreamView.h"
#include "widgets/KOMpvPlayer.h"

#include <KTButton.h>
#include <KTIdleTimer.h>
#include <KTImageView.h>
#include <KTManualScheduler.h>
#include <KTServerTrust.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// The test picture's bars, sampled a third of the way down (clear of the counter and the moving
// gradient): x as a share of the picture's width, and the colour there.
struct VeskPlayerTestbedBar {
    double x;
    const char* name;
    bool red, green, blue;
};
const VeskPlayerTestbedBar kVeskPlayerTestbedBars[] = {
    {200.0 / 640, "magenta", true, false, true}, {280.0 / 640, "blue", false, false, true},
    {360.0 / 640, "yellow", true, true, false},  {440.0 / 640, "green", false, true, false},
    {40.0 / 640, "black", false, false, false},
};

bool veskPlayerChannelMatches(int value, bool on) {
    return on ? value > 170 : value < 90;
}

class VeskPlayerTestbedTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KOVeskPlayerController::setRetryFlag(true);
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
};

} // namespace

TEST_F(VeskPlayerTestbedTest, CameraPicturePlaysInTheVideoPageAndStoppingFreesThePlayer) {
    TestCamera camera;
    QString why;
    ASSERT_TRUE(camera.start(QStringLiteral("oven-test"), &why)) << why.toStdString();
    PlayerLogCapture log;

    KOVideoView view;
    view.resize(375, 600);
    view.show();
    QList<bool> reports;
    view.setPlayStatusCallback([&reports](bool playing) { reports << playing; });
    // The address the cloud hands out carries a signature in its query.
    const QString address = camera.url() + QStringLiteral("?sign=testbed-signature-4711&t=99");
    view.setVideoPullUrl(address);
    KOVeskPlayerController* page = view.playerVc();
    ASSERT_NE(page, nullptr);
    auto* player = qobject_cast<KOMpvPlayer*>(page->player());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->kind(), KOLivePlayerKindLive);
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 1);
    EXPECT_TRUE(page->loadingView()->isAnimating());
    EXPECT_TRUE(KTIdleTimer::isDisabled());

    // Waiting on nginx, ffmpeg and the decoder: real processes, not the app's clock.
    const bool playing = KTTestSupport::waitUntil(
        [&] { return page->thumbImageView()->isHidden() && reports.contains(true); }, 30000);
    ASSERT_TRUE(playing) << "status " << int(player->status())
                         << "; publisher: " << camera.publisherLog().toStdString()
                         << "; log: " << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(player->status(), KOLivePlayerStatusPlaying);
    EXPECT_TRUE(view.isPlaying());
    EXPECT_FALSE(page->loadingView()->isAnimating());
    EXPECT_TRUE(page->playButton()->isHidden());
    // A few more frames, so the picture is not the first, half-decoded one: counted as they are
    // shown, since a loaded machine decodes fewer in a given time.
    auto* stream = qobject_cast<KOLiveStreamView*>(player->view());
    ASSERT_TRUE(stream);
    int shown = 0;
    QObject::connect(stream, &KOLiveStreamView::frameShown, &view, [&shown] { ++shown; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return shown >= 5; }, 30000));

    // The painted picture: the 640 x 360 picture fitted into the 375-point-wide frame.
    const QImage shot = page->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(375, 281) * shot.devicePixelRatio());
    const double dpr = shot.devicePixelRatio();
    const double pictureHeight = 375.0 * 360 / 640;
    const double top = (281 - pictureHeight) / 2;
    for (const VeskPlayerTestbedBar& bar : kVeskPlayerTestbedBars) {
        SCOPED_TRACE(bar.name);
        const QColor c = shot.pixelColor(int(375 * bar.x * dpr), int((top + pictureHeight / 3) * dpr));
        EXPECT_TRUE(veskPlayerChannelMatches(c.red(), bar.red) &&
                    veskPlayerChannelMatches(c.green(), bar.green) &&
                    veskPlayerChannelMatches(c.blue(), bar.blue))
            << c.name().toStdString();
    }

    // Closing stops the player and frees its core (decoder, connection, render thread) at once.
    view.closeVideo();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_EQ(player->status(), KOLivePlayerStatusStopped);
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FALSE(page->playButton()->isHidden());
    EXPECT_FALSE(KTIdleTimer::isDisabled());
    EXPECT_EQ(reports.last(), false);

    // Played again and then replaced by another address: the replaced page and its player go.
    view.playVideo();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 1);
    QPointer<KOVeskPlayerController> replaced = page;
    QPointer<KOMpvPlayer> replacedPlayer = player;
    view.setVideoPullUrl(QString());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull());
    EXPECT_TRUE(replacedPlayer.isNull());

    // Hardware decoding was asked for (the camera page does): where the machine cannot do it the
    // player decodes in software without a driver failure on the console.
    for (const QString& line : log.warningsAndErrors()) {
        for (const char* driver : {"AVHWDevice", "libva", "vaapi", "VDPAU", "vdpau", "cuda", "CUDA"})
            EXPECT_FALSE(line.contains(QLatin1String(driver))) << line.toStdString();
    }

    // The signature never reached the console, though the address was logged.
    EXPECT_FALSE(log.containing(QStringLiteral("-->播放地址: ") + camera.url()).isEmpty());
    EXPECT_TRUE(log.containing(QStringLiteral("testbed-signature-4711")).isEmpty())
        << log.containing(QStringLiteral("testbed-signature-4711")).join(QLatin1Char('\n')).toStdString();
}

TEST_F(VeskPlayerTestbedTest, AddressesOfOtherSchemesAreNeverOpened) {
    PlayerLogCapture log;
    KOVeskPlayerController page;
    for (const char* address :
         {"file:///etc/hostname?x=.mp4", "file:///tmp/clip.mp4", "ftp://127.0.0.1/clip.mp4",
          "rtsp://127.0.0.1/live.mp4", "udp://127.0.0.1:1234/clip.mp4"}) {
        SCOPED_TRACE(address);
        page.setUrl(QUrl(QString::fromLatin1(address)));
        EXPECT_EQ(page.player(), nullptr);
        EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    }
    EXPECT_EQ(log.containing(QStringLiteral("no player for address")).size(), 5);
}

TEST_F(VeskPlayerTestbedTest, AStreamThatCannotBeOpenedFailsAfterReconnectingAndIsRetriedOnce) {
    int port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    PlayerLogCapture log;
    KOVeskPlayerController page;
    int errors = 0;
    page.setPlayErrorCallback([&errors] { ++errors; });
    page.setUrl(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live/oven-test?sign=unopened-signature").arg(port)));
    auto* player = qobject_cast<KOMpvPlayer*>(page.player());
    ASSERT_NE(player, nullptr);

    // Nobody listens: each attempt fails in libmpv, and the player reconnects on the app's clock.
    int reconnects = 0;
    while (player->status() != KOLivePlayerStatusError && reconnects <= KOMpvPlayer::ReconnectAttempts) {
        ASSERT_TRUE(KTTestSupport::waitUntil(
            [&] {
                return player->status() == KOLivePlayerStatusAutoReconnecting ||
                       player->status() == KOLivePlayerStatusError;
            },
            20000))
            << int(player->status());
        if (player->status() == KOLivePlayerStatusAutoReconnecting) {
            ++reconnects;
            clock->advance(KOMpvPlayer::ReconnectDelayMs);
        }
    }
    EXPECT_EQ(reconnects, KOMpvPlayer::ReconnectAttempts);
    EXPECT_EQ(player->status(), KOLivePlayerStatusError);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(KOVeskPlayerController::retryFlag());
    EXPECT_EQ(log.containing(QStringLiteral("开始重试")).size(), 1);
    // A real failure stays on the console.
    EXPECT_FALSE(log.warningsAndErrors().filter(QStringLiteral("[player]")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // The page's own retry, 3 s later, opens the stream again.
    clock->advance(3000);
    EXPECT_EQ(player->status(), KOLivePlayerStatusPreparing);
    page.stop();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_TRUE(log.containing(QStringLiteral("unopened-signature")).isEmpty())
        << log.containing(QStringLiteral("unopened-signature")).join(QLatin1Char('\n')).toStdString();
}

TEST_F(VeskPlayerTestbedTest, StreamsOverTlsAreVerifiedUnderTheAppsTrustForTheirHost) {
    // The environment's server is 127.0.0.1 and its certificate a DER file; 127.0.0.2 is any
    // other host. Nobody listens on these ports: what counts is what the player told libmpv.
    QByteArray certificate("\x30\x82\x01\x0a", 4);
    for (int i = 0; i < 200; ++i)
        certificate += char(i);
    KTServerTrust::setServerHost(QStringLiteral("127.0.0.1"));
    KTServerTrust::setServerCertificateFiles(QStringLiteral("oven-test"), {certificate});
    struct Reset {
        ~Reset() {
            KTServerTrust::setServerHost(QString());
            KTServerTrust::setServerCertificateFiles(QString(), {});
        }
    } reset;
    const QByteArray serverPem = "-----BEGIN CERTIFICATE-----\n" + certificate.toBase64().left(64) + '\n';

    struct Case {
        const char* address;
        bool serverTrust;
    };
    const Case cases[] = {
        {"https://127.0.0.1:1/live/oven.m3u8", true}, {"https://127.0.0.2:1/live/oven.m3u8", false},
        {"rtmps://127.0.0.1:1/live/oven-test", true}, {"rtmps://127.0.0.2:1/live/oven-test", false},
        {"rtmp://127.0.0.2:1/live/oven-test", false}, {"http://127.0.0.2:1/clip.mp4", false},
    };
    KOVeskPlayerController page;
    QByteArray systemBundle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        page.setUrl(QUrl(QString::fromLatin1(c.address)));
        auto* player = qobject_cast<KOMpvPlayer*>(page.player());
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->propertyValue("tls-verify"), QStringLiteral("yes"));
        const QString authorities = player->propertyValue("tls-ca-file");
        QFile file(authorities);
        const QByteArray pem = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_EQ(pem.contains(serverPem), c.serverTrust) << authorities.toStdString();
        if (!c.serverTrust) {
            // The system's authorities, as the system keeps them.
            EXPECT_TRUE(authorities.startsWith(QLatin1String("/etc/"))) << authorities.toStdString();
            EXPECT_TRUE(pem.contains("-----BEGIN CERTIFICATE-----"));
            systemBundle = pem;
        } else if (!systemBundle.isEmpty()) {
            // ... and on the server, the system's too.
            EXPECT_TRUE(pem.startsWith(systemBundle));
        }
    }
    // A player given an address on another host takes that host's trust.
    auto* player = qobject_cast<KOMpvPlayer*>(page.player());
    ASSERT_NE(player, nullptr);
    player->playUrl(QUrl(QStringLiteral("https://127.0.0.1:1/clip.mp4")), false);
    QFile file(player->propertyValue("tls-ca-file"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(serverPem));
    EXPECT_EQ(player->propertyValue("tls-verify"), QStringLiteral("yes"));
    page.stop();
}
