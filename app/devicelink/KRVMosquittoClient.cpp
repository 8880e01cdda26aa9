#include "devicelink/KRVMosquittoClient.h"

#include "KTLog.h"
#include "KTSystemLibrary.h"
#include "session/KOOpenSSL.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mosquitto.h>
#include <pthread.h>
#include <sys/socket.h>
#include <utility>

namespace {

// libmosquitto's functions, looked up when the first client is made: the library, with the
// OpenSSL it brings, is large and the app's first screen never talks to the broker.
struct MosquittoLibrary {
    decltype(&::mosquitto_lib_init) mosquitto_lib_init = nullptr;
    decltype(&::mosquitto_new) mosquitto_new = nullptr;
    decltype(&::mosquitto_int_option) mosquitto_int_option = nullptr;
    decltype(&::mosquitto_threaded_set) mosquitto_threaded_set = nullptr;
    decltype(&::mosquitto_connect_callback_set) mosquitto_connect_callback_set = nullptr;
    decltype(&::mosquitto_disconnect_callback_set) mosquitto_disconnect_callback_set = nullptr;
    decltype(&::mosquitto_publish_callback_set) mosquitto_publish_callback_set = nullptr;
    decltype(&::mosquitto_message_callback_set) mosquitto_message_callback_set = nullptr;
    decltype(&::mosquitto_subscribe_callback_set) mosquitto_subscribe_callback_set = nullptr;
    decltype(&::mosquitto_unsubscribe_callback_set) mosquitto_unsubscribe_callback_set = nullptr;
    decltype(&::mosquitto_log_callback_set) mosquitto_log_callback_set = nullptr;
    decltype(&::mosquitto_destroy) mosquitto_destroy = nullptr;
    decltype(&::mosquitto_disconnect) mosquitto_disconnect = nullptr;
    decltype(&::mosquitto_socket) mosquitto_socket = nullptr;
    decltype(&::mosquitto_username_pw_set) mosquitto_username_pw_set = nullptr;
    decltype(&::mosquitto_will_set) mosquitto_will_set = nullptr;
    decltype(&::mosquitto_will_clear) mosquitto_will_clear = nullptr;
    decltype(&::mosquitto_opts_set) mosquitto_opts_set = nullptr;
    decltype(&::mosquitto_connect_async) mosquitto_connect_async = nullptr;
    decltype(&::mosquitto_strerror) mosquitto_strerror = nullptr;
    decltype(&::mosquitto_loop) mosquitto_loop = nullptr;
    decltype(&::mosquitto_publish) mosquitto_publish = nullptr;
    decltype(&::mosquitto_subscribe_multiple) mosquitto_subscribe_multiple = nullptr;
    decltype(&::mosquitto_unsubscribe) mosquitto_unsubscribe = nullptr;
};

const MosquittoLibrary& mosquittoLibrary() {
    static const MosquittoLibrary functions = [] {
        KTSystemLibrary library(QStringLiteral("mosquitto"), 1);
        MosquittoLibrary f;
        library.resolve(f.mosquitto_lib_init, "mosquitto_lib_init");
        library.resolve(f.mosquitto_new, "mosquitto_new");
        library.resolve(f.mosquitto_int_option, "mosquitto_int_option");
        library.resolve(f.mosquitto_threaded_set, "mosquitto_threaded_set");
        library.resolve(f.mosquitto_connect_callback_set, "mosquitto_connect_callback_set");
        library.resolve(f.mosquitto_disconnect_callback_set, "mosquitto_disconnect_callback_set");
        library.resolve(f.mosquitto_publish_callback_set, "mosquitto_publish_callback_set");
        library.resolve(f.mosquitto_message_callback_set, "mosquitto_message_callback_set");
        library.resolve(f.mosquitto_subscribe_callback_set, "mosquitto_subscribe_callback_set");
        library.resolve(f.mosquitto_unsubscribe_callback_set, "mosquitto_unsubscribe_callback_set");
        library.resolve(f.mosquitto_log_callback_set, "mosquitto_log_callback_set");
        library.resolve(f.mosquitto_destroy, "mosquitto_destroy");
        library.resolve(f.mosquitto_disconnect, "mosquitto_disconnect");
        library.resolve(f.mosquitto_socket, "mosquitto_socket");
        library.resolve(f.mosquitto_username_pw_set, "mosquitto_username_pw_set");
        library.resolve(f.mosquitto_will_set, "mosquitto_will_set");
        library.resolve(f.mosquitto_will_clear, "mosquitto_will_clear");
        library.resolve(f.mosquitto_opts_set, "mosquitto_opts_set");
        library.resolve(f.mosquitto_connect_async, "mosquitto_connect_async");
        library.resolve(f.mosquitto_strerror, "mosquitto_strerror");
        library.resolve(f.mosquitto_loop, "mosquitto_loop");
        library.resolve(f.mosquitto_publish, "mosquitto_publish");
        library.resolve(f.mosquitto_subscribe_multiple, "mosquitto_subscribe_multiple");
        library.resolve(f.mosquitto_unsubscribe, "mosquitto_unsubscribe");
        return f;
    }();
    return functions;
}

} // namespace

