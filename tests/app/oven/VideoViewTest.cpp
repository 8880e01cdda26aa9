/*
 * Checks a player page and the video page holding it by feeding fake players scripted statuses,
 * failures and frames, then reading back widgets, callbacks, logged lines and recorded player
 * calls. An address goes through a choice of player kind, a player is built and told to play, and
 * its reports come back up as spinner, play button, thumbnail and owner callbacks. Time moves only
 * when a test advances the manual clock, so the retry delay is exact. The clock, the retry flag,
 * the app state and the idle timer are shared by the whole process, so the fixtures set them
 * before building a page and put the clock and app state back afterwards.
 */
#include "FakeLiveStreamPlayer.h"
#include "PlayerLogCapture.h"

#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "widgets/KOActivityIndicatorView.h"

#include <KTAppLifecycle.h>
#include <KTBlurView.h>
#include <KTButton.h>
#include <KTIdleTimer.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTViewController.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A player page with fake players, its callbacks counted, on the manual clock.
class VeskPlayerPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock goes in before the page is built, so that timers the page starts land
        // on it and not on a real scheduler.
        clock = KTManualScheduler::installNew();
        // The flag is static, shared by all pages, and a retried failure leaves it false. Without
        // this line the outcome of a test would depend on the one that ran before it.
        KOVeskPlayerController::setRetryFlag(true);
        page = std::make_unique<KOVeskPlayerController>();
        page->setPlaySuccessCallback([this] { events << QStringLiteral("success"); });
        page->setPlayStopCallback([this] { events << QStringLiteral("stop"); });
        page->setPlayErrorCallback([this] { events << QStringLiteral("error"); });
        page->view()->resize(375, 281);
    }
    void TearDown() override {
        // The page goes first, while the manual clock is still installed, so that a retry it drops
        // on its way out is dropped from that clock.
        page.reset();
        KTScheduler::install(nullptr);
    }
    // Looks the player up afresh on each call, because a new address replaces it. It dereferences
    // the page, so it must not be called after page.reset(), and it gives null when the address
    // made no player.
    FakeLiveStreamPlayer* player() const { return dynamic_cast<FakeLiveStreamPlayer*>(page->player()); }
    // Counts how often the stream was opened by address. The prefix is the whole word "playUrl",
    // so a plain "play" or a "resume" in the record does not count.
    int playUrlCalls() const {
        int n = 0;
        for (const QString& c : player()->calls)
            n += c.startsWith(QLatin1String("playUrl")) ? 1 : 0;
        return n;
    }

    // Declared before the page, so it exists when the page asks for a player and is destroyed
    // after it. Its created list holds weak pointers, which read null once a player is deleted.
    FakeLiveStreamPlayers players;
    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KOVeskPlayerController> page;
    // Names of the page's callbacks in the order they fired. Tests clear it before a step to see
    // that step's callbacks alone.
    QStringList events;
};

// Carries a signature in its query on purpose: the player must receive the whole text, while the
// log must show it cut off before the question mark.
const char* const kVideoViewCamera = "rtmp://127.0.0.1:1935/live/oven-1?sign=s3cr3t&t=99";

} // namespace

