/*
 * Answers for a request that was never sent: the content is empty, while m_finished and m_aborted
 * decide the single finished signal and the error.
 */
#include "KTHttpReply.h"

KTHttpReply::KTHttpReply(const QUrl& url, QObject* parent) : QObject(parent), m_url(url) {}

void KTHttpReply::abort() {
    // An abort after the end leaves the error as it was.
    if (!m_finished)
        m_aborted = true;
    finishUnsent();
}

void KTHttpReply::finishUnsent() {
    if (m_finished)
        return;
    // Set before the emit, so a slot calling abort() stops at the guard above.
    m_finished = true;
    emit finished();
}

QByteArray KTHttpReply::readAll() {
    return QByteArray();
}

bool KTHttpReply::isOpen() const {
    return false;
}

int KTHttpReply::httpStatus() const {
    return 0;
}

KTHttpReply::Error KTHttpReply::error() const {
    return m_aborted ? ErrorCancelled : ErrorOther;
}

QString KTHttpReply::errorString() const {
    return m_aborted ? QStringLiteral("Operation canceled")
                     : QStringLiteral("The HTTP backend could not be loaded.");
}

bool KTHttpReply::hasRawHeader(const QByteArray&) const {
    return false;
}

QByteArray KTHttpReply::rawHeader(const QByteArray&) const {
    return QByteArray();
}

QString KTHttpReply::contentType() const {
    return QString();
}

QUrl KTHttpReply::url() const {
    return m_url;
}

QUrl KTHttpReply::redirectTarget() const {
    // Both calls are virtual, so a subclass's error and headers decide the result.
    if (error() != ErrorRedirectRefused || !hasRawHeader("Location"))
        return QUrl();
    // A relative "/b" resolves to that path on the answering host.
    return url().resolved(QUrl::fromEncoded(rawHeader("Location").trimmed()));
}