namespace {
thread_local bool tOnCallbackThread = false;

void enterCallbackThread(const QString& label) {
    if (tOnCallbackThread)
        return;
    tOnCallbackThread = true;
    // Linux keeps 15 characters of a thread name, which is exactly the queue's label.
    if (!label.isEmpty())
        pthread_setname_np(pthread_self(), label.left(15).toLatin1().constData());
}

KRVMosquittoClient* fromUserdata(void* self) {
    return static_cast<KRVMosquittoClient*>(self);
}

std::once_flag gLibInit;

QByteArray derOf(X509* certificate) {
    const int size = certificate ? KOOpenSSL::api().i2d_X509(certificate, nullptr) : 0;
    if (size <= 0)
        return {};
    QByteArray der(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    KOOpenSSL::api().i2d_X509(certificate, &out);
    return der;
}
} // namespace

// One trust question of the TLS handshake: answered once, by the delegate or by the end of the
// attempt, whichever comes first.
struct KRVTrustQuestion {
    std::mutex lock;
    std::condition_variable answered;
    std::optional<bool> answer;
    void give(bool trusted) {
        std::lock_guard<std::mutex> guard(lock);
        if (!answer)
            answer = trusted;
        answered.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> guard(lock);
        answered.wait(guard, [this] { return answer.has_value(); });
        return *answer;
    }
};

namespace {
// Held by every copy of the completion handed to the delegate: when the last copy goes without
// having been called, the delegate has not trusted the broker.
struct KRVTrustAnswer {
    explicit KRVTrustAnswer(std::shared_ptr<KRVTrustQuestion> q) : question(std::move(q)) {}
    ~KRVTrustAnswer() { question->give(false); }
    KRVTrustAnswer(const KRVTrustAnswer&) = delete;
    KRVTrustAnswer& operator=(const KRVTrustAnswer&) = delete;
    std::shared_ptr<KRVTrustQuestion> question;
};
} // namespace

std::shared_ptr<KRVMosquittoClient> KRVMosquittoClient::create(const QString& clientID, const QString& host,
                                                               quint16 port) {
    std::call_once(gLibInit, [] { mosquittoLibrary().mosquitto_lib_init(); });
    // The destructor joins the network thread, so it must never run on that thread: a publish
    // from a callback can hold the last reference for a moment.
    std::shared_ptr<KRVMosquittoClient> client(new KRVMosquittoClient(clientID, host, port),
                                               [](KRVMosquittoClient* c) {
                                                   if (KTScheduler::isMainThread())
                                                       delete c;
                                                   else
                                                       KTScheduler::runOnMain([c] { delete c; });
                                               });
    client->m_weakSelf = client;
    return client;
}

KRVMosquittoClient::KRVMosquittoClient(const QString& clientID, const QString& host, quint16 port)
    : m_clientID(clientID), m_host(host), m_port(port) {
    const QByteArray id = clientID.toUtf8();
    m_mosq = mosquittoLibrary().mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_mosq)
        return;
    mosquittoLibrary().mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Commands are small and should leave at once, not wait for the previous packet's ACK.
    mosquittoLibrary().mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    // The network loop runs on a thread of ours: publishes from other threads queue their
    // packets and wake it, as with the library's own thread.
    mosquittoLibrary().mosquitto_threaded_set(m_mosq, true);
    mosquittoLibrary().mosquitto_connect_callback_set(m_mosq, &KRVMosquittoClient::onConnect);
    mosquittoLibrary().mosquitto_disconnect_callback_set(m_mosq, &KRVMosquittoClient::onDisconnect);
    mosquittoLibrary().mosquitto_publish_callback_set(m_mosq, &KRVMosquittoClient::onPublish);
    mosquittoLibrary().mosquitto_message_callback_set(m_mosq, &KRVMosquittoClient::onMessage);
    mosquittoLibrary().mosquitto_subscribe_callback_set(m_mosq, &KRVMosquittoClient::onSubscribe);
    mosquittoLibrary().mosquitto_unsubscribe_callback_set(m_mosq, &KRVMosquittoClient::onUnsubscribe);
    mosquittoLibrary().mosquitto_log_callback_set(m_mosq, &KRVMosquittoClient::onLog);
}