TEST(VeskPlayerChoiceTest, KindFormatAndSwitchesFollowTheAddress) {
    struct Case {
        const char* url;
        bool valid;
        KOLivePlayerKind kind;
        const char* format;
        // The page test below shows 1 ending as autoReconnect() true and 0 as false; the loop
        // field maps to loopPlayback() in the same way. A third value, -1, is expected for mp3 and
        // hls addresses.
        int reconnect;
        int loop;
    };
    const Case cases[] = {
        {"rtmp://cam.example/live/oven-1", true, KOLivePlayerKindLive, "flv", 1, 0},
        // Capitals: the tests run on the lower-cased text.
        {"RTMP://CAM.EXAMPLE/LIVE/OVEN-1", true, KOLivePlayerKindLive, "flv", 1, 0},
        {"rtmps://cam.example/live/oven-1", true, KOLivePlayerKindLive, "flv", 1, 0},
        // An RTMP address of an MP4 file is played on demand, looped, without reconnection.
        {"rtmp://cam.example/vod/clip.mp4", true, KOLivePlayerKindOnDemand, "mp4", 0, 1},
        {"https://cdn.example/clip.MP4", true, KOLivePlayerKindOnDemand, "mp4", 0, 1},
        {"https://cdn.example/clipmp4", true, KOLivePlayerKindOnDemand, "mp4", 0, 1},
        {"http://cdn.example/sound.mp3", true, KOLivePlayerKindOnDemand, "mp3", -1, 1},
        {"https://cdn.example/live/index.m3u8", true, KOLivePlayerKindOnDemand, "hls", -1, 1},
        // A signed address: the kind comes from the path, not from the signature.
        {"https://cdn.example/live/index.m3u8?sign=abc.mp3", true, KOLivePlayerKindOnDemand, "hls", -1, 1},
        {"https://cdn.example/clip.mp4#t=10", true, KOLivePlayerKindOnDemand, "mp4", 0, 1},
        // No known kind.
        {"https://cdn.example/live/oven-1.flv", false, KOLivePlayerKindLive, "", -1, -1},
        {"http://cdn.example/live/oven-1", false, KOLivePlayerKindLive, "", -1, -1},
        // Schemes other than rtmp, rtmps, http and https are never played.
        {"file:///tmp/clip.mp4", false, KOLivePlayerKindLive, "", -1, -1},
        {"ftp://cdn.example/clip.mp4", false, KOLivePlayerKindLive, "", -1, -1},
        {"rtsp://cam.example/live.mp4", false, KOLivePlayerKindLive, "", -1, -1},
        {"rtmpt://cam.example/live/oven-1", false, KOLivePlayerKindLive, "", -1, -1},
        {"data:video/mp4;base64,AAAA", false, KOLivePlayerKindLive, "", -1, -1},
        {"", false, KOLivePlayerKindLive, "", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The choice is a static function of the address, so the table runs without a page, a
        // player or a clock.
        const auto choice = KOVeskPlayerController::playerChoiceForUrl(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(choice.valid, c.valid);
        // For a refused address nothing but valid has a meaning. The remaining columns of those
        // rows just fill the struct and are not compared.
        if (!c.valid)
            continue;
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.format, QString::fromLatin1(c.format));
        EXPECT_EQ(choice.reconnect, c.reconnect);
        EXPECT_EQ(choice.loop, c.loop);
    }
}

TEST(VeskPlayerChoiceTest, LogTextsKeepNoQueryNorCredentials) {
    EXPECT_EQ(KOLiveStreamPlayer::loggableUrl(QUrl(QString::fromLatin1(kVideoViewCamera))),
              QStringLiteral("rtmp://127.0.0.1:1935/live/oven-1"));
    // User name, password, query and fragment all go; scheme, host and path stay, so the line
    // still tells which stream was meant.
    EXPECT_EQ(KOLiveStreamPlayer::loggableUrl(QUrl(QStringLiteral("https://u:pw@cdn.example/a.m3u8?x=1#f"))),
              QStringLiteral("https://cdn.example/a.m3u8"));
    // The same cut inside running text. Each address ends where the blank or the quote begins, so
    // "failed;" and the closing quote after x.mp4 survive, and an address with nothing to hide is
    // left as it was.
    EXPECT_EQ(
        KOLiveStreamPlayer::withoutUrlQueries(
            QStringLiteral("Opening rtmp://127.0.0.1:1935/live/oven-1?sign=s3cr3t&t=99 failed; "
                           "also 'https://u:pw@cdn.example/x.mp4#frag' and http://plain/a")),
        QStringLiteral("Opening rtmp://127.0.0.1:1935/live/oven-1 failed; also 'https://cdn.example/x.mp4' "
                       "and http://plain/a"));
}

TEST_F(VeskPlayerPageTest, AnAddressBuildsTheChosenPlayerWithItsOptionsAndPlaysIt) {
    // Must exist before setUrl(), since the lines under test are written during that call.
    PlayerLogCapture log;
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->kind(), KOLivePlayerKindLive);
    EXPECT_TRUE(player()->autoReconnect());
    EXPECT_FALSE(player()->loopPlayback());
    EXPECT_FALSE(player()->backgroundPlayback());
    const KOLiveStreamOptions& o = player()->options();
    // "flv" is the format from the choice table for an rtmp address, here seen arriving in the
    // options of the player that was built.
    EXPECT_EQ(o.value(KOLiveStreamOptions::PreferredFormat).toString(), QStringLiteral("flv"));
    EXPECT_EQ(o.value(KOLiveStreamOptions::PacketTimeoutMs).toInt(), 15000);
    EXPECT_EQ(o.value(KOLiveStreamOptions::MaxBufferMs).toInt(), 2000);
    EXPECT_EQ(o.value(KOLiveStreamOptions::MaxSecondBufferMs).toInt(), 1000);
    EXPECT_EQ(o.value(KOLiveStreamOptions::LogLevel).toInt(), 3);
    EXPECT_TRUE(o.value(KOLiveStreamOptions::HardwareDecoding).toBool());
    // Played with the same-source hint, the render view below the page's own views.
    EXPECT_EQ(player()->calls,
              QStringList{QStringLiteral("playUrl %1 1").arg(QString::fromLatin1(kVideoViewCamera))});
    EXPECT_EQ(player()->view()->parentWidget(), page->view());
    // Qt stacks siblings in the order of children(), the first at the bottom. Index 0 therefore
    // keeps the picture under the thumbnail, the spinner and the play button.
    EXPECT_EQ(page->view()->children().indexOf(player()->view()), 0);
    EXPECT_TRUE(KTIdleTimer::isDisabled());
    // The address line is written once, without the signature.
    EXPECT_EQ(log.count(QStringLiteral("-->播放地址: rtmp://127.0.0.1:1935/live/oven-1")), 1);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QLatin1String("s3cr3t"))) << line.toStdString();

    // The same text again rebuilds nothing and writes nothing.
    FakeLiveStreamPlayer* first = player();
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    EXPECT_EQ(player(), first);
    EXPECT_EQ(log.count(QStringLiteral("-->播放地址")), 1);
    EXPECT_EQ(players.created.size(), 1);

    // Another address stops the old player before the new one is built, and frees it.
    page->setUrl(QUrl(QStringLiteral("https://cdn.example/clip.mp4")));
    // The old player may still be read here: its deletion is deferred until the event loop, or the
    // explicit flush below, handles it. Being still allocated, it also cannot share its address
    // with the new player, which makes the next comparison meaningful.
    EXPECT_EQ(first->calls.last(), QStringLiteral("stop"));
    ASSERT_NE(player(), first);
    EXPECT_EQ(player()->kind(), KOLivePlayerKindOnDemand);
    EXPECT_FALSE(player()->autoReconnect());
    EXPECT_TRUE(player()->loopPlayback());
    // No event loop runs in the test, so the deferred deletions have to be delivered by hand
    // before the weak pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(players.created.first().isNull());
}

