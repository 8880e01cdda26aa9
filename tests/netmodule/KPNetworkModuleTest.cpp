#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include "KPNetworkTestSupport.h"
#include "KTAppExit.h"
#include "KTManualScheduler.h"
#include "TestSupport.h"

namespace {

class SayNo : public VNRequestInterceptorProtocol {
public:
    std::optional<bool> needRequestWithRequest(KPNetworkRequest*) override { return false; }
};
class SayYes : public VNRequestInterceptorProtocol {
public:
    std::optional<bool> needRequestWithRequest(KPNetworkRequest*) override { return true; }
};
class NoSay : public VNRequestInterceptorProtocol {};
class NotAnInterceptor {};

class KPNetworkInterceptorTest : public KPNetworkTest {
protected:
    void TearDown() override {
        KPNetworkModule::unregisterRequestInterceptor<SayNo>();
        KPNetworkModule::unregisterRequestInterceptor<SayYes>();
        KPNetworkModule::unregisterRequestInterceptor<NoSay>();
        KPNetworkTest::TearDown();
    }
};

KPNetworkRequest* echoRequest(KPNetworkRequest* r) {
    r->setRequestURL("/echo");
    return r;
}

} // namespace

TEST_F(KPNetworkInterceptorTest, VoteAndRegistration) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    KPNetworkRequest r;
    echoRequest(&r);
    EXPECT_TRUE(module->needRequestInterceptor(&r));

    KPNetworkModule::registerRequestInterceptor<NoSay>();
    EXPECT_TRUE(module->needRequestInterceptor(&r)); // no say
    KPNetworkModule::registerRequestInterceptor<SayNo>();
    EXPECT_FALSE(module->needRequestInterceptor(&r));
    KPNetworkModule::registerRequestInterceptor<SayNo>(); // replaces, does not add
    KPNetworkModule::registerRequestInterceptor<NotAnInterceptor>();
    EXPECT_EQ(module->requestInterceptorCount(), 2);

    // Refused: no identifier, no completion, nothing reaches the server.
    KPNetworkTestSupport::server().resetCounters();
    bool called = false;
    EXPECT_TRUE(module->sendRequest(&r, [&](const KPNetworkResponse&) { called = true; }).isNull());
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);

    KPNetworkModule::registerRequestInterceptor<SayYes>();
    EXPECT_TRUE(module->needRequestInterceptor(&r)); // a no, then a yes: sent
    const auto response = sendAndWait(&r);
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->isSuccess());

    KPNetworkModule::unregisterRequestInterceptor<SayYes>();
    KPNetworkModule::unregisterRequestInterceptor<NotAnInterceptor>();
    EXPECT_EQ(module->requestInterceptorCount(), 2);
}

TEST_F(KPNetworkTest, CancelYieldsExactlyOneFailedRecord) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    KPNetworkRequest r;
    r.setRequestURL("/held?gate=cancel");
    r.setRequestMethod(RequestMethodGet);
    int calls = 0;
    KPNetworkResponse last;
    QStringList unified;
    KPNetworkConfigure::shareInstance()->setResponseUnifiedCallBack(
        [&](const QJsonValue&, const KPNetworkError* error) {
            unified << (error ? error->domain() : "body");
        });
    const QString id = module->sendRequest(&r, [&](const KPNetworkResponse& resp) {
        ++calls;
        last = resp;
    });
    ASSERT_TRUE(
        KTTestSupport::waitUntil([] { return KPNetworkTestSupport::server().heldAt("cancel") == 1; }));
    module->cancelRequestWithRequestID(id);
    EXPECT_EQ(calls, 0); // never inside the caller's cancel
    EXPECT_FALSE(module->runningRequestIDs().contains(id));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    module->cancelRequestWithRequestID(id); // after the completion: nothing
    module->cancelRequestWithRequestID("999999");
    module->cancelRequestWithRequestID(QString());
    KTTestSupport::waitUntil([] { return false; }, 150);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last.status(), ResponseStatusFailed);
    EXPECT_EQ(last.error().domain(), "网络连接失败");
    EXPECT_EQ(last.error().code(), 0);
    EXPECT_EQ(unified, QStringList{"网络连接失败"});
}