KRVMosquittoClient::~KRVMosquittoClient() {
    m_closing = true;
    m_reconnectTimer.cancel();
    m_timeoutTimer.cancel();
    if (!m_mosq)
        return;
    abortLoopThread();
    mosquittoLibrary().mosquitto_destroy(m_mosq);
}

void KRVMosquittoClient::abortLoopThread() {
    m_stopLoop = true;
    refuseOpenTrustQuestion();
    mosquittoLibrary().mosquitto_disconnect(m_mosq);
    // A peer that stopped answering (a stalled handshake, a silent listener) would keep the
    // network thread waiting until the keep-alive runs out; shutting the socket down wakes it at
    // once, so the main thread never waits on the network here.
    const int fd = mosquittoLibrary().mosquitto_socket(m_mosq);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    stopLoopThread();
}

bool KRVMosquittoClient::isCallbackThread() {
    return tOnCallbackThread;
}

int KRVMosquittoClient::nextReconnectDelay() const {
    qint64 delay = qMax<qint64>(1, m_reconnectInterval);
    for (int i = 0; i < m_reconnects && delay < m_maxReconnectInterval; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, qMax<qint64>(m_maxReconnectInterval, m_reconnectInterval)));
}

void KRVMosquittoClient::applySettings() {
    const QByteArray user = m_username ? m_username->toUtf8() : QByteArray();
    const QByteArray pass = m_password ? m_password->toUtf8() : QByteArray();
    mosquittoLibrary().mosquitto_username_pw_set(m_mosq, m_username ? user.constData() : nullptr,
                                                 m_password && m_username ? pass.constData() : nullptr);
    if (m_will) {
        const QByteArray topic = m_will->topic.toUtf8();
        mosquittoLibrary().mosquitto_will_set(m_mosq, topic.constData(), int(m_will->payload.size()),
                                              m_will->payload.constData(), m_will->qos, m_will->retained);
    } else {
        mosquittoLibrary().mosquitto_will_clear(m_mosq);
    }
    if (!m_enableSSL)
        return;
    SSL_CTX* ctx = KOOpenSSL::api().SSL_CTX_new(KOOpenSSL::api().TLS_client_method());
    if (!ctx)
        return;
    KOOpenSSL::api().SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    KOOpenSSL::api().SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    if (m_allowUntrustCA) {
        // The broker's certificate need not come from an authority this system knows, but it is
        // never taken unseen: the delegate decides, and without its yes the handshake fails.
        KOOpenSSL::api().SSL_CTX_set_cert_verify_callback(ctx, &KRVMosquittoClient::onServerTrust, this);
    } else {
        KOOpenSSL::api().SSL_CTX_set_default_verify_paths(ctx);
        // A certificate from a known authority is not enough: it must name the broker dialled.
        X509_VERIFY_PARAM* param = KOOpenSSL::api().SSL_CTX_get0_param(ctx);
        const QByteArray host = m_host.toUtf8();
        if (!KOOpenSSL::api().X509_VERIFY_PARAM_set1_ip_asc(param, host.constData())) {
            KOOpenSSL::api().ERR_clear_error(); // not an address: a name
            KOOpenSSL::api().X509_VERIFY_PARAM_set1_host(param, host.constData(), size_t(host.size()));
        }
    }
    if (m_sslSettings && !m_sslSettings->certificates.isEmpty()) {
        const KRVClientIdentity& identity = m_sslSettings->certificates.first();
        KOOpenSSL::api().SSL_CTX_use_certificate(ctx, identity.certificate.get());
        KOOpenSSL::api().SSL_CTX_use_PrivateKey(ctx, identity.privateKey.get());
        for (const auto& extra : identity.chain)
            KOOpenSSL::api().SSL_CTX_ctrl(ctx, SSL_CTRL_CHAIN_CERT, 1, extra.get());
    }
    // The library takes its own reference and uses the context exactly as built here.
    mosquittoLibrary().mosquitto_opts_set(m_mosq, MOSQ_OPT_SSL_CTX, ctx);
    mosquittoLibrary().mosquitto_int_option(m_mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    KOOpenSSL::api().SSL_CTX_free(ctx);
}

bool KRVMosquittoClient::connect(double timeoutSeconds) {
    if (!m_mosq)
        return false;
    m_userDisconnected = false;
    // A connect asked for after a disconnect that still waits for its publishes wins.
    m_drainTimer.cancel();
    m_disconnectWhenDelivered = false;
    m_reconnects = 0;
    m_timeoutSeconds = timeoutSeconds;
    applySettings();
    startAttempt();
    return connState() != KRVClientConnStateDisconnected;
}

void KRVMosquittoClient::startAttempt() {
    m_reconnectTimer.cancel();
    if (m_closing || m_userDisconnected)
        return;
    stopLoopThread();
    {
        // A thread let go while it was still resolving uses the library's state until its look-up
        // returns: the next attempt starts when it has (it hands the attempt back), never beside it.
        std::lock_guard<std::mutex> lock(m_resolveLock);
        if (m_resolving) {
            m_attemptAfterResolve = true;
            return;
        }
        m_resolving = true;
    }
    const quint64 attempt = ++m_attempt;
    setState(KRVClientConnStateConnecting);
    // The host name is resolved and the socket opened on the client's own network thread, never
    // on the caller's: a slow resolver must not hold the main thread (and the screen) up. The
    // thread keeps the client alive while it resolves, so nobody has to wait for it to end.
    m_stopLoop = false;
    m_loopThread = std::thread(
        [this, attempt, keep = m_weakSelf.lock()]() mutable { runNetworkThread(attempt, std::move(keep)); });
    std::weak_ptr<KRVMosquittoClient> weak = m_weakSelf;
    m_timeoutTimer = KTScheduler::shared().after(qint64(m_timeoutSeconds * 1000), [weak, attempt] {
        auto self = weak.lock();
        if (!self || self->m_attempt != attempt || self->connState() != KRVClientConnStateConnecting)
            return;
        // Silence this attempt's thread while it is stopped, then report the time-out once.
        self->m_closing = true;
        self->abortLoopThread();
        self->m_closing = false;
        self->connectionEnded(KRVError{QStringLiteral("connect timed out"), KRVError::CodeConnectTimeout},
                              true);
    });
}

void KRVMosquittoClient::runNetworkThread(quint64 attempt, std::shared_ptr<KRVMosquittoClient> keep) {
    enterCallbackThread(m_callbackQueueLabel);
    const QByteArray host = m_host.toUtf8();
    const int rc = mosquittoLibrary().mosquitto_connect_async(m_mosq, host.constData(), m_port, m_keepAlive);
    bool stopped = false;
    bool retry = false;
    {
        std::lock_guard<std::mutex> lock(m_resolveLock);
        // Stopped (timed out, let go) or disconnected by the user while the name was being
        // resolved: this attempt ends here, before a next one may touch the library.
        stopped = m_stopLoop || m_userDisconnected;
        if (stopped)
            mosquittoLibrary().mosquitto_disconnect(m_mosq);
        retry = std::exchange(m_attemptAfterResolve, false);
        m_resolving = false;
    }
    if (retry) {
        KTScheduler::runOnMain([weak = m_weakSelf] {
            if (auto self = weak.lock())
                self->startAttempt();
        });
    }
    if (stopped) {
        // A disconnect that found no socket yet was reported by disconnect() itself.
        if (m_userDisconnected && !m_closing && m_attempt == attempt && endConnectingAttempt())
            reportConnectionEnded(std::nullopt, false);
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        if (!m_closing && m_attempt == attempt)
            connectionEnded(KRVError{QString::fromUtf8(mosquittoLibrary().mosquitto_strerror(rc)), rc}, true);
        return;
    }
    // From here on the thread is joined by whoever stops it (the destructor included), and stops
    // within one wait of the loop: it no longer needs to hold the client.
    keep.reset();
    // The library's own loop would reconnect by itself after a loss; this one ends with the
    // connection (the disconnect callback has reported it) and leaves the back-off to the app.
    while (!m_stopLoop) {
        const int loop = mosquittoLibrary().mosquitto_loop(m_mosq, 1000, 1);
        if (loop == MOSQ_ERR_SUCCESS)
            continue;
        // A TLS handshake that fails (a broker that is not trusted) ends the loop without the
        // library's disconnect callback: the attempt ends here, not at its time-out. A user's
        // disconnect during the trust question fails the handshake too: that is the end the user
        // asked for, without an error, and disconnect() may be reporting it at the same moment,
        // so whichever side ends the attempt first reports it.
        if (!m_stopLoop && !m_closing && m_attempt == attempt && endConnectingAttempt()) {
            if (m_userDisconnected)
                reportConnectionEnded(std::nullopt, false);
            else
                reportConnectionEnded(
                    KRVError{QString::fromUtf8(mosquittoLibrary().mosquitto_strerror(loop)), loop}, true);
        }
        break;
    }
}

void KRVMosquittoClient::stopLoopThread() {
    if (!m_loopThread.joinable())
        return;
    bool resolving = false;
    {
        std::lock_guard<std::mutex> lock(m_resolveLock);
        m_stopLoop = true;
        resolving = m_resolving;
    }
    // A thread waiting for the delegate's trust answer would never see the stop.
    refuseOpenTrustQuestion();
    // A thread still inside the look-up is not waited for (a stalled resolver would freeze the
    // screen until it gives up): it holds the client, sees the stop when the look-up returns and
    // ends by itself, disconnecting on its own.
    if (resolving) {
        m_loopThread.detach();
        return;
    }
    // Wakes the loop's wait: a queued DISCONNECT is written through the library's wake-up pipe.
    mosquittoLibrary().mosquitto_disconnect(m_mosq);
    m_loopThread.join();
}

void KRVMosquittoClient::disconnect() {
    m_userDisconnected = true;
    refuseOpenTrustQuestion();
    m_reconnectTimer.cancel();
    m_timeoutTimer.cancel();
    if (!m_mosq)
        return;
    if (m_state == KRVClientConnStateConnected) {
        // The last command before a disconnect (the teardown's stop-video) must still reach the
        // oven: the broker passes a QoS 2 message on only when its handshake ends.
        bool pending = false;
        {
            std::lock_guard<std::mutex> lock(m_pendingLock);
            pending = !m_pendingPublish.isEmpty();
            m_disconnectWhenDelivered = pending;
        }
        if (pending) {
            std::weak_ptr<KRVMosquittoClient> weak = m_weakSelf;
            m_drainTimer = KTScheduler::shared().after(DeliveryWaitMs, [weak] {
                if (auto self = weak.lock())
                    self->finishDisconnect();
            });
            return;
        }
    }
    finishDisconnect();
}

bool KRVMosquittoClient::waitForDelivery(qint64 timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_pendingLock);
    // The end of the connection is not announced here: it is looked at every few milliseconds.
    while (!m_pendingPublish.isEmpty() && m_state == KRVClientConnStateConnected) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        m_delivered.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)));
    }
    return m_pendingPublish.isEmpty();
}

