/*
 * Checks the plain pieces an MQTT link is put together from: messages, enumerations read from raw
 * numbers, request records, topic and notification names, the configuration, and the clients the
 * factory builds from it. No case starts a broker or connects a client; each builds a value and
 * reads it back, so a failure points at the mapping and not at the network. The cases do not
 * depend on each other's order, but one writes to the shared user defaults and has to take its key
 * out again.
 */
#include "devicelink/KRVClientConfig.h"
#include "devicelink/KRVClientDelagte.h"
#include "devicelink/KRVClientMQTTFactory.h"
#include "devicelink/KRVClientMsg.h"
#include "devicelink/KRVMQTTRequests.h"
#include "devicelink/KRVMQTTSSL.h"
#include "devicelink/KRVQOS.h"
#include "devicelink/NotificationName.h"
#include "devicelink/Topic.h"

#include "KTUserDefaults.h"
#include "MosquittoBroker.h"

#include <gtest/gtest.h>

TEST(DeviceLinkRecords, MessageDecodesUtf8StrictlyAndKeepsItsFlags) {
    KRVClientMsg accented(QStringLiteral("t"), QString(QChar(0x00E9)), KRVQOS::qos1, true, true);
    EXPECT_EQ(accented.payload(), QByteArray("\xC3\xA9"));
    EXPECT_EQ(accented.string(), QString(QChar(0x00E9)));
    EXPECT_EQ(accented.qos(), KRVQOS::qos1);
    EXPECT_TRUE(accented.retained());
    EXPECT_TRUE(accented.dup());

    // The byte 0xFF occurs nowhere in UTF-8, so string() has to come back without a value; a
    // lenient decoder would hand over a replacement character instead.
    EXPECT_FALSE(KRVClientMsg(QStringLiteral("t"), QByteArray("\xFF"), KRVQOS::qos2, false, false).string());
    // A truncated sequence at the end is as ill-formed as one in the middle.
    EXPECT_FALSE(
        KRVClientMsg(QStringLiteral("t"), QByteArray("ok\xC3"), KRVQOS::qos2, false, false).string());
    // An empty payload is valid text: the result holds a value, the empty string, which keeps it
    // distinct from a payload that cannot be decoded. The ASSERT guards the dereference after it.
    auto empty = KRVClientMsg(QStringLiteral("t"), QByteArray(), KRVQOS::qos0, false, false).string();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(DeviceLinkRecords, EnumerationsAcceptOnlyTheirNumbers) {
    EXPECT_EQ(KRVQOSFromRaw(2), KRVQOS::qos2);
    EXPECT_EQ(KRVQOSText(KRVQOS::qos2), QStringLiteral("qos2"));
    EXPECT_FALSE(KRVQOSFromRaw(3));
    EXPECT_FALSE(KRVConnAckFromRaw(7));
    // The dereference relies on 4 being a known code; in MQTT 3.1.1 it is the CONNACK answer for a
    // bad user name or password.
    EXPECT_EQ(KRVConnAckText(*KRVConnAckFromRaw(4)), QStringLiteral("badUsernameOrPassword"));
    EXPECT_FALSE(KRVClientConnStateFromRaw(4));
    EXPECT_EQ(KRVClientConnStateText(KRVClientConnStateConnected), QStringLiteral("connected"));
    EXPECT_FALSE(KRVConnectionTypeFromRaw(5));
    EXPECT_FALSE(KRVConnectionTypeFromRaw(-1));
    // Two empty results would compare equal, so this also fails if neither 3 nor 4 is accepted.
    EXPECT_NE(KRVConnectionTypeFromRaw(3), KRVConnectionTypeFromRaw(4));
}

TEST(DeviceLinkRecords, RequestDefaults) {
    KRVMQTTSubscribe sub;
    EXPECT_TRUE(sub.topic().isEmpty());
    EXPECT_EQ(sub.qos(), KRVQOS::qos2);
    KRVMQTTPublish pub;
    EXPECT_TRUE(pub.topic().isEmpty());
    EXPECT_TRUE(pub.msg().isEmpty());
    EXPECT_EQ(pub.qos(), KRVQOS::qos2);
    EXPECT_FALSE(pub.retained());
    EXPECT_FALSE(pub.dup());
    EXPECT_TRUE(KRVMQTTUnsubscribe().topic().isEmpty());
}

TEST(DeviceLinkTopics, RawValues) {
    EXPECT_EQ(TopicNames::shadowFromRaw("/get"), Topic::Shadow::GET);
    EXPECT_EQ(TopicNames::shadowFromRaw("/sub/reported"), Topic::Shadow::SUB_REPORTED);
    // Matching is case-sensitive and takes the leading slash as part of the name.
    EXPECT_FALSE(TopicNames::shadowFromRaw("/GET"));
    EXPECT_EQ(TopicNames::rawValue(TopicNames::Biz::EVENT), "biz_event");
    EXPECT_EQ(TopicNames::rawValue(TopicNames::Sys::UPDATE), "sys_update");
    EXPECT_FALSE(TopicNames::bizFromRaw("biz_Event"));
    EXPECT_EQ(TopicNames::sysFromRaw("sys_update"), TopicNames::Sys::UPDATE);
}

TEST(DeviceLinkTopics, NotificationNames) {
    EXPECT_EQ(NotificationName::fromRaw("device_bind_change"), NotificationName::Device_bind_change);
    EXPECT_FALSE(NotificationName::fromRaw("Device_bind_change"));
    EXPECT_FALSE(NotificationName::fromRaw("SHADOW_didChange"));
    // The raw strings follow no single pattern: this one keeps its capitals and the spelling
    // "sucess", while the next is all lower case. They cannot be derived from the enumerator
    // names.
    EXPECT_EQ(NotificationName::rawValue(NotificationName::MQTT_didConnect_sucess), "MQTT_didConnect_sucess");
    EXPECT_EQ(NotificationName::rawValue(NotificationName::SHADOW_online_change), "shadow_online_change");
    // The round trip also catches two names sharing one raw string, since fromRaw could return
    // only one of them. It needs the enumerators to run from 0 to count - 1 without a gap.
    for (int i = 0; i < NotificationName::count; ++i)
        EXPECT_EQ(NotificationName::fromRaw(NotificationName::rawValue(NotificationName::Name(i))), i);
}

TEST(DeviceLinkConfig, DefaultsAndTheShippedPassphrase) {
    KRVClientConfig config;
    EXPECT_EQ(config.clientID(), "mqtt_ios_app");
    EXPECT_EQ(config.port(), "1883");
    EXPECT_EQ(config.username(), "");
    EXPECT_EQ(config.password(), "");
    EXPECT_EQ(config.connectionType(), KRVConnectionTypeTcp);
    EXPECT_EQ(config.certName(), "client");
    EXPECT_EQ(config.certPassword(), "vortex_bluemang");
    EXPECT_EQ(config.connectTimeout(), 5);
    EXPECT_TRUE(config.asyn());
    // The setter stores the text untouched, space and letter included; judging it is left to
    // hostPortProblem().
    config.setPort(" 80x");
    EXPECT_EQ(config.port(), " 80x");

    // The plain defaults file is no source of a passphrase, whatever an earlier version read.
    KTUserDefaults::standard().setObject("KRVMQTTClientCertPassphrase", "rotated");
    // A fresh configuration is built after the key is written, so a value read at construction
    // would show up here. EXPECT lets the case run on after a failure, so the key is still
    // removed.
    EXPECT_EQ(KRVClientConfig().certPassword(), "vortex_bluemang");
    KTUserDefaults::standard().removeObject("KRVMQTTClientCertPassphrase");
}

// hostPortProblem() returns a text that is empty when the pair is usable. The table walks the
// edges: ports 0 and 65536 fall just outside the range, 65535 is the last one inside, and a host
// of blanks counts as none.
TEST(DeviceLinkConfig, HostAndPortChecks) {
    struct Case {
        QString host, port;
        bool usable;
    } cases[] = {{"127.0.0.1", "1883", true},
                 {"", "1883", false},
                 {"  ", "1883", false},
                 {"h", "", false},
                 {"h", "0", false},
                 {"h", "65536", false},
                 {"h", "18x3", false},
                 {"h", "65535", true},
                 {"broker.example", "8883", true}};
    for (const auto& c : cases) {
        KRVClientConfig config;
        config.setHost(c.host);
        config.setPort(c.port);
        EXPECT_EQ(config.hostPortProblem().isEmpty(), c.usable)
            << c.host.toStdString() << ":" << c.port.toStdString();
    }
}

TEST(DeviceLinkFactory, EachTransportSetsWhatItShould) {
    auto tcp = KRVClientMQTTFactory::createClient(TransportConfig(KRVConnectionTypeTcp));
    EXPECT_EQ(tcp->clientID(), "app_ios_42_1000");
    EXPECT_EQ(tcp->host(), "127.0.0.1");
    EXPECT_EQ(tcp->port(), 1883);
    EXPECT_EQ(tcp->username(), "{\"did\":\"D1\"}");
    EXPECT_EQ(tcp->password(), "");
    EXPECT_FALSE(tcp->willMessage());
    EXPECT_EQ(tcp->keepAlive(), 60);
    EXPECT_FALSE(tcp->enableSSL());
    EXPECT_EQ(tcp->callbackQueueLabel(), "com.korvel.mqtt");

    // The false turns asynchronous callbacks off: the client gets no queue label, while its
    // credentials stay the same.
    auto sync = KRVClientMQTTFactory::createClient(TransportConfig(KRVConnectionTypeTcp, 1883, false));
    EXPECT_TRUE(sync->callbackQueueLabel().isEmpty());
    EXPECT_EQ(sync->username(), tcp->username());

    auto tls = KRVClientMQTTFactory::createClient(TransportConfig(KRVConnectionTypeTls));
    EXPECT_TRUE(tls->enableSSL());
    EXPECT_FALSE(tls->allowUntrustCACertificate());

    // No "client.p12" anywhere: still a client, TLS on, no identity.
    auto cert = KRVClientMQTTFactory::createClient(TransportConfig(KRVConnectionTypeTlsClientCert));
    EXPECT_TRUE(cert->enableSSL());
    EXPECT_TRUE(cert->allowUntrustCACertificate());
    ASSERT_TRUE(cert->sslSettings());
    EXPECT_TRUE(cert->sslSettings()->certificates.isEmpty());

    // These two types take the client ID and port from the configuration but leave the credentials
    // without a value, unlike the TCP client above, whose password is present and empty.
    for (auto type : {KRVConnectionTypeBareA, KRVConnectionTypeBareB}) {
        auto bare = KRVClientMQTTFactory::createClient(TransportConfig(type));
        EXPECT_EQ(bare->clientID(), "app_ios_42_1000");
        EXPECT_EQ(bare->port(), 1883);
        EXPECT_FALSE(bare->username());
        EXPECT_FALSE(bare->password());
        EXPECT_TRUE(bare->callbackQueueLabel().isEmpty());
    }
    // Each call makes a new client. As tcp is still held, its address cannot be reused, so
    // differing pointers prove it.
    EXPECT_NE(KRVClientMQTTFactory::createClient(TransportConfig(KRVConnectionTypeTcp)), tcp);
}

TEST(DeviceLinkCertificate, MissingFileGivesNoIdentity) {
    // A missing file is reported through an empty result; an exception would fail the case.
    EXPECT_FALSE(KRVMQTTSSL::loadClientCertificates("no-such-certificate", "x"));
}