TEST_F(VeskPlayerPageTest, AnAddressOfNoKnownKindMakesNoPlayerAndIsRefusedInTheLog) {
    PlayerLogCapture log;
    // The scheme decides before any ending is looked at, so neither the mp4 in the query nor a
    // file on disk makes this playable. The refusal is logged with the query cut off, hence no
    // "secret" in the log.
    page->setUrl(QUrl(QStringLiteral("file:///etc/passwd?x=secret.mp4")));
    EXPECT_EQ(page->player(), nullptr);
    EXPECT_TRUE(players.created.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("no player for address file:///etc/passwd")), 1);
    EXPECT_EQ(log.count(QStringLiteral("secret")), 0);
    // Without a player the status reads as unknown: hiding the spinner shows the play button.
    page->showWaiting();
    EXPECT_TRUE(page->loadingView()->isAnimating());
    EXPECT_TRUE(page->playButton()->isHidden());
    page->hideWaiting();
    EXPECT_FALSE(page->loadingView()->isAnimating());
    EXPECT_TRUE(page->loadingView()->isHidden());
    EXPECT_FALSE(page->playButton()->isHidden());

    // Here the scheme is accepted and the ending is not: flv over https has no player, although
    // flv is the format used for rtmp.
    page->setUrl(QUrl(QStringLiteral("https://cdn.example/live/oven-1.flv")));
    EXPECT_EQ(page->player(), nullptr);
}

