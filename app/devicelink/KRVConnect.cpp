/*
 * Guards connection attempts with an atomic latch and republishes the client's events as
 * notifications. A connect takes the latch, registers this object as the connect delegate and
 * hands the settings to the shared client. The broker's answer, a disconnection or a call to
 * disConnect releases the latch.
 */
#include "devicelink/KRVConnect.h"

#include "devicelink/KRVMQTTClient.h"
#include "devicelink/NotificationName.h"

#include "KTLog.h"
#include "KTNotificationCenter.h"
#include "KTScheduler.h"

#include <QPointer>

KRVConnect* KRVConnect::shared() {
    static KRVConnect* instance = new KRVConnect;
    return instance;
}

void KRVConnect::doConnectWithConnectConfig(const KRVClientConfig& config) {
    const QString problem = config.hostPortProblem();
    if (!problem.isEmpty()) {
        KTLog::warning(QStringLiteral("mqtt"), QStringLiteral("connection refused: %1").arg(problem));
        return;
    }
    // Test and set are one atomic step, so of two threads calling at once only one goes on to
    // connect.
    bool expected = false;
    if (!m_isConnecting.compare_exchange_strong(expected, true))
        return;
    // The order matters: a delegate can be set only once getClient has made the wrapper, and it
    // must be in place before connect for the first events to reach it.
    KRVMQTTClient* client = KRVClientManager::getClient();
    m_client = client;
    KRVClientManager::setConnectDelegate(this);
    client->connect(config);
}

void KRVConnect::disConnect() {
    m_isConnecting = false;
    if (KRVMQTTClient* client = m_client)
        client->disConnect();
}

bool KRVConnect::isDidConnect() const {
    KRVMQTTClient* client = m_client;
    return client && client->isConnected();
}

void KRVConnect::krv_clientWithDidConnectAck(KRVConnAck ack) {
    m_isConnecting = false;
    if (ack != KRVConnAckAccept)
        return;
    // The guarded pointer turns null if this object is destroyed before the closure runs, which
    // then posts nothing.
    QPointer<KRVConnect> self(this);
    KTScheduler::runOnMain([self, ack] {
        if (self)
            KTNotificationCenter::defaultCenter().post(
                NotificationName::rawValue(NotificationName::MQTT_didConnect_sucess), self,
                {{QStringLiteral("didConnectAck"), int(ack)}});
    });
}

void KRVConnect::krv_clientWithDisConnectError(const std::optional<KRVError>& error) {
    // A failed, timed-out or lost attempt is no longer waiting for an answer.
    m_isConnecting = false;
    // Observers get a map with domain and code, or the plain number -1 when no error came with the
    // event.
    QVariant value = -1;
    if (error)
        value = QVariantMap{{QStringLiteral("domain"), error->domain}, {QStringLiteral("code"), error->code}};
    KTNotificationCenter::defaultCenter().post(
        NotificationName::rawValue(NotificationName::MQTT_didDisconnect), this,
        {{QStringLiteral("error"), value}});
}

void KRVConnect::krv_clientWithDidStateChangeTo(KRVClientConnState state) {
    KTNotificationCenter::defaultCenter().post(
        NotificationName::rawValue(NotificationName::MQTT_didStateChange), this,
        {{QStringLiteral("state"), int(state)}});
}
