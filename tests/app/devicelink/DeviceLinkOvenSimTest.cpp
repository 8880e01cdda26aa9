#include "GatewayFixture.h"

#include "shadow/KRVShadowData.h"
#include "shell/KOLoginUtil.h"

#include "KTNotificationCenter.h"

#include <QJsonArray>
#include <QProcess>

using KTTestSupport::waitUntil;

namespace {
// The testbed's simulated oven on the suite's broker.
class OvenSimFixture : public GatewayFixture {
protected:
    static constexpr const char* kSimDid = "KRV8A1C2E0001";

    void SetUp() override {
        GatewayFixture::SetUp();
        if (HasFatalFailure())
            return;
        setSession(kUid, kSimDid);
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QStringLiteral(KORVEL_OVENSIM_PATH),
                  {"--broker-port", QString::number(broker.port()), "--ovens",
                   KTTestSupport::sourceDir() + "/testbed/ovensim/ovens.json", "--speed", "40", "--quiet"});
        ASSERT_TRUE(sim.waitForStarted(5000));
        // The cloud tells the simulator who is bound to the oven.
        TestMqttPeer cloud(broker.port(), "cloud");
        cloud.publish(QStringLiteral("$krv/testbed/%1/users").arg(kSimDid), QByteArray("[\"U7\"]"), 1);
        waitUntil([] { return false; }, 300);
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
    }
    void TearDown() override {
        GatewayFixture::TearDown();
        sim.terminate();
        sim.waitForFinished(3000);
    }

    QJsonObject held() const { return gateway->smartOvenShadow().value().dict(); }
    int device(const char* key) const { return held().value("device").toObject().value(key).toInt(-1); }

    QProcess sim;
};
} // namespace

TEST_F(OvenSimFixture, CommandsDriveTheSimulatedOvenAndItsReportsReachThePages) {
    gateway->connectMQTTServiceWithDevice(KOUserInfo::userInfo()->deviceModel(), config());
    // The shadow query after the subscription is answered with the oven's current shadow.
    ASSERT_TRUE(waitUntil([&] { return !gateway->smartOvenShadow().value().isNull(); }, 8000));
    EXPECT_EQ(device("ovenStatus"), 0);
    EXPECT_EQ(held().value("device_status").toInt(), 1);

    gateway->controlSmartOven(
        QJsonObject{{"recipeMenu", 1}, {"upPipeTemp", 180}, {"upPipeTime", 600}, {"preheatEnable", 0}}, 4);
    ASSERT_TRUE(waitUntil([&] { return device("ovenStatus") == 1; }, 8000));
    EXPECT_EQ(held().value("control").toObject().value("userMemberId").toString(), "U7");
    EXPECT_EQ(held().value("control").toObject().value("userMemberNickname").toString(), "Chef");

    // The temperature lists go to their receiver only; the held shadow stays as it is.
    QList<QJsonObject> lists;
    gateway->updateSmartOvenTempList = [&](const QJsonObject& list) { lists << list; };
    const qint64 before = held().value("version").toInteger();
    gateway->controlSmartOven(QJsonObject{}, 2);
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty(); }, 8000));
    EXPECT_TRUE(lists.first().value("tempList").toObject().contains("ovenTempList"));
    EXPECT_GE(held().value("version").toInteger(), before);
    EXPECT_NE(held().value("action").toInt(), 2);

    gateway->controlSmartOven(QJsonObject{}, 6);
    ASSERT_TRUE(
        waitUntil([&] { return device("ovenStatus") == 0 && held().value("action").toInt() == 6; }, 8000));

    // The oven going off line and back reaches the device-state store through the event topic.
    TestMqttPeer person(broker.port(), "person");
    person.publish("$krv/testbed/ovensim/control", QByteArray(kSimDid) + " offline");
    ASSERT_TRUE(waitUntil([&] { return !KRVShadowData::shared().deviceState().value().deviceOnline; }, 8000));
    person.publish("$krv/testbed/ovensim/control", QByteArray(kSimDid) + " online");
    ASSERT_TRUE(waitUntil([&] { return KRVShadowData::shared().deviceState().value().deviceOnline; }, 8000));
}
