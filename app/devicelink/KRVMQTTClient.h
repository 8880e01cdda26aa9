#pragma once

#include "devicelink/KRVClientConfig.h"
#include "devicelink/KRVClientDelagte.h"
#include "devicelink/KRVMQTTRequests.h"
#include "devicelink/KRVMosquittoClient.h"

#include <QList>
#include <QPair>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// The link's only contact with the MQTT client: builds and owns it, sends requests while
// connected and refuses them otherwise, keeps the pending subscriptions, and forwards every
// client event (but ping and pong) to its connect or session delegate on the client's thread.
class KRVMQTTClient : public KRVMosquittoClientDelegate {
public:
    KRVMQTTClient() = default;

    // A KRVConnect becomes the connect delegate; any other session delegate the session
    // delegate; anything else is refused.
    bool addDelegate(KRVClientDelagte* delegate);

    void connect(const KRVClientConfig& config);
    bool subscribe(const KRVMQTTSubscribe& request);
    bool subscribes(const QList<KRVMQTTSubscribe>& requests);
    bool unSubscribe(const KRVMQTTUnsubscribe& request);
    bool publish(const KRVMQTTPublish& request);
    void disConnect();
    // Ends the connection and stops its network thread before returning: the last step when the
    // app terminates, so no event of that thread can arrive while the process is tearing down.
    // Publishes still in their handshake are waited for first, a second at most.
    void shutdown();
    bool isConnected() const;

    KRVClientConnectDelagte* connectDelegate() const { return m_connectDelegate.load(); }
    KRVClientSessionDelagte* sessionDelegate() const { return m_sessionDelegate.load(); }
    std::shared_ptr<KRVMosquittoClient> client() const;
    QList<KRVMQTTSubscribe> willSubscribeArray() const;

    // KRVMosquittoClientDelegate
    void mqttDidConnectAck(KRVMosquittoClient* client, int code) override;
    void mqttDidStateChange(KRVMosquittoClient* client, int state) override;
    void mqttDidDisconnect(KRVMosquittoClient* client, const std::optional<KRVError>& error) override;
    void mqttDidPublishMessage(KRVMosquittoClient* client, const KRVMosquittoMessage& message,
                               quint16 id) override;
    void mqttDidPublishAck(KRVMosquittoClient* client, quint16 id) override;
    void mqttDidPublishComplete(KRVMosquittoClient* client, quint16 id) override;
    void mqttDidReceiveMessage(KRVMosquittoClient* client, const KRVMosquittoMessage& message,
                               quint16 id) override;
    void mqttDidSubscribeTopics(KRVMosquittoClient* client, const QStringList& topics) override;
    void mqttDidUnsubscribeTopic(KRVMosquittoClient* client, const QString& topic) override;
    void mqttDidReceiveTrust(KRVMosquittoClient* client, const KRVServerTrust& trust,
                             std::function<void(bool)> completion) override;
    void mqttDidPing(KRVMosquittoClient* client) override;
    void mqttDidReceivePong(KRVMosquittoClient* client) override;

    // The console line of a keep-alive ping at the given time.
    static QString pingLine(const QDateTime& when);

private:
    std::optional<QList<QPair<QString, int>>>
    getSubscribeTopics(const QList<KRVMQTTSubscribe>& requests) const;
    void removeWillSubscribe(bool all, const QString& topic);
    static KRVClientMsg makeClientMsg(const KRVMosquittoMessage& message);
    // Events of a client that has since been replaced are not forwarded.
    bool isCurrent(KRVMosquittoClient* client) const;
    template <class F> void toConnectDelegate(KRVMosquittoClient* client, F&& call);
    template <class F> void toSessionDelegate(KRVMosquittoClient* client, F&& call);

    std::atomic<KRVClientConnectDelagte*> m_connectDelegate{nullptr};
    std::atomic<KRVClientSessionDelagte*> m_sessionDelegate{nullptr};
    mutable std::mutex m_clientLock;
    std::shared_ptr<KRVMosquittoClient> m_client;
    mutable std::mutex m_willLock;
    QList<KRVMQTTSubscribe> m_willSubscribeArray;
};

// The registry of the one client wrapper of the process.
class KRVClientManager {
public:
    static KRVMQTTClient* getClient();
    static bool setConnectDelegate(KRVClientDelagte* delegate);
    static bool setSessionDelegate(KRVClientDelagte* delegate);
    // Whether the wrapper has been made yet.
    static bool hasClient();
    // Shuts the wrapper's client down (see KRVMQTTClient::shutdown), if there is one.
    static void shutdown();
};
