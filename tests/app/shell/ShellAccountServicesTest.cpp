/*
 * Runs the account services of the app (user information, oven list, broker configuration,
 * sign-out, network prompt, version check, redirects) against scripted servers on this machine. A
 * test signs in, scripts replies by path, calls a service and waits for its callback, then checks
 * the callback's values, the session and the calls the server recorded. Requests take real time,
 * so tests wait for them with waitUntil(), while retry delays sit on a manual clock and run only
 * when a test advances it. The two servers live for the whole suite; the session, the defaults,
 * the clock and the presenter are set up again before each test.
 */
#include "ShellScriptedServer.h"
#include "ShellTestPresenter.h"

#include "binding/KODeviceSpecificationsController.h"
#include "mine/KOInfosEditViewModel.h"

#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "session/KRVConstant.h"
#include "session/KRVUrlCode.h"
#include "shell/ComponentLaunch.h"
#include "shell/NetworkLaunch.h"

#include <KPNetworkModule.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTPaths.h>
#include <KTPropertyList.h>
#include <KTReachability.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <TestSupport.h>

#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// These are the keys script() looks up, compared with the whole path of a call without its query.
// A mistyped path raises no error: the call falls through to the plain success reply, and the test
// then fails somewhere else.
const QString kInfos = QStringLiteral("/v1.0/users/infos");
const QString kList = QStringLiteral("/v1.0/users/user-bind/bind-device-list");
const QString kConfig = QStringLiteral("/v1.0/sys/config/infos");
const QString kLogout = QStringLiteral("/v1.0/users/logout");
const QString kUpgrade = QStringLiteral("/v1.0/apps/upgrade-detect");

// Both servers are created in SetUpTestSuite() and deleted in TearDownTestSuite(), so the helpers
// below may be used only from within a test of this fixture.
ShellScriptedServer* g_server = nullptr;
// Another host the app trusts as much as its own server (same certificate, another port).
ShellScriptedServer* g_elsewhere = nullptr;

// Two ovens, of which the tests expect the first to become the session's current one. The second
// has nothing but its id, and comparing the cache with this whole array shows that the list is
// stored as received, not cut down to the chosen oven.
QJsonArray ovenList(const QString& firstDid) {
    return QJsonArray{QJsonObject{{"did", firstDid}, {"custom_device_name", "Oven"}, {"device_status", 1}},
                      QJsonObject{{"did", "second"}}};
}

// param_value is JSON text inside a string, not a nested object, and the port in it is text as
// well. For "broker-a" it reads {"host":"broker-a","port":"1883"}.
QJsonArray brokerConfig(const QString& host) {
    return QJsonArray{QJsonObject{
        {"type", "APP"}, {"param_value", QStringLiteral("{\"host\":\"%1\",\"port\":\"1883\"}").arg(host)}}};
}

// Routes by path; a path without a script answers success with no data.
using Routes = QMap<QString, ShellScriptedServer::Reply>;
// Replaces the whole handler, so routes from an earlier call are gone: a test that needs two paths
// scripted at once must pass both in one map. The handler keeps its own copy of the map, which
// lets callers pass a temporary.
void script(const Routes& routes) {
    g_server->setHandler([routes](const ShellScriptedServer::Call& call) {
        return routes.value(call.path, ShellScriptedServer::envelope(0, QStringLiteral("ok")));
    });
}

// A failure told in the service's own envelope by a non-zero code. Tests that need an error page
// or a bare HTTP status build the Reply themselves.
ShellScriptedServer::Reply failure(int code, const QString& msg) {
    return ShellScriptedServer::envelope(code, msg);
}

// Stands in for the desktop's URL handler.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    // QDesktopServices calls the handler by its name through the meta-object system, with the
    // address as the one QUrl argument. Renaming this method, or dropping Q_INVOKABLE, would
    // compile and then leave the list empty at run time.
    Q_INVOKABLE void open(const QUrl& url) { urls.append(url); }
};

// Shared state is the main hazard here: session, user defaults, secret store, network module and
// scheduler are all process-wide. SetUp() therefore puts each of them into a known state instead
// of relying on the test before it to have tidied up.
class ShellAccountServices : public ::testing::Test {
protected:
    // The first server has to be running before the second, which is started from it so that the
    // two share a certificate. The local environment is written once for the suite, after the
    // server has started.
    static void SetUpTestSuite() {
        g_server = new ShellScriptedServer;
        ASSERT_TRUE(g_server->start());
        ASSERT_TRUE(g_server->writeLocalEnvironment());
        g_elsewhere = new ShellScriptedServer;
        ASSERT_TRUE(g_elsewhere->start(g_server));
    }
    // Deleted in the reverse order of their start, since the second server was started from the
    // first. Both pointers are set back to null so that none is left dangling.
    static void TearDownTestSuite() {
        delete g_elsewhere;
        g_elsewhere = nullptr;
        delete g_server;
        g_server = nullptr;
    }