void KRVMosquittoClient::finishDisconnect() {
    m_drainTimer.cancel();
    m_disconnectWhenDelivered = false;
    if (!m_mosq)
        return;
    const int state = m_state;
    if (state == KRVClientConnStateConnected || state == KRVClientConnStateConnecting) {
        if (mosquittoLibrary().mosquitto_disconnect(m_mosq) != MOSQ_ERR_NO_CONN)
            return;
        // An attempt's network thread may be ending it at the same moment (a handshake the
        // disconnect failed): only one of the two reports it.
        if (state == KRVClientConnStateConnected)
            connectionEnded(std::nullopt, false);
        else if (endConnectingAttempt())
            reportConnectionEnded(std::nullopt, false);
    }
}

void KRVMosquittoClient::setState(KRVClientConnState state) {
    const int old = m_state.exchange(state);
    if (old != state)
        deliver([this, state](KRVMosquittoClientDelegate* d) { d->mqttDidStateChange(this, state); });
}

void KRVMosquittoClient::deliver(std::function<void(KRVMosquittoClientDelegate*)> fn) {
    if (m_closing)
        return;
    if (m_callbackQueueLabel.isEmpty()) {
        std::weak_ptr<KRVMosquittoClient> weak = m_weakSelf;
        KTScheduler::runOnMain([weak, fn] {
            auto self = weak.lock();
            if (!self || self->m_closing)
                return;
            if (auto* d = self->delegate())
                fn(d);
        });
        return;
    }
    if (auto* d = delegate())
        fn(d);
}

