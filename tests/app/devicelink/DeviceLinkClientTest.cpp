#include "devicelink/KRVClientMQTTFactory.h"
#include "devicelink/KRVConnect.h"
#include "devicelink/KRVMQTTClient.h"
#include "devicelink/KRVMQTTSSL.h"
#include "devicelink/KRVSession.h"
#include "devicelink/NotificationName.h"

#include "KTManualScheduler.h"
#include "KTNotificationCenter.h"
#include "MosquittoBroker.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using KTTestSupport::waitUntil;

namespace {
KRVMQTTSubscribe sub(const QString& topic, KRVQOS qos = KRVQOS::qos2) {
    KRVMQTTSubscribe s;
    s.setTopic(topic);
    s.setQos(qos);
    return s;
}

// Records the session events and whether each arrived on the client's queue.
class RecordingSession : public KRVClientSessionDelagte {
public:
    QMutex lock;
    QList<QStringList> subscribed;
    QList<KRVClientMsg> received;
    QList<quint16> completed;
    bool allOnQueue = true;
    void note() {
        if (!KRVMosquittoClient::isCallbackThread())
            allOnQueue = false;
    }
    void krv_clientWithDidSubscribeTopic(const QStringList& topics) override {
        QMutexLocker l(&lock);
        note();
        subscribed << topics;
    }
    void krv_clientWithDidReceiveMessage(const KRVClientMsg& msg, quint16) override {
        QMutexLocker l(&lock);
        note();
        received << msg;
    }
    void krv_clientWithDidPublishComplete(quint16 id) override {
        QMutexLocker l(&lock);
        completed << id;
    }
    int subscribedCount() {
        QMutexLocker l(&lock);
        return int(subscribed.size());
    }
    // Every acknowledged topic, in the order of the acknowledgements.
    QStringList subscribedTopics() {
        QMutexLocker l(&lock);
        QStringList all;
        for (const auto& list : subscribed)
            all << list;
        return all;
    }
    int receivedCount() {
        QMutexLocker l(&lock);
        return int(received.size());
    }
};

// Answers the broker's trust question as told and notes what it was asked.
class TrustingSession : public KRVClientSessionDelagte {
public:
    enum Answer { Accept, Refuse, Keep };
    explicit TrustingSession(Answer a) : answer(a) {}
    void krv_clientWithDidReceive(const KRVServerTrust& trust,
                                  std::function<void(bool)> completion) override {
        QMutexLocker l(&lock);
        asked << trust;
        if (answer == Keep)
            kept = completion; // held, never called
        else
            completion(answer == Accept);
    }
    QList<KRVServerTrust> questions() {
        QMutexLocker l(&lock);
        return asked;
    }
    const Answer answer;
    QMutex lock;
    QList<KRVServerTrust> asked;
    std::function<void(bool)> kept;
};

// The DER bytes of the first certificate of a PEM file.
QByteArray pemCertificateDer(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = f.readAll();
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = pem.indexOf("-----END CERTIFICATE-----");
    if (from < 0 || to < from)
        return {};
    return QByteArray::fromBase64(pem.mid(from + begin.size(), to - from - begin.size()).simplified());
}

// Points the system's trusted authorities at one file for as long as it lives.
class TrustedAuthorities {
public:
    explicit TrustedAuthorities(const QString& file) : m_previous(qgetenv("SSL_CERT_FILE")) {
        m_had = qEnvironmentVariableIsSet("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", file.toLocal8Bit());
    }
    ~TrustedAuthorities() {
        if (m_had)
            qputenv("SSL_CERT_FILE", m_previous);
        else
            qunsetenv("SSL_CERT_FILE");
    }

private:
    QByteArray m_previous;
    bool m_had = false;
};

// Collects notifications of one name, with the thread each came on.
struct NotificationLog {
    QMutex lock;
    QList<KTNotification> items;
    QList<bool> onMain;
    KTObserverToken token;
    explicit NotificationLog(NotificationName::Name name, QObject* object = nullptr) {
        token = KTNotificationCenter::defaultCenter().addObserver(
            NotificationName::rawValue(name), nullptr,
            [this](const KTNotification& n) {
                QMutexLocker l(&lock);
                items << n;
                onMain << KTScheduler::isMainThread();
            },
            object);
    }
    ~NotificationLog() { KTNotificationCenter::defaultCenter().removeObserver(token); }
    int count() {
        QMutexLocker l(&lock);
        return int(items.size());
    }
};

// The delays of the retries the link schedules, read from its "reconnecting in N s" lines: the
// one sign that a retry is really set, since a failed attempt reaches the main thread later.
class RetryLog {
public:
    RetryLog() {
        s_current = this;
        m_previous = qInstallMessageHandler(&RetryLog::handle);
    }
    ~RetryLog() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QList<int> delays() {
        QMutexLocker l(&m_lock);
        return m_delays;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        static const QRegularExpression line(QStringLiteral("^\\[mqtt\\] reconnecting in (\\d+) s$"));
        const auto match = line.match(text);
        if (match.hasMatch()) {
            QMutexLocker l(&s_current->m_lock);
            s_current->m_delays << match.captured(1).toInt();
        }
        s_current->m_previous(type, context, text);
    }
    static inline RetryLog* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_lock;
    QList<int> m_delays;
};

// How many threads of this process carry the link's queue label as their name: its network
// threads, and the gateway's receive-log thread, whose label has the same first 15 characters
// (the most a thread name keeps). These tests never start the gateway, but one that ran before
// them in the same process may have left its log thread, so they count against a baseline.
int linkThreadCount() {
    const QByteArray label = KRVClientMQTTFactory::CallbackQueueLabel.left(15).toLatin1();
    QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == label)
            ++count;
    }
    return count;
}

