// The oven camera's pull procedure: address request, asking the oven, playing, registering the
// viewer, the delayed close and viewer clear, retries and "someone else is watching". The oven tab
// page is played by the fixture (its bindings as the page makes them), the oven link is a fake
// sender, the REST answers are given by hand, the player is the fake one.
#include "FakeLiveStreamPlayer.h"

#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlLiveStream.h"
#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"
#include "widgets/KOActivityIndicatorView.h"

#include <KPNetworkResponse.h>
#include <KTAppLifecycle.h>
#include <KTButton.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTTabBarController.h>

#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kLiveUrl = QStringLiteral("rtmp://127.0.0.1:1935/live/KRV1");
const QString kInUseText = QStringLiteral("其他用户正在观看直播，请稍后再试");

class LiveStream : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
        KOUserInfo* user = KOUserInfo::userInfo();
        user->setMember_id(QStringLiteral("42"));
        user->setNick_name(QStringLiteral("Ann"));
        user->setPhone(QStringLiteral("13800000000"));
        user->setCurrDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "KRV1"}, {"device_status", 1}}));

        // The oven tab inside the tab bar, on the oven tab (index 2).
        tabBar = std::make_unique<KTTabBarController>();
        page = new KTViewController;
        tabBar->setViewControllers({new KTViewController, new KTViewController, page, new KTViewController});
        tabBar->setSelectedIndex(2);
        video = new KOVideoView(page->view());
        video->setParentVc(page);

        fun.setVideoPullTransport([this](const std::shared_ptr<KOQuilVideoPullRequest>& request,
                                         std::function<void(const KPNetworkResponse&)> complete) {
            requestedDids << request->did();
            pending.append(std::move(complete));
            return KTDisposable();
        });

        stream = std::make_unique<KOControlLiveStream>(page, &vm, &fun, nullptr, video);
        stream->selectedIndex = [this]() { return index; };
        stream->setSelectedItemAtIndex = [this](int i) {
            switched << i;
            index = i;
        };
        stream->hideStatusView = [this]() { ++statusHidden; };
        stream->sendControl = [this](const QJsonObject& control, int action) {
            sent << control;
            EXPECT_EQ(action, 5);
            return linkUp;
        };
        // The oven tab's bindings of the stream.
        bag += fun.queryVideoPullUrlCommand().values().subscribe(
            [this](const bool& hasIp) { stream->addressResult(hasIp); });
        bag += fun.queryVideoPullUrlCommand().errors().subscribe(
            [this](const KTError& error) { stream->addressRetry(error); });
        bag += vm.pullLiveUrlValue.signal().ignoreNil().subscribe(
            [this](const QString& url) { stream->streamAddressReported(url); });
        video->setPlayStatusCallback([this](bool playing) { stream->playLiveStatusChange(playing); });
        video->setPlayBtnAction([this] { stream->videoViewSelected(); });
    }

    void TearDown() override {
        bag.disposeAll();
        stream.reset();
        tabBar.reset();
        // A player page the case left on its way out goes now, and the screen it kept awake with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KOUserInfo* user = KOUserInfo::userInfo();
        user->setMember_id(QString());
        user->setNick_name(QString());
        user->setPhone(QString());
        user->setCurrDeviceModel(nullptr);
        KTScheduler::install(nullptr);
    }

    // Answers the oldest request still waiting with the given body.
    void answer(const QJsonObject& body) {
        ASSERT_FALSE(pending.isEmpty());
        auto complete = pending.takeFirst();
        complete(KPNetworkResponse(1, KPNetworkURLRequest(),
                                   QJsonDocument(body).toJson(QJsonDocument::Compact), 200, QString()));
    }
    static QJsonObject success(const QJsonObject& data) {
        return {{"code", 0}, {"msg", "请求成功"}, {"data", data}};
    }

    // A reported shadow with the camera fields.
    void report(const QString& pullLiveUrl, const QString& pullLiveUser) {
        vm.updateSmartOvenShadow(
            QJsonObject{{"device_status", 1},
                        {"device", QJsonObject{{"ovenStatus", 1}, {"pullLiveUrl", pullLiveUrl}}},
                        {"control", QJsonObject{{"recipeMenu", 8}, {"pullLiveUser", pullLiveUser}}}});
    }

    FakeLiveStreamPlayer* player() const {
        return video->playerVc() ? dynamic_cast<FakeLiveStreamPlayer*>(video->playerVc()->player()) : nullptr;
    }
    bool waiting() const { return video->playerVc() && video->playerVc()->loadingView()->isAnimating(); }
    bool played() const {
        return player() && player()->calls.contains(QStringLiteral("playUrl %1 1").arg(kLiveUrl));
    }

    // The camera page in front, the address known, the player playing and the viewer registered.
    void startPlaying() {
        index = 2;
        stream->videoViewSelected();
        answer(success({{"rtmp_play_url", kLiveUrl}}));
        ASSERT_TRUE(played());
        player()->report(KOLivePlayerStatusPlaying);
        ASSERT_TRUE(stream->isLiveConnecting());
        report(kLiveUrl, QStringLiteral("42$Ann"));
        sent.clear();
    }

    bool tipShown(const QString& text) const {
        for (const QLabel* label : page->view()->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

    std::shared_ptr<KTManualScheduler> clock;
    FakeLiveStreamPlayers players;
    std::unique_ptr<KTTabBarController> tabBar;
    KTViewController* page = nullptr;
    KOVideoView* video = nullptr;
    KOControlViewModel vm;
    KOQuilOvenFunViewModel fun;
    std::unique_ptr<KOControlLiveStream> stream;
    KTDisposeBag bag;

    int index = 0;
    QList<int> switched;
    int statusHidden = 0;
    bool linkUp = true;
    QList<QJsonObject> sent;
    QStringList requestedDids;
    QList<std::function<void(const KPNetworkResponse&)>> pending;
};

} // namespace