TEST_F(VeskPlayerPageTest, StatusesDriveSpinnerPlayButtonAndCallbacks) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    ASSERT_NE(player(), nullptr);
    // What one report must leave behind. playButton is true when the button is shown, and a null
    // callback means that none may fire.
    struct Step {
        KOLivePlayerStatus status;
        bool spinner;
        bool playButton;
        const char* callback;
    };
    // From preparing (already reported by the play) on.
    const Step steps[] = {
        {KOLivePlayerStatusReady, true, false, nullptr},
        {KOLivePlayerStatusOpened, true, false, nullptr},
        {KOLivePlayerStatusBuffering, true, false, nullptr},
        {KOLivePlayerStatusPlaying, false, false, "success"},
        {KOLivePlayerStatusAutoReconnecting, true, false, nullptr},
        {KOLivePlayerStatusPlaying, false, false, "success"},
        {KOLivePlayerStatusPaused, false, true, "stop"},
        {KOLivePlayerStatusBuffering, true, false, nullptr},
        {KOLivePlayerStatusCompleted, false, true, "stop"},
        {KOLivePlayerStatusPreparing, true, false, nullptr},
        // An error leaves a running spinner running.
        {KOLivePlayerStatusError, true, false, "error"},
        {KOLivePlayerStatusStopped, false, true, "stop"},
        {KOLivePlayerStatusUnknown, false, true, nullptr},
    };
    // setUrl() has already started playing, so the spinner runs before the first row. The rows
    // form one sequence: each starts from the state the previous one left, which matters for the
    // error row, where the spinner was started by the preparing row before it.
    EXPECT_TRUE(page->loadingView()->isAnimating());
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.status));
        // Cleared for each row, so the comparison below catches a missing callback as well as a
        // surplus one. Playing after a reconnection reports success a second time.
        events.clear();
        player()->report(s.status);
        EXPECT_EQ(page->loadingView()->isAnimating(), s.spinner);
        // The test never shows the page, so isVisible() would be false for its children whatever
        // they do. isHidden() reads the button's own state.
        EXPECT_EQ(!page->playButton()->isHidden(), s.playButton);
        EXPECT_EQ(events, s.callback ? QStringList{QString::fromLatin1(s.callback)} : QStringList{});
    }
}

TEST_F(VeskPlayerPageTest, AFailureIsRetriedOnceThreeSecondsLater) {
    PlayerLogCapture log;
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    page->showWaiting();
    KTIdleTimer::release(page.get()); // so the retry is seen to hold the screen again
    player()->fail(QStringLiteral("loading failed"));
    EXPECT_EQ(events, QStringList{QStringLiteral("error")});
    // The first failure uses up the flag, which is what keeps a broken stream from being reopened
    // without end.
    EXPECT_FALSE(KOVeskPlayerController::retryFlag());
    // The retry follows: the wait goes on.
    EXPECT_TRUE(page->loadingView()->isAnimating());
    EXPECT_TRUE(page->playButton()->isHidden());
    EXPECT_EQ(log.count(QStringLiteral("---> 因错误导致播放停止 Error: loading failed - 开始重试")), 1);
    // Pins the delay from both sides: at 2999 ms the stream has been opened once, and one more
    // millisecond brings the second opening.
    clock->advance(2999);
    EXPECT_EQ(playUrlCalls(), 1);
    clock->advance(1);
    EXPECT_EQ(playUrlCalls(), 2);
    EXPECT_EQ(player()->calls.last(),
              QStringLiteral("playUrl %1 1").arg(QString::fromLatin1(kVideoViewCamera)));
    EXPECT_TRUE(KTIdleTimer::isHeldBy(page.get()));

    // A second failure with nothing asked in between is not retried: the wait ends, and the play
    // button is there to start it again.
    player()->fail(QStringLiteral("loading failed"));
    // Far beyond the 3000 ms delay, so a retry that had been scheduled would have shown by now.
    clock->advance(10000);
    EXPECT_EQ(playUrlCalls(), 2);
    EXPECT_FALSE(page->loadingView()->isAnimating());
    EXPECT_FALSE(page->playButton()->isHidden());

    // After a play (or stop, resume, play-button tap) the next failure is retried again.
    page->play();
    EXPECT_EQ(playUrlCalls(), 3);
    player()->fail(QStringLiteral("loading failed"));
    clock->advance(3000);
    EXPECT_EQ(playUrlCalls(), 4);

    // Arms the flag without opening the stream by address. It is needed so that the next failure
    // really schedules a retry; otherwise there would be nothing for the stop to cancel, and the
    // count of 4 would prove nothing.
    page->resume();
    player()->fail(QStringLiteral("loading failed"));
    // A stop before the retry is due cancels it.
    page->stop();
    clock->advance(3000);
    EXPECT_EQ(playUrlCalls(), 4);

    int taps = 0;
    page->setPlayBtnAction([&taps] { ++taps; });
    // Put to false by hand so that the true read after the click can come from the tap alone.
    KOVeskPlayerController::setRetryFlag(false);
    QTest::mouseClick(page->playButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(KOVeskPlayerController::retryFlag());
}

TEST_F(VeskPlayerPageTest, APageFreedBeforeItsRetryLeavesNothingBehind) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    // Other work may already be waiting on the clock, so the retry is measured as one more entry
    // and not as a total.
    const int before = clock->pendingCount();
    player()->fail(QStringLiteral("loading failed"));
    EXPECT_EQ(clock->pendingCount(), before + 1);
    // Freed with the retry still due. Moving the clock past that moment would run a callback on a
    // dead page if the retry had outlived it.
    page.reset();
    clock->advance(3000);
    EXPECT_EQ(clock->pendingCount(), 0);
    // The page that kept the screen awake is gone: the screen may dim again.
    EXPECT_FALSE(KTIdleTimer::isDisabled());
}

