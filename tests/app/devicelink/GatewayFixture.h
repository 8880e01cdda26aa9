#pragma once

#include "devicelink/KRVConnect.h"
#include "devicelink/KRVMQTTLaunch.h"
#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/NotificationName.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVControl.h"
#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowSnapshot.h"

#include "KTManualScheduler.h"
#include "KTNotificationCenter.h"
#include "MosquittoBroker.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// A session with a bound oven, a broker, and a peer on it playing the oven.
class GatewayFixture : public ::testing::Test {
protected:
    static constexpr const char* kUid = "U7";
    static constexpr const char* kDid = "D1";

    void SetUp() override {
        clock = KTManualScheduler::installNew();
        gateway = KRVMqttMsgService::share();
        gateway->disConnectMQTTService();
        gateway->updateSmartOvenTempList = nullptr;
        ASSERT_TRUE(broker.start()) << broker.failure().toStdString();
        setSession(kUid, kDid);
        oven = std::make_unique<TestMqttPeer>(broker.port());
        ASSERT_TRUE(oven->subscribe(QStringLiteral("$krv/iot/+/+/shadow/pub/desired")));
    }
    void TearDown() override {
        gateway->disConnectMQTTService();
        KTTestSupport::waitUntil([] { return !KRVConnect::shared()->isDidConnect(); });
        oven.reset();
        KTScheduler::install(nullptr);
    }

    static void setSession(const QString& uid, const QString& did) {
        KOUserInfo* session = KOUserInfo::userInfo();
        session->setMember_id(uid);
        session->setNick_name(QStringLiteral("Chef"));
        auto device = std::make_shared<KOOvenDeviceModel>();
        device->setDid(did);
        // Online, as the device list gives a bound oven that is connected.
        device->setDevice_status(1);
        session->setDeviceModel(device);
        session->setCurrDeviceModel(device);
    }

    std::shared_ptr<KRVMQTTConfigInfos> config() const {
        auto c = std::make_shared<KRVMQTTConfigInfos>();
        c->setHost(QStringLiteral("127.0.0.1"));
        c->setPort(QString::number(broker.port()));
        c->setClientID(QStringLiteral("app_ios_U7_1767225600000"));
        c->setUsername(QStringLiteral("{\"did\":\"D1\",\"uid\":\"U7\"}"));
        return c;
    }

    // Connects for the session's oven and waits for the first shadow query to reach the oven.
    bool connectAndSync() {
        gateway->connectMQTTServiceWithDevice(KOUserInfo::userInfo()->deviceModel(), config());
        if (!KTTestSupport::waitUntil([&] { return gateway->isConnectedSucc(); }))
            return false;
        return KTTestSupport::waitUntil([&] { return !queries(1).isEmpty(); });
    }

    // Connects as the app does, through the start-up command with the cloud's broker configuration
    // (which also installs the stop-video callback), and waits for the first shadow query to reach
    // the oven.
    bool connectThroughTheLaunch() {
        const QString param = QStringLiteral("{\"host\":\"127.0.0.1\",\"port\":\"%1\"}").arg(broker.port());
        KRVMQTTLaunch::shareLaunch()->handleConfigReply(
            QJsonArray{QJsonObject{{"type", "APP"}, {"param_value", param}}});
        if (!KTTestSupport::waitUntil([&] { return gateway->isConnectedSucc(); }))
            return false;
        return KTTestSupport::waitUntil([&] { return !queries(1).isEmpty(); });
    }

    // Documents the oven received with the given desired action.
    QList<QJsonObject> queries(int action) const {
        QList<QJsonObject> out;
        for (const auto& m : oven->messages()) {
            const QJsonObject doc = QJsonDocument::fromJson(m.payload).object();
            if (doc.value("state").toObject().value("desired").toObject().value("action").toInt() == action)
                out << doc;
        }
        return out;
    }

    // The oven reports this camera viewer; true once the gateway holds the report.
    bool reportViewer(const QString& viewer, qint64 version) {
        report({{"action", 0}, {"control", QJsonObject{{"cookingMode", 3}, {"pullLiveUser", viewer}}}},
               version);
        return KTTestSupport::waitUntil([&] {
            const KRVShadowSnapshot& held = gateway->smartOvenShadow().value();
            return !held.isNull() && held.dict().value("version").toInteger() == version &&
                   held.shadow().control().pullLiveUser() == viewer;
        });
    }

    void report(const QJsonObject& reported, qint64 version, const QString& did = QString(kDid)) {
        const QJsonObject doc{{"state", QJsonObject{{"reported", reported}}}, {"version", version}};
        oven->publish("$krv/iot/" + did + "/shadow/sub/reported",
                      QJsonDocument(doc).toJson(QJsonDocument::Compact));
    }

    void event(const QJsonObject& payload, const QString& uid = QString(kUid),
               const QString& did = QString(kDid)) {
        oven->publish("$krv/iot/" + uid + "/" + did + "/biz/event",
                      QJsonDocument(payload).toJson(QJsonDocument::Compact));
    }

    // Ordered sentinels. A check that something did not happen first waits for a marker that
    // went the same way after it, never for a fixed time: on a slow machine a fixed wait passes
    // without having tested anything.

    // The oven sends a marker event after what it sent before, on the event topic of uid/did
    // (one the link subscribes to), and this waits until the marker has come through the
    // link onto the main thread: every earlier message has then been handled or dropped by the
    // gateway, its gate included. The marker is an event of no kind the app knows: it does
    // nothing.
    bool ovenSentinelPassed(const QString& uid = QString(kUid), const QString& did = QString(kDid)) {
        const QString marker = QUuid::createUuid().toString(QUuid::Id128);
        auto arrived = std::make_shared<std::atomic<bool>>(false);
        KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
        // On the link's thread, after the gateway's own observer has seen every earlier
        // message; the hop to the main thread queues behind the hops the gateway made for them.
        const KTObserverToken token = center.addObserver(
            NotificationName::rawValue(NotificationName::MQTT_didReceiveMessage), nullptr,
            [arrived, marker](const KTNotification& n) {
                if (n.userInfo.value("msg").toMap().value("string").toString().contains(marker))
                    KTScheduler::runOnMain([arrived] { *arrived = true; });
            });
        event({{"eventType", "testSentinel"}, {"marker", marker}}, uid, did);
        const bool passed = KTTestSupport::waitUntil([&] { return arrived->load(); });
        center.removeObserver(token);
        return passed;
    }

    // The gateway sends a temperature-list query and this waits until the oven has it: every
    // command the gateway sent before it has then reached the oven too.
    bool gatewaySentinelPassed() {
        const qsizetype before = queries(2).size();
        return gateway->updateTempList() &&
               KTTestSupport::waitUntil([&] { return queries(2).size() > before; });
    }

    // Waits until everything already queued for the main thread has run: a delayed step, a
    // reply or a notification that must not start anything has had its chance to.
    static bool mainThreadSentinelPassed() {
        auto arrived = std::make_shared<bool>(false);
        KTScheduler::runOnMain([arrived] { *arrived = true; });
        return KTTestSupport::waitUntil([&] { return *arrived; });
    }

    qint64 heldVersion() const {
        const auto& held = gateway->smartOvenShadow().value();
        return held.isNull() ? -1 : held.dict().value("version").toInteger();
    }

    std::shared_ptr<KTManualScheduler> clock;
    MosquittoBroker broker;
    std::unique_ptr<TestMqttPeer> oven;
    KRVMqttMsgService* gateway = nullptr;
};