TEST_F(LiveStream, PublicAddressGoesToTheOvenWhoseStreamAddressIsPlayedAndWatchedByUs) {
    index = 2;
    stream->videoViewSelected();
    EXPECT_EQ(statusHidden, 1);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(requestedDids, QStringList{QStringLiteral("KRV1")});
    EXPECT_EQ(stream->ipRequestCount(), 1);

    answer(success({{"ip_address", "203.0.113.5"}}));
    EXPECT_EQ(stream->ipRequestCount(), 0);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], (QJsonObject{{"pullLiveIp", "203.0.113.5"}, {"optType", 7}}));
    EXPECT_TRUE(stream->isWaitDeviceReply());
    EXPECT_FALSE(played());

    // While the oven has not answered, the play button asks it nothing more.
    stream->videoViewSelected();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(requestedDids.size(), 1);

    report(kLiveUrl, QString());
    EXPECT_FALSE(stream->isWaitDeviceReply());
    EXPECT_EQ(fun.videoPullUrl(), kLiveUrl);
    EXPECT_EQ(video->videoPullUrl(), kLiveUrl);
    ASSERT_TRUE(played());

    player()->report(KOLivePlayerStatusPlaying);
    EXPECT_TRUE(stream->isLiveConnecting());
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], (QJsonObject{{"pullLiveUser", "42$Ann"}}));
    // Playing, the pull step only takes the indicator away.
    stream->pullLiveStreamingAction();
    EXPECT_FALSE(waiting());
    EXPECT_EQ(requestedDids.size(), 1);
}

TEST_F(LiveStream, PlayAddressFromTheCloudPlaysWithoutAskingTheOven) {
    index = 2;
    stream->videoViewSelected();
    answer(success({{"rtmp_play_url", kLiveUrl}}));
    EXPECT_TRUE(played());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(fun.pullLiveIp().isEmpty());
}

TEST_F(LiveStream, EmptyStreamReportClearsThePlayAddressAndPlaysNothing) {
    index = 2;
    fun.updateVideoPullUrl(kLiveUrl);
    report(QString(""), QString());
    EXPECT_TRUE(fun.videoPullUrl().isEmpty());
    EXPECT_FALSE(played());
}

TEST_F(LiveStream, RequestIsSentOnlyFromTheCameraPage) {
    index = 1;
    stream->pullLiveStreamingAction();
    EXPECT_TRUE(requestedDids.isEmpty());
    EXPECT_TRUE(waiting());
}

TEST_F(LiveStream, TheOvensRepeatedStreamAddressDoesNotReopenAStreamOnItsWay) {
    index = 2;
    stream->videoViewSelected();
    answer(success({{"rtmp_play_url", kLiveUrl}}));
    ASSERT_TRUE(played());
    // Opening takes seconds; the oven reports its address again every second meanwhile.
    for (int i = 0; i < 3; ++i) {
        player()->calls.clear();
        report(kLiveUrl, QString());
        EXPECT_FALSE(played()) << "report " << i;
        EXPECT_EQ(player()->status(), KOLivePlayerStatusPreparing);
    }
    // Stopped before it played, the address is not opened again by the oven's repeats (each would
    // fail the same way); the play button opens it.
    player()->report(KOLivePlayerStatusStopped);
    player()->calls.clear();
    report(kLiveUrl, QString());
    EXPECT_FALSE(played());
    ASSERT_FALSE(video->playerVc()->playButton()->isHidden());
    QTest::mouseClick(video->playerVc()->playButton(), Qt::LeftButton);
    EXPECT_TRUE(played());
}