bool KRVMosquittoClient::endConnectingAttempt() {
    int connecting = KRVClientConnStateConnecting;
    if (!m_state.compare_exchange_strong(connecting, KRVClientConnStateDisconnected))
        return false;
    deliver([this](KRVMosquittoClientDelegate* d) {
        d->mqttDidStateChange(this, KRVClientConnStateDisconnected);
    });
    return true;
}

void KRVMosquittoClient::connectionEnded(const std::optional<KRVError>& error, bool mayReconnect) {
    setState(KRVClientConnStateDisconnected);
    reportConnectionEnded(error, mayReconnect);
}

void KRVMosquittoClient::reportConnectionEnded(const std::optional<KRVError>& error, bool mayReconnect) {
    deliver([this, error](KRVMosquittoClientDelegate* d) { d->mqttDidDisconnect(this, error); });
    if (!mayReconnect || !m_autoReconnect || m_userDisconnected || m_closing)
        return;
    std::weak_ptr<KRVMosquittoClient> weak = m_weakSelf;
    auto schedule = [weak] {
        if (auto self = weak.lock())
            self->scheduleReconnect();
    };
    if (KTScheduler::isMainThread())
        schedule();
    else
        KTScheduler::runOnMain(schedule);
}

void KRVMosquittoClient::scheduleReconnect() {
    if (m_closing || m_userDisconnected || m_reconnectTimer.isActive())
        return;
    const int delay = nextReconnectDelay();
    ++m_reconnects;
    KTLog::info(QStringLiteral("mqtt"), QStringLiteral("reconnecting in %1 s").arg(delay));
    std::weak_ptr<KRVMosquittoClient> weak = m_weakSelf;
    m_reconnectTimer = KTScheduler::shared().after(qint64(delay) * 1000, [weak] {
        if (auto self = weak.lock())
            self->startAttempt();
    });
}