class DeviceLinkClient : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        ASSERT_TRUE(broker.start()) << broker.failure().toStdString();
        if (KRVClientManager::hasClient())
            KRVConnect::shared()->disConnect();
        waitUntil([&] { return linkThreadCount() <= otherLinkThreads(); });
        baselineThreads = linkThreadCount();
    }
    // A thread of that name that is not the link's: the gateway's log queue, when a gateway test
    // ran first.
    static int otherLinkThreads() { return 1; }
    void TearDown() override {
        // The shared connection outlives the test, and its network thread may still be reporting
        // the last disconnect; were the process to end meanwhile, that report would reach
        // notification and scheduler objects already destroyed. Let it finish first.
        if (KRVClientManager::hasClient()) {
            KRVConnect::shared()->disConnect();
            EXPECT_TRUE(waitUntil([&] { return linkThreadCount() <= baselineThreads; }));
        }
        KTScheduler::install(nullptr);
    }

    std::shared_ptr<KTManualScheduler> clock;
    MosquittoBroker broker;
    int baselineThreads = 0;
};
} // namespace

TEST(DeviceLinkWrapper, RefusesEverythingBeforeAConnectionAndKeepsSubscriptionsPending) {
    KRVMQTTClient wrapper;
    EXPECT_FALSE(wrapper.isConnected());
    KRVMQTTPublish pub;
    pub.setTopic("t");
    EXPECT_FALSE(wrapper.publish(pub));
    EXPECT_FALSE(wrapper.unSubscribe(KRVMQTTUnsubscribe()));
    EXPECT_FALSE(wrapper.subscribe(sub("a")));
    EXPECT_FALSE(wrapper.subscribes({sub("b"), sub("c")}));
    EXPECT_FALSE(wrapper.subscribes({}));
    EXPECT_EQ(wrapper.willSubscribeArray().size(), 3);

    // Only the connection service is taken as connect delegate.
    KRVConnect connect;
    RecordingSession session;
    class Bare : public KRVClientConnectDelagte {
    } bare;
    EXPECT_TRUE(wrapper.addDelegate(&connect));
    EXPECT_TRUE(wrapper.addDelegate(&session));
    EXPECT_FALSE(wrapper.addDelegate(&bare));
    EXPECT_EQ(wrapper.connectDelegate(), &connect);
    EXPECT_EQ(wrapper.sessionDelegate(), &session);
}

