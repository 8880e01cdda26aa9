/*
 * Stands between the app's requests and one replaceable Mosquitto client. Requests take a shared
 * pointer to the current client under m_clientLock and are sent only while it is connected. Events
 * come back through the mqtt callbacks, which drop those of a replaced client, turn raw codes and
 * messages into the link's types and call the matching delegate. Pending subscriptions live in a
 * list under a lock of its own until an acknowledgement clears it. The manager below creates the
 * single wrapper on first use, which has to happen before a delegate can be set.
 */
#include "devicelink/KRVMQTTClient.h"

#include "devicelink/KRVClientMQTTFactory.h"
#include "devicelink/KRVConnect.h"

#include "KTAppExit.h"
#include "KTLog.h"

#include <QDateTime>

// The concrete KRVConnect is tested first, so it takes the connect slot whatever other interfaces
// it may have. A null delegate fails both casts and is refused, which means a slot cannot be
// cleared this way. The pointers are not owned: a delegate must outlive its registration.
bool KRVMQTTClient::addDelegate(KRVClientDelagte* delegate) {
    if (auto* connect = dynamic_cast<KRVConnect*>(delegate)) {
        m_connectDelegate = connect;
        return true;
    }
    if (auto* session = dynamic_cast<KRVClientSessionDelagte*>(delegate)) {
        m_sessionDelegate = session;
        return true;
    }
    return false;
}

// The returned copy keeps the client alive for the caller even if connect or shutdown replaces it
// meanwhile, so callers fetch it once and use that copy for both the state check and the request.
std::shared_ptr<KRVMosquittoClient> KRVMQTTClient::client() const {
    std::lock_guard<std::mutex> lock(m_clientLock);
    return m_client;
}

QList<KRVMQTTSubscribe> KRVMQTTClient::willSubscribeArray() const {
    std::lock_guard<std::mutex> lock(m_willLock);
    return m_willSubscribeArray;
}

// Compares addresses only and does not touch the client passed in. After shutdown the stored
// pointer is null, so no real client counts as current.
bool KRVMQTTClient::isCurrent(KRVMosquittoClient* client) const {
    std::lock_guard<std::mutex> lock(m_clientLock);
    return m_client.get() == client;
}

void KRVMQTTClient::connect(const KRVClientConfig& config) {
    // The process's client and its network thread end with the program's other work, whether or
    // not the app's termination reached the link (its observers start a second after connecting).
    static const bool endsWithTheProgram = [] {
        // A static local is initialised once, so the exit handler is registered on the first
        // connect and not again on later ones.
        KTAppExit::add(nullptr, [] { KRVClientManager::shutdown(); });
        return true;
    }();
    Q_UNUSED(endsWithTheProgram);
    auto next = KRVClientMQTTFactory::createClient(config);
    next->setAutoReconnect(true);
    next->setKeepAlive(60);
    next->setAutoReconnectTimeInterval(4);
    next->setMaxAutoReconnectTimeInterval(64);
    // The delegate is set before the client is stored and connected, so no early event is missed.
    next->setDelegate(this);
    std::shared_ptr<KRVMosquittoClient> previous;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        // From this swap on, events of the earlier client are dropped and those of the new one
        // pass. It must come before next->connect, or the first events of the new attempt would be
        // taken for those of a stale client.
        previous = std::exchange(m_client, next);
    }
    // The earlier client goes away here, outside the lock: its thread may be waiting for it.
    previous.reset();
    next->connect(double(config.connectTimeout()));
}

void KRVMQTTClient::disConnect() {
    if (auto c = client())
        c->disconnect();
}

bool KRVMQTTClient::isConnected() const {
    auto c = client();
    return c && c->connState() == KRVClientConnStateConnected;
}

std::optional<QList<QPair<QString, int>>>
KRVMQTTClient::getSubscribeTopics(const QList<KRVMQTTSubscribe>& requests) const {
    // An empty request list gives no value, which makes subscribes return false instead of sending
    // a subscription without topics.
    if (requests.isEmpty())
        return std::nullopt;
    QList<QPair<QString, int>> topics;
    for (const auto& r : requests)
        topics.append({r.topic(), int(r.qos())});
    return topics;
}

// A false result means nothing was sent, not that the request was dropped: it stays in the pending
// list and goes out with the next subscribe made while connected, unless it is removed before
// then.
bool KRVMQTTClient::subscribe(const KRVMQTTSubscribe& request) {
    QList<KRVMQTTSubscribe> pending;
    {
        std::lock_guard<std::mutex> lock(m_willLock);
        m_willSubscribeArray.append(request);
        pending = m_willSubscribeArray;
    }
    // The lock has to be released by now, because subscribes takes the same non-recursive mutex
    // and would otherwise deadlock.
    if (!isConnected())
        return false;
    subscribes(pending);
    return true;
}

