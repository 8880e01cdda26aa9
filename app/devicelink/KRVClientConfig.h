#pragma once

#include <QString>
#include <optional>

// The transport the factory builds.
enum KRVConnectionType : int {
    KRVConnectionTypeTcp = 0,
    KRVConnectionTypeTls = 1,
    KRVConnectionTypeTlsClientCert = 2,
    KRVConnectionTypeBareA = 3,
    KRVConnectionTypeBareB = 4,
};
std::optional<KRVConnectionType> KRVConnectionTypeFromRaw(int raw);

// The settings of one connection attempt: filled by the gateway, read by the factory and the
// client wrapper, never kept after the connect call.
class KRVClientConfig {
public:
    KRVClientConfig();

    QString clientID() const { return m_clientID; }
    void setClientID(const QString& v) { m_clientID = v; }
    QString host() const { return m_host; }
    void setHost(const QString& v) { m_host = v; }
    // Decimal text; nothing checks it until the connection service does.
    QString port() const { return m_port; }
    void setPort(const QString& v) { m_port = v; }
    QString username() const { return m_username; }
    void setUsername(const QString& v) { m_username = v; }
    QString password() const { return m_password; }

    KRVConnectionType connectionType() const { return m_connectionType; }
    QString certName() const { return m_certName; }
    // The passphrase of the certificate the app ships. No user setting changes it: the user
    // defaults are a plain file, no place for a passphrase.
    QString certPassword() const { return m_certPassword; }
    int connectTimeout() const { return m_connectTimeout; }
    bool asyn() const { return m_asyn; }

    // The host and port the connection service will accept: a non-empty host and a decimal port
    // from 1 to 65535. Empty when they are usable, else why not.
    QString hostPortProblem() const;

protected:
    // Only the link itself may change these (tests build other transports through a subclass).
    void setPassword(const QString& v) { m_password = v; }
    void setConnectionType(KRVConnectionType v) { m_connectionType = v; }
    void setCertName(const QString& v) { m_certName = v; }
    void setCertPassword(const QString& v) { m_certPassword = v; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    void setAsyn(bool v) { m_asyn = v; }

private:
    QString m_clientID;
    QString m_host;
    QString m_port;
    QString m_username;
    QString m_password;
    KRVConnectionType m_connectionType = KRVConnectionTypeTcp;
    QString m_certName;
    QString m_certPassword;
    int m_connectTimeout = 5;
    bool m_asyn = true;
};
