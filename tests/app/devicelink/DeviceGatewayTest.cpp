#include "GatewayFixture.h"

#include "../shell/ShellTestPresenter.h"
#include "devicelink/KPMQTTRedirect.h"
#include "devicelink/KRVMQTTClient.h"
#include "devicelink/KRVMQTTLaunch.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "session/KOLoginUtil.h"
#include "session/KOSessionNotifications.h"
#include "session/KOStringUtil.h"
#include "shadow/KRVShadowData.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KRVHubCustomView.h"

#include "KTAppLifecycle.h"
#include "KTLog.h"
#include "KTNotificationCenter.h"
#include "KTReachability.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QMutex>
#include <QRegularExpression>
#include <chrono>
#include <thread>

using KTTestSupport::waitUntil;

namespace {
void openGate() {
    KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
}

// A reported shadow from the oven, with a control and a device part.
QJsonObject cooking(int temp) {
    return {{"action", 0},
            {"control", QJsonObject{{"cookingMode", 3}, {"targetTemp", temp}, {"preheatEnable", 0}}},
            {"device", QJsonObject{{"cavityTemperature", temp - 20}, {"door", 0}}}};
}
} // namespace

// Until the version check has finished nothing reaches the pages, and the check opens the gate
// however late it finishes. The gate is process-wide: closed again here, so the test runs in any
// order (--gtest_shuffle).
TEST_F(GatewayFixture, MessagesWaitForTheVersionCheckWhichOpensTheGateEvenLate) {
    gateway->resetReceiveGateForTesting();
    ASSERT_FALSE(gateway->isReceiveMessage());
    ASSERT_TRUE(connectAndSync());
    clock->advance(1000); // the observers are refreshed; the version check has not finished yet
    report(cooking(180), 5);
    ASSERT_TRUE(ovenSentinelPassed());
    EXPECT_EQ(heldVersion(), -1);

    const int before = queries(1).size();
    openGate();
    EXPECT_TRUE(gateway->isReceiveMessage());
    ASSERT_TRUE(waitUntil([&] { return queries(1).size() > before; })); // opening the gate asks again
    report(cooking(180), 5);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 5; }));
}

TEST_F(GatewayFixture, SubscribesBothTopicsInOrderThenQueriesTheShadow) {
    openGate();
    broker.clearLog();
    ASSERT_TRUE(connectAndSync());
    const QString log = broker.log();
    const int reported = log.indexOf("$krv/iot/D1/shadow/sub/reported (QoS 2)");
    const int events = log.indexOf("$krv/iot/U7/D1/biz/event (QoS 2)");
    const int query = log.indexOf("Received PUBLISH from app_ios_U7_1767225600000");
    ASSERT_GE(reported, 0) << log.toStdString();
    EXPECT_LT(reported, events);
    EXPECT_LT(events, query) << "the query goes out after the subscription acknowledgement";
    EXPECT_EQ(broker.logLines("Received SUBSCRIBE from app_ios_U7").size(), 1);

    const QJsonObject q = queries(1).first();
    EXPECT_EQ(q.value("did").toString(), "D1");
    EXPECT_EQ(q.value("uid").toString(), "U7");
    EXPECT_EQ(q.value("clientToken").toString(), "0");
    EXPECT_EQ(oven->messages().first().topic, "$krv/iot/U7/D1/shadow/pub/desired");
    EXPECT_EQ(oven->messages().first().qos, 2);
}

TEST_F(GatewayFixture, CommandsCarryTheMemberAndTheHeldVersionAndAreDroppedWhileDisconnected) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    gateway->controlSmartOven(QJsonObject{{"cookingMode", 3}}, 4);
    ASSERT_TRUE(waitUntil([&] { return queries(4).size() == 1; }));
    QJsonObject doc = queries(4).first();
    EXPECT_EQ(doc.value("version").toInt(), 0) << "no shadow held yet";
    const QJsonObject control =
        doc.value("state").toObject().value("desired").toObject().value("control").toObject();
    EXPECT_EQ(control.value("cookingMode").toInt(), 3);
    EXPECT_EQ(control.value("userMemberId").toString(), "U7");
    EXPECT_EQ(control.value("userMemberNickname").toString(), "Chef");
    EXPECT_FALSE(doc.contains("timestamp"));
    EXPECT_FALSE(doc.contains("did"));

    report(cooking(200), 42);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 42; }));
    gateway->controlSmartOven(QJsonObject{}, 6);
    ASSERT_TRUE(waitUntil([&] { return queries(6).size() == 1; }));
    doc = queries(6).first();
    EXPECT_EQ(doc.value("version").toInt(), 42);
    EXPECT_EQ(doc.value("state").toObject().value("desired").toObject().value("control").toObject().keys(),
              QStringList({"userMemberId", "userMemberNickname"}));

    // The temperature-list query replaces the control values and still counts on the overlay.
    const quint64 counted = gateway->controlCount();
    gateway->controlSmartOven(QJsonObject{{"ignored", 1}}, 2);
    ASSERT_TRUE(waitUntil([&] { return queries(2).size() == 1; }));
    EXPECT_EQ(queries(2).first().value("did").toString(), "D1");
    EXPECT_EQ(gateway->controlCount(), counted + 1);

    KRVConnect::shared()->disConnect();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    oven->clear();
    gateway->controlSmartOven(QJsonObject{{"cookingMode", 1}}, 5);
    // Back on line, a command sent afterwards reaches the oven without it: the dropped one was
    // not kept for later either.
    ASSERT_TRUE(connectAndSync());
    ASSERT_TRUE(gatewaySentinelPassed());
    EXPECT_TRUE(queries(5).isEmpty());
}