    // The order matters. The manual clock comes first, so delays asked for by the later steps land
    // on it. The server's address is written after clear(), which would erase it, and before the
    // network launch. The stored token is removed before restoreShared(), so the session read back
    // is signed out. The recorded calls are cleared last, so a request made during the launch is
    // not counted in a test.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        presenter = ShellTestPresenter::install();
        KTUserDefaults::standard().clear();
        KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, g_server->baseUrl());
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        NetworkLaunch::shareLaunch()->executeCommand();
        g_server->clearCalls();
        g_elsewhere->clearCalls();
        script({});
    }
    // The presenter and the clock are installed globally but belong to one test; removing them
    // keeps later code from reaching this test's dialogs or its stopped clock.
    void TearDown() override {
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
    }

    // Signs in without any request, always with the token "tok", and caches the session so that
    // restoreShared() can read it back. An empty member id gives a session that has a token but no
    // account yet. Calling it again switches accounts without a sign-out, and whatever the earlier
    // account cached stays where it is.
    static void signIn(const QString& member = QStringLiteral("42")) {
        KOUserInfo* info = KOUserInfo::userInfo();
        info->setToken(QStringLiteral("tok"));
        info->setMember_id(member);
        KOUserInfo::cacheInfo(info);
    }

    // True once no request is in flight and n delayed retries wait on the clock (a request in
    // flight has a time-out of its own on the clock).
    bool waitForRetries(int n) const {
        // The count must match exactly, so a delay the test did not expect makes this time out and
        // return false, as does a retry that was never scheduled. Waiting for the requests to
        // finish first keeps a request's own time-out from being taken for a retry.
        return KTTestSupport::waitUntil([this, n] {
            return KPNetworkModule::shareModule()->runningRequestIDs().isEmpty() &&
                   clock->pendingCount() == n;
        });
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<ShellTestPresenter> presenter;
};

// The defaults look like a failure, so a test that expects one must check calls as well; otherwise
// a callback that never ran would pass.
struct ListResult {
    int calls = 0;
    bool success = false;
    bool hasOvens = false;
    QString message;
};

// The block keeps a reference to r, so the result must outlive the request. Counting the calls,
// not just noting one, lets a test see that the first failure before a retry was not reported.
KOLoginModViewModel::DeviceListBlock record(ListResult& r) {
    return [&r](bool success, bool hasOvens, const QString& message) {
        ++r.calls;
        r.success = success;
        r.hasOvens = hasOvens;
        r.message = message;
    };
}

} // namespace

TEST_F(ShellAccountServices, UserInformationNeedsAToken) {
    bool called = false;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool, bool, bool, const QString&, const QString&) { called = true; });
    // The condition can never hold, so this just keeps the event loop turning for 200 ms, long
    // enough for a request sent in error to reach the server and be recorded.
    KTTestSupport::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
    EXPECT_TRUE(g_server->calls().isEmpty());
}

// Even a whole session, with token and member id, ends when the service itself answers with an
// error code.
TEST_F(ShellAccountServices, FailedUserInformationEndsTheSession) {
    signIn();
    script({{kInfos, failure(500, QStringLiteral("服务异常"))}});
    int calls = 0;
    // The list message starts as "unset", so finding it empty proves that the callback passed an
    // empty text, not that it was left alone.
    QString message, listMessage = QStringLiteral("unset");
    bool ok = true;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool s, bool l, bool h, const QString& m, const QString& lm) {
            ++calls;
            // One flag stands for three: it is false only if the information, the list and the
            // ovens were all reported as missing.
            ok = s || l || h;
            message = m;
            listMessage = lm;
        });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, QStringLiteral("服务异常"));
    EXPECT_EQ(listMessage, QStringLiteral(""));
    EXPECT_FALSE(KOUserInfo::isLogin());
}