// The oven repeats its address after the stream died: the report opens it once more, and the
// viewer stays while it opens. When that open fails, the oven's reports open nothing more, and the
// viewer is still cleared, ten seconds after the failure.
TEST_F(LiveStream, AReopenThatFailsKeepsTheViewerClearAndIsNotRepeatedByReports) {
    startPlaying();
    player()->report(KOLivePlayerStatusStopped);
    EXPECT_FALSE(stream->isLiveConnecting());
    ASSERT_TRUE(stream->isViewerClearPending());

    player()->calls.clear();
    clock->advance(2000);
    report(kLiveUrl, QStringLiteral("42$Ann"));
    ASSERT_TRUE(played()) << "the report reopens the stream";
    EXPECT_FALSE(stream->isViewerClearPending()) << "the play step keeps the viewer while it opens";
    clock->advance(9000);
    player()->fail(QStringLiteral("connection refused"));
    EXPECT_TRUE(stream->isViewerClearPending()) << "the failed open gives the clear back";
    EXPECT_TRUE(sent.isEmpty());
    clock->advance(3000); // the player's own retry, which fails too
    player()->fail(QStringLiteral("connection refused"));

    player()->calls.clear();
    for (int i = 0; i < 3; ++i) {
        clock->advance(1000);
        report(kLiveUrl, QStringLiteral("42$Ann"));
    }
    EXPECT_FALSE(played()) << "the dead address is not reopened by every report";
    EXPECT_TRUE(sent.isEmpty());

    stream->closePullLiveStreamingAction(true); // the camera page is left
    clock->advance(10000);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", ""}}}));
    EXPECT_FALSE(stream->isViewerClearPending());

    // A new address from the oven is opened.
    const QString next = QStringLiteral("rtmp://127.0.0.1:1935/live/KRV1-2");
    index = 2;
    report(next, QString());
    EXPECT_TRUE(player()->calls.contains(QStringLiteral("playUrl %1 1").arg(next)));
}

TEST_F(LiveStream, ViewerIsTheMemberWhoseWholeIdComesBeforeTheDollar) {
    struct Case {
        QString viewer;
        bool ours;
    };
    const QList<Case> cases = {{QString(), true},
                               {QStringLiteral("42$Ann"), true},
                               {QStringLiteral("42"), true},
                               {QStringLiteral("421$Bob"), false},
                               {QStringLiteral("4$Li"), false},
                               {QStringLiteral("142$Cy"), false},
                               {QStringLiteral("x42$Ann"), false}};
    index = 2;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer.toStdString());
        EXPECT_EQ(KOControlLiveStream::isViewer(c.viewer, QStringLiteral("42")),
                  c.ours && !c.viewer.isEmpty());
        // A new address per case gives a fresh player; the camera page holds it already, so only
        // the play step can start it.
        const QString url = QStringLiteral("rtmp://127.0.0.1/live/case%1").arg(++n);
        fun.updateVideoPullUrl(url);
        video->setVideoPullUrl(url);
        ASSERT_TRUE(player());
        player()->calls.clear();
        report(url, c.viewer);
        if (c.ours) {
            // Started by the play step, or already on its way with this address (the page starts
            // its player when it gets one); either way it is not opened a second time.
            const bool started = player()->calls.contains(QStringLiteral("playUrl %1 1").arg(url));
            EXPECT_TRUE(started || player()->status() == KOLivePlayerStatusPreparing);
            EXPECT_LE(player()->calls.count(QStringLiteral("playUrl %1 1").arg(url)), 1);
        } else {
            EXPECT_FALSE(player() && player()->calls.contains(QStringLiteral("playUrl %1 1").arg(url)));
            EXPECT_FALSE(video->isPlaying());
            // The tip says why, over the waiting look.
            EXPECT_TRUE(waiting());
            EXPECT_TRUE(tipShown(KOLocalized(kInUseText)));
        }
        // Registration follows the same rule.
        sent.clear();
        stream->playLiveStatusChange(true);
        EXPECT_EQ(sent.size(), c.ours ? 1 : 0);
        stream->closePullLiveStreamingAction(true);
        clock->advance(10000);
    }
    EXPECT_FALSE(KOControlLiveStream::isViewer(QStringLiteral("$Ann"), QString()));
}

