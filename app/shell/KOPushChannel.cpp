/*
 * Keeps one long HTTP answer open and cuts it into server-sent events. listen() stores the
 * arguments and connectNow() sends the request; readEvents() gathers bytes in m_buffer until a
 * blank line ends an event and passes it to handleEvent(). When the line ends, lineEnded()
 * schedules another connectNow(). m_wanted governs the whole cycle: stop() clears it, and neither
 * a retry nor a connection starts without it.
 */
#include "shell/KOPushChannel.h"

#include <KTHttpClient.h>
#include <KTHttpReply.h>
#include <KTHttpRequest.h>
#include <KTLog.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {
// More than any notification's event: a line that sends this much without an event's end is
// no push service's.
constexpr qsizetype kMaxEventBytes = 256 * 1024;
} // namespace

KOPushChannel::KOPushChannel(NotificationHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

KOPushChannel::~KOPushChannel() {
    stop();
}

void KOPushChannel::listen(const QUrl& service, const QString& registrationId, const QString& alias,
                           std::function<QString()> session) {
    // Taken over even when the rest is unchanged, so the next reconnection asks the newest session
    // callback while the open line stays as it is.
    m_session = std::move(session);
    if (m_wanted && service == m_service && registrationId == m_registrationId && alias == m_alias)
        return;
    stop();
    m_service = service;
    m_registrationId = registrationId;
    m_alias = alias;
    m_wanted = true;
    connectNow();
}

void KOPushChannel::stop() {
    m_wanted = false;
    m_listening = false;
    // Assigning an empty handle drops the pending retry, so no old timer opens a line after
    // stop().
    m_retry = KTTimerHandle();
    m_buffer.clear();
    if (KTHttpReply* reply = m_reply.data()) {
        m_reply = nullptr;
        // Disconnected before the abort, so that the end of this reply cannot reach lineEnded()
        // and be taken for a broken line.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void KOPushChannel::connectNow() {
    if (!m_wanted)
        return;
    const QString token = m_session ? m_session() : QString();
    // The session may still be on its way (the alias can come before the token is stored).
    if (token.isEmpty()) {
        scheduleRetry();
        return;
    }
    if (!m_network)
        m_network = KTHttpClient::create(this);
    QUrl url = m_service;
    // The path is appended to the service's own: a service at "/push" is asked at
    // "/push/v1/stream".
    url.setPath(url.path() + QStringLiteral("/v1/stream"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("registrationId"), m_registrationId);
    query.addQueryItem(QStringLiteral("alias"), m_alias);
    url.setQuery(query);
    KTHttpRequest request(url);
    request.setHeader("token", token.toUtf8());
    request.setHeader("Accept", "text/event-stream");
    // One line for as long as it lasts: no second stream should share it, and no redirect may
    // take the session's token elsewhere.
    request.setHttp2Allowed(false);
    request.setSameOriginRedirectsOnly(true);
    // The service writes at least every 15 s; a line silent for much longer is gone.
    request.setTransferTimeout(45000);
    // A half-received event from the previous line must not be joined to the first bytes of this
    // one.
    m_buffer.clear();
    m_reply = m_network->send(request);
    connect(m_reply, &KTHttpReply::readyRead, this, &KOPushChannel::readEvents);
    connect(m_reply, &KTHttpReply::finished, this, &KOPushChannel::lineEnded);
}

void KOPushChannel::readEvents() {
    if (!m_reply)
        return;
    const int status = m_reply->httpStatus();
    // The body of a refusal is not parsed as events; the retry follows when the reply finishes.
    // Status 0 is let through.
    if (status != 0 && status != 200)
        return;
    m_buffer += m_reply->readAll();
    // Runs over the whole buffer, so a "\r\n" split between two reads is still replaced once its
    // second half arrives.
    m_buffer.replace("\r\n", "\n");
    // Each pass takes one complete event and its blank line. "event: notification\ndata: {}\n\n"
    // gives the name "notification" and the data "{}"; an unfinished rest waits for the next read.
    // Several data lines are joined with "\n", and an event without a name is a "message".
    for (qsizetype end = m_buffer.indexOf("\n\n"); end >= 0; end = m_buffer.indexOf("\n\n")) {
        const QByteArray block = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        QByteArray name = "message";
        QByteArray data;
        for (const QByteArray& line : block.split('\n')) {
            if (line.startsWith("event:"))
                name = line.mid(6).trimmed();
            else if (line.startsWith("data:"))
                data += (data.isEmpty() ? QByteArray() : QByteArray("\n")) + line.mid(5).trimmed();
        }
        handleEvent(name, data);
        // The handler may have called stop(), which clears both the reply and the buffer.
        if (!m_reply)
            return;
    }
    // Measured after the complete events are taken out, so only an unfinished one counts towards
    // the limit.
    if (m_buffer.size() > kMaxEventBytes) {
        KTLog::warning(QStringLiteral("push"), QStringLiteral("push line sent an event too long; reopening"));
        m_reply->abort();
    }
}

void KOPushChannel::handleEvent(const QByteArray& name, const QByteArray& data) {
    if (name == "registered") {
        m_listening = true;
        KTLog::info(QStringLiteral("push"), QStringLiteral("listening for pushes"));
        return;
    }
    if (name != "notification")
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject()) {
        KTLog::warning(QStringLiteral("push"), QStringLiteral("a push that is no JSON object was dropped"));
        return;
    }
    if (m_handler)
        m_handler(doc.object().toVariantMap());
}

void KOPushChannel::lineEnded() {
    KTHttpReply* reply = m_reply.data();
    // Cleared first, so a late readEvents() finds no reply and returns.
    m_reply = nullptr;
    m_listening = false;
    if (reply) {
        KTLog::info(QStringLiteral("push"), QStringLiteral("push line ended (status %1, error %2)")
                                                .arg(reply->httpStatus())
                                                .arg(int(reply->error())));
        reply->deleteLater();
    }
    scheduleRetry();
}

void KOPushChannel::scheduleRetry() {
    if (!m_wanted)
        return;
    QPointer<KOPushChannel> self(this);
    // Storing the new handle in m_retry replaces the previous one, so one retry is pending at a
    // time.
    m_retry = KTScheduler::shared().after(
        ReconnectDelayMs,
        [self]() {
            if (self)
                self->connectNow();
        },
        this);
}