TEST(DeviceLinkWrapper, PingLine) {
    const QDateTime when = QDateTime::fromString("2026-03-04T05:06:07Z", Qt::ISODate);
    EXPECT_EQ(KRVMQTTClient::pingLine(when), "--------->mqtt-ping2026-03-04 05:06:07 +0000\n");
}

TEST_F(DeviceLinkClient, SubscribesInOrderPublishesAndReceivesOnTheClientQueue) {
    KRVMQTTClient wrapper;
    RecordingSession session;
    wrapper.addDelegate(&session);
    // Requests left over from a disconnected period are not replayed by the connection...
    wrapper.subscribe(sub("$krv/iot/D0/shadow/sub/reported"));
    wrapper.connect(TransportConfig(KRVConnectionTypeTcp, broker.port()));
    ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); }));
    EXPECT_EQ(wrapper.willSubscribeArray().size(), 1);

    TestMqttPeer oven(broker.port());
    ASSERT_TRUE(oven.subscribe("$krv/iot/U7/D1/shadow/pub/desired"));
    broker.clearLog();

    EXPECT_TRUE(
        wrapper.subscribes({sub("$krv/iot/D1/shadow/sub/reported"), sub("$krv/iot/U7/D1/biz/event")}));
    ASSERT_TRUE(waitUntil([&] { return session.subscribedCount() == 1; }));
    EXPECT_EQ(session.subscribed[0],
              QStringList({"$krv/iot/D1/shadow/sub/reported", "$krv/iot/U7/D1/biz/event"}));
    // ...and any acknowledgement settles the whole pending list.
    EXPECT_TRUE(wrapper.willSubscribeArray().isEmpty());
    const QStringList subscribeLines = broker.logLines("(QoS 2)");
    ASSERT_EQ(subscribeLines.size(), 2) << broker.log().toStdString();
    EXPECT_TRUE(subscribeLines[0].contains("$krv/iot/D1/shadow/sub/reported (QoS 2)"));
    EXPECT_TRUE(subscribeLines[1].contains("$krv/iot/U7/D1/biz/event (QoS 2)"));

    KRVMQTTPublish pub;
    pub.setTopic("$krv/iot/U7/D1/shadow/pub/desired");
    pub.setMsg("{\"state\":{}}");
    EXPECT_TRUE(wrapper.publish(pub));
    ASSERT_TRUE(waitUntil([&] { return oven.messages().size() == 1; }));
    EXPECT_EQ(oven.messages()[0].payload, QByteArray("{\"state\":{}}"));
    EXPECT_EQ(oven.messages()[0].qos, 2);
    ASSERT_TRUE(waitUntil([&] { return session.completed.size() == 1; }));

    oven.publish("$krv/iot/D1/shadow/sub/reported", QByteArray("\xFF\x01", 2));
    ASSERT_TRUE(waitUntil([&] { return session.receivedCount() == 1; }));
    EXPECT_EQ(session.received[0].payload(), QByteArray("\xFF\x01", 2));
    EXPECT_FALSE(session.received[0].string());
    EXPECT_TRUE(session.allOnQueue);

    wrapper.disConnect();
    ASSERT_TRUE(waitUntil([&] { return wrapper.client()->connState() == KRVClientConnStateDisconnected; }));
    EXPECT_FALSE(wrapper.publish(pub));
    EXPECT_FALSE(wrapper.unSubscribe(KRVMQTTUnsubscribe()));
}

TEST_F(DeviceLinkClient, ALaterSubscribeCarriesThePendingOnes) {
    KRVMQTTClient wrapper;
    RecordingSession session;
    wrapper.addDelegate(&session);
    wrapper.subscribe(sub("pending/one"));
    wrapper.connect(TransportConfig(KRVConnectionTypeTcp, broker.port()));
    ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); }));
    EXPECT_TRUE(wrapper.subscribe(sub("fresh/two", KRVQOS::qos1)));
    // Two levels go out as two requests, each acknowledged on its own.
    ASSERT_TRUE(waitUntil([&] { return session.subscribedTopics().size() >= 2; }));
    EXPECT_EQ(session.subscribedTopics(), QStringList({"pending/one", "fresh/two"}));
}