void KRVMosquittoClient::onConnect(mosquitto*, void* self, int rc) {
    auto* c = fromUserdata(self);
    enterCallbackThread(c->m_callbackQueueLabel);
    if (c->m_closing)
        return;
    if (rc == 0) {
        KTScheduler::runOnMain([weak = c->m_weakSelf] {
            if (auto s = weak.lock())
                s->m_reconnects = 0;
        });
        c->setState(KRVClientConnStateConnected);
    }
    const int code = (rc >= 0 && rc <= 5) ? rc : int(KRVConnAckReserved);
    c->deliver([c, code](KRVMosquittoClientDelegate* d) { d->mqttDidConnectAck(c, code); });
}

void KRVMosquittoClient::onDisconnect(mosquitto* mosq, void* self, int rc) {
    auto* c = fromUserdata(self);
    enterCallbackThread(c->m_callbackQueueLabel);
    if (c->m_closing)
        return;
    if (rc == 0 || c->m_userDisconnected) {
        c->connectionEnded(std::nullopt, false);
        return;
    }
    // Take reconnection away from the library: this ends its loop thread, and the back-off runs
    // on the app's scheduler instead.
    mosquittoLibrary().mosquitto_disconnect(mosq);
    c->connectionEnded(KRVError{QString::fromUtf8(mosquittoLibrary().mosquitto_strerror(rc)), rc}, true);
}