// The oven reports a stream address the camera page has not had while someone else is its viewer:
// the page gets no player for it (a new address would start one behind the tip); once the oven
// names no viewer, its next report plays the address.
TEST_F(LiveStream, AnotherViewerKeepsANewAddressFromStarting) {
    index = 2;
    stream->videoViewSelected();
    answer(success({{"ip_address", "203.0.113.5"}}));
    ASSERT_TRUE(waiting());
    ASSERT_TRUE(video->videoPullUrl().isEmpty());

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        report(kLiveUrl, QStringLiteral("7$Bob"));
        EXPECT_FALSE(played());
        EXPECT_FALSE(video->isPlaying());
        EXPECT_TRUE(waiting()) << "the camera page waits for the camera under the tip";
        EXPECT_TRUE(tipShown(KOLocalized(kInUseText)));
    }
    EXPECT_FALSE(stream->isLiveConnecting());

    report(kLiveUrl, QString());
    EXPECT_EQ(video->videoPullUrl(), kLiveUrl);
    EXPECT_TRUE(played());
}

TEST_F(LiveStream, RegistrationNamesTheMemberByNicknameElsePhone) {
    struct Case {
        QString member;
        QString nickname;
        QString expected; // empty: nothing sent
    };
    const QList<Case> cases = {
        {QStringLiteral("42"), QStringLiteral("Ann"), QStringLiteral("42$Ann")},
        {QStringLiteral("42"), QString(), QStringLiteral("42$13800000000")},
        {QString(), QStringLiteral("Ann"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        KOUserInfo::userInfo()->setMember_id(c.member);
        KOUserInfo::userInfo()->setNick_name(c.nickname);
        sent.clear();
        stream->updatePlayLiveUserToDevice(true);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty());
        } else {
            EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", c.expected}}}));
        }
    }
}

TEST_F(LiveStream, FailedRequestsAreRepeatedTwiceThenWaitForTheUser) {
    const QJsonObject failure{{"code", 500}, {"msg", "服务器异常"}, {"data", QJsonValue()}};
    index = 2;
    stream->videoViewSelected();
    answer(failure);
    answer(failure);
    EXPECT_EQ(requestedDids.size(), 3);
    answer(failure);
    EXPECT_EQ(requestedDids.size(), 3) << "no fourth request in a row";
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(stream->ipRequestCount(), 3);

    // The play button asks once more; that failure is not repeated.
    stream->videoViewSelected();
    EXPECT_EQ(requestedDids.size(), 4);
    answer(failure);
    EXPECT_EQ(requestedDids.size(), 4);

    stream->videoViewSelected();
    answer(success({{"ip_address", "203.0.113.5"}}));
    EXPECT_EQ(stream->ipRequestCount(), 0);

    // Away from the camera page a failure is not repeated.
    stream->closePullLiveStreamingAction(true);
    fun.updatePullLiveIp(QString());
    stream->videoViewSelected();
    index = 0;
    answer(failure);
    EXPECT_TRUE(pending.isEmpty());
}

TEST_F(LiveStream, SomeoneElseWatchingStopsTheWaitAndSaysSo) {
    const QList<QJsonObject> answers = {{{"code", 202}, {"msg", "其他用户正在观看"}, {"data", QJsonValue()}},
                                        {{"code", 204}, {"msg", ""}, {"message", "其他用户正在观看"}}};
    index = 2;
    for (const QJsonObject& body : answers) {
        SCOPED_TRACE(body.value("code").toInt());
        for (QLabel* label : page->view()->findChildren<QLabel*>())
            label->clear();
        const qsizetype before = requestedDids.size();
        stream->videoViewSelected();
        EXPECT_TRUE(waiting());
        answer(body);
        EXPECT_EQ(requestedDids.size(), before + 1) << "asking again changes nothing";
        EXPECT_TRUE(pending.isEmpty());
        EXPECT_TRUE(waiting()) << "the waiting look stays under the tip";
        EXPECT_TRUE(tipShown(KOLocalized(kInUseText)));
        clock->advance(5000);
    }
}

// Two phones open the camera in the same second: the cloud hands the camera to the other one and
// refuses this one, and the oven then reports the stream it sends the other phone before it names
// that phone as its viewer. None of those reports starts a player here: the waiting look stays
// under the one tip until the user asks again, which plays once the cloud hands the camera over.
TEST_F(LiveStream, AfterTheCloudRefusedTheCameraTheOvensStreamForTheOtherViewerStartsNothing) {
    index = 2;
    stream->videoViewSelected();
    answer({{"code", 202}, {"msg", "其他用户正在观看直播"}, {"data", QJsonValue()}});
    int tips = 0;
    for (const QString& viewer : {QString(), QString(), QStringLiteral("7$Bob")}) {
        SCOPED_TRACE(viewer.toStdString());
        for (QLabel* label : page->view()->findChildren<QLabel*>())
            tips += label->text() == KOLocalized(kInUseText) ? 1 : 0;
        report(kLiveUrl, viewer);
        EXPECT_FALSE(played());
        EXPECT_FALSE(video->isPlaying());
        EXPECT_TRUE(waiting());
        EXPECT_FALSE(stream->isLiveConnecting());
    }
    EXPECT_TRUE(sent.isEmpty()) << "no viewer registered, no stream asked for";
    EXPECT_TRUE(tipShown(KOLocalized(kInUseText)));

    // The other phone has gone; the play button asks again, and the camera is handed over.
    report(kLiveUrl, QString());
    stream->videoViewSelected();
    answer(success({{"rtmp_play_url", kLiveUrl}}));
    EXPECT_TRUE(played());
}