TEST_F(VeskPlayerPageTest, PlayButtonWithoutActionResumes) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    // The paused status is what brings up the play button that is clicked next.
    player()->report(KOLivePlayerStatusPaused);
    KOVeskPlayerController::setRetryFlag(false);
    QTest::mouseClick(page->playButton(), Qt::LeftButton);
    // With no action set, the tap falls back to resuming the player, and it arms the retry just as
    // a tap with an action does.
    EXPECT_EQ(player()->calls.last(), QStringLiteral("resume"));
    EXPECT_TRUE(KOVeskPlayerController::retryFlag());
}

TEST_F(VeskPlayerPageTest, FirstVideoFrameHidesTheThumbnailForGood) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    KTImageView* thumb = page->thumbImageView();
    ASSERT_NE(page->effectView(), nullptr);
    EXPECT_EQ(page->effectView()->parentWidget(), thumb);
    EXPECT_EQ(thumb->geometry(), page->view()->rect());
    EXPECT_FALSE(thumb->isHidden());
    // Sound may arrive before the picture, so an audio frame must leave the thumbnail in place;
    // otherwise the viewer would look at an empty page.
    player()->firstFrame(KOLivePlayerFrameAudio);
    EXPECT_FALSE(thumb->isHidden());
    player()->firstFrame(KOLivePlayerFrameVideo);
    EXPECT_TRUE(thumb->isHidden());
    EXPECT_FALSE(page->effectView()->isVisible());
    // The new address builds a new player that has not drawn anything yet, and still the thumbnail
    // does not come back.
    page->setUrl(QUrl(QStringLiteral("https://cdn.example/clip.mp4")));
    EXPECT_TRUE(thumb->isHidden());
}

TEST_F(VeskPlayerPageTest, TheScreenStaysAwakeWhilePlaying) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    EXPECT_TRUE(KTIdleTimer::isDisabled());
    page->stop();
    EXPECT_FALSE(KTIdleTimer::isDisabled());
    // A frame about to be drawn keeps the screen on again.
    player()->frame();
    EXPECT_TRUE(KTIdleTimer::isDisabled());
    // The frame has just taken the hold again, so it is released once more; otherwise the check
    // after play() would pass without play() doing anything.
    page->stop();
    page->play();
    EXPECT_TRUE(KTIdleTimer::isDisabled());
}

TEST_F(VeskPlayerPageTest, OffScreenEveryReportStopsThePlayer) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    // Begin and end belong together. The page is brought on screen first, true meaning appearing,
    // so that the second pair is a real departure.
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_TRUE(page->isDisapper());
    EXPECT_EQ(player()->status(), KOLivePlayerStatusStopped);
    EXPECT_FALSE(KTIdleTimer::isDisabled());

    events.clear();
    player()->calls.clear();
    // Starts the spinner so that its being stopped by the late report can be seen.
    page->showWaiting();
    player()->report(KOLivePlayerStatusPlaying);
    ASSERT_FALSE(player()->calls.isEmpty());
    // A player that gets going after the page has left is stopped at once. The owner hears neither
    // the playing nor the stop, as the empty events list shows.
    EXPECT_EQ(player()->calls.first(), QStringLiteral("stop"));
    EXPECT_FALSE(player()->calls.contains(QStringLiteral("play")));
    EXPECT_EQ(player()->status(), KOLivePlayerStatusStopped);
    EXPECT_FALSE(page->loadingView()->isAnimating());
    EXPECT_TRUE(events.isEmpty());

    // Coming back plays again (a plain play).
    player()->calls.clear();
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_FALSE(page->isDisapper());
    // The player is started again without being given the address anew, unlike a retry, which
    // records a playUrl.
    EXPECT_EQ(player()->calls, QStringList{QStringLiteral("play")});
}