// Only the server's refusal ends a whole session; a session not yet whole (right after the
// sign-in answer) ends on any failure, so no token without its account is kept.
TEST_F(ShellAccountServices, UserInformationFailureEndsTheSessionWhenRefusedOrNotYetWhole) {
    // The HTTP status says success, yet the body is no answer of the service. It has to be treated
    // like a gateway's error page: neither as a success nor as a refusal.
    const ShellScriptedServer::Reply page{200, "<html><body>Sign in to the hotspot</body></html>",
                                          "text/html"};
    const ShellScriptedServer::Reply badGateway{502, "<html><body>502 Bad Gateway</body></html>",
                                                "text/html"};
    const ShellScriptedServer::Reply unavailable{503, "<html><body>503 Service Unavailable</body></html>",
                                                 "text/html"};
    // Gateways that write their error pages in JSON, in the service's own shape.
    const ShellScriptedServer::Reply jsonBadGateway{502, R"({"code":502,"msg":"Bad Gateway"})",
                                                    "application/json"};
    const ShellScriptedServer::Reply jsonTimeOut{504, R"({"code":504,"msg":"Gateway Timeout"})",
                                                 "application/json"};
    // A "success" that names no member leaves nothing to sign in with: the message it carries is
    // not a failure's.
    const ShellScriptedServer::Reply noMember =
        ShellScriptedServer::envelope(0, QStringLiteral("请求成功"), QJsonObject{{"nick_name", "Ann"}});
    const ShellScriptedServer::Reply noData{200, R"({"code":0,"msg":"请求成功","data":null})"};
    // whole chooses the member id the session starts with, "42" or none. signedInAfter is checked
    // twice, on the live session and on the one read back from storage.
    struct Case {
        const char* name;
        ShellScriptedServer::Reply reply;
        bool whole;
        bool signedInAfter;
        const char* message = nullptr; // the failure's text, when the row fixes it
    };
    // Most replies appear twice, since the same answer can have two outcomes. The proxy's 502
    // keeps a session with member 42 but ends one without an id, while the refusal 10001 ends
    // both. The JSON 502 and 504 carry a non-zero code just as a refusal does and still keep the
    // session, so the code in the body alone must not decide.
    const Case cases[] = {
        {"refused, whole", failure(10001, QStringLiteral("参数格式错误")), true, false},
        {"refused, just signed in", failure(10001, QStringLiteral("参数格式错误")), false, false},
        {"a proxy's 502, whole", badGateway, true, true},
        {"a proxy's 502, just signed in", badGateway, false, false},
        {"a proxy's 503, whole", unavailable, true, true},
        {"a proxy's 503, just signed in", unavailable, false, false},
        {"a proxy's JSON 502, whole", jsonBadGateway, true, true},
        {"a gateway's JSON 504, whole", jsonTimeOut, true, true},
        {"an HTML page with 200, whole", page, true, true},
        {"an HTML page with 200, just signed in", page, false, false},
        {"a success without the member's id, just signed in", noMember, false, false, "网络错误"},
        {"a success without data, just signed in", noData, false, false, "网络错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left behind, since several rows end signed in and the next
        // must not start with their account.
        KOUserInfo::userInfo()->clearInfoCompletion({});
        signIn(c.whole ? QStringLiteral("42") : QString());
        script({{kInfos, c.reply}});
        int calls = 0;
        bool ok = true;
        QString message;
        KOLoginModViewModel::getuserInfoCallback(
            [&](bool s, bool l, bool h, const QString& m, const QString&) {
                ++calls;
                ok = s || l || h;
                message = m;
            });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(message.isEmpty());
        // In the rows that fix a text the server's own message says the request succeeded, and its
        // code is 0. The callback must report the general network error in its place.
        if (c.message) {
            EXPECT_EQ(message, QString::fromUtf8(c.message));
        }
        EXPECT_EQ(KOUserInfo::isLogin(), c.signedInAfter);
        // What the next start reads back.
        KOUserInfo::restoreShared();
        EXPECT_EQ(KOUserInfo::isLogin(), c.signedInAfter);
        // Checking the id too shows that the stored session is kept or dropped as a whole: 42
        // along with the token, or neither.
        EXPECT_EQ(KOUserInfo::userInfo()->member_id(), c.signedInAfter ? QStringLiteral("42") : QString());
        // The calls are not cleared between rows, so this covers all rows so far. The oven list
        // has no script here and would answer with success, so a request for it after failed
        // information would go unnoticed without this check.
        EXPECT_TRUE(g_server->callsTo(kList).isEmpty());
    }
}

TEST_F(ShellAccountServices, UserInformationThenOvensIntoTheSession) {
    signIn();
    // The information carries a token of its own, "not-this". The session must take over the name
    // from this reply but keep the token it signed in with, or every later request would go out
    // with the wrong one.
    script({{kInfos, ShellScriptedServer::envelope(0, QStringLiteral("info ok"),
                                                   QJsonObject{{"id", "42"},
                                                               {"nick_name", "Ann"},
                                                               {"token", "not-this"},
                                                               {"phone", "13800000000"},
                                                               {"status", 1}})},
            {kList, ShellScriptedServer::envelope(0, QStringLiteral("list ok"),
                                                  ovenList(QStringLiteral("oven-1")))}});
    int posted = 0;
    // The observer's block refers to the local counter, so it is removed as soon as the callback
    // has run, before the test goes on to ask for the list again.
    const KTObserverToken token = KTNotificationCenter::defaultCenter().addObserver(
        KOLoginModViewModel::LoginSuccessNotification, nullptr, [&](const KTNotification&) { ++posted; });
    int calls = 0;
    bool s = false, l = false, h = false;
    QString m, lm;
    KOLoginModViewModel::getuserInfoCallback([&](bool a, bool b, bool c, const QString& d, const QString& e) {
        ++calls;
        // The flags arrive in the order information succeeded, list succeeded, list has ovens; the
        // two messages belong to the first two of these.
        s = a, l = b, h = c, m = d, lm = e;
    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    KTNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(s && l && h);
    EXPECT_EQ(m, QStringLiteral("info ok"));
    EXPECT_EQ(lm, QStringLiteral("list ok"));
    EXPECT_EQ(posted, 1);
    KOUserInfo* info = KOUserInfo::userInfo();
    EXPECT_EQ(info->token(), QStringLiteral("tok"));
    EXPECT_EQ(info->nick_name(), QStringLiteral("Ann"));
    ASSERT_TRUE(info->currDeviceModel());
    EXPECT_EQ(info->currDeviceModel()->did(), QStringLiteral("oven-1"));
    // Both getters must return the very same record, not two equal ones, so that a change made
    // through one shows through the other.
    EXPECT_EQ(info->deviceModel(), info->currDeviceModel());
    const QList<ShellScriptedServer::Call> list = g_server->callsTo(kList);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].method, QStringLiteral("GET"));
    EXPECT_EQ(list[0].query.queryItemValue(QStringLiteral("userId")), QStringLiteral("42"));
    EXPECT_EQ(list[0].headers.value(QStringLiteral("token")), QStringLiteral("tok"));
    // The list is also cached for this account, whole and as received; this is what a later failed
    // request falls back on.
    EXPECT_EQ(KOLoginModViewModel::parseBindDeviceData().toArray(), ovenList(QStringLiteral("oven-1")));

    // The next list keeps the session's record when its first oven is the same one.
    const KOOvenDeviceModelPtr kept = info->deviceModel();
    ListResult again;
    KOLoginModViewModel::getDeviceListCallback(false, record(again));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return again.calls > 0; }));
    // The record itself must survive, not just its id: code that holds on to the current oven
    // would otherwise go on with an object the session no longer uses.
    EXPECT_EQ(info->deviceModel(), kept);
}

