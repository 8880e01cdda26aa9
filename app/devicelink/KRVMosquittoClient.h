#pragma once

#include "devicelink/KRVClientDelagte.h"
#include "devicelink/KRVMQTTSSL.h"

#include "KTScheduler.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct mosquitto;
struct mosquitto_message;
typedef struct x509_store_ctx_st X509_STORE_CTX;
class KRVMosquittoClient;
struct KRVTrustQuestion;

// A message as the MQTT client reports it.
struct KRVMosquittoMessage {
    QString topic;
    QByteArray payload;
    std::optional<QString> string; // the payload as UTF-8 text, when it decodes
    int qos = 0;
    bool retained = false;
    bool dup = false;
};

// TLS settings handed to the socket's TLS layer: the client identities to present.
struct KRVMosquittoTLSSettings {
    QList<KRVClientIdentity> certificates;
};

// Receives every event of one client, on the client's callback thread.
class KRVMosquittoClientDelegate {
public:
    virtual ~KRVMosquittoClientDelegate() = default;
    virtual void mqttDidConnectAck(KRVMosquittoClient* client, int code) = 0;
    virtual void mqttDidStateChange(KRVMosquittoClient* client, int state) = 0;
    virtual void mqttDidDisconnect(KRVMosquittoClient* client, const std::optional<KRVError>& error) = 0;
    virtual void mqttDidPublishMessage(KRVMosquittoClient* client, const KRVMosquittoMessage& message,
                                       quint16 id) = 0;
    virtual void mqttDidPublishAck(KRVMosquittoClient* client, quint16 id) = 0;
    virtual void mqttDidPublishComplete(KRVMosquittoClient* client, quint16 id) = 0;
    virtual void mqttDidReceiveMessage(KRVMosquittoClient* client, const KRVMosquittoMessage& message,
                                       quint16 id) = 0;
    virtual void mqttDidSubscribeTopics(KRVMosquittoClient* client, const QStringList& topics) = 0;
    virtual void mqttDidUnsubscribeTopic(KRVMosquittoClient* client, const QString& topic) = 0;
    // The broker's certificate is the delegate's to trust (a client that allows an untrusted
    // authority): nothing is trusted until completion says yes.
    virtual void mqttDidReceiveTrust(KRVMosquittoClient* client, const KRVServerTrust& trust,
                                     std::function<void(bool)> completion) = 0;
    virtual void mqttDidPing(KRVMosquittoClient* client) = 0;
    virtual void mqttDidReceivePong(KRVMosquittoClient* client) = 0;
};

// The MQTT client of the link, on libmosquitto. Its network thread (one per connection attempt:
// it resolves the host, opens the socket and then runs the library's loop) is the client's
// callback queue: every event is delivered there, in order, unless the
// client was given no queue label, in which case events hop to the main thread.
//
// Reconnection is driven from here rather than by the library, so the back-off delays go through
// KTScheduler like every other delay of the app: after a loss the client waits the reconnect
// interval, doubling up to the maximum, and starts again on the main thread.
//
// Settings are made on the main thread before connect(); connect(), disconnect() and the
// destructor run on the main thread; publish, subscribe and unsubscribe from any thread.
class KRVMosquittoClient {
public:
    // Always destroyed on the main thread, whichever thread lets go of it last.
    static std::shared_ptr<KRVMosquittoClient> create(const QString& clientID, const QString& host,
                                                      quint16 port);
    ~KRVMosquittoClient();
    KRVMosquittoClient(const KRVMosquittoClient&) = delete;
    KRVMosquittoClient& operator=(const KRVMosquittoClient&) = delete;

