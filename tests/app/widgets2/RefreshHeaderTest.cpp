/*
 * Drives a pull-to-refresh header through idle, pulling and refreshing, and checks its texts,
 * stored refresh time, animation and place over a scroll view. The earlier tests set states or
 * call the scroll callbacks directly; the later ones attach the header to a real scroll view, and
 * the last sends it mouse events. The fixture swaps in a hand-driven scheduler, so timers,
 * animations and the time of day move when a test advances the clock. That scheduler, the language
 * and the stored time are shared by the whole process, so the fixture sets them before each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "KTAnimator.h"
#include "KTLocalization.h"
#include "KTLottieView.h"
#include "KTManualScheduler.h"
#include "KTScrollView.h"
#include "KTUserDefaults.h"
#include "KTView.h"
#include "TestSupport.h"
#include "widgets/KORefreshNormalHeader.h"

namespace {

// Seconds are zero and the time is in the local zone, so minutes and dates read the same wherever
// the test runs.
QDateTime local(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class RefreshHeaderTest : public ::testing::Test {
protected:
    // The wall time starts at now, so a time the header stores later can be worked out to the
    // millisecond. English is set because the expected strings are English.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        clock->setWallNow(now.toMSecsSinceEpoch());
        // A time left in the defaults by another test would replace the "Never" that
        // StateTitlesAreLocalised expects.
        KTUserDefaults::standard().removeObject(KORefreshStateHeader::defaultLastUpdatedTimeKey());
        KTLocalization::setLanguage(QStringLiteral("en_US"));
    }
    // Language and scheduler outlive the fixture, so both are put back for tests that run after
    // this one.
    void TearDown() override {
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        KTScheduler::install(nullptr);
    }
    // Set when the fixture is constructed, before SetUp reads it. LastUpdateLineForms measures its
    // cases against this day: 14 December 2026.
    const QDateTime now = local(2026, 12, 14, 9, 30);
    std::shared_ptr<KTManualScheduler> clock;
};

TEST_F(RefreshHeaderTest, StateTitlesAreLocalised) {
    // Nothing gives this header a parent, so the test owns it; the attached headers further down
    // belong to their scroll view instead.
    auto header =
        std::unique_ptr<KORefreshNormalHeader>(KORefreshNormalHeader::headerWithRefreshingBlock({}));
    EXPECT_EQ(header->stateLabel()->text(), QStringLiteral("Pull down to refresh"));
    header->setState(KORefreshStateHeader::RefreshStatePulling);
    EXPECT_EQ(header->stateLabel()->text(), QStringLiteral("Release to refresh"));
    header->setState(KORefreshStateHeader::RefreshStateRefreshing);
    EXPECT_EQ(header->stateLabel()->text(), QStringLiteral("Refreshing..."));
    EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), QStringLiteral("Last updated: Never"));
}

TEST_F(RefreshHeaderTest, LastUpdateLineForms) {
    // The form depends on how far the stored day lies from now: no time gives "Never", the same
    // day gives "Today" and the time, the same year gives month and day, and another year gives
    // the full date.
    struct Case {
        QDateTime stored;
        QString expected;
    };
    const Case cases[] = {
        {QDateTime(), QStringLiteral("Last updated: Never")},
        {local(2026, 12, 14, 8, 5), QStringLiteral("Last updated: Today 08:05")},
        // Same day of the month, but another month or year: the date must show.
        {local(2026, 11, 14, 8, 5), QStringLiteral("Last updated: 11-14 08:05")},
        {local(2025, 12, 14, 8, 5), QStringLiteral("Last updated: 2025-12-14 08:05")},
        {local(2026, 12, 13, 23, 59), QStringLiteral("Last updated: 12-13 23:59")}, // yesterday
        {local(2024, 3, 2, 17, 40), QStringLiteral("Last updated: 2024-03-02 17:40")},
    };
    // The formatter takes now as an argument, so these cases do not depend on the manual clock.
    for (const Case& c : cases)
        EXPECT_EQ(KORefreshNormalHeader::lastUpdatedText(c.stored, now), c.expected)
            << c.stored.toString().toStdString();

    // The header reads the time kept under its key; a formatter of its own takes over.
    KTUserDefaults::standard().setObject(KORefreshStateHeader::defaultLastUpdatedTimeKey(),
                                         local(2026, 1, 2, 3, 4));
    // Built after the time is stored, so the label already shows it. The year is left out because
    // the clock stands in 2026 too.
    KORefreshNormalHeader header;
    EXPECT_EQ(header.lastUpdatedTimeLabel()->text(), QStringLiteral("Last updated: 01-02 03:04"));
    // The formatter's result is the whole line: the "Last updated:" prefix is gone as well.
    header.setLastUpdatedTimeText([](const QDateTime& t) { return t.toString(QStringLiteral("yyyy")); });
    // The key is set again to its own value so that the line is worked out anew through the
    // formatter; the test does not ask the formatter's setter alone to do that.
    header.setLastUpdatedTimeKey(header.lastUpdatedTimeKey());
    EXPECT_EQ(header.lastUpdatedTimeLabel()->text(), QStringLiteral("2026"));
}

TEST_F(RefreshHeaderTest, PullReleaseRefreshAndEnd) {
    int refreshes = 0;
    // The block counts into refreshes by reference, so the counter is declared first and outlives
    // the header.
    auto header = std::unique_ptr<KORefreshNormalHeader>(
        KORefreshNormalHeader::headerWithRefreshingBlock([&refreshes] { ++refreshes; }));
    QList<int> states;
    QObject::connect(header.get(), &KORefreshStateHeader::refreshStateChanged,
                     [&states](int s) { states << s; });
    const int h = KORefreshStateHeader::HeaderHeight;
    // Pulling the list below its top gives negative offsets. 30 is short of the threshold, so the
    // state stays idle and no signal is sent.
    header->scrollViewDidScroll({0, -30}, true);
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStateIdle);
    // The threshold is inclusive: exactly the header's height is enough.
    header->scrollViewDidScroll({0, -double(h)}, true);
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStatePulling);
    header->scrollViewDidScroll({0, -40}, true); // back under the threshold
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStateIdle);
    header->scrollViewDidScroll({0, -70}, true);
    // Letting go turns pulling into refreshing; the offset of -70 just before had passed the
    // threshold again.
    header->scrollViewDidEndDragging();
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStateRefreshing);
    EXPECT_EQ(refreshes, 0); // runs once the header has settled
    // The 20 ms margin carries the clock past the end of the settling animation, when the block
    // runs.
    clock->advance(KORefreshStateHeader::FastAnimationMs + 20);
    EXPECT_EQ(refreshes, 1);
    header->scrollViewDidScroll({0, -80}, true); // pulling again while refreshing changes nothing
    header->beginRefreshing();
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStateRefreshing);

    // Stored is the moment endRefreshing is called, by the scheduler's wall time: 09:30 plus this
    // minute plus the settling time already spent, hence 09:31 in the label.
    clock->advance(60'000);
    header->endRefreshing();
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStateIdle);
    EXPECT_EQ(KTUserDefaults::standard().object(header->lastUpdatedTimeKey()).toDateTime(),
              now.addMSecs(60'000 + KORefreshStateHeader::FastAnimationMs + 20));
    EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), QStringLiteral("Last updated: Today 09:31"));
    // In order: 2 at the full height, 1 on going back to -40, 2 at -70, 3 on release, 1 at the
    // end. The pull and beginRefreshing made while refreshing add no entry.
    EXPECT_EQ(states, (QList<int>{2, 1, 2, 3, 1}));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshHeaderTest, AnimationFollowsTheStates) {
    KORefreshNormalHeader header;
    KTLottieView* anim = header.animationView();
    // Without a loaded animation the checks below would mean nothing, so the test stops here.
    ASSERT_TRUE(anim->isLoaded());
    EXPECT_TRUE(anim->loops());
    EXPECT_FALSE(anim->isPlaying());

    header.setState(KORefreshStateHeader::RefreshStatePulling);
    EXPECT_TRUE(anim->isPlaying());
    clock->advance(300);
    EXPECT_GT(anim->currentProgress(), 0);
    header.setState(KORefreshStateHeader::RefreshStatePulling); // the same state: nothing at all
    EXPECT_GT(anim->currentProgress(), 0);
    header.setState(KORefreshStateHeader::RefreshStateRefreshing); // restarts from the first frame
    EXPECT_EQ(anim->currentProgress(), 0);
    EXPECT_TRUE(anim->isPlaying());

    // Idle from pulling stops at once, without a fade.
    header.setState(KORefreshStateHeader::RefreshStateIdle);
    // The idle just entered came from refreshing, so it is the fading kind; the pull and the idle
    // after it make the case without a fade.
    clock->advance(500);
    header.setState(KORefreshStateHeader::RefreshStatePulling);
    clock->advance(200);
    header.setState(KORefreshStateHeader::RefreshStateIdle);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentProgress(), 0);
    EXPECT_DOUBLE_EQ(KTView::alpha(anim), 1);

    // Idle from refreshing fades out, then resets while the header is still idle.
    header.setState(KORefreshStateHeader::RefreshStateRefreshing);
    clock->advance(300);
    header.setState(KORefreshStateHeader::RefreshStateIdle);
    EXPECT_TRUE(anim->isPlaying());
    // Halfway through, the view is dimmed but still playing. The full duration added next makes
    // one and a half, well past the end, where the opacity must be back at 1 for the next pull to
    // be seen.
    clock->advance(KORefreshStateHeader::SlowAnimationMs / 2);
    EXPECT_LT(KTView::alpha(anim), 1);
    clock->advance(KORefreshStateHeader::SlowAnimationMs);
    EXPECT_DOUBLE_EQ(KTView::alpha(anim), 1);
    EXPECT_FALSE(anim->isPlaying());

    // A pull during the fade restarts the animation in full sight: the fade is dropped, and
    // the arrow stays visible through the pull and the idle and pull that follow.
    header.setState(KORefreshStateHeader::RefreshStateRefreshing);
    header.setState(KORefreshStateHeader::RefreshStateIdle);
    clock->advance(100);
    // Proves that a fade is running; otherwise the checks after the pull would pass without
    // testing anything.
    ASSERT_LT(KTView::alpha(anim), 1);
    header.setState(KORefreshStateHeader::RefreshStatePulling);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(anim->currentProgress(), 0);
    EXPECT_DOUBLE_EQ(KTView::alpha(anim), 1);
    // Waits beyond the point where the dropped fade would have ended: its ending must not stop or
    // hide the animation now playing.
    clock->advance(KORefreshStateHeader::SlowAnimationMs);
    EXPECT_DOUBLE_EQ(KTView::alpha(anim), 1);
    EXPECT_TRUE(anim->isPlaying());
    header.setState(KORefreshStateHeader::RefreshStateIdle);
    EXPECT_FALSE(anim->isPlaying());
    header.setState(KORefreshStateHeader::RefreshStatePulling);
    EXPECT_DOUBLE_EQ(KTView::alpha(anim), 1);
    header.setState(KORefreshStateHeader::RefreshStateRefreshing);
    EXPECT_DOUBLE_EQ(KTView::alpha(anim), 1);
}

TEST_F(RefreshHeaderTest, AnimationSitsLeftOfTheWidestText) {
    KORefreshNormalHeader header;
    header.resize(375, KORefreshStateHeader::HeaderHeight);
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout is read
    // after this.
    header.show();
    const double stateWidth = KORefreshStateHeader::textWidth(header.stateLabel());
    const double timeWidth = KORefreshStateHeader::textWidth(header.lastUpdatedTimeLabel());
    // QRect::center() rounds down: a view 30 wide at x 0 reports 14. The half added here and the
    // tolerance of 1 cover the difference from the true centre.
    auto centreX = [&header] { return header.animationView()->geometry().center().x() + 0.5; };
    EXPECT_EQ(header.animationView()->size(), QSize(30, 30));
    EXPECT_NEAR(header.animationView()->geometry().center().y() + 0.5, 27, 0.5);
    // With a widest text of 120, for example, the centre is expected at 187.5 - 60 - 25 = 102.5.
    EXPECT_NEAR(centreX(), 187.5 - qMax(stateWidth, timeWidth) / 2 - 25, 1);

    header.lastUpdatedTimeLabel()->hide();
    // One pixel wider, because Qt sends no resize event for an unchanged size and the layout would
    // not be asked for again. Half of 376 gives the 188 below.
    header.resize(376, KORefreshStateHeader::HeaderHeight);
    EXPECT_NEAR(centreX(), 188 - stateWidth / 2 - 25, 1);
    header.stateLabel()->hide();
    header.resize(375, KORefreshStateHeader::HeaderHeight);
    // With both labels hidden there is no text to stand beside, so the animation takes the middle,
    // without the offset of 25.
    EXPECT_NEAR(centreX(), 187.5, 1);
}

TEST_F(RefreshHeaderTest, SitsAboveTheContentAndKeepsRoomWhileRefreshing) {
    QWidget host;
    host.resize(375, 600);
    auto* scroll = new KTScrollView(&host);
    scroll->setGeometry(host.rect());
    scroll->setContentSize({375, 2000});
    // Attaching makes the scroll view the parent, so the header is deleted along with host and
    // must not be deleted here.
    auto* header = KORefreshNormalHeader::headerWithRefreshingBlock({});
    header->attachToScrollView(scroll);
    host.show();
    const int h = KORefreshStateHeader::HeaderHeight;
    EXPECT_EQ(header->parentWidget(), scroll);
    EXPECT_EQ(header->geometry(), QRect(0, -h, 375, h)); // just above the content, out of sight
    // At rest the header moves with the content: 300 scrolled up puts it 300 higher.
    scroll->setContentOffset({0, 300});
    EXPECT_EQ(header->y(), -h - 300);

    scroll->setContentOffset({0, 0});
    header->beginRefreshing();
    clock->advance(KORefreshStateHeader::FastAnimationMs + 20);
    EXPECT_EQ(scroll->viewport()->y(), h); // the content moved down to make room
    EXPECT_EQ(header->geometry(), QRect(0, 0, 375, h));
    scroll->setContentOffset({0, 200}); // rows scroll under the header's room, the header stays
    EXPECT_EQ(header->geometry(), QRect(0, 0, 375, h));
    scroll->setContentOffset({0, 0});
    header->endRefreshing();
    // The way back takes the slow duration, unlike the fast one that made the room.
    clock->advance(KORefreshStateHeader::SlowAnimationMs + 20);
    EXPECT_EQ(scroll->viewport()->y(), 0);
    EXPECT_EQ(header->y(), -h);
}

// A finger pulling the list down from its top and letting go, as the windowing system
// delivers it: press on the viewport, moves in steps, release.
void pullDown(QWidget* viewport, int distance, KTManualScheduler* clock, bool release = true) {
    // sendEvent delivers before it returns, so the event can live on the stack and its effect can
    // be checked at once.
    auto send = [viewport](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    const QPoint from(100, 100);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        clock->advance(16);
        // Multiplying before dividing keeps the last step exact: for 405, step 1 is at 40 and step
        // 10 at 405.
        send(QEvent::MouseMove, from + QPoint(0, distance * i / 10), Qt::LeftButton);
    }
    // Without the release the button stays down, and the caller has to send it.
    if (release)
        send(QEvent::MouseButtonRelease, from + QPoint(0, distance), Qt::NoButton);
}

TEST_F(RefreshHeaderTest, APullOnTheListRefreshesIt) {
    QWidget host;
    host.resize(375, 600);
    auto* scroll = new KTScrollView(&host);
    scroll->setGeometry(host.rect());
    scroll->setContentSize({375, 2000});
    int refreshes = 0;
    auto* header = KORefreshNormalHeader::headerWithRefreshingBlock([&refreshes] { ++refreshes; });
    header->attachToScrollView(scroll);
    host.show();
    // The finger stays down so that the pulling state can be seen before letting go.
    pullDown(scroll->viewport(), 400, clock.get(), false);
    // The platform's scroller moves the content on its own animation ticks.
    KTTestSupport::waitUntil(
        [scroll] { return scroll->contentOffset().y() < -KORefreshStateHeader::HeaderHeight; });
    // The wait's own result is not looked at, so the condition is checked again here.
    EXPECT_LT(scroll->contentOffset().y(), -KORefreshStateHeader::HeaderHeight);
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStatePulling);
    EXPECT_GT(header->geometry().bottom(), 0); // in sight above the content
    // Let go where the pull ended: 100 from the top plus the 400 pulled.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(100, 500),
                   scroll->viewport()->mapToGlobal(QPointF(100, 500)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(scroll->viewport(), &up);
    EXPECT_EQ(header->state(), KORefreshStateHeader::RefreshStateRefreshing);
    clock->advance(KORefreshStateHeader::FastAnimationMs + 20);
    EXPECT_EQ(refreshes, 1);
}

} // namespace
