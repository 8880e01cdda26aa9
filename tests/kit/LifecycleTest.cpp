#include <gtest/gtest.h>

#include "KTAppExit.h"
#include "KTAppLifecycle.h"
#include "KTHttpClient.h"
#include "KTIdleTimer.h"
#include "KTNotificationCenter.h"
#include "KTReachability.h"
#include "TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <memory>
#include <optional>

#include <QCoreApplication>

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

// A stopped monitor reports nothing; the next start reports what changed meanwhile, on the next
// turn of the event loop, then every change again.
TEST(ReachabilityTest, StoppedMonitorIsSilentAndTheNextStartReportsTheChange) {
    auto& r = KTReachability::shared();
    r.setStatusForTesting(KTReachability::StatusViaWiFi);
    QList<int> seen;
    QObject owner;
    KTNotificationCenter::defaultCenter().addObserver(
        KTReachability::DidChangeNotification, &owner,
        [&](const KTNotification& n) { seen << n.userInfo.value("status").toInt(); });
    r.startMonitoring();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.isEmpty()) << "nothing changed";

    r.stopMonitoring();
    EXPECT_FALSE(r.isMonitoring());
    r.setStatusForTesting(KTReachability::StatusNotReachable);
    r.setStatusForTesting(KTReachability::StatusViaWWAN);
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(r.status(), KTReachability::StatusViaWiFi);

    r.startMonitoring();
    r.startMonitoring();
    EXPECT_TRUE(seen.isEmpty()) << "the report comes on the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<int>{1}));
    EXPECT_EQ(r.status(), KTReachability::StatusViaWWAN);
    r.setStatusForTesting(KTReachability::StatusNotReachable);
    EXPECT_EQ(seen, (QList<int>{1, 0}));

    // A start stopped before its report reports nothing.
    r.stopMonitoring();
    r.setStatusForTesting(KTReachability::StatusViaWiFi);
    r.startMonitoring();
    r.stopMonitoring();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<int>{1, 0}));
    r.startMonitoring();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<int>{1, 0, 2}));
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

// The program's end, run by every main before its application object goes: each step once per
// run, the newest first, as long as its owner lives; a step without an owner stays for the
// whole program.
TEST(AppExitTest, StepsRunNewestFirstWhileTheirOwnersLive) {
    static int programSteps = 0; // the step outlives the test: it may not reach into the test
    // A step without an owner stays for the rest of the process: added once, so that this case
    // run again in the same process still counts one.
    static const bool programStepAdded = [] {
        KTAppExit::add(nullptr, [] { ++programSteps; });
        return true;
    }();
    ASSERT_TRUE(programStepAdded);
    const int programStepsBefore = programSteps;
    QStringList ran;
    auto first = std::make_unique<QObject>();
    QObject second;
    KTAppExit::add(first.get(), [&] { ran << "first"; });
    KTAppExit::add(&second, [&] { ran << "second"; });
    { const KTAppExit::Scope end; }
    EXPECT_EQ(ran, (QStringList{"second", "first"}));
    EXPECT_EQ(programSteps, programStepsBefore + 1);
    first.reset();
    KTAppExit::run();
    EXPECT_EQ(ran, (QStringList{"second", "first", "second"}));
    EXPECT_EQ(programSteps, programStepsBefore + 2);
}

// An HTTP client still at work when the program ends: its reply is aborted (whoever waits on it
// hears of the end) and the client's network manager, with the reply and its HTTP thread, is gone
// before the end returns; the client sends again afterwards.
TEST(AppExitTest, AClientEndsWithItsRunningReplyAbortedAndDeleted) {
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::unique_ptr<KTHttpClient> client(KTHttpClient::create());
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    QPointer<KTHttpReply> reply = client->send(KTHttpRequest(url));
    ASSERT_EQ(client->findChildren<QNetworkAccessManager*>().size(), 1);
    QPointer<QNetworkAccessManager> manager = client->findChildren<QNetworkAccessManager*>().first();
    std::optional<KTHttpReply::Error> heard;
    QObject::connect(reply, &KTHttpReply::finished, [&heard, reply] { heard = reply->error(); });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return silent.hasPendingConnections(); }));
    ASSERT_FALSE(heard);
    KTAppExit::run();
    EXPECT_EQ(heard, KTHttpReply::ErrorCancelled);
    EXPECT_FALSE(reply);
    EXPECT_FALSE(manager);

    QPointer<KTHttpReply> again = client->send(KTHttpRequest(url));
    EXPECT_EQ(client->findChildren<QNetworkAccessManager*>().size(), 1);
    again->abort();
}