// A null list with code 0 counts as success without ovens. The session keeps the oven "old" it
// already had, and nothing is written to the cache, so an empty answer cannot wipe out an earlier
// choice or a stored list.
TEST_F(ShellAccountServices, EmptyListLeavesTheSessionAlone) {
    signIn();
    KOUserInfo::userInfo()->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "old"}}));
    script({{kList, ShellScriptedServer::Reply{200, R"({"code":0,"msg":"none","data":null})"}}});
    ListResult r;
    KOLoginModViewModel::getDeviceListCallback(false, record(r));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return r.calls > 0; }));
    EXPECT_TRUE(r.success);
    EXPECT_FALSE(r.hasOvens);
    EXPECT_EQ(r.message, QStringLiteral("none"));
    EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->did(), QStringLiteral("old"));
    EXPECT_FALSE(KTUserDefaults::standard().contains(KRVConstant::USERDEFAUITS_DEVICE_DATA()));
}

// With false as the first argument the failure goes straight to the callback. The clock is never
// advanced here, so an answer that waited for a retry would not arrive and the wait would fail.
TEST_F(ShellAccountServices, ListFailureWithoutRetryReportsAtOnce) {
    signIn();
    script({{kList, failure(9, QStringLiteral("list failed"))}});
    ListResult r;
    KOLoginModViewModel::getDeviceListCallback(false, record(r));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return r.calls > 0; }));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("list failed"));
    EXPECT_EQ(g_server->callsTo(kList).size(), 1);
}

TEST_F(ShellAccountServices, ListRetriesOnceThenReportsTheFailureWithTheAccountsOwnCache) {
    signIn(QStringLiteral("42"));
    // The cache is filled first, as an earlier successful list would have done. It is stored for
    // the account signed in at the time, so signIn() has to come before it.
    KOLoginModViewModel::saveBindDecicesData(ovenList(QStringLiteral("cached-oven")));
    script({{kList, failure(9, QStringLiteral("list failed"))}});
    ListResult r;
    KOLoginModViewModel::getDeviceListCallback(true, record(r));
    ASSERT_TRUE(waitForRetries(1));
    // The first failure stays silent: the caller hears nothing until the retry has been answered
    // too.
    EXPECT_EQ(r.calls, 0);
    // Stops one millisecond before the retry is due. The short wait that follows gives a request
    // sent too early time to arrive, so the count of one is meaningful; the last millisecond then
    // releases the second request.
    clock->advance(KOLoginModViewModel::RetryDelayMs - 1);
    KTTestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(g_server->callsTo(kList).size(), 1);
    clock->advance(1);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return r.calls > 0; }));
    EXPECT_EQ(g_server->callsTo(kList).size(), 2);
    // The failure is still reported as a failure, although the session now has the cached oven.
    // Callers therefore learn of the ovens from the session here, not from the success flag.
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("list failed"));
    ASSERT_TRUE(KOUserInfo::userInfo()->currDeviceModel());
    EXPECT_EQ(KOUserInfo::userInfo()->currDeviceModel()->did(), QStringLiteral("cached-oven"));
}

// Caches for member 7 are in place when member 42 signs in. Both the direct readers and the
// fallback after failed requests must treat them as absent, or one account would be given
// another's ovens and broker.
TEST_F(ShellAccountServices, AnotherAccountsCacheIsNeverUsed) {
    signIn(QStringLiteral("7"));
    KOLoginModViewModel::saveBindDecicesData(ovenList(QStringLiteral("sevens-oven")));
    KOLoginModViewModel::saveMqttConfigData(brokerConfig(QStringLiteral("sevens-broker")));
    // Another account signs in on this phone without a sign-out in between.
    signIn(QStringLiteral("42"));
    // Read before any request is made: the caches already count as missing because the account
    // differs, not because a failed request cleared them.
    EXPECT_TRUE(KOLoginModViewModel::parseBindDeviceData().isUndefined());
    EXPECT_TRUE(KOLoginModViewModel::parseeMqttConfigData().isUndefined());
    script({{kList, failure(9, QStringLiteral("list failed"))},
            {kConfig, failure(9, QStringLiteral("config failed"))}});
    ListResult r;
    KOLoginModViewModel::getDeviceListCallback(true, record(r));
    int configCalls = 0;
    // Starts as true, so the false expected at the end must have come from the callback.
    bool configSuccess = true;
    QJsonValue configData;
    KOLoginModViewModel::getMqttConfigWithCallback(
        true, [&](bool s, qint64, const QJsonValue& data, const QString&) {
            ++configCalls;
            configSuccess = s;
            configData = data;
        });
    // Both first failures have arrived once both retries wait on the clock.
    ASSERT_TRUE(waitForRetries(2));
    // One step releases both retries. The clock has not moved since they were scheduled, so both
    // fall due after the same delay.
    clock->advance(KOLoginModViewModel::RetryDelayMs);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return r.calls > 0 && configCalls > 0; }));
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    EXPECT_FALSE(configSuccess);
    EXPECT_TRUE(configData.isUndefined() || configData.isNull());
}