// The program's end (run by every main before its application object goes): a request still
// running is aborted, and the module's manager, its reply and its HTTP thread are gone before the
// end returns. The request still completes once, as a failure; what is sent afterwards goes out
// on a new manager.
TEST_F(KPNetworkTest, TheProgramsEndEndsARunningRequestAndTheManager) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    KPNetworkRequest r;
    r.setRequestURL("/held?gate=end");
    r.setRequestMethod(RequestMethodGet);
    int calls = 0;
    KPNetworkResponse last;
    const QString id = module->sendRequest(&r, [&](const KPNetworkResponse& resp) {
        ++calls;
        last = resp;
    });
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return KPNetworkTestSupport::server().heldAt("end") == 1; }));
    const QList<QNetworkAccessManager*> managers = module->findChildren<QNetworkAccessManager*>();
    ASSERT_EQ(managers.size(), 1);
    QPointer<QNetworkAccessManager> manager = managers.first();
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
        replies << reply;
    ASSERT_FALSE(replies.isEmpty());
    KTAppExit::run();
    EXPECT_FALSE(manager);
    for (const QPointer<QNetworkReply>& reply : replies)
        EXPECT_FALSE(reply);
    EXPECT_TRUE(module->findChildren<QNetworkAccessManager*>().isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last.status(), ResponseStatusFailed);
    EXPECT_EQ(last.error().domain(), "网络连接失败");
    EXPECT_FALSE(module->runningRequestIDs().contains(id));

    KPNetworkRequest after;
    const auto response = sendAndWait(echoRequest(&after));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), ResponseStatusSuccess);
    EXPECT_EQ(module->findChildren<QNetworkAccessManager*>().size(), 1);
}

TEST_F(KPNetworkTest, TimeOutFailsWithTheModulesMessage) {
    auto clock = KTManualScheduler::installNew();
    KPNetworkRequest r;
    // Never answered: the app gives up on it, however slowly a loaded machine runs.
    r.setRequestURL("/held?gate=timeout");
    r.setRequestMethod(RequestMethodGet);
    int calls = 0;
    KPNetworkResponse last;
    KPNetworkModule::shareModule()->sendRequest(&r, [&](const KPNetworkResponse& resp) {
        ++calls;
        last = resp;
    });
    ASSERT_TRUE(
        KTTestSupport::waitUntil([] { return KPNetworkTestSupport::server().heldAt("timeout") == 1; }));
    clock->advance(9999);
    KTTestSupport::waitUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 0);
    clock->advance(1);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    EXPECT_EQ(last.status(), ResponseStatusFailed);
    EXPECT_EQ(last.error().domain(), "网络连接失败");
    EXPECT_EQ(last.error().code(), 0);
    EXPECT_EQ(last.error().localizedDescription(), "The request timed out.");
    KTScheduler::install(nullptr);
}

TEST_F(KPNetworkTest, NoServerGivesConnectionFailure) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    KPNetworkRequest r;
    r.setBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(port));
    r.setRequestURL("/echo");
    const auto response = sendAndWait(&r);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->error().domain(), "网络连接失败");
    EXPECT_EQ(response->statueCode(), 0);
}

// A page may cancel its request just after Qt's HTTP thread failed it (here: the connection was
// refused) and before this thread heard of the failure. The request ends once, as cancelled, and
// Qt has nothing to warn about (the fixture fails on its warnings).
TEST_F(KPNetworkTest, CancellingARequestQtHasAlreadyFailedEndsItOnceAsCancelled) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    KPNetworkModule* module = KPNetworkModule::shareModule();
    KPNetworkRequest r;
    r.setBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(port));
    r.setRequestURL("/echo");
    int calls = 0;
    KPNetworkResponse last;
    const QString id = module->sendRequest(&r, [&](const KPNetworkResponse& resp) {
        ++calls;
        last = resp;
    });
    ASSERT_FALSE(id.isNull());
    // Qt starts the request on this thread's next turn; only that start is delivered here. Qt's
    // thread is then refused on its own, and this thread turns no event loop meanwhile, so the
    // failure waits for it undelivered. (Should the machine be too slow for that, the cancel comes
    // first and the case shows nothing.)
    const QList<QNetworkAccessManager*> managers = module->findChildren<QNetworkAccessManager*>();
    ASSERT_EQ(managers.size(), 1);
    const QList<QNetworkReply*> replies = managers.first()->findChildren<QNetworkReply*>();
    ASSERT_EQ(replies.size(), 1);
    QCoreApplication::sendPostedEvents(replies.first(), QEvent::MetaCall);
    QThread::msleep(300);
    module->cancelRequestWithRequestID(id);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    KTTestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last.status(), ResponseStatusFailed);
    EXPECT_EQ(last.error().domain(), "网络连接失败");
    EXPECT_EQ(last.error().code(), 0);
    EXPECT_FALSE(module->runningRequestIDs().contains(id));
}

