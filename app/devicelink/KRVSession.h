#pragma once

#include "devicelink/KRVClientDelagte.h"
#include "devicelink/KRVMQTTRequests.h"

#include <QObject>
#include <QVariantMap>
#include <atomic>

class KRVMQTTClient;

// Passes subscriptions, unsubscriptions and publications to the client and turns its session
// events into notifications, posted on the client's thread.
class KRVSession : public QObject, public KRVClientSessionDelagte {
    Q_OBJECT
public:
    static KRVSession* shared();
    KRVSession() = default;

    void subscribeWithRequest(const KRVMQTTSubscribe& request);
    void subscribesWithRequests(const QList<KRVMQTTSubscribe>& requests);
    void unSubscribeWithRequest(const KRVMQTTUnsubscribe& request);
    // False when no client is connected to take it.
    bool publishWithRequest(const KRVMQTTPublish& request);

    void krv_clientWithDidSubscribeTopic(const QStringList& topics) override;
    void krv_clientWithDidPublishAck(quint16 id) override;
    void krv_clientWithDidPublishMessage(const KRVClientMsg& message, quint16 id) override;
    void krv_clientWithDidReceiveMessage(const KRVClientMsg& message, quint16 id) override;

    // The "msg" dictionary of "MQTT_didReceiveMessage".
    static QVariantMap messageDictionary(const KRVClientMsg& message, quint16 id);

private:
    std::atomic<KRVMQTTClient*> m_client{nullptr};
};
