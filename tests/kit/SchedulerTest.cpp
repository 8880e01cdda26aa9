/*
 * Checks timers and a serial task queue. The fixture's cases install a manual scheduler as the
 * shared one, so timers set through KTScheduler::shared() come due as the case calls advance() on
 * the clock, with no real waiting. The last two cases run on real time and a real queue, and use
 * waitUntil for what has to arrive on the main thread.
 */
#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <gtest/gtest.h>

#include "KTManualScheduler.h"
#include "KTSerialQueue.h"
#include "TestSupport.h"

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
};

TEST_F(SchedulerTest, TimersFireInDueOrderWithTheClockAtTheirDueTime) {
    QStringList fired;
    auto& s = KTScheduler::shared();
    s.after(300, [&] { fired << QStringLiteral("c@%1").arg(s.now()); });
    s.after(100, [&] { fired << QStringLiteral("a@%1").arg(s.now()); });
    s.after(100, [&] { fired << QStringLiteral("b@%1").arg(s.now()); }); // tie: scheduling order
    s.every(150, [&] { fired << QStringLiteral("r@%1").arg(s.now()); });
    // Stops one short of 300, where both "c" and the second repeat are due: the repeat fires at
    // 150 and is armed again for 150 + 150 = 300.
    clock->advance(299);
    EXPECT_EQ(fired, (QStringList{"a@100", "b@100", "r@150"}));
    clock->advance(1);
    // Equal due times fire in scheduling order: "c" was scheduled before the repeat re-armed.
    EXPECT_EQ(fired, (QStringList{"a@100", "b@100", "r@150", "c@300", "r@300"}));
    EXPECT_EQ(clock->now(), 300);
}

TEST_F(SchedulerTest, TimerScheduledFromACallbackFiresWithinTheSameAdvance) {
    int second = -1;
    auto& s = KTScheduler::shared();
    // The inner delay counts from the callback's own time, 10, not from the 20 the clock is
    // heading for: 10 + 5 = 15.
    s.after(10, [&] { s.after(5, [&] { second = int(s.now()); }); });
    clock->advance(20);
    EXPECT_EQ(second, 15);
}

TEST_F(SchedulerTest, CancelStopsOneShotAndRepeatingTimers) {
    int once = 0, repeat = 0;
    auto& s = KTScheduler::shared();
    KTTimerHandle a = s.after(100, [&] { ++once; });
    KTTimerHandle copy = a;
    KTTimerHandle r = s.every(10, [&] { ++repeat; });
    EXPECT_TRUE(a.isActive());
    // Copies of a handle stand for the same timer, so cancelling one makes the other inactive.
    copy.cancel();
    EXPECT_FALSE(a.isActive());
    clock->advance(35);
    EXPECT_EQ(repeat, 3);
    r.cancel();
    clock->advance(1000);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeat, 3);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(SchedulerTest, RepeatingTimerCanCancelItselfFromItsCallback) {
    int ticks = 0;
    // Declared before the timer is made, so the callback can capture it by reference; it is
    // assigned long before the first tick at 10.
    KTTimerHandle h;
    h = KTScheduler::shared().every(10, [&] {
        if (++ticks == 2)
            h.cancel();
    });
    clock->advance(100);
    EXPECT_EQ(ticks, 2);
}

TEST_F(SchedulerTest, TimersEndWithTheirOwner) {
    int contextTicks = 0, scopedTicks = 0;
    auto* owner = new QObject;
    KTScheduler::shared().every(
        10, [&] { ++contextTicks; }, owner);
    {
        KTScopedTimer scoped = KTScheduler::shared().every(10, [&] { ++scopedTicks; });
        clock->advance(20);
    }
    // Both timers have ticked at 10 and 20 by now; the scoped one ended with its block, this one
    // ends with its context object.
    delete owner;
    clock->advance(100);
    EXPECT_EQ(contextTicks, 2);
    EXPECT_EQ(scopedTicks, 2);
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(SchedulerTest, WallClockFollowsTheManualClock) {
    clock->setWallNow(1'700'000'000'000LL);
    clock->advance(1500);
    EXPECT_EQ(KTScheduler::shared().wallNow(), 1'700'000'001'500LL);
}

TEST(RealSchedulerTest, FiresOnTheMainThreadAndCancelWorks) {
    KTScheduler::install(nullptr);
    bool fired = false, cancelledFired = false;
    KTScheduler::shared().after(5, [&] { fired = KTScheduler::isMainThread(); });
    KTScheduler::shared().after(5, [&] { cancelledFired = true; }).cancel();
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return fired; }));
    // Gives the cancelled timer, due at the same delay, one more chance to fire wrongly.
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelledFired);
}

TEST(SerialQueueTest, RunsTasksInOrderOffTheMainThreadAndHopsBack) {
    KTSerialQueue queue(QStringLiteral("com.korvel.test"));
    std::vector<int> order;
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            offMain = offMain && !KTScheduler::isMainThread() && queue.isCurrent();
            order.push_back(i);
        });
    bool hopped = false;
    queue.async([&] { KTScheduler::runOnMain([&] { hopped = KTScheduler::isMainThread(); }); });
    // Returns once the tasks queued before it have run, so `order` can be read here without a
    // lock.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return hopped; }));
}