bool KRVMQTTClient::subscribes(const QList<KRVMQTTSubscribe>& requests) {
    {
        // The requests are recorded before the connection is checked, so they are pending even
        // when this returns false.
        std::lock_guard<std::mutex> lock(m_willLock);
        m_willSubscribeArray.append(requests);
    }
    const auto topics = getSubscribeTopics(requests);
    auto c = client();
    if (!topics || !c || c->connState() != KRVClientConnStateConnected)
        return false;
    c->subscribe(*topics);
    return true;
}

bool KRVMQTTClient::unSubscribe(const KRVMQTTUnsubscribe& request) {
    auto c = client();
    if (!c || c->connState() != KRVClientConnStateConnected)
        return false;
    c->unsubscribe(request.topic());
    return true;
}

bool KRVMQTTClient::publish(const KRVMQTTPublish& request) {
    auto c = client();
    if (!c || c->connState() != KRVClientConnStateConnected)
        return false;
    // Anything other than qos1 and qos2 is sent as 0.
    const int qos = request.qos() == KRVQOS::qos1 ? 1 : request.qos() == KRVQOS::qos2 ? 2 : 0;
    // The library refuses a message it cannot queue (the socket has just gone): not sent.
    return c->publish(request.topic(), request.msg(), qos, request.retained(), request.dup()) != 0;
}

void KRVMQTTClient::removeWillSubscribe(bool all, const QString& topic) {
    std::lock_guard<std::mutex> lock(m_willLock);
    if (m_willSubscribeArray.isEmpty())
        return;
    if (all) {
        m_willSubscribeArray.clear();
        return;
    }
    // Only the first entry with this topic goes. Returning at once also means the loop does not
    // run on with indexes shifted by the removal.
    for (int i = 0; i < m_willSubscribeArray.size(); ++i) {
        if (m_willSubscribeArray[i].topic() == topic) {
            m_willSubscribeArray.removeAt(i);
            return;
        }
    }
}

// Bytes win over text: the string is used only when the payload is empty, and if that is absent
// too the message has an empty payload. A quality of service outside the known values becomes
// qos0.
KRVClientMsg KRVMQTTClient::makeClientMsg(const KRVMosquittoMessage& message) {
    const KRVQOS qos = KRVQOSFromRaw(message.qos).value_or(KRVQOS::qos0);
    if (!message.payload.isEmpty())
        return KRVClientMsg(message.topic, message.payload, qos, message.retained, message.dup);
    return KRVClientMsg(message.topic, message.string.value_or(QString()), qos, message.retained,
                        message.dup);
}

// The time is converted to UTC first, so the fixed +0000 suffix holds for any input: 01:30:00 at
// two hours ahead of UTC prints as 23:30:00 of the day before.
QString KRVMQTTClient::pingLine(const QDateTime& when) {
    return QStringLiteral("--------->mqtt-ping") +
           when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000\n");
}

template <class F> void KRVMQTTClient::toConnectDelegate(KRVMosquittoClient* client, F&& call) {
    if (!isCurrent(client))
        return;
    // The atomic pointer is loaded once, so the null test and the call see the same delegate even
    // if another thread registers a new one in between.
    if (auto* d = connectDelegate())
        call(d);
}

template <class F> void KRVMQTTClient::toSessionDelegate(KRVMosquittoClient* client, F&& call) {
    if (!isCurrent(client))
        return;
    if (auto* d = sessionDelegate())
        call(d);
}

void KRVMQTTClient::mqttDidConnectAck(KRVMosquittoClient* client, int code) {
    toConnectDelegate(client, [&](KRVClientConnectDelagte* d) {
        // An unknown code is reported as reserved, so it cannot pass for an accepted connection.
        d->krv_clientWithDidConnectAck(KRVConnAckFromRaw(code).value_or(KRVConnAckReserved));
    });
}

void KRVMQTTClient::mqttDidStateChange(KRVMosquittoClient* client, int state) {
    toConnectDelegate(client, [&](KRVClientConnectDelagte* d) {
        // A state value that is not recognised counts as disconnected.
        d->krv_clientWithDidStateChangeTo(
            KRVClientConnStateFromRaw(state).value_or(KRVClientConnStateDisconnected));
    });
}

void KRVMQTTClient::mqttDidDisconnect(KRVMosquittoClient* client, const std::optional<KRVError>& error) {
    toConnectDelegate(client, [&](KRVClientConnectDelagte* d) { d->krv_clientWithDisConnectError(error); });
}

void KRVMQTTClient::mqttDidPublishMessage(KRVMosquittoClient* client, const KRVMosquittoMessage& message,
                                          quint16 id) {
    toSessionDelegate(client, [&](KRVClientSessionDelagte* d) {
        d->krv_clientWithDidPublishMessage(makeClientMsg(message), id);
    });
}