// Only the bundled certificate is trusted, and only for the names it carries.
TEST_F(KPNetworkTest, ServerTrust) {
    server(); // the trusted server's certificate is what the client was configured with
    const KPTestCertificate other =
        KPTestCertificate::generate(KPNetworkTestSupport::certificateFolder(), "impostor", "IP:127.0.0.1");
    KPTestHttpsServer impostor;
    ASSERT_TRUE(impostor.start(other));
    KPTestHttpsServer wrongName;
    const bool haveSecondLoopback = wrongName.start(KPNetworkTestSupport::certificate(), "127.0.0.2");

    KPNetworkRequest good;
    good.setRequestURL("/echo");
    auto response = sendAndWait(&good);
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->isSuccess());

    KPNetworkRequest bad;
    bad.setBaseURL(impostor.baseUrl());
    bad.setRequestURL("/echo");
    response = sendAndWait(&bad);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), ResponseStatusFailed);
    EXPECT_EQ(response->error().domain(), "网络连接失败");
    EXPECT_EQ(impostor.requestCount(), 0);

    if (haveSecondLoopback) {
        KPNetworkRequest misnamed;
        misnamed.setBaseURL(wrongName.baseUrl());
        misnamed.setRequestURL("/echo");
        response = sendAndWait(&misnamed);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status(), ResponseStatusFailed);
        EXPECT_EQ(wrongName.requestCount(), 0);
    }
}

TEST_F(KPNetworkTest, AtMostFourConnectionsPerHost) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    std::vector<std::unique_ptr<KPNetworkRequest>> requests;
    int done = 0;
    QStringList ids;
    for (int i = 0; i < 10; ++i) {
        auto r = std::make_unique<KPNetworkRequest>();
        r->setRequestURL("/held?gate=four");
        r->setRequestMethod(RequestMethodGet);
        ids << module->sendRequest(r.get(), [&](const KPNetworkResponse& resp) {
            EXPECT_TRUE(resp.isSuccess());
            ++done;
        });
        requests.push_back(std::move(r));
    }
    EXPECT_EQ(module->runningRequestIDs().size(), 10);
    // Identifiers are distinct decimal numbers.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 10);
    // Four reach the server and wait there, however long their connections take to open; the
    // rest wait in the app (a fifth connection would come at once: a short look).
    KPTestHttpsServer& server = KPNetworkTestSupport::server();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return server.heldAt("four") == 4; }))
        << server.heldAt("four");
    KTTestSupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(server.heldAt("four"), 4);
    EXPECT_EQ(done, 0);
    server.openGate("four");
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return done == 10; }));
    EXPECT_EQ(server.mostHeldAt("four"), 4);
    EXPECT_TRUE(module->runningRequestIDs().isEmpty());
}

TEST_F(KPNetworkTest, CancellingAWaitingRequest) {
    KPNetworkModule* module = KPNetworkModule::shareModule();
    std::vector<std::unique_ptr<KPNetworkRequest>> requests;
    QStringList ids;
    QMap<QString, int> calls;
    for (int i = 0; i < 6; ++i) {
        auto r = std::make_unique<KPNetworkRequest>();
        r->setRequestURL("/slow?ms=100");
        r->setRequestMethod(RequestMethodGet);
        const QString id = module->sendRequest(r.get(), [&](const KPNetworkResponse& resp) {
            calls[resp.requestId()] += 1;
            if (resp.requestId() == ids.last()) {
                EXPECT_EQ(resp.error().domain(), "网络连接失败");
            }
        });
        ids << id;
        requests.push_back(std::move(r));
    }
    module->cancelRequestWithRequestIDList({ids.last()});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls.size() == 6; }));
    for (const QString& id : ids)
        EXPECT_EQ(calls.value(id), 1) << id.toStdString();
}

TEST_F(KPNetworkTest, SendWithConfigBlock) {
    std::optional<KPNetworkResponse> response;
    const QString id = KPNetworkModule::shareModule()->sendRequestWithConfigBlock(
        [](KPNetworkRequest* r) {
            r->setRequestURL("/echo");
            r->setRequestMethod(RequestMethodPut);
            r->setRequestContenType(RequestContentTypeJson);
            r->setRequestSerializer(RequestSerializerTypeJson);
            r->setNormalParams({{"k", "v"}});
        },
        [&](const KPNetworkResponse& resp) { response = resp; });
    EXPECT_FALSE(id.isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    EXPECT_TRUE(response->isSuccess());
    EXPECT_EQ(response->data().toObject().value("method").toString(), "PUT");
    EXPECT_EQ(response->data().toObject().value("body").toString(), R"({"k":"v"})");
}
