#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>

// A real HTTPS server on a free loopback port whose answers the test scripts: the account
// services meet the real HTTP module and TLS, while the test decides what the server says
// (failures and odd answers a real cloud gives rarely). It makes its own self-signed
// certificate for 127.0.0.1 and records every call.
class ShellScriptedServer {
public:
    struct Call {
        QString method;
        QString path; // without the "/app" prefix
        QUrlQuery query;
        QJsonObject body;
        QByteArray rawBody;             // as sent, for bodies that are not JSON (form-encoded)
        QMap<QString, QString> headers; // names in lower case
    };
    struct Reply {
        Reply() = default;
        Reply(int status, QByteArray body, QByteArray contentType = "application/json",
              QList<QPair<QByteArray, QByteArray>> headers = {})
            : status(status), body(std::move(body)), contentType(std::move(contentType)),
              headers(std::move(headers)) {}
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers; // sent besides the content type
    };
    using Handler = std::function<Reply(const Call&)>;

    ShellScriptedServer();
    ~ShellScriptedServer();

    // With another server given, this one answers with that server's certificate: a second host
    // the app trusts as much as the first.
    bool start(const ShellScriptedServer* sameCertificateAs = nullptr);
    QString baseUrl() const;
    // The certificate as a ".cer" file (PEM) for the app's trust settings, and its key.
    QString certificatePath() const;
    QString keyPath() const;
    // Writes the app's local environment list with this server as its one entry ("Scripted"), so
    // the app reaches it through an ordinary environment entry; false when the file is not written.
    bool writeLocalEnvironment() const;

    void setHandler(Handler handler);
    QList<Call> calls() const;
    QList<Call> callsTo(const QString& path) const;
    void clearCalls();

    // {"code": code, "msg": msg, "data": data} as a reply.
    static Reply envelope(int code, const QString& msg,
                          const QJsonValue& data = QJsonValue(QJsonValue::Undefined));

private:
    struct Private;
    std::unique_ptr<Private> d;
};