// A member field the session has, even empty, goes out and replaces the caller's value of the same
// name; one the session does not have is left out, and the caller's value stays.
TEST_F(GatewayFixture, CommandMemberFieldsGoOutWheneverTheSessionHasThemEmptyIncluded) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    struct Case {
        QString memberId;
        QString nickname;
        QJsonValue sentId; // Undefined: left out
        QJsonValue sentNickname;
    };
    const QList<Case> cases{
        {"U7", "", "U7", ""},
        {"U7", QString(), "U7", "caller-name"},
        {"", "Chef", "", "Chef"},
        {QString(), "Chef", "caller-id", "Chef"},
    };
    KOUserInfo* session = KOUserInfo::userInfo();
    for (const Case& c : cases) {
        session->setMember_id(c.memberId);
        session->setNick_name(c.nickname);
        oven->clear();
        gateway->controlSmartOven(QJsonObject{{"cookingMode", 3},
                                              {"userMemberId", "caller-id"},
                                              {"userMemberNickname", "caller-name"}},
                                  5);
        ASSERT_TRUE(waitUntil([&] { return queries(5).size() == 1; }));
        const QJsonObject control = queries(5)
                                        .first()
                                        .value("state")
                                        .toObject()
                                        .value("desired")
                                        .toObject()
                                        .value("control")
                                        .toObject();
        EXPECT_EQ(control.value("userMemberId"), c.sentId) << c.memberId.isNull() << c.nickname.isNull();
        EXPECT_EQ(control.value("userMemberNickname"), c.sentNickname)
            << c.memberId.isNull() << c.nickname.isNull();
        EXPECT_EQ(control.value("cookingMode").toInt(), 3);
    }
    setSession(kUid, kDid);
}

TEST_F(GatewayFixture, ReceivedShadowsVersionsTemperatureListsAndEvents) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    QList<KRVShadowSnapshot> seen;
    KTDisposable sub =
        gateway->smartOvenShadow().signal().skip(1).subscribe([&](const KRVShadowSnapshot& s) { seen << s; });
    QList<QJsonObject> lists;
    gateway->updateSmartOvenTempList = [&](const QJsonObject& list) { lists << list; };

    report(cooking(180), 7);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].dict().value("device_status").toInt(), 1);
    EXPECT_EQ(seen[0].dict().value("control").toObject().value("targetTemp").toInt(), 180);

    report(cooking(190), 7); // the same version again: dropped
    report(QJsonObject{{"action", 2}, {"tempList", QJsonObject{{"cavity", QJsonArray{1, 2}}}}}, 8);
    report(cooking(170), 3); // a lower version replaces the held one
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].dict().value("version").toInt(), 3);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].contains("tempList"));

    // Events: this phone logged in elsewhere; another phone; online and bind flags.
    int logouts = 0;
    auto token = KTNotificationCenter::defaultCenter().addObserver(
        KOSessionNotifications::LogoutNotification, nullptr, [&](const KTNotification& n) {
            EXPECT_EQ(n.userInfo.value(KOSessionNotifications::LogoutObjectKey).toString(), "loginType");
            ++logouts;
        });
    event({{"eventType", "loginType"}, {"body", QJsonObject{{"mobile_id", "someone-else"}}}});
    event({{"eventType", "loginType"}, {"body", QJsonObject{{"mobile_id", 12}}}});
    event({{"eventType", "loginType"},
           {"body", QJsonObject{{"mobile_id", KOStringUtil::uniqueDeviceIdentifier()}}}});
    ASSERT_TRUE(waitUntil([&] { return logouts == 1; }));
    KTNotificationCenter::defaultCenter().removeObserver(token);

    event({{"eventType", "onlineType"}, {"body", QJsonObject{{"online", false}}}});
    ASSERT_TRUE(waitUntil([&] { return !KRVShadowData::shared().deviceState().value().deviceOnline; }));
    // The oven off the link is part of its state as the pages take it; the report stands.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[2].dict().value("device_status").toInt(-1), 0);
    EXPECT_EQ(seen[2].dict().value("control").toObject().value("targetTemp").toInt(), 170);
    event({{"eventType", "bindType"}, {"body", QJsonObject{{"bind", false}}}});
    ASSERT_TRUE(waitUntil([&] { return !KRVShadowData::shared().deviceState().value().userUnbind; }));
    EXPECT_EQ(seen.size(), 3) << "the bind event leaves the held shadow alone";

    // Another oven's report on the same broker never reaches the pages.
    report(cooking(220), 99, "D9");
    ASSERT_TRUE(ovenSentinelPassed());
    EXPECT_EQ(heldVersion(), 3);
    sub.dispose();
}