TEST_F(DeviceLinkClient, ServicesPostTheirNotifications) {
    NotificationLog connected(NotificationName::MQTT_didConnect_sucess);
    NotificationLog subscribed(NotificationName::MQTT_didSubscribeTopics);
    NotificationLog received(NotificationName::MQTT_didReceiveMessage);
    NotificationLog disconnected(NotificationName::MQTT_didDisconnect);
    KRVSession* session = KRVSession::shared();
    KRVConnect* connect = KRVConnect::shared();
    EXPECT_FALSE(connect->isDidConnect());
    connect->doConnectWithConnectConfig(TransportConfig(KRVConnectionTypeTcp, broker.port()));
    ASSERT_TRUE(waitUntil([&] { return connected.count() == 1; }));
    EXPECT_TRUE(connected.onMain[0]);
    EXPECT_EQ(connected.items[0].userInfo.value("didConnectAck").toInt(), int(KRVConnAckAccept));
    EXPECT_FALSE(connect->isConnecting());
    EXPECT_TRUE(connect->isDidConnect());

    session->subscribesWithRequests({sub("$krv/iot/D1/shadow/sub/reported")});
    ASSERT_TRUE(waitUntil([&] { return subscribed.count() == 1; }));
    EXPECT_FALSE(subscribed.onMain[0]);
    EXPECT_EQ(subscribed.items[0].userInfo.value("topics").toStringList(),
              QStringList({"$krv/iot/D1/shadow/sub/reported"}));

    TestMqttPeer oven(broker.port());
    oven.publish("$krv/iot/D1/shadow/sub/reported", QByteArray("\xC3\x28", 2), 1);
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    const QVariantMap msg = received.items[0].userInfo.value("msg").toMap();
    EXPECT_EQ(msg.size(), 7);
    EXPECT_EQ(msg.value("topic").toString(), "$krv/iot/D1/shadow/sub/reported");
    EXPECT_EQ(msg.value("payload").toByteArray(), QByteArray("\xC3\x28", 2));
    EXPECT_EQ(msg.value("string").typeId(), QMetaType::QString);
    EXPECT_EQ(msg.value("string").toString(), "");
    EXPECT_EQ(msg.value("qos").toInt(), 1);
    EXPECT_FALSE(msg.value("retained").toBool());

    connect->disConnect();
    ASSERT_TRUE(waitUntil([&] { return disconnected.count() == 1; }));
    EXPECT_EQ(disconnected.items[0].userInfo.value("error").toInt(), -1);
    EXPECT_FALSE(connect->isDidConnect());
}

TEST_F(DeviceLinkClient, ConnectingLatchClearsOnRefusalFailureAndTimeOut) {
    KRVConnect* connect = KRVConnect::shared();
    connect->disConnect();
    NotificationLog connected(NotificationName::MQTT_didConnect_sucess);
    NotificationLog disconnected(NotificationName::MQTT_didDisconnect);

    // Unusable settings are refused before anything starts.
    TransportConfig noHost(KRVConnectionTypeTcp, broker.port());
    noHost.setHost("");
    connect->doConnectWithConnectConfig(noHost);
    TransportConfig badPort(KRVConnectionTypeTcp, broker.port());
    badPort.setPort("70000");
    connect->doConnectWithConnectConfig(badPort);
    EXPECT_FALSE(connect->isConnecting());

    // Refused by the broker: no "connected" notification, and the latch opens again.
    MosquittoBroker closed(MosquittoBroker::Options{false, false});
    ASSERT_TRUE(closed.start()) << closed.failure().toStdString();
    // (The refusal clears the latch on the network thread, possibly before the next line here
    // runs; the latch held during an attempt is checked below, with a listener that never answers.)
    connect->doConnectWithConnectConfig(TransportConfig(KRVConnectionTypeTcp, closed.port()));
    ASSERT_TRUE(waitUntil([&] { return !connect->isConnecting(); }));
    EXPECT_EQ(connected.count(), 0);

    // Nobody listening.
    connect->disConnect();
    connect->doConnectWithConnectConfig(TransportConfig(KRVConnectionTypeTcp, MosquittoBroker::freePort()));
    ASSERT_TRUE(waitUntil([&] { return !connect->isConnecting(); }));

    // A listener that never answers: the attempt waits, a second connect is ignored meanwhile,
    // and the time-out opens the latch so the corrected settings connect.
    connect->disConnect();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    connect->doConnectWithConnectConfig(TransportConfig(KRVConnectionTypeTcp, silent.serverPort()));
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    connect->doConnectWithConnectConfig(TransportConfig(KRVConnectionTypeTcp, broker.port()));
    EXPECT_EQ(KRVClientManager::getClient()->client()->port(), silent.serverPort());
    EXPECT_TRUE(connect->isConnecting());
    const int before = disconnected.count();
    clock->advance(5000);
    EXPECT_FALSE(connect->isConnecting());
    ASSERT_TRUE(waitUntil([&] { return disconnected.count() > before; }));
    EXPECT_EQ(disconnected.items.last().userInfo.value("error").toMap().value("code").toInt(),
              int(KRVError::CodeConnectTimeout));
    connect->doConnectWithConnectConfig(TransportConfig(KRVConnectionTypeTcp, broker.port()));
    ASSERT_TRUE(waitUntil([&] { return connected.count() == 1; }));
    connect->disConnect();
}