void KRVMQTTClient::mqttDidPublishAck(KRVMosquittoClient* client, quint16 id) {
    toSessionDelegate(client, [&](KRVClientSessionDelagte* d) { d->krv_clientWithDidPublishAck(id); });
}

void KRVMQTTClient::mqttDidPublishComplete(KRVMosquittoClient* client, quint16 id) {
    toSessionDelegate(client, [&](KRVClientSessionDelagte* d) { d->krv_clientWithDidPublishComplete(id); });
}

void KRVMQTTClient::mqttDidReceiveMessage(KRVMosquittoClient* client, const KRVMosquittoMessage& message,
                                          quint16 id) {
    toSessionDelegate(client, [&](KRVClientSessionDelagte* d) {
        d->krv_clientWithDidReceiveMessage(makeClientMsg(message), id);
    });
}

void KRVMQTTClient::mqttDidSubscribeTopics(KRVMosquittoClient* client, const QStringList& topics) {
    // This check comes ahead of the one in toSessionDelegate because the pending list is changed
    // first, and a late acknowledgement from a replaced client must not clear requests meant for
    // the new one.
    if (!isCurrent(client))
        return;
    // Any acknowledgement settles every pending request, whichever topics it names, also
    // without a session delegate.
    removeWillSubscribe(true, QString());
    toSessionDelegate(client,
                      [&](KRVClientSessionDelagte* d) { d->krv_clientWithDidSubscribeTopic(topics); });
}

void KRVMQTTClient::mqttDidUnsubscribeTopic(KRVMosquittoClient* client, const QString& topic) {
    toSessionDelegate(client,
                      [&](KRVClientSessionDelagte* d) { d->krv_clientWithDidUnsubscribeTopic(topic); });
}

void KRVMQTTClient::mqttDidReceiveTrust(KRVMosquittoClient* client, const KRVServerTrust& trust,
                                        std::function<void(bool)> completion) {
    // Only the session delegate's yes trusts a broker: without a delegate the answer is no.
    KRVClientSessionDelagte* d = isCurrent(client) ? sessionDelegate() : nullptr;
    // A replaced client gets its no here as well, so its question is answered rather than left
    // open.
    if (!d) {
        completion(false);
        return;
    }
    d->krv_clientWithDidReceive(trust, [completion](bool trusted) { completion(trusted); });
}

void KRVMQTTClient::mqttDidPing(KRVMosquittoClient* client) {
    if (isCurrent(client))
        KTLog::debug(QStringLiteral("mqtt"), pingLine(QDateTime::currentDateTimeUtc()));
}

// Pongs are neither logged nor forwarded.
void KRVMQTTClient::mqttDidReceivePong(KRVMosquittoClient*) {}

namespace {
// The slot is atomic so that reading it needs no lock; the mutex serves only the creation in
// getClient.
std::atomic<KRVMQTTClient*> gClientSlot{nullptr};
std::mutex gSlotLock;
} // namespace

void KRVMQTTClient::shutdown() {
    std::shared_ptr<KRVMosquittoClient> previous;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        // Emptying the slot first makes isConnected false, so new requests are refused during the
        // wait below, and events arriving from then on are no longer forwarded.
        previous = std::exchange(m_client, nullptr);
    }
    // The last commands (the stop-video of the teardown before the quit) reach the oven only once
    // their handshake has ended; the socket closes after it, a second at most.
    if (previous)
        previous->waitForDelivery(KRVMosquittoClient::DeliveryWaitMs);
    // Destroyed outside the lock: the network thread it joins may be waiting for that lock.
    previous.reset();
}

KRVMQTTClient* KRVClientManager::getClient() {
    if (KRVMQTTClient* c = gClientSlot.load())
        return c;
    std::lock_guard<std::mutex> lock(gSlotLock);
    // A second look under the lock is needed: two threads may both have found the slot empty
    // above, and without it each would create a wrapper.
    if (!gClientSlot.load())
        gClientSlot = new KRVMQTTClient;
    return gClientSlot.load();
}

// The wrapper itself stays in its slot, so pointers obtained from getClient remain valid
// afterwards.
void KRVClientManager::shutdown() {
    if (KRVMQTTClient* c = gClientSlot.load())
        c->shutdown();
}

bool KRVClientManager::hasClient() {
    return gClientSlot.load() != nullptr;
}

// Does not create the wrapper: before the first getClient the delegate is not stored and the
// result is false. Which slot is filled depends on the delegate's type in addDelegate, here as in
// setSessionDelegate.
bool KRVClientManager::setConnectDelegate(KRVClientDelagte* delegate) {
    KRVMQTTClient* c = gClientSlot.load();
    return c ? c->addDelegate(delegate) : false;
}

bool KRVClientManager::setSessionDelegate(KRVClientDelagte* delegate) {
    KRVMQTTClient* c = gClientSlot.load();
    return c ? c->addDelegate(delegate) : false;
}