TEST_F(GatewayFixture, BrokerRestartReconnectsWithinTheBackOffAndSubscribesOnce) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    broker.stop();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc() && clock->pendingCount() > 0; }));
    ASSERT_TRUE(broker.restart()) << broker.failure().toStdString();
    oven = std::make_unique<TestMqttPeer>(broker.port());
    ASSERT_TRUE(oven->subscribe(QStringLiteral("$krv/iot/+/+/shadow/pub/desired")));
    broker.clearLog();
    clock->advance(4000);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    ASSERT_TRUE(waitUntil([&] { return !queries(1).isEmpty(); }));
    EXPECT_EQ(broker.logLines("Received SUBSCRIBE from app_ios_U7").size(), 1);
    EXPECT_EQ(broker.logLines("$krv/iot/D1/shadow/sub/reported (QoS 2)").size(), 1);
    report(cooking(160), 11);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 11; }));
}

TEST_F(GatewayFixture, BackgroundAndResignDisconnectOnlyAfterTheirDelays) {
    // The network is there all along unless a step below takes it away.
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    openGate();
    ASSERT_TRUE(connectAndSync());
    clock->advance(1000); // the life-cycle observers come 1 s after the connection
    int stops = 0;
    gateway->disconnectSmartOven = [&] { ++stops; };
    int reconnects = 0;
    gateway->reconnectSmartOven = [&] { ++reconnects; };

    // Back within 10 s: still connected, and a query goes out.
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    clock->advance(9000);
    int before = queries(1).size();
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    clock->advance(60000);
    EXPECT_TRUE(gateway->isConnectedSucc());
    ASSERT_TRUE(waitUntil([&] { return queries(1).size() > before; }));
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(reconnects, 0);

    // Background: disconnected after 10 s. Becoming active on the same network, which reports no
    // change, brings the link back at once and asks for the shadow again.
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    clock->advance(10000);
    EXPECT_EQ(stops, 1);
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    before = queries(1).size();
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    EXPECT_EQ(reconnects, 1);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    ASSERT_TRUE(waitUntil([&] { return queries(1).size() > before; }));
    gateway->controlSmartOven(QJsonObject{{"cookingMode", 3}}, 5);
    ASSERT_TRUE(waitUntil([&] { return queries(5).size() == 1; })) << "commands go out again";
    clock->advance(1000);

    // Losing the network disconnects; its return reconnects with the stored settings.
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    EXPECT_EQ(stops, 2);
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    EXPECT_EQ(reconnects, 2);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    clock->advance(1000);
    // A notification without a status is no loss of network.
    KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification);
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(gateway->isConnectedSucc());

    // Resign active: 30 s; becoming active again reconnects as well.
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateInactive);
    clock->advance(29000);
    EXPECT_TRUE(gateway->isConnectedSucc());
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    EXPECT_EQ(reconnects, 3);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
}

TEST_F(GatewayFixture, SwitchingOvensDropsTheOldShadowAndItsMessages) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    report(cooking(180), 9);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 9; }));

    // The session moved to another oven while its broker configuration is being fetched: the
    // link still carries the old oven's topics, but its reports no longer count.
    setSession(kUid, "D2");
    report(cooking(150), 10, "D1");
    ASSERT_TRUE(ovenSentinelPassed()); // the link still carries the old oven's topics
    EXPECT_EQ(heldVersion(), 9);

    broker.clearLog();
    gateway->connectMQTTServiceWithDevice(KOUserInfo::userInfo()->deviceModel(), config());
    EXPECT_EQ(heldVersion(), -1) << "the old oven's shadow goes at once";
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    ASSERT_TRUE(waitUntil([&] { return !broker.logLines("$krv/iot/D2/shadow/sub/reported").isEmpty(); }));
    report(cooking(150), 10, "D1");
    report(cooking(175), 9, "D2");
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 9; })) << "the same version as before, another oven";
    EXPECT_EQ(
        gateway->smartOvenShadow().value().dict().value("control").toObject().value("targetTemp").toInt(),
        175);
}

