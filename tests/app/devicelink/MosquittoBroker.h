#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

#include "devicelink/KRVClientConfig.h"

struct mosquitto;

// A real mosquitto broker on a free loopback port, started and stopped by the test. Its log
// (every packet) is kept so tests can check what the app sent.
class MosquittoBroker {
public:
    struct Options {
        bool tls = false;               // a TLS listener for the host name "localhost"
        bool allowAnonymous = true;     // false: every connection is refused as not authorised
        bool requireCertificate = true; // with tls: clients must present a certificate
    };
    MosquittoBroker();
    explicit MosquittoBroker(Options options);
    ~MosquittoBroker();

    // false, with failure() saying why in mosquitto's own words, at once when it reports an error.
    bool start();
    void stop();    // kills it (SIGKILL), as a crash or a lost network would
    bool restart(); // same port again
    QString failure() const { return m_failure; }
    // Stops the broker's process where it is (it answers nothing, its connections stay open) and
    // lets it go on.
    bool pause();
    bool resume();
    quint16 port() const { return m_port; }
    QString log() const;
    // Lines of the log that mention text.
    QStringList logLines(const QString& text) const;
    void clearLog();

    // TLS material generated for the test: the client's PKCS#12 file lives in certFolder(), with
    // the authority "ca.crt" and the broker's "server.crt".
    QString certFolder() const { return m_dir.path(); }
    static QString clientP12Passphrase() { return QStringLiteral("vortex_bluemang"); }

    static quint16 freePort();

private:
    enum class Launch { Running, PortTaken, Failed };
    bool makeCertificates();
    Launch launch(); // one try on m_port
    Options m_options;
    QString m_failure;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    qint64 m_logOffset = 0;
};

// A plain MQTT peer for the tests: plays the oven (or the cloud) on the same broker.
class TestMqttPeer {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        int qos = 0;
    };
    explicit TestMqttPeer(quint16 port, const QString& id = QStringLiteral("oven-sim"));
    ~TestMqttPeer();

    bool isConnected() const;
    bool subscribe(const QString& topic, int qos = 2);
    bool publish(const QString& topic, const QByteArray& payload, int qos = 1);
    QList<Message> messages() const;
    void clear();
    // Called on the peer's thread for every message (set before subscribing).
    std::function<void(const Message&)> onMessage;

private:
    static void onConnectCb(mosquitto*, void*, int);
    static void onMessageCb(mosquitto*, void*, const struct mosquitto_message*);
    static void onSubscribeCb(mosquitto*, void*, int, int, const int*);
    mosquitto* m_mosq = nullptr;
    mutable QMutex m_lock;
    QList<Message> m_messages;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_subAcks{0};
};

// Settings for the transports and timings the app itself never changes: only the link (and its
// tests) may set these fields.
class TransportConfig : public KRVClientConfig {
public:
    explicit TransportConfig(KRVConnectionType type, quint16 port = 1883, bool asyn = true) {
        setConnectionType(type);
        setAsyn(asyn);
        setClientID("app_ios_42_1000");
        setHost("127.0.0.1");
        setPort(QString::number(port));
        setUsername("{\"did\":\"D1\"}");
    }
    using KRVClientConfig::setCertName;
};
