#include "KTQtHttpReply.h"

#include "KTQtServerTrust.h"

#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

KTHttpReply::Error errorOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return KTHttpReply::ErrorNone;
    case QNetworkReply::OperationCanceledError:
        return KTHttpReply::ErrorCancelled;
    case QNetworkReply::TimeoutError:
        return KTHttpReply::ErrorTimedOut;
    case QNetworkReply::HostNotFoundError:
        return KTHttpReply::ErrorHostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return KTHttpReply::ErrorConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return KTHttpReply::ErrorConnectionClosed;
    case QNetworkReply::SslHandshakeFailedError:
        return KTHttpReply::ErrorTlsHandshakeFailed;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return KTHttpReply::ErrorNotConnected;
    case QNetworkReply::InsecureRedirectError:
        return KTHttpReply::ErrorRedirectRefused;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return KTHttpReply::ErrorUnsupportedProtocol;
    default:
        return KTHttpReply::ErrorOther;
    }
}

} // namespace

KTQtHttpReply::KTQtHttpReply(QNetworkReply* reply, QNetworkAccessManager* manager, bool plainGet)
    : KTHttpReply(reply->url(), manager), m_manager(manager), m_plainGet(plainGet) {
    attach(reply);
}

void KTQtHttpReply::attach(QNetworkReply* reply) {
    m_reply = reply;
    reply->setParent(this);
    connect(reply, &QNetworkReply::readyRead, this, &KTHttpReply::readyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &KTHttpReply::downloadProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &KTHttpReply::uploadProgress);
    connect(reply, &QNetworkReply::finished, this, &KTHttpReply::finished);
    connect(reply, &QNetworkReply::redirected, this, &KTQtHttpReply::redirected);
}

// Only requests under the environment's trust ask before a redirect is followed (KTQtHttpClient).
// Towards the same host the trust stays right and Qt follows on. Anywhere else the request starts
// afresh under that host's own trust, so the environment's certificate never vouches for
// another host; what cannot be sent again (a body, an upload) ends as a refused redirect.
void KTQtHttpReply::redirected(const QUrl& target) {
    // Under every other policy Qt has followed (or refused) the redirect already.
    if (!m_reply || m_reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt() !=
                        QNetworkRequest::UserVerifiedRedirectPolicy)
        return;
    const QUrl from = m_reply->url();
    const bool lessSafe =
        from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
    if (!lessSafe && KTQtServerTrust::isExtended(target)) {
        emit m_reply->redirectAllowed();
        return;
    }
    // Qt's own limit for a chain of redirects.
    constexpr int kMaximumRedirects = 50;
    ++m_redirects;
    if (lessSafe || !m_plainGet || !m_manager || m_redirects >= kMaximumRedirects) {
        m_redirectRefused = true;
        // The redirect's answer (its Location) stays readable: only the transfer ends.
        disconnect(m_reply, &QNetworkReply::finished, this, &KTHttpReply::finished);
        QPointer<QNetworkReply> old = m_reply;
        old->installEventFilter(this);
        old->abort();
        emit finished();
        return;
    }
    const QNetworkRequest original = m_reply->request();
    QNetworkRequest again(target);
    again.setTransferTimeout(original.transferTimeout());
    again.setAttribute(QNetworkRequest::Http2AllowedAttribute,
                       original.attribute(QNetworkRequest::Http2AllowedAttribute, true));
    again.setMaximumRedirectsAllowed(kMaximumRedirects - m_redirects);
    KTQtServerTrust::prepare(m_manager, again);
    dropReply();
    attach(m_manager->get(again));
}

void KTQtHttpReply::dropReply() {
    QNetworkReply* old = m_reply;
    if (!old)
        return;
    disconnect(old, nullptr, this, nullptr);
    old->installEventFilter(this);
    old->abort();
    old->deleteLater();
    m_reply = nullptr;
}

KTQtHttpReply::~KTQtHttpReply() = default;

void KTQtHttpReply::abort() {
    if (!m_reply)
        return;
    // Qt's HTTP thread may have failed the request (a refused connection, a name not found) just
    // before it hears of the cancel, and posted that failure to this thread, where it has not been
    // delivered yet or is still to come. The cancel ends the reply, so that failure is moot;
    // delivered, it would reach the cancelled reply as a second error, which Qt reports as an
    // internal problem. What Qt's thread sends the reply from now on goes no further.
    m_reply->installEventFilter(this);
    m_reply->abort();
}

bool KTQtHttpReply::eventFilter(QObject* watched, QEvent* event) {
    return qobject_cast<QNetworkReply*>(watched) && event->type() == QEvent::MetaCall;
}

QByteArray KTQtHttpReply::readAll() {
    return m_reply ? m_reply->readAll() : QByteArray();
}

bool KTQtHttpReply::isOpen() const {
    return m_reply && m_reply->isOpen();
}

int KTQtHttpReply::httpStatus() const {
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

KTHttpReply::Error KTQtHttpReply::error() const {
    if (m_redirectRefused)
        return ErrorRedirectRefused;
    return m_reply ? errorOf(m_reply->error()) : ErrorCancelled;
}

QString KTQtHttpReply::errorString() const {
    return m_reply ? m_reply->errorString() : QString();
}

bool KTQtHttpReply::hasRawHeader(const QByteArray& name) const {
    return m_reply && m_reply->hasRawHeader(name);
}

QByteArray KTQtHttpReply::rawHeader(const QByteArray& name) const {
    return m_reply ? m_reply->rawHeader(name) : QByteArray();
}

QString KTQtHttpReply::contentType() const {
    return m_reply ? m_reply->header(QNetworkRequest::ContentTypeHeader).toString() : QString();
}

QUrl KTQtHttpReply::url() const {
    return m_reply ? m_reply->url() : KTHttpReply::url();
}
