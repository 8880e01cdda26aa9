// The catalogue's play-address command against a real local HTTPS server whose answers the test
// scripts (the app reaches it through an ordinary environment entry).
#include "../shell/ShellScriptedServer.h"

#include "modes/KOQuilOvenFunViewModel.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "shell/NetworkLaunch.h"

#include <KTUserDefaults.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One server serves the whole suite. It is created before the first test and deleted after the
// last, so its handler and recorded calls carry over from test to test unless reset.
ShellScriptedServer* g_videoPullServer = nullptr;
const QString kVideoPullPath = QStringLiteral("/v1.0/scene/app/qvs/rtmp-play-url");

class VideoPullCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_videoPullServer = new ShellScriptedServer;
        ASSERT_TRUE(g_videoPullServer->start());
        ASSERT_TRUE(g_videoPullServer->writeLocalEnvironment());
    }
    static void TearDownTestSuite() {
        delete g_videoPullServer;
        g_videoPullServer = nullptr;
    }

    void SetUp() override {
        // Clearing comes first because it would erase the environment entry stored next. That
        // entry in turn has to be in place before the launch command runs, so that requests go to
        // the local server.
        KTUserDefaults::standard().clear();
        KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey,
                                             g_videoPullServer->baseUrl());
        KOUserInfo::restoreShared();
        NetworkLaunch::shareLaunch()->executeCommand();
        KOUserInfo::userInfo()->setToken(QStringLiteral("tok"));
        KOUserInfo::userInfo()->setCurrDeviceModel(
            KOOvenDeviceModel::fromDictionary({{"did", "KRV1"}, {"device_status", 1}}));
        // The tests count calls, so whatever reached the server earlier must not be included.
        g_videoPullServer->clearCalls();
        // The first delivery is the value held at subscription, not a change. Skipping it leaves
        // exactly {true, false} for one request.
        bag += catalogue.videoPullUrlRequesting().signal().skip(1).subscribe(
            [this](const bool& on) { requesting << on; });
    }
    void TearDown() override {
        // The subscription writes into requesting, which is declared after the bag and so is
        // destroyed before it. Disposing here ends the subscription while the list still exists.
        bag.disposeAll();
        // The user object is shared by the whole process, so the oven and the token are taken out
        // again.
        KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
        KOUserInfo::userInfo()->setToken(QString());
    }

    void reply(const ShellScriptedServer::Reply& answer) {
        // The handler keeps its own copy of the answer, because it is called long after this
        // method has returned.
        g_videoPullServer->setHandler([answer](const ShellScriptedServer::Call&) { return answer; });
    }

    // Both members empty means that the execution ended with neither a value nor an error, which
    // is a legitimate outcome without an oven.
    struct Outcome {
        std::optional<bool> value;
        std::optional<KTError> error;
    };
    // Runs one execution to its end.
    Outcome run(const std::optional<QString>& input = std::nullopt) {
        Outcome outcome;
        KTDisposeBag local;
        auto& command = catalogue.queryVideoPullUrlCommand();
        // Subscribes before executing, so that a result delivered early is not missed.
        local += command.values().subscribe([&](const bool& v) { outcome.value = v; });
        local += command.errors().subscribe([&](const KTError& e) { outcome.error = e; });
        // Execution is expected to be accepted on every run, even when there is nothing to ask
        // for. A command left busy by the previous run would show up here.
        EXPECT_TRUE(command.execute(input));
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !command.executing().value(); }));
        // One more turn of the event loop lets deliveries still queued arrive before the outcome
        // is returned.
        QCoreApplication::processEvents();
        return outcome;
    }

    KOQuilOvenFunViewModel catalogue;
    KTDisposeBag bag;
    QList<bool> requesting;
};

} // namespace

TEST_F(VideoPullCommand, AsksForTheCurrentOvensAddressesAndKeepsThem) {
    reply(ShellScriptedServer::envelope(
        0, QStringLiteral("ok"),
        QJsonObject{{"rtmp_play_url", "rtmp://127.0.0.1/live/KRV1"}, {"ip_address", "203.0.113.5"}}));
    // Set beforehand so that the check at the end can show that a successful answer drops the old
    // thumbnail.
    catalogue.setVideoThumbImageURL(QStringLiteral("https://example.test/thumb.jpg"));
    const Outcome outcome = run();
    EXPECT_EQ(outcome.value, std::optional<bool>(true));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(requesting, (QList<bool>{true, false}));

    const auto calls = g_videoPullServer->callsTo(kVideoPullPath);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, QStringLiteral("GET"));
    EXPECT_EQ(calls[0].query.queryItemValue(QStringLiteral("did")), QStringLiteral("KRV1"));
    // The play address and the public address can each be read through two accessors, and after a
    // full answer both of a pair agree.
    EXPECT_EQ(catalogue.videoPullUrl(), QStringLiteral("rtmp://127.0.0.1/live/KRV1"));
    EXPECT_EQ(catalogue.rtmp_play_url(), QStringLiteral("rtmp://127.0.0.1/live/KRV1"));
    EXPECT_EQ(catalogue.pullLiveIp(), QStringLiteral("203.0.113.5"));
    EXPECT_EQ(catalogue.ip_address(), QStringLiteral("203.0.113.5"));
    EXPECT_TRUE(catalogue.videoThumbImageURL().isEmpty());

    // A given device id is asked for instead of the current oven's.
    run(QStringLiteral("KRV9"));
    // The log now holds two calls, so last() picks the one made with the given id.
    EXPECT_EQ(g_videoPullServer->callsTo(kVideoPullPath).last().query.queryItemValue(QStringLiteral("did")),
              QStringLiteral("KRV9"));
}