// Coming back to the camera page after an earlier visit, while another phone has the camera: the
// frame of that visit does not stand behind the tip; a fresh, empty picture waits.
TEST_F(LiveStream, ARefusalLeavesNoFrameOfAnEarlierVisit) {
    startPlaying();
    // The user goes to the cook page; ten seconds later the viewer is cleared, and another phone
    // takes the camera.
    index = 0;
    stream->closePullLiveStreamingAction(true);
    clock->advance(10000);
    ASSERT_EQ(video->playerVc()->url(), QUrl(kLiveUrl)) << "the earlier visit's picture is still there";
    report(kLiveUrl, QStringLiteral("7$Bob"));
    sent.clear();

    index = 2;
    stream->videoViewSelected();
    answer({{"code", 202}, {"msg", "其他用户正在观看直播"}, {"data", QJsonValue()}});
    ASSERT_TRUE(video->playerVc());
    EXPECT_TRUE(video->playerVc()->url().isEmpty()) << "a player page without the old stream's frame";
    EXPECT_FALSE(video->isPlaying());
    EXPECT_TRUE(waiting());
    EXPECT_TRUE(tipShown(KOLocalized(kInUseText)));
    EXPECT_TRUE(sent.isEmpty());
}

// Coming back to the camera page after an earlier visit: before anyone has answered, the page
// waits under a fresh player page, not over the stopped stream's last frame.
TEST_F(LiveStream, ReopeningWaitsWithoutTheFrameOfAnEarlierVisit) {
    startPlaying();
    index = 0;
    stream->closePullLiveStreamingAction(true);
    clock->advance(10000);
    ASSERT_EQ(video->playerVc()->url(), QUrl(kLiveUrl)) << "the earlier visit's picture is still there";
    ASSERT_EQ(player()->status(), KOLivePlayerStatusStopped);

    index = 2;
    stream->videoViewSelected();
    ASSERT_TRUE(video->playerVc());
    EXPECT_TRUE(video->playerVc()->url().isEmpty()) << "a player page without the old stream's frame";
    EXPECT_TRUE(waiting());
    // The answer plays the camera again on a page of its own.
    answer(success({{"rtmp_play_url", kLiveUrl}}));
    EXPECT_EQ(video->playerVc()->url(), QUrl(kLiveUrl));
    EXPECT_TRUE(played());
}

TEST_F(LiveStream, LeavingTheTabClosesAfterOneSecondUnlessThePullStepComesFirst) {
    startPlaying();
    stream->scheduleDelayedClose();
    clock->advance(999);
    EXPECT_TRUE(stream->isLiveConnecting());
    stream->pullLiveStreamingAction(); // back on the tab within the second
    clock->advance(5000);
    EXPECT_TRUE(stream->isLiveConnecting());
    EXPECT_FALSE(player()->calls.contains(QStringLiteral("stop")));

    stream->scheduleDelayedClose();
    clock->advance(1000);
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_TRUE(player()->calls.contains(QStringLiteral("stop")));
    EXPECT_TRUE(stream->isViewerClearPending());
    clock->advance(9999);
    EXPECT_TRUE(sent.isEmpty());
    clock->advance(1);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", ""}}}));
    EXPECT_TRUE(fun.videoPullUrl().isEmpty());
    EXPECT_TRUE(fun.pullLiveIp().isEmpty());
}

// A failure ends the live state as a close does; the player's own retry that plays within the ten
// seconds keeps the viewer, and a failure not retried leaves the play button to start it again.
TEST_F(LiveStream, AFailedStreamEndsTheLiveStateUntilItPlaysAgain) {
    KOVeskPlayerController::setRetryFlag(true);
    startPlaying();
    player()->fail(QStringLiteral("end of stream"));
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_TRUE(stream->isViewerClearPending());
    clock->advance(3000); // the player's retry
    player()->report(KOLivePlayerStatusPlaying);
    EXPECT_TRUE(stream->isLiveConnecting());
    EXPECT_FALSE(stream->isViewerClearPending());
    clock->advance(20000);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", "42$Ann"}}}));

    player()->fail(QStringLiteral("end of stream"));
    clock->advance(3000);
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_FALSE(waiting());
    ASSERT_FALSE(video->playerVc()->playButton()->isHidden());
    player()->calls.clear();
    QTest::mouseClick(video->playerVc()->playButton(), Qt::LeftButton);
    EXPECT_TRUE(played());
}

