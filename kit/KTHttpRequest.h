#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// One HTTP request as the app's clients hand it to KTHttpClient: what goes on the wire and how
// the transfer behaves. A plain value; nothing of the network library shows through it.
class KTHttpRequest {
public:
    explicit KTHttpRequest(const QUrl& url) : m_url(url) {}

    QUrl url() const { return m_url; }

    // A plain GET unless a method is set; a set method, whatever it is ("GET" too), goes out as
    // a custom verb, as the HTTP module has always sent its requests.
    QByteArray method() const { return m_method; }
    bool hasMethod() const { return !m_method.isEmpty(); }
    void setMethod(const QByteArray& method) { m_method = method; }

    // Header fields in the order they go out; setting a name again (in any case) replaces
    // its value.
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }
    void setHeader(const QByteArray& name, const QByteArray& value);

    // A body, even an empty one, is sent only when set.
    QByteArray body() const { return m_body; }
    bool hasBody() const { return m_hasBody; }
    void setBody(const QByteArray& body);

    // A multipart form-data upload of one file, as part "file" labelled with the file's name and
    // type; it takes the place of the body.
    bool hasFilePart() const { return m_hasFilePart; }
    QString filePartName() const { return m_fileName; }
    QString filePartType() const { return m_fileType; }
    QByteArray filePartData() const { return m_fileData; }
    void setFilePart(const QString& fileName, const QString& contentType, const QByteArray& data);

    // Milliseconds without progress before the transfer gives up with ErrorTimedOut; 0: never.
    int transferTimeout() const { return m_transferTimeoutMs; }
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }

    // Redirects go only to the same scheme, host and port when set; a redirect anywhere else ends
    // the transfer (ErrorRedirectRefused) before the other place is contacted. Off (the default):
    // any redirect that is no less safe.
    bool isSameOriginRedirectsOnly() const { return m_sameOriginRedirectsOnly; }
    void setSameOriginRedirectsOnly(bool only) { m_sameOriginRedirectsOnly = only; }

    // HTTP/2 where the server offers it (the default); off keeps the request on HTTP/1.1.
    bool isHttp2Allowed() const { return m_http2Allowed; }
    void setHttp2Allowed(bool allowed) { m_http2Allowed = allowed; }

private:
    QUrl m_url;
    QByteArray m_method;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    bool m_hasBody = false;
    bool m_hasFilePart = false;
    QString m_fileName;
    QString m_fileType;
    QByteArray m_fileData;
    int m_transferTimeoutMs = 0;
    bool m_http2Allowed = true;
    bool m_sameOriginRedirectsOnly = false;
};