TEST_F(ShellAccountServices, BrokerConfigurationIsCachedAndFallsBackForItsAccount) {
    signIn();
    script({{kConfig, ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                                    brokerConfig(QStringLiteral("broker-a")))}});
    int calls = 0;
    bool success = false;
    QJsonValue data;
    // One block serves both requests, and each call overwrites success and data. The running count
    // tells the answers apart: the first wait looks for 1, the second for 2.
    auto block = [&](bool s, qint64, const QJsonValue& d, const QString&) {
        ++calls;
        success = s;
        data = d;
    };
    KOLoginModViewModel::getMqttConfigWithCallback(true, block);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(success);
    EXPECT_EQ(data.toArray(), brokerConfig(QStringLiteral("broker-a")));
    EXPECT_EQ(g_server->callsTo(kConfig).first().query.queryItemValue(QStringLiteral("type")),
              QStringLiteral("APP"));
    EXPECT_EQ(KOLoginModViewModel::parseeMqttConfigData().toArray(),
              brokerConfig(QStringLiteral("broker-a")));

    // The same request now fails, so whatever data the second answer holds can only come from what
    // the first one cached.
    script({{kConfig, failure(9, QStringLiteral("config failed"))}});
    KOLoginModViewModel::getMqttConfigWithCallback(true, block);
    ASSERT_TRUE(waitForRetries(1));
    clock->advance(KOLoginModViewModel::RetryDelayMs);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls == 2; }));
    // Failure and usable data come together: success tells whether the server answered, while data
    // still holds the account's last known configuration. A caller that looks only at the flag
    // would miss it.
    EXPECT_FALSE(success);
    EXPECT_EQ(data.toArray(), brokerConfig(QStringLiteral("broker-a")));
}

