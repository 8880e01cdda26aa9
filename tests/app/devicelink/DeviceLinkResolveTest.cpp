// The broker's host name is resolved on the link's own network thread: a slow resolver must not
// hold the main thread (and the screen) up while the link connects.
#include "devicelink/KRVMosquittoClient.h"

#include "KTManualScheduler.h"
#include "MosquittoBroker.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <pthread.h>
#include <thread>

namespace {
std::atomic<bool> gResolveWatch{false};
std::atomic<int> gResolvesOnMain{0};
std::atomic<int> gResolvesElsewhere{0};
pthread_t gResolveMainThread;
// "stalled.test" stands for a resolver that does not answer: its look-up waits until released
// (or 10 s at most), then answers as "localhost" would.
std::atomic<bool> gStallRelease{false};
std::atomic<int> gStalledLookups{0};
std::atomic<int> gStalledDone{0};
} // namespace

// Stands in front of the C library's resolver for this program (every caller, libmosquitto
// included, reaches it first) and notes the thread each look-up of "localhost" runs on.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) noexcept {
    using Resolve = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const Resolve real = reinterpret_cast<Resolve>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::strcmp(node, "stalled.test") == 0) {
        const int nth = ++gStalledLookups;
        for (int i = 0; nth == 1 && i < 1000 && !gStallRelease; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int rc = real("localhost", service, hints, res);
        ++gStalledDone;
        return rc;
    }
    if (gResolveWatch && node && std::strcmp(node, "localhost") == 0) {
        if (pthread_equal(pthread_self(), gResolveMainThread))
            ++gResolvesOnMain;
        else
            ++gResolvesElsewhere;
    }
    return real(node, service, hints, res);
}

TEST(DeviceLinkResolve, TheHostIsResolvedOffTheMainThread) {
    auto clock = KTManualScheduler::installNew();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.failure().toStdString();
    gResolveMainThread = pthread_self();
    gResolvesOnMain = 0;
    gResolvesElsewhere = 0;
    gResolveWatch = true;
    {
        auto client = KRVMosquittoClient::create(QStringLiteral("resolve-test"), QStringLiteral("localhost"),
                                                 quint16(broker.port()));
        client->setCallbackQueueLabel(QStringLiteral("com.korvel.test"));
        ASSERT_TRUE(client->connect(5));
        // (Whether "localhost" names the broker's address first is the system's affair: the
        // attempt only has to have run.)
        ASSERT_TRUE(
            KTTestSupport::waitUntil([&] { return client->connState() != KRVClientConnStateConnecting; }));
        client->disconnect();
    }
    gResolveWatch = false;
    EXPECT_EQ(gResolvesOnMain, 0);
    EXPECT_GE(gResolvesElsewhere, 1);
    KTScheduler::install(nullptr);
}

// The first look-up stalls. Neither the attempt's time-out nor letting the client go waits for it
// (the screen would freeze until the resolver gives up); the reconnection asked for meanwhile
// starts once the look-up has returned and then connects.
TEST(DeviceLinkResolve, AStalledLookupHoldsUpNeitherTheTimeOutNorTheRelease) {
    auto clock = KTManualScheduler::installNew();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.failure().toStdString();
    gStallRelease = false;
    gStalledLookups = 0;
    gStalledDone = 0;
    std::weak_ptr<KRVMosquittoClient> gone;
    {
        auto client = KRVMosquittoClient::create(QStringLiteral("stall-test"), QStringLiteral("stalled.test"),
                                                 quint16(broker.port()));
        client->setCallbackQueueLabel(QStringLiteral("com.korvel.test"));
        client->setAutoReconnect(true);
        client->setAutoReconnectTimeInterval(1);
        ASSERT_TRUE(client->connect(5));
        ASSERT_TRUE(KTTestSupport::waitUntil([] { return gStalledLookups == 1; }));

        // A wait on the stalled look-up would last until the case lets it go: any bound shows it,
        // and a loaded machine may take a second over the few lines between.
        QElapsedTimer timer;
        timer.start();
        clock->advance(5000); // the time-out
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(client->connState(), KRVClientConnStateDisconnected);
        clock->advance(1000); // the reconnection falls due while the look-up still stalls
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(gStalledDone, 0);

        gStallRelease = true;
        ASSERT_TRUE(
            KTTestSupport::waitUntil([&] { return client->connState() == KRVClientConnStateConnected; }));
        EXPECT_EQ(gStalledLookups, 2);
        client->disconnect();
        ASSERT_TRUE(
            KTTestSupport::waitUntil([&] { return client->connState() == KRVClientConnStateDisconnected; }));

        // Stalled again, then let go: the release returns at once and the client ends later.
        gStallRelease = false;
        gStalledLookups = 0;
        gStalledDone = 0;
        ASSERT_TRUE(client->connect(5));
        ASSERT_TRUE(KTTestSupport::waitUntil([] { return gStalledLookups == 1; }));
        gone = client;
        timer.restart();
        client.reset();
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_FALSE(gone.expired()); // its thread still holds it
    }
    gStallRelease = true;
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return gone.expired(); }));
    KTTestSupport::waitUntil([] { return false; }, 300); // its deletion, queued to this thread
    KTScheduler::install(nullptr);
}