TEST_F(DeviceLinkClient, ReconnectsWithinTheBackOffAfterTheBrokerComesBack) {
    RetryLog retries;
    KRVMQTTClient wrapper;
    wrapper.connect(TransportConfig(KRVConnectionTypeTcp, broker.port()));
    ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); }));
    auto client = wrapper.client();
    EXPECT_EQ(client->nextReconnectDelay(), 4);

    broker.stop();
    ASSERT_TRUE(waitUntil([&] { return retries.delays().size() >= 1; }));
    EXPECT_EQ(retries.delays().at(0), 4);
    // The first try after 4 s finds nobody; the next waits twice as long.
    clock->advance(4000);
    ASSERT_TRUE(waitUntil([&] { return retries.delays().size() == 2; }));
    EXPECT_EQ(retries.delays().last(), 8);
    EXPECT_EQ(client->nextReconnectDelay(), 16);
    ASSERT_TRUE(broker.restart()) << broker.failure().toStdString();
    clock->advance(7000);
    EXPECT_FALSE(wrapper.isConnected());
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); }));
    // A connection resets the back-off.
    ASSERT_TRUE(waitUntil([&] { return client->nextReconnectDelay() == 4; }));

    // The back-off never exceeds 64 s.
    broker.stop();
    int n = int(retries.delays().size());
    for (int delay : {4, 8, 16, 32, 64, 64}) {
        ++n;
        ASSERT_TRUE(waitUntil([&] { return retries.delays().size() >= n; }));
        EXPECT_EQ(retries.delays().at(n - 1), delay);
        clock->advance(delay * 1000);
    }
    // An explicit disconnect stops the retries, including the one just set.
    ASSERT_TRUE(waitUntil([&] { return retries.delays().size() == n + 1; }));
    EXPECT_EQ(retries.delays().last(), 64);
    EXPECT_GT(clock->pendingCount(), 0);
    wrapper.disConnect();
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(DeviceLinkClient, TlsWithAClientCertificateFromPkcs12) {
    MosquittoBroker tls(MosquittoBroker::Options{true, true});
    ASSERT_TRUE(tls.start()) << tls.failure().toStdString();
    KRVMQTTSSL::addSearchPath(tls.certFolder());
    auto identity = KRVMQTTSSL::loadClientCertificates("client", MosquittoBroker::clientP12Passphrase());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->size(), 1);
    EXPECT_FALSE(KRVMQTTSSL::loadClientCertificates("client", "wrong"));

    TrustingSession trusting(TrustingSession::Accept);
    KRVMQTTClient wrapper;
    wrapper.addDelegate(&trusting);
    wrapper.connect(TransportConfig(KRVConnectionTypeTlsClientCert, tls.port()));
    ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); })) << tls.log().toStdString();
    wrapper.disConnect();

    // Without the certificate the broker turns the client away.
    TransportConfig noCert(KRVConnectionTypeTlsClientCert, tls.port());
    noCert.setCertName("absent");
    KRVMQTTClient other;
    other.addDelegate(&trusting);
    other.connect(noCert);
    ASSERT_TRUE(waitUntil([&] { return other.client()->connState() == KRVClientConnStateDisconnected; }));
    EXPECT_FALSE(other.isConnected());
    other.disConnect();
}