TEST_F(VideoPullCommand, AnswerWithoutPublicAddressKeepsTheHeldOneAndDeliversFalse) {
    catalogue.updatePullLiveIp(QStringLiteral("198.51.100.7"));
    reply(ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                        QJsonObject{{"rtmp_play_url", "rtmp://127.0.0.1/live/KRV1"}}));
    // The play address did arrive and is kept, yet the value is false: it tells whether a public
    // address came, not whether the request succeeded.
    EXPECT_EQ(run().value, std::optional<bool>(false));
    EXPECT_EQ(catalogue.videoPullUrl(), QStringLiteral("rtmp://127.0.0.1/live/KRV1"));
    // Here the two accessors part: pullLiveIp keeps the address held before, while ip_address is
    // empty because the answer had none.
    EXPECT_EQ(catalogue.pullLiveIp(), QStringLiteral("198.51.100.7"));
    EXPECT_TRUE(catalogue.ip_address().isEmpty());

    // Empty texts replace nothing.
    reply(ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                        QJsonObject{{"rtmp_play_url", ""}, {"ip_address", ""}}));
    // An empty text counts like a missing field: the value is false again and both held addresses
    // survive.
    EXPECT_EQ(run().value, std::optional<bool>(false));
    EXPECT_EQ(catalogue.videoPullUrl(), QStringLiteral("rtmp://127.0.0.1/live/KRV1"));
    EXPECT_EQ(catalogue.pullLiveIp(), QStringLiteral("198.51.100.7"));
}

TEST_F(VideoPullCommand, FailuresCarryTheServersTextForSomeoneElseWatching) {
    struct Case {
        QByteArray body;
        int code;
        QString text;
    };
    // The second case has an empty "msg", so the text must come from "message" instead. The other
    // two take it from "msg".
    const QList<Case> cases = {
        {R"({"code":202,"msg":"其他用户正在观看","data":null})", 202, QStringLiteral("其他用户正在观看")},
        {R"({"code":204,"msg":"","message":"其他用户正在开启直播","data":null})", 204,
         QStringLiteral("其他用户正在开启直播")},
        {R"({"code":10001,"msg":"参数错误","data":null})", 10001, QStringLiteral("参数错误")},
    };
    // A known address is put in place first, to show that a failure does not wipe it.
    catalogue.updateVideoPullUrl(QStringLiteral("rtmp://kept"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The list grows across the loop, so it is emptied to check each request's own pair of
        // changes.
        requesting.clear();
        // The HTTP status is 200 in each case; only the code inside the body marks the failure.
        reply(ShellScriptedServer::Reply{200, c.body});
        const Outcome outcome = run();
        EXPECT_FALSE(outcome.value);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // The server's text travels in the error's domain, so that is where a caller finds the
        // words to show.
        EXPECT_EQ(outcome.error->domain, c.text);
        EXPECT_EQ(requesting, (QList<bool>{true, false}));
        EXPECT_EQ(catalogue.videoPullUrl(), QStringLiteral("rtmp://kept"));
    }
}

TEST_F(VideoPullCommand, WithoutAnOvenNothingIsAskedAndTheCommandStaysUsable) {
    reply(ShellScriptedServer::envelope(0, QStringLiteral("ok"), QJsonObject{{"ip_address", "203.0.113.5"}}));
    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
    // With no current oven and no given id the command ends quietly: no value, no error, no call,
    // and the requesting flag never moves.
    Outcome outcome = run();
    EXPECT_FALSE(outcome.value);
    EXPECT_FALSE(outcome.error);
    // An empty id is treated like none at all.
    outcome = run(QString(""));
    EXPECT_FALSE(outcome.value);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(requesting.isEmpty());
    EXPECT_TRUE(g_videoPullServer->callsTo(kVideoPullPath).isEmpty());

    // A given id is enough without a current oven. The answer holds only "ip_address" and no play
    // address, and still delivers true. The single recorded call shows that the two runs above
    // sent nothing.
    EXPECT_EQ(run(QStringLiteral("KRV1")).value, std::optional<bool>(true));
    EXPECT_EQ(g_videoPullServer->callsTo(kVideoPullPath).size(), 1);
}
