/*
 * Stands between the app and the MQTT client. Requests go down to the client held in m_client; the
 * client's session events come back through the delegate methods and are posted to the default
 * notification center, with this session as sender and the details in a dictionary. Observers
 * therefore need not know the client.
 */
#include "devicelink/KRVSession.h"

#include "devicelink/KRVMQTTClient.h"
#include "devicelink/NotificationName.h"

#include "KTNotificationCenter.h"

KRVSession* KRVSession::shared() {
    static KRVSession* instance = [] {
        // The client is stored before the session becomes the delegate, so a session that receives
        // events can already send. The instance is not deleted, which keeps the delegate pointer
        // valid.
        auto* session = new KRVSession;
        session->m_client = KRVClientManager::getClient();
        KRVClientManager::setSessionDelegate(session);
        return session;
    }();
    return instance;
}

void KRVSession::subscribeWithRequest(const KRVMQTTSubscribe& request) {
    // The atomic pointer is loaded once, so the test and the call use the same client. Without a
    // client the request is dropped silently.
    if (KRVMQTTClient* client = m_client)
        client->subscribe(request);
}

void KRVSession::subscribesWithRequests(const QList<KRVMQTTSubscribe>& requests) {
    if (KRVMQTTClient* client = m_client)
        client->subscribes(requests);
}

void KRVSession::unSubscribeWithRequest(const KRVMQTTUnsubscribe& request) {
    if (KRVMQTTClient* client = m_client)
        client->unSubscribe(request);
}

bool KRVSession::publishWithRequest(const KRVMQTTPublish& request) {
    KRVMQTTClient* client = m_client;
    // Also false when the client itself refuses the request.
    return client && client->publish(request);
}

void KRVSession::krv_clientWithDidSubscribeTopic(const QStringList& topics) {
    KTNotificationCenter::defaultCenter().post(
        NotificationName::rawValue(NotificationName::MQTT_didSubscribeTopics), this,
        {{QStringLiteral("topics"), topics}});
}

void KRVSession::krv_clientWithDidPublishAck(quint16 id) {
    KTNotificationCenter::defaultCenter().post(
        NotificationName::rawValue(NotificationName::MQTT_didPublishAck), this,
        {{QStringLiteral("id"), int(id)}});
}

// Nothing is posted for this event, so MQTT_didPublishMessage does not come from this class.
void KRVSession::krv_clientWithDidPublishMessage(const KRVClientMsg&, quint16) {}

// "payload" keeps the message's own bytes beside the text in "string", which stays an empty
// QString when the message has no text, so readers find the same type either way.
QVariantMap KRVSession::messageDictionary(const KRVClientMsg& message, quint16 id) {
    return {
        {QStringLiteral("id"), int(id)},
        {QStringLiteral("qos"), int(message.qos())},
        {QStringLiteral("topic"), message.topic()},
        {QStringLiteral("payload"), message.payload()},
        {QStringLiteral("retained"), message.retained()},
        {QStringLiteral("dup"), message.dup()},
        {QStringLiteral("string"), message.string().value_or(QString(""))},
    };
}

void KRVSession::krv_clientWithDidReceiveMessage(const KRVClientMsg& message, quint16 id) {
    KTNotificationCenter::defaultCenter().post(
        NotificationName::rawValue(NotificationName::MQTT_didReceiveMessage), this,
        {{QStringLiteral("msg"), messageDictionary(message, id)}});
}