TEST_F(LiveStream, PlayingAgainWithinTenSecondsKeepsTheViewer) {
    startPlaying();
    stream->closePullLiveStreamingAction(true);
    ASSERT_TRUE(stream->isViewerClearPending());
    clock->advance(4000);
    stream->playLiveVideoAction();
    EXPECT_FALSE(stream->isViewerClearPending());
    clock->advance(20000);
    EXPECT_TRUE(sent.isEmpty());
}

// Back within the ten seconds on a stream that takes longer to open than the rest of them: no
// clear goes out while it opens (it would stop the oven's push and drop the addresses), and once
// it plays the viewer is registered again.
TEST_F(LiveStream, ASlowReopenWithinTenSecondsSendsNoClearWhileItOpens) {
    startPlaying();
    stream->closePullLiveStreamingAction(true);
    ASSERT_TRUE(stream->isViewerClearPending());
    clock->advance(4000);
    player()->calls.clear();
    stream->videoViewSelected(); // back on the camera page
    ASSERT_TRUE(played());
    clock->advance(8000);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(fun.videoPullUrl(), kLiveUrl);
    player()->report(KOLivePlayerStatusPlaying);
    clock->advance(20000);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", "42$Ann"}}}))
        << "registered, never cleared";
    EXPECT_TRUE(stream->isLiveConnecting());
}

// A reopen within the ten seconds fails and the player retries it by itself 3 s later: no clear
// goes out while that retry opens, however long it takes. A retry that plays registers the viewer
// again; one that fails gives the clear back, ten seconds after its failure.
TEST_F(LiveStream, ThePlayersRetryOfAFailedReopenSendsNoClearWhileItOpens) {
    const QJsonObject registration{{"pullLiveUser", "42$Ann"}};
    const QJsonObject clear{{"pullLiveUser", ""}};
    for (const bool retryPlays : {true, false}) {
        SCOPED_TRACE(retryPlays ? "the retry plays" : "the retry fails");
        startPlaying();
        player()->report(KOLivePlayerStatusStopped);
        clock->advance(2000);
        player()->calls.clear();
        report(kLiveUrl, QStringLiteral("42$Ann"));
        ASSERT_TRUE(played()) << "the report reopens the stream";
        clock->advance(9000);
        player()->fail(QStringLiteral("connection refused"));
        ASSERT_TRUE(video->playerVc()->isRetryPending());
        player()->calls.clear();
        clock->advance(3000);
        ASSERT_TRUE(played()) << "the player's own retry";
        clock->advance(8000); // past ten seconds since the failed reopen, the retry still opening
        EXPECT_TRUE(sent.isEmpty()) << "no clear while the retry opens";
        EXPECT_EQ(fun.videoPullUrl(), kLiveUrl);
        if (retryPlays) {
            player()->report(KOLivePlayerStatusPlaying);
            EXPECT_TRUE(stream->isLiveConnecting());
            clock->advance(20000);
            EXPECT_EQ(sent, QList<QJsonObject>{registration}) << "registered again, never cleared";
            stream->closePullLiveStreamingAction(true); // leaves the page for the next case
            clock->advance(10000);
        } else {
            player()->fail(QStringLiteral("connection refused"));
            EXPECT_FALSE(video->playerVc()->isRetryPending()) << "one retry only";
            EXPECT_TRUE(stream->isViewerClearPending());
            clock->advance(9999);
            EXPECT_TRUE(sent.isEmpty());
            clock->advance(1);
            EXPECT_EQ(sent, QList<QJsonObject>{clear});
        }
        sent.clear();
    }
}

// The camera page is left while the player waits to retry a failure: nothing is opened after the
// page has closed, and the viewer is cleared as after any stop.
TEST_F(LiveStream, ClosingTheCameraPageEndsThePlayersRetry) {
    startPlaying();
    player()->fail(QStringLiteral("connection reset"));
    ASSERT_TRUE(video->playerVc()->isRetryPending());
    index = 0;
    stream->closePullLiveStreamingAction(true);
    player()->calls.clear();
    clock->advance(3000);
    EXPECT_FALSE(played());
    EXPECT_FALSE(video->isPlaying());
    clock->advance(7000);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", ""}}}));
}

TEST_F(LiveStream, PlayerStoppingInTheBackgroundClearsTheViewerAtOnce) {
    startPlaying();
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    stream->closePullLiveStreamingAction(true);
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", ""}}}));
    EXPECT_FALSE(stream->isViewerClearPending());
}

