#pragma once

#include <QString>

// The broker settings of one connection, kept by the gateway for every reconnect. A null text is
// a value that was not delivered.
class KRVMQTTConfigInfos {
public:
    QString host() const { return m_host; }
    void setHost(const QString& v) { m_host = v; }
    QString port() const { return m_port; }
    void setPort(const QString& v) { m_port = v; }
    QString clientID() const { return m_clientID; }
    void setClientID(const QString& v) { m_clientID = v; }
    QString username() const { return m_username; }
    void setUsername(const QString& v) { m_username = v; }

private:
    QString m_host;
    QString m_port;
    QString m_clientID;
    QString m_username;
};