void KRVMosquittoClient::onPublish(mosquitto*, void* self, int mid) {
    auto* c = fromUserdata(self);
    enterCallbackThread(c->m_callbackQueueLabel);
    std::optional<QPair<KRVMosquittoMessage, quint16>> entry;
    {
        std::lock_guard<std::mutex> lock(c->m_pendingLock);
        auto it = c->m_pendingPublish.find(mid);
        if (it != c->m_pendingPublish.end()) {
            entry = it.value();
            c->m_pendingPublish.erase(it);
            c->m_delivered.notify_all();
        }
        // The last publish a disconnect waited for has finished: it may go out now.
        if (c->m_pendingPublish.isEmpty() && c->m_disconnectWhenDelivered.exchange(false))
            mosquittoLibrary().mosquitto_disconnect(c->m_mosq);
    }
    if (!entry || c->m_closing)
        return;
    const KRVMosquittoMessage message = entry->first;
    const quint16 id = quint16(mid);
    c->deliver([c, message, id](KRVMosquittoClientDelegate* d) {
        d->mqttDidPublishMessage(c, message, id);
        if (message.qos == 1)
            d->mqttDidPublishAck(c, id);
        else if (message.qos == 2)
            d->mqttDidPublishComplete(c, id);
    });
}

void KRVMosquittoClient::onMessage(mosquitto*, void* self, const mosquitto_message* m) {
    auto* c = fromUserdata(self);
    enterCallbackThread(c->m_callbackQueueLabel);
    if (c->m_closing || !m)
        return;
    KRVMosquittoMessage message;
    message.topic = QString::fromUtf8(m->topic);
    message.payload = QByteArray(static_cast<const char*>(m->payload), m->payloadlen);
    message.string = KRVClientMsg(message.topic, message.payload, KRVQOS::qos0, false, false).string();
    message.qos = m->qos;
    message.retained = m->retain;
    const quint16 id = quint16(m->mid);
    c->deliver([c, message, id](KRVMosquittoClientDelegate* d) { d->mqttDidReceiveMessage(c, message, id); });
}

void KRVMosquittoClient::onSubscribe(mosquitto*, void* self, int mid, int, const int*) {
    auto* c = fromUserdata(self);
    enterCallbackThread(c->m_callbackQueueLabel);
    QStringList topics;
    {
        std::lock_guard<std::mutex> lock(c->m_pendingLock);
        topics = c->m_pendingSubscribe.take(mid);
    }
    if (c->m_closing)
        return;
    c->deliver([c, topics](KRVMosquittoClientDelegate* d) { d->mqttDidSubscribeTopics(c, topics); });
}

void KRVMosquittoClient::onUnsubscribe(mosquitto*, void* self, int mid) {
    auto* c = fromUserdata(self);
    enterCallbackThread(c->m_callbackQueueLabel);
    QString topic;
    {
        std::lock_guard<std::mutex> lock(c->m_pendingLock);
        topic = c->m_pendingUnsubscribe.take(mid);
    }
    if (c->m_closing)
        return;
    c->deliver([c, topic](KRVMosquittoClientDelegate* d) { d->mqttDidUnsubscribeTopic(c, topic); });
}

void KRVMosquittoClient::onLog(mosquitto*, void* self, int, const char* text) {
    auto* c = fromUserdata(self);
    if (!text || c->m_closing)
        return;
    if (std::strstr(text, "sending PINGREQ"))
        c->deliver([c](KRVMosquittoClientDelegate* d) { d->mqttDidPing(c); });
    else if (std::strstr(text, "received PINGRESP"))
        c->deliver([c](KRVMosquittoClientDelegate* d) { d->mqttDidReceivePong(c); });
}

int KRVMosquittoClient::onServerTrust(X509_STORE_CTX* store, void* self) {
    auto* c = static_cast<KRVMosquittoClient*>(self);
    KRVServerTrust trust;
    trust.host = c->m_host;
    const QByteArray own = derOf(KOOpenSSL::api().X509_STORE_CTX_get0_cert(store));
    if (!own.isEmpty())
        trust.certificates << own;
    // The chain as the broker sent it, which for a client starts with the broker's own again.
    auto* sent = reinterpret_cast<OPENSSL_STACK*>(KOOpenSSL::api().X509_STORE_CTX_get0_untrusted(store));
    const int count = sent ? KOOpenSSL::api().OPENSSL_sk_num(sent) : 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray der = derOf(static_cast<X509*>(KOOpenSSL::api().OPENSSL_sk_value(sent, i)));
        if (!der.isEmpty() && der != own)
            trust.certificates << der;
    }
    if (c->askServerTrust(trust))
        return 1;
    KOOpenSSL::api().X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