// An address request fails in the background while a reopen within the ten seconds is on its way:
// the retry of the request closes the player, whose stop is not reported in the background, so the
// close itself gives the clear back, and in the background it goes out at once.
TEST_F(LiveStream, ARequestRetryInTheBackgroundEndsAReopenAndClearsTheViewer) {
    startPlaying();
    stream->closePullLiveStreamingAction(true);
    clock->advance(4000);
    player()->calls.clear();
    stream->videoViewSelected(); // back on the camera page
    ASSERT_TRUE(played());
    ASSERT_FALSE(stream->isViewerClearPending());
    // The oven reports no stream address meanwhile, and the play button asks for a new one.
    report(QString(""), QStringLiteral("42$Ann"));
    ASSERT_TRUE(fun.videoPullUrl().isEmpty());
    stream->videoViewSelected();
    ASSERT_EQ(pending.size(), 1);

    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    answer({{"code", 500}, {"msg", "服务器异常"}, {"data", QJsonValue()}});
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    EXPECT_TRUE(player()->calls.contains(QStringLiteral("stop")));
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", ""}}}));
    EXPECT_EQ(pending.size(), 1) << "the request is repeated";
    clock->advance(20000);
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(LiveStream, ViewerClearLeavesAnotherUsersRegistration) {
    struct Case {
        QString viewer; // what the oven reports when the clear runs
        bool registeredFirst;
        bool clears;
    };
    const QList<Case> cases = {{QStringLiteral("42$Ann"), true, true},
                               {QStringLiteral("7$Bob"), true, false},
                               {QStringLiteral("421$Cy"), false, false},
                               {QString(""), true, true}, // the oven has not shown ours yet
                               {QString(""), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer.toStdString());
        report(QString(), QString());
        if (c.registeredFirst)
            stream->updatePlayLiveUserToDevice(true);
        report(QString(), c.viewer);
        fun.updateVideoPullUrl(kLiveUrl);
        fun.updatePullLiveIp(QStringLiteral("203.0.113.5"));
        sent.clear();
        stream->updatePlayLiveUserToDevice(false); // what termination runs
        EXPECT_EQ(sent.size(), c.clears ? 1 : 0);
        if (c.clears) {
            EXPECT_EQ(sent[0], (QJsonObject{{"pullLiveUser", ""}}));
        }
        EXPECT_TRUE(fun.videoPullUrl().isEmpty());
        EXPECT_TRUE(fun.pullLiveIp().isEmpty());
    }
}

TEST_F(LiveStream, AskDroppedWhileTheLinkIsDownIsSentAgainByTheNextPullStep) {
    index = 2;
    linkUp = false;
    stream->videoViewSelected();
    answer(success({{"ip_address", "203.0.113.5"}}));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(stream->isWaitDeviceReply());
    linkUp = true;
    stream->pullLiveStreamingAction();
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(stream->isWaitDeviceReply());
    EXPECT_EQ(requestedDids.size(), 1);
}

TEST_F(LiveStream, LinkLossAndReturnWhileWeWatch) {
    startPlaying();
    stream->connectionChanged(false);
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_TRUE(fun.videoPullUrl().isEmpty());
    EXPECT_TRUE(player()->calls.contains(QStringLiteral("stop")));

    stream->scheduleDelayedClose();
    stream->connectionChanged(true);
    EXPECT_FALSE(stream->isDelayedClosePending());
    EXPECT_EQ(requestedDids.size(), 2) << "the pull step asks for a new address";

    // On another tab, or while someone else is the viewer, the link changes nothing here.
    answer(success({{"rtmp_play_url", kLiveUrl}}));
    player()->report(KOLivePlayerStatusPlaying);
    ASSERT_TRUE(stream->isLiveConnecting());
    tabBar->setSelectedIndex(0);
    stream->connectionChanged(false);
    EXPECT_TRUE(stream->isLiveConnecting());
    tabBar->setSelectedIndex(2);
    report(kLiveUrl, QStringLiteral("7$Bob"));
    stream->connectionChanged(false);
    EXPECT_TRUE(stream->isLiveConnecting());
}

// The link drops for longer than the ten seconds: the clear the gateway drops meanwhile stays due
// and goes out once, when the link is back, whatever page is in front by then.
TEST_F(LiveStream, AViewerClearDroppedWhileTheLinkIsDownGoesOutWhenItIsBack) {
    const QJsonObject clear{{"pullLiveUser", ""}};
    startPlaying();
    linkUp = false;
    stream->connectionChanged(false);
    ASSERT_FALSE(stream->isLiveConnecting());
    clock->advance(10000);
    EXPECT_EQ(sent, QList<QJsonObject>{clear}) << "tried, and dropped by the gateway";
    EXPECT_TRUE(stream->isViewerClearPending()) << "still due";
    clock->advance(30000);
    EXPECT_EQ(sent.size(), 1);

    index = 0; // the user went to the cook page meanwhile
    linkUp = true;
    sent.clear();
    stream->connectionChanged(true);
    EXPECT_EQ(sent, QList<QJsonObject>{clear});
    EXPECT_FALSE(stream->isViewerClearPending());
    EXPECT_TRUE(fun.videoPullUrl().isEmpty());
    stream->connectionChanged(false);
    stream->connectionChanged(true);
    clock->advance(20000);
    EXPECT_EQ(sent.size(), 1) << "sent once";
}

// The oven leaves the link while we watch: its camera goes with it and the disconnected card covers
// the page, so the player stops; the viewer clear waits for the oven, which would not hear it, and
// goes out once it is back (it would otherwise go on naming this user to everyone else).
TEST_F(LiveStream, TheOvenLeavingTheLinkStopsThePlayerAndItsViewerClearWaitsForItsReturn) {
    const QJsonObject clear{{"pullLiveUser", ""}};
    startPlaying();
    stream->ovenLinkChanged(false);
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_FALSE(video->isPlaying()) << "no player behind the disconnected card";
    EXPECT_TRUE(fun.videoPullUrl().isEmpty());
    clock->advance(40000);
    EXPECT_TRUE(sent.isEmpty()) << "nothing sent to an oven off the link";
    EXPECT_TRUE(stream->isViewerClearPending());

    stream->ovenLinkChanged(true);
    EXPECT_EQ(sent, QList<QJsonObject>{clear});
    EXPECT_FALSE(stream->isViewerClearPending());
    clock->advance(20000);
    EXPECT_EQ(sent.size(), 1) << "sent once";
}

// Watching again before the link is back takes the dropped clear back, as the play step takes back
// a pending one: the link's return sends no clear.
TEST_F(LiveStream, WatchingAgainBeforeTheLinkIsBackTakesBackTheDroppedClear) {
    startPlaying();
    linkUp = false;
    stream->connectionChanged(false);
    clock->advance(10000);
    ASSERT_TRUE(stream->isViewerClearPending());

    player()->calls.clear();
    stream->videoViewSelected(); // the play button; the cloud answers while the oven link is down
    answer(success({{"rtmp_play_url", kLiveUrl}}));
    ASSERT_TRUE(played());
    EXPECT_FALSE(stream->isViewerClearPending());
    player()->report(KOLivePlayerStatusPlaying);
    linkUp = true;
    sent.clear();
    stream->connectionChanged(true);
    clock->advance(20000);
    EXPECT_FALSE(sent.contains(QJsonObject{{"pullLiveUser", ""}}));
    EXPECT_TRUE(stream->isLiveConnecting());
    EXPECT_EQ(fun.videoPullUrl(), kLiveUrl);
}

TEST_F(LiveStream, IdleOvenLeavesTheCameraPageAndWorkingCancelsThePendingClose) {
    startPlaying();
    stream->scheduleDelayedClose();
    stream->ovenWorkingChanged(true);
    EXPECT_FALSE(stream->isDelayedClosePending());
    clock->advance(2000);
    EXPECT_TRUE(stream->isLiveConnecting());

    stream->ovenWorkingChanged(false);
    EXPECT_EQ(switched, QList<int>{0});
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_TRUE(player()->calls.contains(QStringLiteral("stop")));
}

// A working oven reports every second, each report saying it works: none of them takes back the
// close of a camera page the user has left, and the viewer is cleared ten seconds later.
TEST_F(LiveStream, AWorkingOvensRepeatedReportsLeaveTheCloseAndTheViewerClearOfALeftPage) {
    stream->ovenWorkingChanged(true);
    startPlaying();
    stream->scheduleDelayedClose();
    for (int report = 0; report < 3; ++report) {
        clock->advance(250);
        stream->ovenWorkingChanged(true);
        EXPECT_TRUE(stream->isDelayedClosePending()) << report;
    }
    clock->advance(250);
    EXPECT_FALSE(stream->isDelayedClosePending());
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_TRUE(player()->calls.contains(QStringLiteral("stop")));
    for (int report = 0; report < 9; ++report) {
        clock->advance(1000);
        stream->ovenWorkingChanged(true);
    }
    EXPECT_TRUE(sent.isEmpty());
    clock->advance(1000);
    EXPECT_EQ(sent, (QList<QJsonObject>{QJsonObject{{"pullLiveUser", ""}}}));
}

TEST_F(LiveStream, ClearedDeviceIdClosesAndDropsTheAddresses) {
    startPlaying();
    fun.updatePullLiveIp(QStringLiteral("203.0.113.5"));
    stream->deviceIdCleared();
    EXPECT_FALSE(stream->isLiveConnecting());
    EXPECT_TRUE(fun.videoPullUrl().isEmpty());
    EXPECT_TRUE(fun.pullLiveIp().isEmpty());
    EXPECT_TRUE(stream->isViewerClearPending());
}