// With an untrusted authority allowed, the broker is trusted on the session delegate's yes alone:
// a no, no delegate, or a delegate that keeps the question unanswered until the attempt times out
// all end the handshake before anything reaches the broker.
TEST_F(DeviceLinkClient, TlsWithAnyAuthorityTrustsTheBrokerOnlyOnTheDelegatesYes) {
    MosquittoBroker tls(MosquittoBroker::Options{true, true});
    ASSERT_TRUE(tls.start()) << tls.failure().toStdString();
    KRVMQTTSSL::addSearchPath(tls.certFolder());
    const QByteArray brokerCertificate = pemCertificateDer(tls.certFolder() + "/server.crt");
    ASSERT_FALSE(brokerCertificate.isEmpty());

    struct Case {
        const char* name;
        std::optional<TrustingSession::Answer> answer; // none: no session delegate
        bool connects;
    };
    const QList<Case> cases{{"accepts", TrustingSession::Accept, true},
                            {"refuses", TrustingSession::Refuse, false},
                            {"no delegate", std::nullopt, false},
                            {"never answers", TrustingSession::Keep, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tls.clearLog();
        std::unique_ptr<TrustingSession> session;
        if (c.answer)
            session = std::make_unique<TrustingSession>(*c.answer);
        KRVMQTTClient wrapper;
        if (session)
            wrapper.addDelegate(session.get());
        wrapper.connect(TransportConfig(KRVConnectionTypeTlsClientCert, tls.port()));
        if (c.connects) {
            ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); })) << tls.log().toStdString();
        } else {
            if (c.answer == TrustingSession::Keep) {
                ASSERT_TRUE(waitUntil([&] { return !session->questions().isEmpty(); }));
                EXPECT_EQ(wrapper.client()->connState(), KRVClientConnStateConnecting);
                clock->advance(5000); // the connect time-out
            }
            ASSERT_TRUE(
                waitUntil([&] { return wrapper.client()->connState() == KRVClientConnStateDisconnected; }));
            EXPECT_FALSE(wrapper.isConnected());
            EXPECT_TRUE(tls.logLines("New client connected").isEmpty()) << tls.log().toStdString();
        }
        if (session) {
            const QList<KRVServerTrust> asked = session->questions();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked.first().host, "127.0.0.1");
            ASSERT_FALSE(asked.first().certificates.isEmpty());
            EXPECT_EQ(asked.first().certificates.first(), brokerCertificate);
        }
        wrapper.disConnect();
    }
}