TEST_F(GatewayFixture, TeardownLanguageChangeAndTheReceiveLog) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    report(cooking(180), 1);
    // Who started the cook is masked in the file as on the console.
    QJsonObject started = cooking(181);
    QJsonObject control = started.value("control").toObject();
    control.insert("userMemberId", "M-20481632");
    control.insert("userMemberNickName", "Ada Lovelace");
    started.insert("control", control);
    report(started, 2);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 2; }));
    const QString logPath = gateway->redirect()->fileName();
    EXPECT_TRUE(logPath.endsWith("/LOG-D1.txt"));
    gateway->redirect()->flush();
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("第1条消息 时间 = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("第2条消息")));
    EXPECT_TRUE(text.contains("\"targetTemp\": 181"));
    EXPECT_TRUE(text.contains("\"userMemberId\": \"***(10)\"")) << "the key stays, its value is masked";
    EXPECT_FALSE(text.contains("20481632"));
    EXPECT_FALSE(text.contains("Lovelace"));
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(logPath));
    EXPECT_EQ(gateway->updateCount(), 2u);
    EXPECT_FALSE(gateway->isUpdateLabelHidden());

    int stops = 0;
    gateway->disconnectSmartOven = [&] { ++stops; };
    QList<bool> nils;
    KTDisposable sub = gateway->smartOvenShadow().signal().skip(1).subscribe(
        [&](const KRVShadowSnapshot& s) { nils << s.isNull(); });
    gateway->disConnectMQTTService();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(nils, QList<bool>({true}));
    EXPECT_FALSE(gateway->deviceModel());
    EXPECT_TRUE(gateway->isUpdateLabelHidden());
    EXPECT_EQ(gateway->updateCount(), 0u);
    EXPECT_FALSE(gateway->disconnectSmartOven);
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));

    // With no oven held a language change brings nothing back.
    gateway->updateLanguage();
    clock->advance(1000);
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_FALSE(gateway->isConnectedSucc());
    EXPECT_FALSE(KRVConnect::shared()->isConnecting());

    // With an oven it disconnects and reconnects 0.2 s later.
    ASSERT_TRUE(connectAndSync());
    gateway->updateLanguage();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    clock->advance(200);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    sub.dispose();
}

TEST_F(GatewayFixture, BrokerConfigurationReplyConnectsWithTheAppEntry) {
    openGate();
    EXPECT_TRUE(KRVMQTTLaunch::getClientIdByUid("U7").startsWith("app_ios_U7_"));
    EXPECT_TRUE(KRVMQTTLaunch::getClientIdByUid("U7").endsWith("000"));
    EXPECT_EQ(KRVMQTTLaunch::getUserName(QString(), "U7"), "");
    const QJsonObject user =
        QJsonDocument::fromJson(KRVMQTTLaunch::getUserName("D1", "U7").toUtf8()).object();
    EXPECT_EQ(user, (QJsonObject{{"did", "D1"}, {"uid", "U7"}}));

    // Entries that are not objects are skipped; the first "APP" entry wins.
    const QString param = QStringLiteral("{\"host\":\"127.0.0.1\",\"port\":\"%1\"}").arg(broker.port());
    const QJsonArray reply{
        1, QJsonObject{{"type", "WEB"}, {"param_value", "{}"}},
        QJsonObject{{"type", "APP"}, {"param_value", param}},
        QJsonObject{{"type", "APP"}, {"param_value", "{\"host\":\"10.0.0.1\",\"port\":\"1\"}"}}};
    KRVMQTTLaunch::shareLaunch()->handleConfigReply(reply);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    EXPECT_TRUE(gateway->mqttConfigInfos()->clientID().startsWith("app_ios_U7_"));
    EXPECT_EQ(QJsonDocument::fromJson(gateway->mqttConfigInfos()->username().toUtf8()).object(), user);
    ASSERT_TRUE(gateway->disconnectSmartOven);

    // The stop-video callback sends its command while the link is still up.
    ASSERT_TRUE(waitUntil([&] { return !queries(1).isEmpty(); }));
    ASSERT_TRUE(reportViewer(QStringLiteral("U7$Ann"), 3));
    gateway->disconnectSmartOven();
    ASSERT_TRUE(waitUntil([&] { return queries(5).size() == 1; }));
    const QJsonObject control =
        queries(5).first().value("state").toObject().value("desired").toObject().value("control").toObject();
    EXPECT_EQ(control.value("optType").toInt(), 7);
    EXPECT_EQ(control.value("pullLiveUser").toString(), "");

    // A reply without an "APP" entry, or with an unusable port, connects nothing new.
    gateway->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    KRVMQTTLaunch::shareLaunch()->handleConfigReply(QJsonArray{QJsonObject{{"type", "WEB"}}});
    KRVMQTTLaunch::shareLaunch()->handleConfigReply(
        QJsonArray{QJsonObject{{"type", "APP"}, {"param_value", "{\"host\":\"127.0.0.1\"}"}}});
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_FALSE(gateway->isConnectedSucc());
    EXPECT_FALSE(KRVConnect::shared()->isConnecting());
}