TEST_F(VeskPlayerPageTest, ViewsSitWhereTheyBelong) {
    page->setUrl(QUrl(QString::fromLatin1(kVideoViewCamera)));
    // Resized after the player exists, so the render view takes part in the layout that is
    // checked.
    page->view()->resize(375, 281);
    // Centred with whole-number division: (375 - 60) / 2 gives 157 and (281 - 60) / 2 gives 110.
    EXPECT_EQ(page->playButton()->geometry(), QRect(157, 110, 60, 60));
    EXPECT_EQ(page->loadingView()->geometry().center(), QRect(0, 0, 375, 281).center());
    EXPECT_EQ(page->loadingView()->size(), QSize(37, 37));
    // The render view is the screen's size, centred on the page.
    EXPECT_EQ(player()->view()->geometry(), QRect(0, (281 - 812) / 2, 375, 812));
    EXPECT_EQ(page->loadingView()->color(), QColor(Qt::white));
}

namespace {

// A video page on fake players, with its reports counted.
class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        // The button's title is compared as Chinese text, so the language is fixed before the view
        // that creates the button.
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        KOVeskPlayerController::setRetryFlag(true);
        view = std::make_unique<KOVideoView>();
        view->resize(375, 600);
        view->show();
        view->setPlayStatusCallback([this](bool playing) { reports << playing; });
    }
    void TearDown() override {
        // The view goes first, then the pages and players it left for deferred deletion, while the
        // fake players and the clock are still there. The app state outlives the test, so it is
        // set back to active; otherwise the next test would get no reports.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
        KTScheduler::install(nullptr);
    }
    // Follows whichever player page is current, so its result changes with setVideoPullUrl(). It
    // is null while the page has no player.
    FakeLiveStreamPlayer* player() const {
        return view->playerVc() ? dynamic_cast<FakeLiveStreamPlayer*>(view->playerVc()->player()) : nullptr;
    }

    FakeLiveStreamPlayers players;
    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KOVideoView> view;
    // The play states passed to the owner, oldest first: true for playing, false for an end or a
    // failure.
    QList<bool> reports;
};

} // namespace