// A user's disconnect while the broker's trust question is still open ends the attempt as a
// disconnect does: one report, without an error, and no reconnection.
TEST_F(DeviceLinkClient, DisconnectDuringTheTrustQuestionIsReportedOnceWithoutAnError) {
    MosquittoBroker tls(MosquittoBroker::Options{true, true});
    ASSERT_TRUE(tls.start()) << tls.failure().toStdString();
    KRVMQTTSSL::addSearchPath(tls.certFolder());

    class Recorder : public KRVMosquittoClientDelegate {
    public:
        QMutex lock;
        QList<std::optional<KRVError>> disconnects;
        QList<int> states;
        int questions = 0;
        std::function<void(bool)> kept; // the trust question, never answered
        void mqttDidConnectAck(KRVMosquittoClient*, int) override {}
        void mqttDidStateChange(KRVMosquittoClient*, int state) override {
            QMutexLocker l(&lock);
            states << state;
        }
        void mqttDidDisconnect(KRVMosquittoClient*, const std::optional<KRVError>& error) override {
            QMutexLocker l(&lock);
            disconnects << error;
        }
        void mqttDidPublishMessage(KRVMosquittoClient*, const KRVMosquittoMessage&, quint16) override {}
        void mqttDidPublishAck(KRVMosquittoClient*, quint16) override {}
        void mqttDidPublishComplete(KRVMosquittoClient*, quint16) override {}
        void mqttDidReceiveMessage(KRVMosquittoClient*, const KRVMosquittoMessage&, quint16) override {}
        void mqttDidSubscribeTopics(KRVMosquittoClient*, const QStringList&) override {}
        void mqttDidUnsubscribeTopic(KRVMosquittoClient*, const QString&) override {}
        void mqttDidReceiveTrust(KRVMosquittoClient*, const KRVServerTrust&,
                                 std::function<void(bool)> completion) override {
            QMutexLocker l(&lock);
            ++questions;
            kept = std::move(completion);
        }
        void mqttDidPing(KRVMosquittoClient*) override {}
        void mqttDidReceivePong(KRVMosquittoClient*) override {}
        int asked() {
            QMutexLocker l(&lock);
            return questions;
        }
    } recorder;

    std::shared_ptr<KRVMosquittoClient> client =
        KRVClientMQTTFactory::createClient(TransportConfig(KRVConnectionTypeTlsClientCert, tls.port()));
    client->setAutoReconnect(true);
    client->setDelegate(&recorder);
    ASSERT_TRUE(client->connect(5));
    ASSERT_TRUE(waitUntil([&] { return recorder.asked() == 1; })) << tls.log().toStdString();
    EXPECT_EQ(client->connState(), KRVClientConnStateConnecting);

    client->disconnect();
    ASSERT_TRUE(waitUntil([&] { return client->connState() == KRVClientConnStateDisconnected; }));
    // The attempt's network thread has ended, with whatever it had to report.
    ASSERT_TRUE(waitUntil([&] { return linkThreadCount() <= baselineThreads; }));
    QCoreApplication::processEvents();
    clock->advance(130000); // no reconnection either
    QCoreApplication::processEvents();
    {
        QMutexLocker l(&recorder.lock);
        ASSERT_EQ(recorder.disconnects.size(), 1);
        EXPECT_FALSE(recorder.disconnects.first().has_value())
            << recorder.disconnects.first()->domain.toStdString();
        EXPECT_EQ(recorder.states.count(KRVClientConnStateDisconnected), 1);
        EXPECT_EQ(recorder.states.count(KRVClientConnStateConnecting), 1);
    }
    EXPECT_EQ(recorder.asked(), 1);
    EXPECT_TRUE(tls.logLines("New client connected").isEmpty()) << tls.log().toStdString();
    client->setDelegate(nullptr);
}

// Plain TLS trusts a broker whose certificate comes from a known authority and names the host
// dialled; the authority alone is not enough.
TEST_F(DeviceLinkClient, TlsChecksTheAuthorityAndTheBrokersHostName) {
    MosquittoBroker::Options options;
    options.tls = true;
    options.requireCertificate = false;
    MosquittoBroker tls(options);
    ASSERT_TRUE(tls.start()) << tls.failure().toStdString();
    struct Case {
        const char* host;
        bool authorityKnown;
        bool connects;
    };
    // The broker's certificate is issued for "localhost".
    const QList<Case> cases{
        {"localhost", true, true}, {"127.0.0.1", true, false}, {"localhost", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.authorityKnown ? " known" : " unknown"));
        tls.clearLog();
        std::optional<TrustedAuthorities> authorities;
        if (c.authorityKnown)
            authorities.emplace(tls.certFolder() + "/ca.crt");
        else
            authorities.emplace(tls.certFolder() + "/absent.crt");
        KRVMQTTClient wrapper;
        TransportConfig config(KRVConnectionTypeTls, tls.port());
        config.setHost(c.host);
        wrapper.connect(config);
        if (c.connects) {
            ASSERT_TRUE(waitUntil([&] { return wrapper.isConnected(); })) << tls.log().toStdString();
        } else {
            ASSERT_TRUE(
                waitUntil([&] { return wrapper.client()->connState() == KRVClientConnStateDisconnected; }));
            EXPECT_FALSE(wrapper.isConnected());
            EXPECT_TRUE(tls.logLines("New client connected").isEmpty()) << tls.log().toStdString();
        }
        wrapper.disConnect();
    }
}