bool KRVMosquittoClient::askServerTrust(const KRVServerTrust& trust) {
    auto question = std::make_shared<KRVTrustQuestion>();
    {
        std::lock_guard<std::mutex> lock(m_trustLock);
        m_openTrustQuestion = question;
    }
    if (m_stopLoop || m_closing || m_userDisconnected) {
        question->give(false);
    } else {
        auto answer = std::make_shared<KRVTrustAnswer>(question);
        std::function<void(bool)> completion = [answer](bool trusted) { answer->question->give(trusted); };
        deliver([this, trust, completion](KRVMosquittoClientDelegate* d) {
            d->mqttDidReceiveTrust(this, trust, completion);
        });
    }
    // The handshake waits here, on the network thread, for the delegate's answer or the end of
    // the attempt (its time-out, a disconnect, a new attempt or the client going away).
    const bool trusted = question->wait();
    std::lock_guard<std::mutex> lock(m_trustLock);
    if (m_openTrustQuestion == question)
        m_openTrustQuestion.reset();
    return trusted;
}

void KRVMosquittoClient::refuseOpenTrustQuestion() {
    std::shared_ptr<KRVTrustQuestion> open;
    {
        std::lock_guard<std::mutex> lock(m_trustLock);
        open = m_openTrustQuestion;
    }
    if (open)
        open->give(false);
}

quint16 KRVMosquittoClient::publish(const QString& topic, const QString& payload, int qos, bool retained,
                                    bool dup) {
    if (!m_mosq)
        return 0;
    KRVMosquittoMessage message;
    message.topic = topic;
    message.payload = payload.toUtf8();
    message.string = payload;
    message.qos = qos;
    message.retained = retained;
    message.dup = dup; // the library sets the wire flag itself on redelivery
    const QByteArray t = topic.toUtf8();
    std::lock_guard<std::mutex> lock(m_pendingLock);
    int mid = 0;
    const int rc = mosquittoLibrary().mosquitto_publish(
        m_mosq, &mid, t.constData(), int(message.payload.size()), message.payload.constData(), qos, retained);
    if (rc != MOSQ_ERR_SUCCESS)
        return 0;
    m_pendingPublish.insert(mid, {message, quint16(mid)});
    return quint16(mid);
}

void KRVMosquittoClient::subscribe(const QList<QPair<QString, int>>& topics) {
    if (!m_mosq)
        return;
    // One SUBSCRIBE per run of topics at the same level, so a list at one level (the link's
    // usual case) goes out as one packet in order.
    int i = 0;
    while (i < topics.size()) {
        const int qos = topics[i].second;
        QList<QByteArray> names;
        QStringList group;
        while (i < topics.size() && topics[i].second == qos) {
            names << topics[i].first.toUtf8();
            group << topics[i].first;
            ++i;
        }
        std::vector<char*> pointers;
        for (QByteArray& n : names)
            pointers.push_back(n.data());
        std::lock_guard<std::mutex> lock(m_pendingLock);
        int mid = 0;
        if (mosquittoLibrary().mosquitto_subscribe_multiple(
                m_mosq, &mid, int(pointers.size()), pointers.data(), qos, 0, nullptr) == MOSQ_ERR_SUCCESS)
            m_pendingSubscribe.insert(mid, group);
    }
}

void KRVMosquittoClient::unsubscribe(const QString& topic) {
    if (!m_mosq)
        return;
    const QByteArray t = topic.toUtf8();
    std::lock_guard<std::mutex> lock(m_pendingLock);
    int mid = 0;
    if (mosquittoLibrary().mosquitto_unsubscribe(m_mosq, &mid, t.constData()) == MOSQ_ERR_SUCCESS)
        m_pendingUnsubscribe.insert(mid, topic);
}