TEST_F(VideoViewTest, StartsWithAPlayerPageWithoutPlayerAndTheCookSettingsButton) {
    ASSERT_NE(view->playerVc(), nullptr);
    EXPECT_EQ(view->playerVc()->player(), nullptr);
    EXPECT_FALSE(view->isPlaying());
    KTButton* button = view->cancelPauseBtn();
    // 16 points are kept free at the sides and below: 375 - 2 * 16 = 343 wide, and the top is at
    // 600 - 16 - 55 = 529.
    EXPECT_EQ(button->geometry(), QRect(16, 600 - 16 - 55, 343, 55));
    EXPECT_EQ(button->title(), QStringLiteral("烹饪设置"));
    EXPECT_EQ(button->titleColor(), QColor(Qt::white));
    EXPECT_EQ(button->titleFont().pixelSize(), 19);
    // The picture: full width, 4:3, its centre 63 points above the page's.
    const QRect picture = view->playerVc()->view()->geometry();
    EXPECT_EQ(picture.width(), 375);
    EXPECT_EQ(picture.height(), 281);
    // The height 281 is 375 * 3 / 4 = 281.25 cut to a whole number. Half of it is 140.5, so a top
    // of 96 or 97 puts the centre at 236.5 or 237.5, both within half a point of 237.
    EXPECT_NEAR(picture.y() + picture.height() / 2.0, 300 - 63, 0.5);
    // The button lies above the picture.
    EXPECT_GT(view->children().indexOf(button), view->children().indexOf(view->playerVc()->view()));

    // Starts at a value the button does not send, so a click that is never forwarded is noticed.
    int tag = -1;
    view->setClickCookingViewBtn([&tag](int t) { tag = t; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(tag, 9);
}

TEST_F(VideoViewTest, OnePlayerPagePerAddressAndReplacedPagesAreFreed) {
    const QString thumbnail = KTTestSupport::refusingServer() + QStringLiteral("/thumb.png");
    // Set before the address, when the page that will play does not exist yet. The view has to
    // keep it and hand it to the page it builds later.
    view->setVideoThumbImageURL(thumbnail);
    // Replaced pages are deleted later, so they are watched through weak pointers, which can be
    // tested after the object is gone.
    QPointer<KOVeskPlayerController> empty = view->playerVc();
    view->setVideoPullUrl(QString::fromLatin1(kVideoViewCamera));
    QPointer<KOVeskPlayerController> first = view->playerVc();
    ASSERT_NE(first, empty);
    EXPECT_EQ(first->thumbImageURL(), QUrl(thumbnail));
    ASSERT_NE(player(), nullptr);
    QPointer<FakeLiveStreamPlayer> firstPlayer = player();
    EXPECT_TRUE(view->isPlaying());

    view->setVideoPullUrl(QString::fromLatin1(kVideoViewCamera));
    EXPECT_EQ(view->playerVc(), first);
    EXPECT_EQ(players.created.size(), 1);

    // The empty text never equals a missing address: a new page, without a player, every time.
    view->setVideoPullUrl(QString());
    QPointer<KOVeskPlayerController> blank = view->playerVc();
    EXPECT_NE(blank, first);
    EXPECT_EQ(blank->player(), nullptr);
    view->setVideoPullUrl(QString());
    EXPECT_NE(view->playerVc(), blank);

    // The replaced pages stop and go, with their players.
    EXPECT_EQ(firstPlayer->status(), KOLivePlayerStatusStopped);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(blank.isNull());
    EXPECT_TRUE(firstPlayer.isNull());
    // A replaced page's last words do not reach the owner.
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(VideoViewTest, PlayerPagesBecomeChildrenOfTheOwningPage) {
    KTViewController owner;
    view->setParentVc(&owner);
    view->setVideoPullUrl(QString::fromLatin1(kVideoViewCamera));
    QPointer<KOVeskPlayerController> first = view->playerVc();
    EXPECT_EQ(first->parentViewController(), &owner);
    view->setVideoPullUrl(QStringLiteral("https://cdn.example/clip.mp4"));
    EXPECT_EQ(view->playerVc()->parentViewController(), &owner);
    // The old page has left the owner's list although it is not deleted yet, so the owner passes
    // no appearance changes to a page on its way out.
    EXPECT_EQ(owner.childViewControllers(), QList<KTViewController*>{view->playerVc()});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // The owner going off screen takes the player page with it: the player stops.
    owner.beginAppearanceTransition(true, false);
    // On screen first and playing, so that the stop checked below is caused by the owner leaving.
    owner.endAppearanceTransition();
    player()->report(KOLivePlayerStatusPlaying);
    owner.beginAppearanceTransition(false, false);
    owner.endAppearanceTransition();
    EXPECT_EQ(player()->status(), KOLivePlayerStatusStopped);
    // The owner is a local and would be destroyed before TearDown() frees the view. Freeing the
    // view here shows that it takes its page out of an owner that is still alive.
    view.reset();
    EXPECT_TRUE(owner.childViewControllers().isEmpty());
}

TEST_F(VideoViewTest, PlayVideoResumesAPausedPlayerElseStartsIt) {
    // Without an address nothing happens.
    view->playVideo();
    EXPECT_TRUE(players.created.isEmpty());

    view->setVideoPullUrl(QString::fromLatin1(kVideoViewCamera));
    player()->report(KOLivePlayerStatusPlaying);
    player()->report(KOLivePlayerStatusPaused);
    player()->calls.clear();
    view->playVideo();
    EXPECT_EQ(player()->calls, QStringList{QStringLiteral("resume")});

    view->closeVideo();
    // Closing leaves a paused player alone, so the stopped status is reported by hand. From there
    // playVideo() has nothing to resume and opens the address again.
    player()->report(KOLivePlayerStatusStopped);
    player()->calls.clear();
    view->playVideo();
    EXPECT_EQ(player()->calls,
              QStringList{QStringLiteral("playUrl %1 1").arg(QString::fromLatin1(kVideoViewCamera))});
}

// Closing ends whatever would still bring the stream up: a player on its way, one still opening
// and a failure's retry. A paused player is left alone.
TEST_F(VideoViewTest, CloseVideoStopsAPlayerOnItsWayAndDropsItsRetry) {
    struct Case {
        const char* name;
        // Brings a freshly opened player into the state in which the view is then closed.
        std::function<void(FakeLiveStreamPlayer*)> bring;
        bool stops;
    };
    const QList<Case> cases{
        {"buffering", [](FakeLiveStreamPlayer* p) { p->report(KOLivePlayerStatusBuffering); }, true},
        {"opened", [](FakeLiveStreamPlayer* p) { p->report(KOLivePlayerStatusOpened); }, true},
        {"failed, its retry pending",
         [](FakeLiveStreamPlayer* p) { p->fail(QStringLiteral("connection reset")); }, true},
        {"paused",
         [](FakeLiveStreamPlayer* p) {
             p->report(KOLivePlayerStatusPlaying);
             p->report(KOLivePlayerStatusPaused);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own address, ending in -1, -2 and so on, because an unchanged one
        // would keep the page and the player of the case before.
        const QString url = QStringLiteral("%1-%2").arg(QString::fromLatin1(kVideoViewCamera)).arg(++n);
        view->setVideoPullUrl(url);
        ASSERT_NE(player(), nullptr);
        c.bring(player());
        // Drops the opening playUrl from the record, so what is compared below comes from
        // closeVideo() or from a retry that survived it.
        player()->calls.clear();
        view->closeVideo();
        EXPECT_EQ(player()->calls, c.stops ? QStringList{QStringLiteral("stop")} : QStringList{});
        EXPECT_FALSE(view->isPlaying());
        EXPECT_FALSE(view->playerVc()->isRetryPending());
        clock->advance(3000); // when a failure's retry would open the stream again
        // Still the same number of calls after the delay: one stop where the player was stopped,
        // none where it was paused.
        EXPECT_EQ(player()->calls.size(), c.stops ? 1 : 0) << player()->calls.join(u'|').toStdString();
    }
}

TEST_F(VideoViewTest, ReportsReachTheOwnerOnlyWhileTheAppIsActive) {
    view->setVideoPullUrl(QString::fromLatin1(kVideoViewCamera));
    player()->report(KOLivePlayerStatusPlaying);
    player()->fail(QStringLiteral("loading failed"));
    player()->report(KOLivePlayerStatusPlaying);
    player()->report(KOLivePlayerStatusStopped);
    // A failure and a stop look alike to the owner: each gives a false.
    EXPECT_EQ(reports, (QList<bool>{true, false, true, false}));

    reports.clear();
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    player()->report(KOLivePlayerStatusPlaying);
    player()->report(KOLivePlayerStatusPaused);
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateInactive);
    player()->report(KOLivePlayerStatusPlaying);
    EXPECT_TRUE(reports.isEmpty());
    // What was reported meanwhile is dropped and not kept for later: after the return the list
    // holds the stop alone. Inactive silences the reports just as the background does.
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    player()->report(KOLivePlayerStatusStopped);
    EXPECT_EQ(reports, QList<bool>{false});
}

TEST_F(VideoViewTest, WaitingAndPlayButtonAreForwarded) {
    view->setVideoPullUrl(QString::fromLatin1(kVideoViewCamera));
    // Needed for the check of the play button below: ending the wait shows the button unless the
    // player is playing.
    player()->report(KOLivePlayerStatusPlaying);
    view->showWaiting();
    EXPECT_TRUE(view->playerVc()->loadingView()->isAnimating());
    view->hideWaiting();
    EXPECT_FALSE(view->playerVc()->loadingView()->isAnimating());
    // Playing: the play button stays hidden.
    EXPECT_TRUE(view->playerVc()->playButton()->isHidden());

    int taps = 0;
    // Set on the view after the page was built, so it has to reach the page that already exists.
    view->setPlayBtnAction([&taps] { ++taps; });
    player()->report(KOLivePlayerStatusStopped);
    ASSERT_FALSE(view->playerVc()->playButton()->isHidden());
    QTest::mouseClick(view->playerVc()->playButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    view->resetOriginalFrame();
    EXPECT_EQ(view->playerVc()->view()->geometry().width(), 375);
}