// Signing out or unbinding clears the session's ovens 0.1 s before the teardown: the stop-video
// command of the teardown still goes to the oven the link was connected to.
TEST_F(GatewayFixture, TeardownStopsTheVideoOfTheOvenTheLinkWasFor) {
    openGate();
    ASSERT_TRUE(connectThroughTheLaunch());
    ASSERT_TRUE(reportViewer(QStringLiteral("U7$Ann"), 3));

    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
    KOUserInfo::userInfo()->setDeviceModel(nullptr);
    gateway->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return queries(5).size() == 1; })) << broker.log().toStdString();
    const QList<TestMqttPeer::Message> sent = oven->messages();
    const auto stop = std::find_if(sent.begin(), sent.end(), [](const TestMqttPeer::Message& m) {
        return m.payload.contains("\"optType\"");
    });
    ASSERT_NE(stop, sent.end());
    EXPECT_EQ(stop->topic, "$krv/iot/U7/D1/shadow/pub/desired");
}

// Two accounts share the oven: whichever app goes off the link (a language change, an unbinding,
// a sign-out) ends only its own viewing. The oven names this account (U7) as its viewer: the
// teardown clears it; it names the other account, or nobody: the other account keeps watching,
// nothing is sent.
TEST_F(GatewayFixture, TheTeardownClearsTheCameraViewerOnlyWhenItIsThisAccount) {
    openGate();
    ASSERT_TRUE(connectThroughTheLaunch());
    struct Case {
        const char* viewer;
        int clears;
    };
    const Case cases[] = {{"U8$Bo", 0}, {"", 0}, {"U77$Cy", 0}, {"U7$Ann", 1}};
    qint64 version = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        ASSERT_TRUE(reportViewer(QString::fromUtf8(c.viewer), version++));
        const qsizetype before = queries(5).size();
        gateway->disconnectSmartOven();
        ASSERT_TRUE(gatewaySentinelPassed()) << "what the teardown sent has reached the oven";
        const QList<QJsonObject> sent = queries(5).mid(before);
        ASSERT_EQ(sent.size(), c.clears);
        for (const QJsonObject& doc : sent) {
            const QJsonObject control =
                doc.value("state").toObject().value("desired").toObject().value("control").toObject();
            EXPECT_EQ(control.value("pullLiveUser"), QJsonValue(QString()));
            EXPECT_EQ(control.value("optType").toInt(), 7);
        }
    }
}

// A disconnect waits for the handshake of the last command (the teardown's stop-video), but a
// broker that stops answering holds it up for one second of the app's time, no longer.
TEST_F(GatewayFixture, ADisconnectWaitsForTheLastCommandASecondAtMost) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    ASSERT_TRUE(broker.pause());
    struct Resume {
        MosquittoBroker& broker;
        ~Resume() { broker.resume(); }
    } resume{broker};
    ASSERT_TRUE(gateway->controlSmartOven(QJsonObject{{"optType", 7}}, 5));
    KRVConnect::shared()->disConnect();
    ASSERT_TRUE(mainThreadSentinelPassed());
    clock->advance(999);
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_TRUE(gateway->isConnectedSucc()) << "the command's handshake is still awaited";
    clock->advance(1);
    EXPECT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
}

// Quitting tears the link down and then closes the client at once: the teardown's stop-video still
// reaches the oven, its handshake ended before the socket closes. The broker passes a QoS 2 command
// on only when the handshake ends; here it answers a quarter of a second late, as over a slow
// network (on loopback the handshake would otherwise be over before the socket could close).
TEST_F(GatewayFixture, QuittingStillStopsTheOvensVideo) {
    openGate();
    ASSERT_TRUE(connectThroughTheLaunch());
    clock->advance(1000); // the gateway follows the app's life cycle from a second after the link came up
    ASSERT_TRUE(mainThreadSentinelPassed());
    ASSERT_TRUE(reportViewer(QStringLiteral("U7$Ann"), 3));
    ASSERT_TRUE(queries(5).isEmpty());

    ASSERT_TRUE(broker.pause());
    std::thread lateBroker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        broker.resume();
    });
    KTAppLifecycle::shared().terminate();
    lateBroker.join();
    EXPECT_FALSE(gateway->isConnectedSucc());
    ASSERT_TRUE(waitUntil([&] { return queries(5).size() == 1; })) << broker.log().toStdString();
    const QJsonObject control =
        queries(5).first().value("state").toObject().value("desired").toObject().value("control").toObject();
    EXPECT_EQ(control.value("optType").toInt(), 7);
    EXPECT_EQ(control.value("pullLiveUser").toString(), "");
}

TEST(DeviceGatewaySummary, UpdateLabelSummary) {
    const QJsonObject shadow{{"device_status", 1},
                             {"action", 0},
                             {"version", 12},
                             {"control", QJsonObject{{"preheatEnable", 0},
                                                     {"preheatTargetTemp", 180},
                                                     {"probeEnable", 1},
                                                     {"probeTargetTemp", 60},
                                                     {"userMemberId", "U7"},
                                                     {"cookingMode", "3x"},
                                                     {"label", "abc"},
                                                     {"fraction", 0.5},
                                                     {"list", QJsonArray{0}}}},
                             {"device", QJsonObject{{"cookingMode", 4}, {"door", 1}, {"running", true}}}};
    const QJsonObject summary = KRVMqttMsgService::updateSummary(shadow);
    EXPECT_EQ(summary, (QJsonObject{{"device_status", 1},
                                    {"version", 12},
                                    {"probeEnable", 1},
                                    {"probeTargetTemp", 60},
                                    {"cookingMode", 4},
                                    {"running", true},
                                    {"list", QJsonArray{0}}}));
    EXPECT_EQ(KRVMqttMsgService::integerValue(QJsonValue("12abc")), 12);
    EXPECT_EQ(KRVMqttMsgService::integerValue(QJsonValue(-0.9)), 0);
}

