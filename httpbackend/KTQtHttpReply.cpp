#include "KTQtHttpReply.h"

#include <QEvent>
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

KTQtHttpReply::KTQtHttpReply(QNetworkReply* reply, QObject* manager)
    : KTHttpReply(reply->url(), manager), m_reply(reply) {
    reply->setParent(this);
    connect(reply, &QNetworkReply::readyRead, this, &KTHttpReply::readyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &KTHttpReply::downloadProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &KTHttpReply::uploadProgress);
    connect(reply, &QNetworkReply::finished, this, &KTHttpReply::finished);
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
    return watched == m_reply && event->type() == QEvent::MetaCall;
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
