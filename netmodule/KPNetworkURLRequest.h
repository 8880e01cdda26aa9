#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "KTHttpRequest.h"

// A finished URL request: what the module hands to the HTTP client and what a result record
// and the debug dump refer to. Immutable once built by KPNetworkRequest::generateRequest.
class KPNetworkURLRequest {
public:
    KPNetworkURLRequest() = default;

    QUrl url() const { return m_url; }
    QString urlText() const { return m_urlText; }
    QString httpMethod() const { return m_method; }
    QByteArray httpBody() const { return m_body; }
    bool hasBody() const { return m_hasBody; }
    double timeoutInterval() const { return m_timeout; }

    // Header fields in the order they were set; names compare case-insensitively.
    QList<QPair<QString, QString>> allHTTPHeaderFields() const { return m_headers; }
    QString valueForHTTPHeaderField(const QString& name) const;
    bool hasHeader(const QString& name) const;

    // The same request for the HTTP client: address, method, headers and body.
    KTHttpRequest toHttpRequest() const;

    // Builders, used while the request is put together.
    void setUrlText(const QString& text);
    void setHttpMethod(const QString& method) { m_method = method; }
    void setHttpBody(const QByteArray& body);
    void clearHttpBody();
    void setTimeoutInterval(double seconds) { m_timeout = seconds; }
    void setValue(const QString& name, const QString& value);
    void removeHeader(const QString& name);

private:
    QString m_urlText;
    QUrl m_url;
    QString m_method = QStringLiteral("GET");
    QByteArray m_body;
    bool m_hasBody = false;
    double m_timeout = 60.0;
    QList<QPair<QString, QString>> m_headers;
};
