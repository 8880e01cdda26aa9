/*
 * Checks KTNotificationCenter with lambda observers that write to captured locals, which the
 * expectations then read. Observers register under a name, optionally with an owner and a sender
 * filter, and post runs the matching ones before it returns. A registration ends by token, by
 * owner and name, or when its owner is destroyed.
 */
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include "KTNotificationCenter.h"

TEST(NotificationCenterTest, DeliversToEveryObserverInOrderWithObjectAndUserInfo) {
    KTNotificationCenter center;
    QObject owner, sender;
    QStringList seen;
    center.addObserver("ping", &owner, [&](const KTNotification& n) {
        seen << QStringLiteral("1:%1:%2").arg(n.name, n.userInfo.value("k").toString());
        EXPECT_EQ(n.object, &sender);
    });
    center.addObserver("ping", nullptr, [&](const KTNotification&) { seen << "2"; });
    center.addObserver("other", &owner, [&](const KTNotification&) { seen << "x"; });
    center.post("ping", &sender, {{"k", "v"}});
    EXPECT_EQ(seen, (QStringList{"1:ping:v", "2"}));
}

TEST(NotificationCenterTest, NothingArrivesAfterRemovalByTokenOwnerOrDestruction) {
    KTNotificationCenter center;
    int a = 0, b = 0, c = 0;
    auto* owner = new QObject;
    QObject other;
    KTObserverToken token = center.addObserver("n", nullptr, [&](const KTNotification&) { ++a; });
    center.addObserver("n", owner, [&](const KTNotification&) { ++b; });
    center.addObserver("n", &other, [&](const KTNotification&) { ++c; });
    center.post("n");
    center.removeObserver(token);
    delete owner;
    // The token and the owner's deletion have already ended the first two registrations, so the
    // second post finds no observer and each counter stays at 1.
    center.removeObserver(&other, "n");
    center.post("n");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(center.observerCount("n"), 0);
}

TEST(NotificationCenterTest, ObjectFilterAndRemovalDuringAPost) {
    KTNotificationCenter center;
    QObject wanted, unwanted;
    int filtered = 0, later = 0;
    center.addObserver(
        "n", nullptr, [&](const KTNotification&) { ++filtered; }, &wanted);
    KTObserverToken laterToken;
    // Captured by reference because laterToken is assigned only on the next line. Delivery follows
    // registration order, so this observer must be registered before the one it removes.
    center.addObserver("n", nullptr, [&](const KTNotification&) { center.removeObserver(laterToken); });
    laterToken = center.addObserver("n", nullptr, [&](const KTNotification&) { ++later; });
    center.post("n", &unwanted);
    center.post("n", &wanted);
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(later, 0); // removed by an earlier observer of the same post
}

TEST(NotificationCenterTest, PostsSynchronouslyOnThePostingThread) {
    KTNotificationCenter center;
    QThread* deliveredOn = nullptr;
    center.addObserver("n", nullptr, [&](const KTNotification&) { deliveredOn = QThread::currentThread(); });
    QThread* worker = QThread::create([&] { center.post("n"); });
    worker->start();
    // Joining the worker first makes deliveredOn readable here without a race.
    worker->wait();
    EXPECT_EQ(deliveredOn, worker);
    delete worker;
}