TEST(DeviceGatewayLog, ReceiveLogIsNumberedBoundedAndConfinedToItsFolder) {
    EXPECT_EQ(KPMQTTRedirect::safeFileComponent("../../etc/x"), "______etc_x");
    KPMQTTRedirect log("OVEN-1");
    const QString big(40 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 60; ++i)
        log.saveRedirect(big);
    log.flush();
    EXPECT_EQ(log.count(), 61u);
    EXPECT_LE(QFileInfo(log.fileName()).size(), KPMQTTRedirect::MaxBytes);
    EXPECT_LE(QFileInfo(log.fileName() + ".1").size(), KPMQTTRedirect::MaxBytes);
    EXPECT_TRUE(QFileInfo::exists(log.fileName() + ".1"));
    for (const QString& path : {log.fileName(), log.fileName() + ".1"})
        EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(path)) << path.toStdString();
    log.closeFile();
    log.saveRedirect("after close");
    log.flush();
    EXPECT_EQ(log.count(), 61u);

    // A new log for the same oven starts empty, at number 1.
    KPMQTTRedirect again("OVEN-1");
    EXPECT_EQ(QFileInfo(again.fileName()).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(again.fileName() + ".1"));
}

// A second connect request for the same oven starts its receive log only once the old one has
// written what it had queued: the old log's last appends move its full file aside, and the new
// log's file must not be the one moved (and later deleted).
TEST_F(GatewayFixture, AReconnectToTheSameOvenStartsItsLogAfterTheOldOneIsClosed) {
    const auto device = KOUserInfo::userInfo()->deviceModel();
    gateway->connectMQTTServiceWithDevice(device, config());
    KPMQTTRedirect* old = gateway->redirect();
    ASSERT_TRUE(old);
    // Still being written when the next request comes: the file is moved aside more than once.
    const QString big(40 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 100; ++i)
        old->saveRedirect(big);
    gateway->connectMQTTServiceWithDevice(device, config());
    KPMQTTRedirect* log = gateway->redirect();
    ASSERT_TRUE(log);
    log->saveRedirect(QStringLiteral("the new connection's first shadow"));
    log->flush();
    QFile file(log->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("第1条消息"))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the new connection's first shadow")));
    EXPECT_FALSE(text.contains(QStringLiteral("xxxx")));
    EXPECT_FALSE(QFileInfo::exists(log->fileName() + QStringLiteral(".1")));
}

TEST(DeviceGatewayOverlay, DebugLabelsToggleAndCount) {
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    gateway->debugViewsHidden(DebugViewsModeShow);
    gateway->debugViewsHidden(DebugViewsModeToggle);
    gateway->debugViewsHidden(DebugViewsModeToggle);
    EXPECT_FALSE(gateway->isUpdateLabelHidden());
    gateway->debugViewsHidden(5);
    EXPECT_TRUE(gateway->isControlLabelHidden());
    const quint64 count = gateway->controlCount();
    gateway->showControlShadow(QJsonObject());
    EXPECT_EQ(gateway->controlCount(), count);
    gateway->showControlShadow(QJsonObject{{"action", 1}});
    EXPECT_EQ(gateway->controlCount(), count + 1);
    EXPECT_TRUE(gateway->controlLabel()->text().startsWith(
        QStringLiteral("第%1次\n{\n    action = 1;").arg(count + 1)));
    EXPECT_EQ(gateway->updateLabel()->property("tag").toInt(), 10);
    EXPECT_EQ(gateway->controlLabel()->property("tag").toInt(), 20);

    // Placed in a window but hidden, the update label still reads the latest shadow, and shows it
    // with its height when shown.
    QWidget host;
    host.resize(375, 812);
    gateway->debugViewsLayoutWithView(&host);
    gateway->debugViewsHidden(DebugViewsModeHide);
    const quint64 updates = gateway->updateCount();
    gateway->showUpdataShadow(QJsonObject{{"version", 7}, {"device", QJsonObject{{"ovenTemperature", 181}}}});
    gateway->showUpdataShadow(QJsonObject{{"version", 8}, {"device", QJsonObject{{"ovenTemperature", 182}}}});
    EXPECT_EQ(gateway->updateCount(), updates + 2);
    gateway->debugViewsHidden(DebugViewsModeShow);
    const QString text = gateway->updateLabel()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("第%1次收到数据").arg(updates + 2))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("182"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("181")));
    EXPECT_GE(gateway->updateLabel()->height(), gateway->updateLabel()->heightForWidth(375 / 2));
    gateway->debugViewsHidden(DebugViewsModeHide);
    gateway->updateLabel()->setParent(nullptr);
    gateway->controlLabel()->setParent(nullptr);
}