TEST_F(ShellAccountServices, SignOutAndOutsideAccounts) {
    signIn();
    // The sign-out reply has an error code but no message, so the callback has to supply the
    // general network error text. Both paths go into one map because a second script() call would
    // drop the first.
    script({{kLogout, ShellScriptedServer::Reply{200, R"({"code":7})"}},
            {QStringLiteral("/v1.0/users/third/bind-third"), failure(60015, QStringLiteral("confirm"))}});
    int calls = 0;
    QString message;
    bool success = true;
    KOLoginModViewModel::loginOutWithCallback([&](bool s, const QString& m) {
        ++calls;
        success = s;
        message = m;
    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    EXPECT_FALSE(success);
    EXPECT_EQ(message, QStringLiteral("网络错误"));
    EXPECT_EQ(g_server->callsTo(kLogout).first().method, QStringLiteral("DELETE"));
    EXPECT_TRUE(KOUserInfo::isLogin()); // the caller clears the session

    qint64 code = 0;
    // The service's own code must reach the caller unchanged, next to the message: 60015 comes
    // back as a failure the caller can tell from others.
    KOLoginModViewModel::bindPhoneNumWithOpenId(QStringLiteral("open"), ThirdLoginTypeApple, true,
                                                [&](bool s, qint64 c, const QJsonValue&, const QString& m) {
                                                    ++calls;
                                                    success = s;
                                                    code = c;
                                                    message = m;
                                                });
    // The counter goes on from the sign-out, which left it at 1, so this waits for the second
    // answer.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 1; }));
    EXPECT_FALSE(success);
    EXPECT_EQ(code, 60015);
    EXPECT_EQ(message, QStringLiteral("confirm"));
    // The comparisons check the JSON kind as well as the value: the flag has to be a boolean and
    // the type the number 2, not the text "2".
    const QJsonObject body = g_server->callsTo(QStringLiteral("/v1.0/users/third/bind-third")).first().body;
    EXPECT_EQ(body.value(QStringLiteral("login_confirm_flag")), QJsonValue(true));
    EXPECT_EQ(body.value(QStringLiteral("third_type")), QJsonValue(2));
    EXPECT_EQ(body.value(QStringLiteral("third_code")), QJsonValue(QStringLiteral("open")));
}

// The prompt reads the status the start-up command published, not the monitor's own.
TEST_F(ShellAccountServices, NetworkPromptWhileUnknownOrOff) {
    // The monitor is set to the opposite of what is published, here and again before the second
    // loop. Code that read the monitor would show no prompt in the first loop and would show one
    // in the second.
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    for (int status : {NetworkStatusUnknown, NetworkStatusNotReachable}) {
        ComponentLaunch::shareLaunch()->setNetworkStatus(status);
        bool called = false;
        presenter->dialogs.clear();
        KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([&] { called = true; });
        // While the network is unknown or off, the action is held back and the question is shown
        // in its place.
        EXPECT_FALSE(called);
        ASSERT_EQ(presenter->dialogs.size(), 1);
        EXPECT_EQ(presenter->dialogs[0].title, QStringLiteral("检测到当前网络未打开"));
        EXPECT_EQ(presenter->dialogs[0].message, QStringLiteral("是否打开网络进行刷新"));
        EXPECT_EQ(presenter->dialogs[0].buttons, (QStringList{"取消", "确定"}));
        // The second button, 确定, opens the system settings. It is pressed once for each of the two
        // statuses, which gives the count of 2 checked after the loop.
        presenter->press(0, 1);
    }
    EXPECT_EQ(presenter->settingsOpened, 2);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    for (int status : {NetworkStatusCellular, NetworkStatusWiFi}) {
        ComponentLaunch::shareLaunch()->setNetworkStatus(status);
        presenter->dialogs.clear();
        bool called = false;
        KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([&] { called = true; });
        EXPECT_TRUE(called);
        EXPECT_TRUE(presenter->dialogs.isEmpty());
    }
}

// One long run through the update modes, in which each part relies on the one before having left
// no dialogs. Each part scripts a reply, runs the check and waits for dialogs or for the finish
// notification, which stands for the moment the oven's messages may come in.
TEST_F(ShellAccountServices, VersionCheckPrompts) {
    OpenedUrls opened;
    // Addresses of both schemes are caught here, so no browser opens during the test and a wrongly
    // opened http address is recorded too.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &opened, "open");
    int finished = 0;
    const KTObserverToken token = KTNotificationCenter::defaultCenter().addObserver(
        KOLoginUtil::CheckVersionFinishNotification, nullptr, [&](const KTNotification&) { ++finished; });

    // Offered update with no prompt of the server's own: both dialogs, two notifications.
    script(
        {{kUpgrade, ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                                  QJsonObject{{"upgrade_mode", 1},
                                                              {"upgrade_prompt", ""},
                                                              {"url", "https://apps.example.com/korvel"}})}});
    KOLoginUtil::checkVersion();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return presenter->dialogs.size() == 2; }));
    const QString content = QStringLiteral("App当前版本较低，可能会影响某些功能使用，是否立即更新");
    // The status dialog comes first and the option dialog second, both with the same text because
    // the server's own prompt is empty. The indexes used for the presses below depend on this
    // order.
    EXPECT_EQ(presenter->dialogs[0].kind, QStringLiteral("status"));
    EXPECT_EQ(presenter->dialogs[0].title, QStringLiteral("发现新版本"));
    EXPECT_EQ(presenter->dialogs[0].message, content);
    EXPECT_EQ(presenter->dialogs[0].buttons, QStringList{"知道了"});
    EXPECT_EQ(presenter->dialogs[1].kind, QStringLiteral("option"));
    EXPECT_EQ(presenter->dialogs[1].message, content);
    EXPECT_EQ(presenter->dialogs[1].buttons, (QStringList{"暂不更新", "立即更新"}));
    EXPECT_EQ(presenter->dialogs[1].optionButtons[1].color, QColor(255, 63, 0));
    const QJsonObject sent = g_server->callsTo(kUpgrade).first().body;
    EXPECT_EQ(sent.value(QStringLiteral("current_type")), QJsonValue(1));
    // An answered dialog leaves the presenter's list, so the second one is pressed first; the
    // other way round it would have moved to index 0. Each dialog posts one notification when it
    // is answered, which makes two.
    presenter->press(1, 1);
    presenter->press(0, 0);
    EXPECT_EQ(finished, 2);
    // Only the update button of the option dialog opens the address; acknowledging the status
    // dialog adds no second entry.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://apps.example.com/korvel"))});

    // No mode at all is an offered update; a server prompt replaces the text.
    script({{kUpgrade, ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                                     QJsonObject{{"upgrade_prompt", "新功能"}})}});
    KOLoginUtil::checkVersion();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return presenter->dialogs.size() == 2; }));
    EXPECT_EQ(presenter->dialogs[0].title, QStringLiteral("发现新版本"));
    EXPECT_EQ(presenter->dialogs[0].message, QStringLiteral("新功能"));
    presenter->dialogs.clear();

    // A null or non-numeric mode is no mode either: an offered update, never the required one
    // (whose dialog would keep the oven's messages out for the whole run).
    for (const QJsonValue& mode : {QJsonValue(QJsonValue::Null), QJsonValue("soon"), QJsonValue(false),
                                   QJsonValue(QJsonArray{0}), QJsonValue(QJsonObject{})}) {
        // Some of these values would turn into 0, the required mode, if they were simply
        // converted: false does. The code has to check the kind of the value before it uses the
        // number.
        finished = 0;
        script({{kUpgrade, ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                                         QJsonObject{{"upgrade_mode", mode}})}});
        KOLoginUtil::checkVersion();
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return presenter->dialogs.size() == 2; })) << mode.type();
        EXPECT_EQ(presenter->dialogs[0].title, QStringLiteral("发现新版本")) << mode.type();
        presenter->press(0, 0);
        // Only one of the two dialogs has been answered, so there is one notification; the other
        // is dropped by clearing the list.
        EXPECT_EQ(finished, 1) << mode.type();
        presenter->dialogs.clear();
    }

    // Any mode other than 0 and 1 needs no dialog and lets the oven's messages in at once.
    for (const QJsonValue& mode : {QJsonValue(2), QJsonValue(-1), QJsonValue("3")}) {
        finished = 0;
        script({{kUpgrade, ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                                         QJsonObject{{"upgrade_mode", mode}})}});
        KOLoginUtil::checkVersion();
        // There is no dialog to wait for here, so the notification is the signal. The text "3"
        // counts as a number and lands in this group, whereas "soon" above was treated as no mode
        // at all.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return finished == 1; }))
            << mode.toVariant().toString().toStdString();
        EXPECT_TRUE(presenter->dialogs.isEmpty());
    }

    // Required update: one dialog, never a notification; an http address is not opened.
    finished = 0;
    // The https address from the first part is still in the list and would spoil the check that
    // nothing was opened.
    opened.urls.clear();
    script({{kUpgrade, ShellScriptedServer::envelope(
                           0, QStringLiteral("ok"),
                           QJsonObject{{"upgrade_mode", 0}, {"url", "http://apps.example.com/x"}})}});
    KOLoginUtil::checkVersion();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return presenter->dialogs.size() == 1; }));
    EXPECT_EQ(presenter->dialogs[0].title, QStringLiteral("App当前版本过低"));
    EXPECT_EQ(presenter->dialogs[0].buttons, QStringList{"立即更新"});
    presenter->press(0, 0);
    EXPECT_TRUE(opened.urls.isEmpty());
    // The count stays at 0 even after the button was pressed: answering a required update does not
    // let the oven's messages in.
    EXPECT_EQ(finished, 0);

    // A failed check shows nothing and lets the device link go on.
    script({{kUpgrade, failure(500, QStringLiteral("down"))}});
    // The counter is still 0 from the required update, so reaching 1 can only be the doing of this
    // failed check.
    KOLoginUtil::checkVersion();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return finished == 1; }));
    EXPECT_TRUE(presenter->dialogs.isEmpty());

    // The observer refers to the local counter and both handlers point at the local opened, so all
    // of them must be taken off before the test returns. The handlers are global and would
    // otherwise reach a destroyed object in a later test.
    KTNotificationCenter::defaultCenter().removeObserver(token);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

