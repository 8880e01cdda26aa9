#include "GatewayFixture.h"

#include "devicelink/KRVMQTTLaunch.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOServerEnvironment.h"
#include "shadow/KRVShadowData.h"
#include "shell/NetworkLaunch.h"

#include "KTNotificationCenter.h"
#include "KTPropertyList.h"
#include "KTUserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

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
        KTTestSupport::endWithTest(sim);
        sim.start(QStringLiteral(KORVEL_OVENSIM_PATH),
                  {"--broker-port", QString::number(broker.port()), "--ovens",
                   KTTestSupport::sourceDir() + "/testbed/ovensim/ovens.json", "--speed", "40", "--quiet"});
        ASSERT_TRUE(sim.waitForStarted(KTTestSupport::realPartDeadlineMs));
        // The cloud tells the simulator who is bound to the oven, once the simulator listens: it
        // announces its ovens (retained) right after subscribing, and a slow start would lose a
        // message sent earlier.
        TestMqttPeer cloud(broker.port(), "cloud");
        ASSERT_TRUE(cloud.subscribe(QStringLiteral("$krv/testbed/%1/online").arg(kSimDid)));
        ASSERT_TRUE(waitUntil([&] { return !cloud.messages().isEmpty(); }));
        cloud.publish(QStringLiteral("$krv/testbed/%1/users").arg(kSimDid), QByteArray("[\"U7\"]"), 1);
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
    ASSERT_TRUE(waitUntil([&] { return !gateway->smartOvenShadow().value().isNull(); }));
    EXPECT_EQ(device("ovenStatus"), 0);
    EXPECT_EQ(held().value("device_status").toInt(), 1);

    gateway->controlSmartOven(
        QJsonObject{{"recipeMenu", 1}, {"upPipeTemp", 180}, {"upPipeTime", 600}, {"preheatEnable", 0}}, 4);
    ASSERT_TRUE(waitUntil([&] { return device("ovenStatus") == 1; }));
    EXPECT_EQ(held().value("control").toObject().value("userMemberId").toString(), "U7");
    EXPECT_EQ(held().value("control").toObject().value("userMemberNickname").toString(), "Chef");

    // The temperature lists go to their receiver only; the held shadow stays as it is.
    QList<QJsonObject> lists;
    gateway->updateSmartOvenTempList = [&](const QJsonObject& list) { lists << list; };
    const qint64 before = held().value("version").toInteger();
    gateway->controlSmartOven(QJsonObject{}, 2);
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty(); }));
    EXPECT_TRUE(lists.first().value("tempList").toObject().contains("ovenTempList"));
    EXPECT_GE(held().value("version").toInteger(), before);
    EXPECT_NE(held().value("action").toInt(), 2);

    gateway->controlSmartOven(QJsonObject{}, 6);
    ASSERT_TRUE(waitUntil([&] { return device("ovenStatus") == 0 && held().value("action").toInt() == 6; }));

    // The oven going off line and back reaches the device-state store through the event topic.
    TestMqttPeer person(broker.port(), "person");
    person.publish("$krv/testbed/ovensim/control", QByteArray(kSimDid) + " offline");
    ASSERT_TRUE(waitUntil([&] { return !KRVShadowData::shared().deviceState().value().deviceOnline; }));
    person.publish("$krv/testbed/ovensim/control", QByteArray(kSimDid) + " online");
    ASSERT_TRUE(waitUntil([&] { return KRVShadowData::shared().deviceState().value().deviceOnline; }));
}

// The whole way in: the broker configuration fetched from the testbed cloud connects the gateway
// (client id and user name in their formats) to the simulated oven.
TEST_F(OvenSimFixture, ConnectsWithTheConfigurationFetchedFromTheCloud) {
    QTemporaryDir data;
    QProcess cloud;
    cloud.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    KTTestSupport::endWithTest(cloud);
    const QString ready = data.path() + "/env.json";
    cloud.start(QStringLiteral(KORVEL_CLOUD_PATH),
                {"--data", data.path(), "--broker-port", QString::number(broker.port()), "--ready-file",
                 ready, "--ovens", KTTestSupport::sourceDir() + "/testbed/ovensim/ovens.json"});
    // The cloud makes two RSA keys as it starts: seconds on a loaded machine, more at times.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(ready); }));
    QFile envFile(ready);
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    const QJsonObject env = QJsonDocument::fromJson(envFile.readAll()).object();
    // The app's own way to a server: a local environment entry with its pinned certificate.
    const QString cer = data.path() + "/testbed.cer";
    ASSERT_TRUE(QFile::copy(env.value("serverCertificateDer").toString(), cer));
    const QVariantList entries{QVariantMap{{"name", "Testbed"},
                                           {"value", env.value("value").toString()},
                                           {"type", "testbed"},
                                           {"certificate", cer}}};
    QFile plist(KOServerEnvironment::localEnvironmentsFile());
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write(KTPropertyList::toXml(entries));
    plist.close();
    KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, env.value("value").toString());
    NetworkLaunch::shareLaunch()->executeCommand(); // the app's start-up: server, certificate, envelope keys

    bool answered = false;
    KOLoginModViewModel::getMqttConfigWithCallback(false,
                                                   [&](bool, qint64, const QJsonValue& data, const QString&) {
                                                       answered = true;
                                                       KRVMQTTLaunch::shareLaunch()->handleConfigReply(data);
                                                   });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(gateway->mqttConfigInfos());
    EXPECT_EQ(gateway->mqttConfigInfos()->port(), QString::number(broker.port()));
    EXPECT_TRUE(
        QRegularExpression("^app_ios_U7_\\d+000$").match(gateway->mqttConfigInfos()->clientID()).hasMatch());
    EXPECT_EQ(QJsonDocument::fromJson(gateway->mqttConfigInfos()->username().toUtf8()).object(),
              (QJsonObject{{"did", kSimDid}, {"uid", "U7"}}));
    ASSERT_TRUE(waitUntil([&] { return !gateway->smartOvenShadow().value().isNull(); }));
    EXPECT_EQ(device("ovenStatus"), 0);
    cloud.terminate();
    cloud.waitForFinished(3000);
}