// Only a forced update (mode 0) keeps the gate shut; an answer that shows no dialog opens it.
TEST(DeviceGatewayVersionCheck, EveryAnswerButAForcedUpdateFinishesTheCheck) {
    auto presenter = ShellTestPresenter::install();
    int finished = 0;
    auto token = KTNotificationCenter::defaultCenter().addObserver(
        KOLoginUtil::CheckVersionFinishNotification, nullptr, [&](const KTNotification&) { ++finished; });
    KOLoginUtil::showAlerView(0, "t", "c", "https://example.com/app");
    EXPECT_EQ(finished, 0);
    KOLoginUtil::showAlerView(2, "", "", "");
    EXPECT_EQ(finished, 1);
    KOLoginUtil::showAlerView(-1, "", "", "");
    EXPECT_EQ(finished, 2);
    KTNotificationCenter::defaultCenter().removeObserver(token);
    KOShellPresenter::install(nullptr);
}

// The gateway's console lines, as the process prints them.
static QStringList s_gatewayConsole;
static QMutex s_gatewayConsoleMutex;

static void captureGatewayConsole(QtMsgType, const QMessageLogContext&, const QString& line) {
    QMutexLocker lock(&s_gatewayConsoleMutex);
    s_gatewayConsole << line;
}

// What the gateway prints of a received message names no member and no phone: a report carrying
// who sent the last command, and another phone's sign-in event.
TEST_F(GatewayFixture, ConsoleLinesOfReceivedMessagesMaskMemberNicknameAndPhoneIds) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    const KTLog::Level level = KTLog::minimumLevel();
    KTLog::setMinimumLevel(KTLog::LevelDebug);
    s_gatewayConsole.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureGatewayConsole);
    QJsonObject reported = cooking(180);
    QJsonObject control = reported.value("control").toObject();
    control.insert("userMemberId", "member-4711");
    control.insert("userMemberNickname", "Chef Li");
    reported.insert("control", control);
    report(reported, 12);
    event({{"eventType", "loginType"}, {"body", QJsonObject{{"mobile_id", "phone-99"}}}});
    const bool passed = ovenSentinelPassed();
    qInstallMessageHandler(previous);
    KTLog::setMinimumLevel(level);
    ASSERT_TRUE(passed);

    QStringList received;
    {
        QMutexLocker lock(&s_gatewayConsoleMutex);
        for (const QString& line : std::as_const(s_gatewayConsole))
            if (line.contains("rev====="))
                received << line;
    }
    // Both messages were printed, with their keys; none of the values.
    ASSERT_EQ(received.filter("userMemberNickname").size(), 1) << received.join('\n').toStdString();
    ASSERT_EQ(received.filter("mobile_id").size(), 1) << received.join('\n').toStdString();
    for (const QString& line : std::as_const(received)) {
        EXPECT_FALSE(line.contains("member-4711")) << line.toStdString();
        EXPECT_FALSE(line.contains("Chef Li")) << line.toStdString();
        EXPECT_FALSE(line.contains("phone-99")) << line.toStdString();
    }
}

TEST_F(GatewayFixture, ReconnectCardWhileTheLinkIsDownGoneOnceAccepted) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    clock->advance(1000);
    QWidget host;
    host.resize(375, 812);
    auto hud = std::dynamic_pointer_cast<KRVTipsReconnectHud>(gateway->reconnectHud());
    ASSERT_TRUE(hud);
    bool allowed = true;
    hud->hostView = [&] { return &host; };
    hud->shouldShow = [&] { return allowed; };

    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    clock->advance(10000);
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    KOProgressHUD* card = KOProgressHUD::HUDForView(&host);
    ASSERT_TRUE(card);
    EXPECT_TRUE(qobject_cast<KRVHubCustomView*>(card->customView()));
    EXPECT_TRUE(card->isUserInteractionEnabled());

    // The network coming back: the card again, until the broker accepts.
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWWAN);
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    ASSERT_TRUE(waitUntil([&] { return !KOProgressHUD::HUDForView(&host); }));

    // Another tab chosen: no card, but the reconnect still runs.
    allowed = false;
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    EXPECT_FALSE(KOProgressHUD::HUDForView(&host));
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    hud->hostView = nullptr;
    hud->shouldShow = nullptr;
}

TEST_F(GatewayFixture, TerminationEndsTheLinkAndStopsItsNetworkThreadAtOnce) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    ASSERT_NE(KRVClientManager::getClient()->client(), nullptr);
    clock->advance(1000); // the life-cycle observers are set up a second after connecting
    KTAppLifecycle::shared().terminate();
    // The client (and with it its network thread) is gone before terminate() returns, so nothing
    // of the link can report while the process tears its objects down.
    EXPECT_EQ(KRVClientManager::getClient()->client(), nullptr);
    EXPECT_FALSE(KRVConnect::shared()->isDidConnect());
    // A later connection makes a new client.
    ASSERT_TRUE(connectAndSync());
}

