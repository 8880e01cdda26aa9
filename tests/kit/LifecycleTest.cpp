#include <gtest/gtest.h>

#include "KTAppLifecycle.h"
#include "KTIdleTimer.h"
#include "KTNotificationCenter.h"
#include "KTReachability.h"

TEST(LifecycleTest, TransitionsFollowThePhonesOrderAndArePosted) {
    auto& life = KTAppLifecycle::shared();
    QStringList posted;
    QObject owner;
    for (const QString& n : {KTAppLifecycle::DidBecomeActive, KTAppLifecycle::WillResignActive,
                             KTAppLifecycle::DidEnterBackground, KTAppLifecycle::WillEnterForeground})
        KTNotificationCenter::defaultCenter().addObserver(n, &owner, [&](const KTNotification& note) {
            posted << note.name.mid(13).chopped(12); // "UIApplication" ... "Notification"
        });
    life.simulate(KTAppLifecycle::StateBackground);
    life.simulate(KTAppLifecycle::StateActive);
    life.simulate(KTAppLifecycle::StateInactive);
    life.simulate(KTAppLifecycle::StateActive);
    EXPECT_EQ(posted, (QStringList{"WillResignActive", "DidEnterBackground", "WillEnterForeground",
                                   "DidBecomeActive", "WillResignActive", "DidBecomeActive"}));
}

TEST(ReachabilityTest, TestHookReportsChangesOnce) {
    auto& r = KTReachability::shared();
    QList<int> seen;
    QObject owner;
    KTNotificationCenter::defaultCenter().addObserver(
        KTReachability::DidChangeNotification, &owner,
        [&](const KTNotification& n) { seen << n.userInfo.value("status").toInt(); });
    r.setStatusForTesting(KTReachability::StatusNotReachable);
    r.setStatusForTesting(KTReachability::StatusNotReachable);
    r.setStatusForTesting(KTReachability::StatusViaWiFi);
    EXPECT_EQ(seen, (QList<int>{0, 2}));
    EXPECT_TRUE(r.isReachable());
}

// Each owner holds the screen awake on its own: one letting go never ends another's hold.
TEST(IdleTimerTest, TheScreenStaysOnWhileAnyOwnerHoldsIt) {
    const int binding = 0, video = 0;
    EXPECT_FALSE(KTIdleTimer::isDisabled());
    KTIdleTimer::hold(&binding);
    KTIdleTimer::hold(&binding);
    KTIdleTimer::hold(&video);
    EXPECT_TRUE(KTIdleTimer::isHeldBy(&binding));
    KTIdleTimer::release(&video);
    EXPECT_TRUE(KTIdleTimer::isDisabled()) << "the binding page still holds it";
    KTIdleTimer::release(&video);
    EXPECT_TRUE(KTIdleTimer::isDisabled());
    KTIdleTimer::release(&binding);
    EXPECT_FALSE(KTIdleTimer::isDisabled()) << "holding twice is one hold";
    EXPECT_FALSE(KTIdleTimer::isHeldBy(&binding));
}