namespace {

// A redirect is a bare status with a Location header; its short text body is in no envelope, so a
// client that stopped here could not take it for a success.
ShellScriptedServer::Reply redirectTo(int status, const QString& target) {
    return ShellScriptedServer::Reply{status, "moved", "text/plain", {{"Location", target.toUtf8()}}};
}

// The other host answers as a hostile or merely unrelated server would: with a token of its
// own, a refusal, or an envelope that looks like success.
void scriptElsewhere() {
    g_elsewhere->setHandler([](const ShellScriptedServer::Call& call) {
        if (call.path == QStringLiteral("/token")) {
            auto reply = ShellScriptedServer::envelope(0, QStringLiteral("ok"));
            // This is the header under which the app sends its own session token. If an answer
            // from this host were let through, the token checks in the redirect test would find
            // "elsewhere-token" in place of "tok".
            reply.headers.append(qMakePair(QByteArray("token"), QByteArray("elsewhere-token")));
            return reply;
        }
        if (call.path == QStringLiteral("/forbidden"))
            return ShellScriptedServer::Reply{403, "<html>link expired</html>", "text/html"};
        return ShellScriptedServer::envelope(0, QStringLiteral("ok"));
    });
}

// The app's server moves whatever is asked of /moved to the address the query names, with the
// status it names.
void scriptRedirects() {
    // Replaces the fixture's routes. The prefix test lets /moved/Manual.pdf take the same way as
    // /moved. Everything else, /landed included, answers with "here" as its data, which is how a
    // test recognises that a redirect was followed to its end.
    g_server->setHandler([](const ShellScriptedServer::Call& call) {
        if (call.path.startsWith(QStringLiteral("/moved")))
            return redirectTo(call.query.queryItemValue(QStringLiteral("status")).toInt(),
                              call.query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
        // The upload has a fixed path and cannot name its target in a query, so its redirect is
        // built in. A 308 tells the client to repeat the same method with the same body, which
        // would carry the picture along.
        if (call.path == KRVUrlCode::m_users_modify_photo())
            return redirectTo(308, g_elsewhere->baseUrl() + QStringLiteral("/photo"));
        return ShellScriptedServer::envelope(0, QStringLiteral("ok"), QStringLiteral("here"));
    });
}

// The target is an address inside the query of another address, so it is percent-encoded first;
// otherwise an & or # of its own could cut it short. The handler reads it back fully decoded. For
// 302 the query holds status=302 and the target under "to", behind whichever path is given.
QString movedPath(int status, const QString& to, const QString& path = QStringLiteral("/moved")) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("status"), QString::number(status));
    query.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(to)));
    return path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

} // namespace

// The module speaks for the session, so a redirect takes it nowhere but its own server: whatever
// a redirect to another place points at never sees the session's headers or the POST body, and
// nothing it could answer (a token, a refusal) reaches the session.
TEST_F(ShellAccountServices, RedirectsToAnotherPlaceGoNowhereAndLeaveTheSessionAlone) {
    signIn();
    scriptRedirects();
    scriptElsewhere();
    // A plain HTTP listener: a redirect from HTTPS may not go there either.
    QTcpServer plain;
    // Counts connections, not requests, so even an attempt that sends no data is noticed. It is
    // never reset, and each row expects it to be still 0.
    int plainConnections = 0;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            ++plainConnections;
            socket->deleteLater();
        }
    });
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    const QString elsewhere = g_elsewhere->baseUrl();
    // The system picks the port when listen() runs, so this address can be built only after that
    // call.
    const QString http = QStringLiteral("http://127.0.0.1:%1/app/echo").arg(plain.serverPort());

    // sameOrigin is also the expected result: only the row that stays on the app's server may
    // succeed. Between them the rows cover a plain GET, a POST whose body a 307 would repeat, a
    // host that sends a token, one that refuses, and a step down from https to http.
    struct Row {
        const char* name;
        QString path; // on the app's server
        RequestMethod method;
        bool sameOrigin;
    } rows[] = {
        {"302 GET to another host", movedPath(302, elsewhere + QStringLiteral("/echo")), RequestMethodGet,
         false},
        {"307 POST to another host", movedPath(307, elsewhere + QStringLiteral("/echo")), RequestMethodPost,
         false},
        {"the other host sends a token", movedPath(302, elsewhere + QStringLiteral("/token")),
         RequestMethodGet, false},
        {"the other host refuses", movedPath(302, elsewhere + QStringLiteral("/forbidden")), RequestMethodGet,
         false},
        {"https to http", movedPath(302, http), RequestMethodGet, false},
        {"302 on the same server", movedPath(302, g_server->baseUrl() + QStringLiteral("/landed")),
         RequestMethodGet, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the app server's calls are cleared between rows. The other host's record is left to
        // build up, because it has to stay empty through the whole loop.
        g_server->clearCalls();
        KPNetworkRequest request;
        request.setBaseURL(g_server->baseUrl());
        request.setRequestURL(row.path);
        request.setRequestMethod(row.method);
        // Gives the redirected POST a body. A 307 keeps the method and the body, so following it
        // would hand this parameter to the other host.
        if (row.method == RequestMethodPost)
            request.setNormalParams({{QStringLiteral("secret"), QStringLiteral("body")}});
        std::optional<KPNetworkResponse> response;
        int answers = 0;
        KPNetworkModule::shareModule()->sendRequest(&request, [&](const KPNetworkResponse& r) {
            response = r;
            ++answers;
        });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return answers > 0; }));
        // Keeps the loop running after the first answer, so that a second callback or a late
        // connection to another host shows up before the checks.
        KTTestSupport::waitUntil([] { return false; }, 100);
        EXPECT_EQ(answers, 1);
        EXPECT_TRUE(g_elsewhere->calls().isEmpty()) << "the other host was contacted";
        EXPECT_EQ(plainConnections, 0);
        EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("tok"));
        EXPECT_TRUE(KOUserInfo::isLogin());
        // A redirect that is not followed must still be answered, and as a failure, so the caller
        // is not left waiting.
        EXPECT_EQ(response->isSuccess(), row.sameOrigin);
        if (row.sameOrigin) {
            const QList<ShellScriptedServer::Call> landed = g_server->callsTo(QStringLiteral("/landed"));
            ASSERT_EQ(landed.size(), 1);
            // Following a redirect within the same server keeps the session's header, so the
            // request that lands there is still made as the signed-in user.
            EXPECT_EQ(landed[0].headers.value(QStringLiteral("token")), QStringLiteral("tok"));
            EXPECT_EQ(response->content().toObject().value(QStringLiteral("data")).toString(),
                      QStringLiteral("here"));
        }
    }

    // The picture upload, moved with its body by a 308.
    KOInfosEditViewModel model;
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // Success and failure both count as the end, so the wait is over whatever the outcome. The
    // test does not fix which of the two it is; it checks where the picture went.
    int ended = 0;
    auto failed = model.uploadUserPhotoCommand().errors().subscribe([&](const KTError&) { ++ended; });
    auto uploaded =
        model.uploadUserPhotoCommand().values().subscribe([&](const KOUploadedPhoto&) { ++ended; });
    ASSERT_TRUE(model.uploadUserPhotoCommand().execute(photo));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return ended > 0; }));
    // One upload on the app's server and none on the other host: the redirect was received but not
    // followed, and the picture was not sent a second time either.
    EXPECT_EQ(g_server->callsTo(KRVUrlCode::m_users_modify_photo()).size(), 1);
    EXPECT_TRUE(g_elsewhere->calls().isEmpty()) << "the picture went to the other host";
    EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("tok"));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// A manual the app's server keeps elsewhere is fetched from there plainly, with nothing of the
