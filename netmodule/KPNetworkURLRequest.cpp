#include "KPNetworkURLRequest.h"

QString KPNetworkURLRequest::valueForHTTPHeaderField(const QString& name) const {
    for (const auto& h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QString();
}

bool KPNetworkURLRequest::hasHeader(const QString& name) const {
    for (const auto& h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void KPNetworkURLRequest::setUrlText(const QString& text) {
    m_urlText = text;
    m_url = QUrl(text, QUrl::TolerantMode);
}

void KPNetworkURLRequest::setHttpBody(const QByteArray& body) {
    m_body = body;
    m_hasBody = true;
}

void KPNetworkURLRequest::clearHttpBody() {
    m_body.clear();
    m_hasBody = false;
}

void KPNetworkURLRequest::setValue(const QString& name, const QString& value) {
    for (auto& h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void KPNetworkURLRequest::removeHeader(const QString& name) {
    m_headers.removeIf(
        [&](const QPair<QString, QString>& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

KTHttpRequest KPNetworkURLRequest::toHttpRequest() const {
    KTHttpRequest request(m_url);
    request.setMethod(m_method.toLatin1());
    for (const auto& h : m_headers)
        request.setHeader(h.first.toUtf8(), h.second.toUtf8());
    if (m_hasBody)
        request.setBody(m_body);
    // The module keeps its own per-host connection limit and time-out, on HTTP/1.1.
    request.setHttp2Allowed(false);
    // Its requests carry the session (token, device headers, bodies) and its answers are read as
    // the app server's (a token replaces the session's, a refusal ends it): a redirect may not
    // take them to anyone else.
    request.setSameOriginRedirectsOnly(true);
    return request;
}