// Signing out cancels every delayed step of the link: the observers' set-up 1 s after the
// connection does not come back afterwards, so a network flap then brings nothing up (no link
// for "no oven", with its empty device id in the topics).
TEST_F(GatewayFixture, SignOutThenANetworkFlapLeavesTheLinkDown) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    gateway->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    int reconnects = 0;
    gateway->reconnectSmartOven = [&] { ++reconnects; };
    clock->advance(60000);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_FALSE(gateway->isConnectedSucc());
    EXPECT_FALSE(KRVConnect::shared()->isConnecting());
    EXPECT_EQ(reconnects, 0);

    // The same once the observers are in place: signed out, a flap connects nothing.
    ASSERT_TRUE(connectAndSync());
    clock->advance(1000);
    gateway->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_FALSE(gateway->isConnectedSucc());
    EXPECT_FALSE(KRVConnect::shared()->isConnecting());
}

// A language change's reconnect 0.2 s later belongs to the oven it was made for: signed out in
// between, it stays down.
TEST_F(GatewayFixture, LanguageChangeThenSignOutStaysDown) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    gateway->updateLanguage();
    gateway->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    clock->advance(200);
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_FALSE(gateway->isConnectedSucc());
    EXPECT_FALSE(KRVConnect::shared()->isConnecting());
}

// The 30 s disconnect of a resign was for the oven of that moment: the link of the oven chosen
// since then stays up when it runs out.
TEST_F(GatewayFixture, AStaleBackgroundDisconnectSparesTheNextOvensLink) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    clock->advance(1000);
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateInactive);
    clock->advance(5000);
    setSession(kUid, QStringLiteral("D2"));
    gateway->connectMQTTServiceWithDevice(KOUserInfo::userInfo()->deviceModel(), config());
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    clock->advance(30000);
    // A command sent after the stale timer ran still reaches the oven: the link stayed up.
    ASSERT_TRUE(gatewaySentinelPassed());
    EXPECT_TRUE(gateway->isConnectedSucc());
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
}

// A broker-configuration answer is for the oven it was asked for: arriving after that oven was
// cleared (unbound, signed out) or replaced, it connects nothing.
TEST_F(GatewayFixture, ALateBrokerConfigurationAnswerConnectsNothing) {
    openGate();
    const QString param = QStringLiteral("{\"host\":\"127.0.0.1\",\"port\":\"%1\"}").arg(broker.port());
    const QJsonArray reply{QJsonObject{{"type", "APP"}, {"param_value", param}}};
    KRVMQTTLaunch* launch = KRVMQTTLaunch::shareLaunch();

    KOUserInfo::userInfo()->setDeviceModel(nullptr);
    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
    launch->handleConfigReply(reply, QString(kDid));
    setSession(kUid, QStringLiteral("D2"));
    launch->handleConfigReply(reply, QString(kDid));
    ASSERT_TRUE(mainThreadSentinelPassed());
    EXPECT_FALSE(gateway->isConnectedSucc());
    EXPECT_FALSE(KRVConnect::shared()->isConnecting());
    EXPECT_FALSE(gateway->deviceModel());

    // The answer for the oven in use connects.
    launch->handleConfigReply(reply, QStringLiteral("D2"));
    ASSERT_TRUE(waitUntil([&] { return gateway->isConnectedSucc(); }));
    EXPECT_EQ(gateway->deviceModel()->did(), "D2");
}

// Versions are whole 64-bit numbers: two that a double cannot tell apart are two versions, and
// a command echoes the held one exactly.
TEST_F(GatewayFixture, VersionsAbove2To53StayExact) {
    openGate();
    ASSERT_TRUE(connectAndSync());
    const qint64 big = (qint64(1) << 53);
    report(cooking(180), big);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == big; }));
    report(cooking(190), big + 1);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == big + 1; }));
    EXPECT_EQ(
        gateway->smartOvenShadow().value().dict().value("control").toObject().value("targetTemp").toInt(),
        190);

    ASSERT_TRUE(gateway->controlSmartOven(QJsonObject{{"targetTemp", 200}}, 5));
    ASSERT_TRUE(waitUntil([&] { return !queries(5).isEmpty(); }));
    EXPECT_EQ(queries(5).first().value("version").toInteger(), big + 1);
    // Exactly as text too: a reader on the oven's side need not go through a double either.
    const QRegularExpression exact(QStringLiteral("\"version\":\\s*9007199254740993[^0-9.e]"));
    bool echoed = false;
    for (const auto& m : oven->messages())
        echoed = echoed || exact.match(QString::fromUtf8(m.payload)).hasMatch();
    EXPECT_TRUE(echoed);
}