// session, and kept as any other; one moved to plain HTTP is not fetched at all.
TEST_F(ShellAccountServices, AManualMovedToAnotherHostIsFetchedPlainly) {
    signIn();
    scriptRedirects();
    // Answers any path with a tiny PDF, so it is the recorded path and headers, not the content,
    // that show how the manual was asked for.
    g_elsewhere->setHandler([](const ShellScriptedServer::Call&) {
        return ShellScriptedServer::Reply{200, "%PDF-1.4\n% manual\n%%EOF\n", "application/pdf"};
    });
    QTcpServer plain;
    int plainConnections = 0;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            ++plainConnections;
            socket->deleteLater();
        }
    });
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));

    // kept is the expected outcome for the local copy. The http target uses the listener's port,
    // so the rows can be built only after listen() has run.
    struct Row {
        const char* name;
        QString target;
        bool kept;
    } rows[] = {
        {"to another https host", g_elsewhere->baseUrl() + QStringLiteral("/files/KO-A2-Manual.pdf"), true},
        {"to plain http", QStringLiteral("http://127.0.0.1:%1/KO-A2-Manual.pdf").arg(plain.serverPort()),
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_elsewhere->clearCalls();
        auto* page = new KODeviceSpecificationsController(KOInfoWebVC::WebViewMaker{});
        // The page is given the address on the app's server, and the target hides in its query.
        // The local copy is therefore looked up by the page's own address, not by the address the
        // redirect leads to.
        page->setUrl(g_server->baseUrl() + movedPath(302, row.target, QStringLiteral("/moved/Manual.pdf")));
        // No copy from an earlier run: this visit downloads.
        QFile::remove(KODeviceSpecificationsController::localPath(page->url()));
        page->view(); // loads the manual
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isDownloading(); }));
        const QString copy = KODeviceSpecificationsController::localPath(page->url());
        EXPECT_EQ(QFileInfo::exists(copy), row.kept);
        // A refused download must leave nothing to show: the address stays empty and does not fall
        // back to the remote one.
        EXPECT_EQ(page->shownUrl(), row.kept ? QUrl::fromLocalFile(copy) : QUrl());
        EXPECT_EQ(g_server->callsTo(QStringLiteral("/moved/Manual.pdf")).size(), 1);
        if (row.kept) {
            const QList<ShellScriptedServer::Call> fetched = g_elsewhere->calls();
            // Exactly one fetch, at the path the redirect named. The header check that follows
            // covers the names that would tie the request to the session or the app, the token
            // first among them.
            ASSERT_EQ(fetched.size(), 1);
            EXPECT_EQ(fetched[0].path, QStringLiteral("/files/KO-A2-Manual.pdf"));
            for (const char* sessionHeader : {"token", "platform", "channel", "version", "lang"})
                EXPECT_FALSE(fetched[0].headers.contains(QLatin1String(sessionHeader))) << sessionHeader;
        }
        EXPECT_EQ(plainConnections, 0);
        EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("tok"));
        EXPECT_TRUE(KOUserInfo::isLogin());
        // The page goes before its file does, so nothing still shows the copy when it is removed.
        delete page;
        QFile::remove(copy);
        // Clears the visits to /moved/Manual.pdf, since each row expects exactly one of them.
        g_server->clearCalls();
    }
}

#include "ShellAccountServicesTest.moc"
