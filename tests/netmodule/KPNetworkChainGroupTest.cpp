/*
 * Sends chains and groups of requests through the shared network module to the test server and
 * checks the completion that ends each of them. Small helpers fill in the requests: one has the
 * server echo a step name, which is read back from the response, and one asks for an error body.
 * An Outcome keeps the number of completions with the last list and flag, so a test can tell
 * "once" from "at least once". Completions arrive on a later turn of the event loop, so each test
 * sends first, then turns the loop until the count rises. The interceptor registry and the
 * configuration are shared state, so the order of changes to them matters.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "KPNetworkTestSupport.h"
#include "TestSupport.h"

namespace {

// The step goes out as a parameter and comes back under data.params.step, where stepOf finds it.
// That ties a response to the request that caused it.
void echo(KPNetworkRequest* r, const QString& step) {
    r->setRequestURL("/echo");
    r->setNormalParams({{"step", step}});
}
// The percent-encoded body reads {"code":5}. It holds no step, so stepOf gives an empty text for
// this response.
void failing(KPNetworkRequest* r) {
    r->setRequestURL("/reply?body=%7B%22code%22%3A5%7D");
    r->setRequestMethod(RequestMethodGet);
}
// A key absent at any level gives an empty object and finally an empty text, so this can also be
// called on failed responses.
QString stepOf(const KPNetworkResponse& r) {
    return r.data().toObject().value("params").toObject().value("step").toString();
}

// The tests call it through lambdas that capture it by reference, so the counting happens on the
// test's own object even if the completion itself is copied.
struct Outcome {
    int calls = 0;
    QList<KPNetworkResponse> responses;
    bool success = false;
    void operator()(const QList<KPNetworkResponse>& list, bool ok) {
        ++calls;
        responses = list;
        success = ok;
    }
};

} // namespace

TEST_F(KPNetworkTest, ChainRunsStepByStepAndStopsWhereTold) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    struct Case {
        QString name;
        std::function<void(KPNetworkChainRequest&, QStringList&)> config;
        // One entry for each response in the final list, in order; a failed response counts too,
        // as an empty text.
        QStringList expectedSteps;
        bool success;
        // What the onNext blocks noted when they ran, which shows both that they ran and which
        // response they were handed.
        QStringList callbacks;
    };
    const std::vector<Case> cases = {
        {"only first",
         [](KPNetworkChainRequest& c, QStringList&) { c.onFirst([](KPNetworkRequest* r) { echo(r, "1"); }); },
         {"1"},
         true,
         {}},
        {"three steps",
         [](KPNetworkChainRequest& c, QStringList& cb) {
             c.onFirst([](KPNetworkRequest* r) { echo(r, "1"); })
                 .onNext([&cb](KPNetworkRequest* r, const KPNetworkResponse& prev, bool*) {
                     // Noting the step of prev proves that each block gets the response just
                     // before its own: "next1:1", then "next2:2".
                     cb << "next1:" + stepOf(prev);
                     echo(r, "2");
                 })
                 .onNext([&cb](KPNetworkRequest* r, const KPNetworkResponse& prev, bool*) {
                     cb << "next2:" + stepOf(prev);
                     echo(r, "3");
                 });
         },
         {"1", "2", "3"},
         true,
         {"next1:1", "next2:2"}},
        {"stopped by the flag",
         [](KPNetworkChainRequest& c, QStringList& cb) {
             c.onFirst([](KPNetworkRequest* r) {
                  echo(r, "1");
              }).onNext([&cb](KPNetworkRequest* r, const KPNetworkResponse&, bool* send) {
                 cb << "next1";
                 // The request is filled in completely, so only the flag can keep it from being
                 // sent. The chain then ends as a success with the single response "1".
                 echo(r, "never");
                 *send = false;
             });
         },
         {"1"},
         true,
         {"next1"}},
        {"first fails",
         [](KPNetworkChainRequest& c, QStringList& cb) {
             // The failure ends the chain before the onNext block is asked, so the callbacks stay
             // empty while the failed response is still delivered.
             c.onFirst([](KPNetworkRequest* r) {
                  failing(r);
              }).onNext([&cb](KPNetworkRequest* r, const KPNetworkResponse&, bool*) {
                 cb << "next1";
                 echo(r, "2");
             });
         },
         {""},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Outcome outcome;
        QStringList callbacks;
        const QString id =
            module->sendChainRequest([&](KPNetworkChainRequest& chain) { c.config(chain, callbacks); },
                                     [&](const QList<KPNetworkResponse>& l, bool ok) { outcome(l, ok); });
        EXPECT_EQ(id.size(), 32);
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch());
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return outcome.calls > 0; }));
        // The condition is never true, so this turns the loop for the whole 100 ms and gives an
        // unwanted second completion time to show in the count.
        KTTestSupport::waitUntil([] { return false; }, 100);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.success, c.success);
        QStringList steps;
        for (const auto& r : outcome.responses)
            steps << stepOf(r);
        EXPECT_EQ(steps, c.expectedSteps);
        EXPECT_EQ(callbacks, c.callbacks);
    }

    // No first request: the empty text, nothing sent.
    bool called = false;
    const QString none = module->sendChainRequest(
        [](KPNetworkChainRequest&) {}, [&](const QList<KPNetworkResponse>&, bool) { called = true; });
    EXPECT_TRUE(none.isEmpty());
    // isEmpty() holds for a null text as well, so this is asked separately. An empty chain gives
    // an empty, non-null identifier, whereas an empty group gives a null one.
    EXPECT_FALSE(none.isNull());
    EXPECT_FALSE(called);
}

TEST_F(KPNetworkTest, CancellingOneChainLeavesTheOther) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    Outcome a, b;
    auto slowChain = [](KPNetworkChainRequest& c) {
        c.onFirst([](KPNetworkRequest* r) {
             // The server takes 300 ms over the first step, so both chains are still in it when
             // one is cancelled.
             r->setRequestURL("/slow?ms=300");
             r->setRequestMethod(RequestMethodGet);
         }).onNext([](KPNetworkRequest* r, const KPNetworkResponse&, bool*) { echo(r, "2"); });
    };
    const QString idA =
        module->sendChainRequest(slowChain, [&](const QList<KPNetworkResponse>& l, bool ok) { a(l, ok); });
    const QString idB =
        module->sendChainRequest(slowChain, [&](const QList<KPNetworkResponse>& l, bool ok) { b(l, ok); });
    EXPECT_NE(idA, idB);
    module->cancelChainRequest(idA);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return a.calls > 0 && b.calls > 0; }));
    EXPECT_FALSE(a.success);
    // The cancelled step leaves one failed record and the second step is never sent. The other
    // chain, built by the same lambda, goes on to its two records.
    EXPECT_EQ(a.responses.size(), 1);
    EXPECT_EQ(a.responses.first().error().domain(), "网络连接失败");
    EXPECT_TRUE(b.success);
    EXPECT_EQ(b.responses.size(), 2);
    module->cancelChainRequest(idB); // ended: nothing
    module->cancelChainRequest("UNKNOWN");
    // Leaves time for a second completion, which the two cancels above must not cause: one chain
    // has ended and the other identifier was never given out.
    KTTestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
}

// The records come in the order the members finished: the server holds one member's answer until
// the other two have been answered here, so that it is the last to finish whatever the machine's
// load.
TEST_F(KPNetworkTest, GroupCompletesOnceWhenEveryMemberIsDone) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    // Every body this thread is handed, before its request's completion runs.
    QStringList answered;
    KPNetworkConfigure::shareInstance()->setResponseUnifiedCallBack(
        [&answered](const QJsonValue& body, const KPNetworkError*) {
            // Code 5 marks the body that failing() asks for; other bodies are noted by the step
            // they echo.
            const QJsonObject envelope = body.toObject();
            answered << (envelope.value("code").toInt() == 5
                             ? QStringLiteral("failed")
                             : "step " + envelope.value("data")["params"]["step"].toString());
        });
    Outcome outcome;
    const QString id = module->sendGroupRequest(
        [](KPNetworkGroupRequest& g) {
            // Added first but finishing last, so the order of the records can't be mistaken for
            // the order of adding.
            auto last = std::make_shared<KPNetworkRequest>();
            last->setRequestURL("/held?gate=group");
            last->setRequestMethod(RequestMethodGet);
            auto bad = std::make_shared<KPNetworkRequest>();
            failing(bad.get());
            auto good = std::make_shared<KPNetworkRequest>();
            echo(good.get(), "3");
            g.addRequest(last);
            g.addRequest(bad);
            g.addRequest(good);
        },
        [&](const QList<KPNetworkResponse>& l, bool ok) { outcome(l, ok); });
    EXPECT_EQ(id.size(), 32);
    ASSERT_TRUE(
        KTTestSupport::waitUntil([&] { return answered.contains("failed") && answered.contains("step 3"); }));
    EXPECT_EQ(outcome.calls, 0) << "a member is still at the server";
    KPNetworkTestSupport::server().openGate("group");
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.calls, 1);
    // One failed member makes the flag false for the whole group, yet the records of all three are
    // delivered.
    EXPECT_FALSE(outcome.success);
    // An ASSERT, because last() below must not be called on an empty list.
    ASSERT_EQ(outcome.responses.size(), 3);
    // The other two raced each other: either may come first.
    QStringList firstTwo;
    for (const KPNetworkResponse& r : outcome.responses.mid(0, 2))
        firstTwo << (r.status() == ResponseStatusFailed ? QStringLiteral("failed") : "step " + stepOf(r));
    // Sorting takes the race out of the comparison: whichever came first, the list reads "failed",
    // "step 3".
    firstTwo.sort();
    EXPECT_EQ(firstTwo, (QStringList{"failed", "step 3"}));
    EXPECT_EQ(outcome.responses.last().message(), "held");
    module->cancelGroupRequest(id); // all finished: nothing
    KTTestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(outcome.calls, 1);

    bool called = false;
    EXPECT_TRUE(module
                    ->sendGroupRequest([](KPNetworkGroupRequest&) {},
                                       [&](const QList<KPNetworkResponse>&, bool) { called = true; })
                    .isNull());
    EXPECT_FALSE(called);
}

TEST_F(KPNetworkTest, CancelledAndRefusedGroupMembersFail) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    Outcome outcome;
    const QString id = module->sendGroupRequest(
        [](KPNetworkGroupRequest& g) {
            for (int i = 0; i < 2; ++i) {
                auto slow = std::make_shared<KPNetworkRequest>();
                // Much longer than the time until the cancel, so neither member can have been
                // answered by then.
                slow->setRequestURL("/slow?ms=1000");
                slow->setRequestMethod(RequestMethodGet);
                g.addRequest(slow);
            }
        },
        [&](const QList<KPNetworkResponse>& l, bool ok) { outcome(l, ok); });
    module->cancelGroupRequest(id);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(outcome.success);
    // Cancelling by the group's identifier reaches both members, and each still leaves a failed
    // record.
    EXPECT_EQ(outcome.responses.size(), 2);

    KPNetworkModule::registerRequestInterceptor<RefuseAll>();
    Outcome refused;
    const QString refusedId = module->sendGroupRequest(
        [](KPNetworkGroupRequest& g) {
            auto r = std::make_shared<KPNetworkRequest>();
            echo(r.get(), "x");
            g.addRequest(r);
        },
        [&](const QList<KPNetworkResponse>& l, bool ok) { refused(l, ok); });
    // Taken out straight after the send and before any ASSERT that could leave the test early, so
    // later requests are not refused. The member is refused all the same, which shows that the
    // vote is taken during the send.
    KPNetworkModule::unregisterRequestInterceptor<RefuseAll>();
    EXPECT_FALSE(refusedId.isEmpty());
    EXPECT_EQ(refused.calls, 0); // never inside the send
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return refused.calls > 0; }));
    EXPECT_FALSE(refused.success);
    // A refused member was never sent and leaves no record, unlike a cancelled one. The group
    // still has an identifier and completes as failed.
    EXPECT_TRUE(refused.responses.isEmpty());
}