    QString clientID() const { return m_clientID; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    std::optional<QString> username() const { return m_username; }
    void setUsername(const std::optional<QString>& v) { m_username = v; }
    std::optional<QString> password() const { return m_password; }
    void setPassword(const std::optional<QString>& v) { m_password = v; }
    std::optional<KRVMosquittoMessage> willMessage() const { return m_will; }
    void setWillMessage(const std::optional<KRVMosquittoMessage>& v) { m_will = v; }
    // The label of the thread events are delivered on; empty: the main thread.
    QString callbackQueueLabel() const { return m_callbackQueueLabel; }
    void setCallbackQueueLabel(const QString& v) { m_callbackQueueLabel = v; }
    quint16 keepAlive() const { return m_keepAlive; }
    void setKeepAlive(quint16 v) { m_keepAlive = v; }
    bool enableSSL() const { return m_enableSSL; }
    void setEnableSSL(bool v) { m_enableSSL = v; }
    std::optional<KRVMosquittoTLSSettings> sslSettings() const { return m_sslSettings; }
    void setSslSettings(const std::optional<KRVMosquittoTLSSettings>& v) { m_sslSettings = v; }
    bool allowUntrustCACertificate() const { return m_allowUntrustCA; }
    void setAllowUntrustCACertificate(bool v) { m_allowUntrustCA = v; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool v) { m_autoReconnect = v; }
    quint16 autoReconnectTimeInterval() const { return m_reconnectInterval; }
    void setAutoReconnectTimeInterval(quint16 v) { m_reconnectInterval = v; }
    quint16 maxAutoReconnectTimeInterval() const { return m_maxReconnectInterval; }
    void setMaxAutoReconnectTimeInterval(quint16 v) { m_maxReconnectInterval = v; }
    KRVMosquittoClientDelegate* delegate() const { return m_delegate.load(); }
    void setDelegate(KRVMosquittoClientDelegate* v) { m_delegate.store(v); }

    KRVClientConnState connState() const { return KRVClientConnState(m_state.load()); }

    // Starts connecting; a connection not accepted within timeoutSeconds is given up (and, with
    // auto-reconnect, tried again after the back-off). False when the attempt could not start.
    bool connect(double timeoutSeconds);
    void disconnect();
    // How long a disconnect waits for the publishes still in their handshake.
    static constexpr qint64 DeliveryWaitMs = 1000;
    // Blocks the calling thread until the publishes still in their handshake have finished, the
    // connection has ended or timeoutMs have passed; true when none is left waiting. For the quit,
    // when the main loop that would run a disconnect's wait has stopped.
    bool waitForDelivery(qint64 timeoutMs);
    // The message id, 0 when nothing was sent.
    quint16 publish(const QString& topic, const QString& payload, int qos, bool retained, bool dup);
    void subscribe(const QList<QPair<QString, int>>& topics);
    void unsubscribe(const QString& topic);

    // The delay before the next automatic reconnection, in seconds (for tests and the log).
    int nextReconnectDelay() const;
    // True on the thread of the client's callback queue.
    static bool isCallbackThread();

private:
    KRVMosquittoClient(const QString& clientID, const QString& host, quint16 port);
    void applySettings();
    void startAttempt();
    void runNetworkThread(quint64 attempt, std::shared_ptr<KRVMosquittoClient> keep);
    void stopLoopThread();
    void abortLoopThread();
    void scheduleReconnect();
    void setState(KRVClientConnState state);
    void deliver(std::function<void(KRVMosquittoClientDelegate*)> fn);
    void connectionEnded(const std::optional<KRVError>& error, bool mayReconnect);
    // Ends an attempt still connecting: true, with the state change delivered, for the one caller
    // that moved it from connecting to disconnected, which then reports the end.
    bool endConnectingAttempt();
    // The disconnect report of a connection whose state has already been set, and the back-off.
    void reportConnectionEnded(const std::optional<KRVError>& error, bool mayReconnect);
    // Sends the DISCONNECT once, whether the publishes it waited for finished or not.
    void finishDisconnect();

    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void onUnsubscribe(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);
    // The TLS layer's check of the broker's certificate chain when an untrusted authority is
    // allowed: the delegate's answer, waited for on the network thread.
    static int onServerTrust(X509_STORE_CTX* store, void* self);
    bool askServerTrust(const KRVServerTrust& trust);
    // Ends the wait for a trust answer with a no: the attempt is stopped or given up.
    void refuseOpenTrustQuestion();

    std::weak_ptr<KRVMosquittoClient> m_weakSelf;
    mosquitto* m_mosq = nullptr;
    const QString m_clientID;
    const QString m_host;
    const quint16 m_port;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    std::optional<KRVMosquittoMessage> m_will;
    QString m_callbackQueueLabel;
    quint16 m_keepAlive = 60;
    bool m_enableSSL = false;
    std::optional<KRVMosquittoTLSSettings> m_sslSettings;
    bool m_allowUntrustCA = false;
    bool m_autoReconnect = false;
    quint16 m_reconnectInterval = 1;
    quint16 m_maxReconnectInterval = 128;
    std::atomic<KRVMosquittoClientDelegate*> m_delegate{nullptr};

    std::atomic<int> m_state{KRVClientConnStateInitial};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_userDisconnected{false};
    std::atomic<quint64> m_attempt{0};
    std::thread m_loopThread; // started, joined or let go on the main thread only
    std::atomic<bool> m_stopLoop{false};
    // The network thread is inside the library's connect (the host name look-up). Guarded with the
    // hand-over of an attempt asked for meanwhile by m_resolveLock.
    std::mutex m_resolveLock;
    std::atomic<bool> m_resolving{false};
    bool m_attemptAfterResolve = false;
    double m_timeoutSeconds = 5;
    int m_reconnects = 0; // main thread only
    KTScopedTimer m_reconnectTimer;
    KTScopedTimer m_timeoutTimer;
    // A disconnect asked for while publishes were still in their handshake waits for them (a
    // broker passes a QoS 2 message on only once its handshake ends), for a second at most.
    std::atomic<bool> m_disconnectWhenDelivered{false};
    KTScopedTimer m_drainTimer;

    std::mutex m_trustLock;
    std::shared_ptr<KRVTrustQuestion> m_openTrustQuestion; // guarded by m_trustLock

    std::mutex m_pendingLock;
    // Told (under m_pendingLock) whenever a publish leaves m_pendingPublish.
    std::condition_variable m_delivered;
    QMap<int, QPair<KRVMosquittoMessage, quint16>> m_pendingPublish;
    QMap<int, QStringList> m_pendingSubscribe;
    QMap<int, QString> m_pendingUnsubscribe;
};
