#pragma once

#include <QJsonObject>
#include <QString>

// Builds the query document that wraps a desired fragment:
// {"state": {"desired": ...}, "timestamp": ms since 1970, "clientToken": "0", "version": 0,
//  "did": ..., "uid": ...}. Made for one document and used once.
class KRVShadowRes {
public:
    KRVShadowRes() = default;

    QJsonObject getShadowResWithDesired(const QJsonObject& desired, const QString& uid, const QString& did);

    const QJsonObject& state() const { return m_state; }
    qint64 timestamp() const { return m_timestamp; }
    const QString& clientToken() const { return m_clientToken; }
    qint64 version() const { return m_version; }
    const QString& uid() const { return m_uid; }
    const QString& did() const { return m_did; }

private:
    QJsonObject m_state;
    qint64 m_timestamp = 0;
    QString m_clientToken = QStringLiteral("0");
    qint64 m_version = 0;
    QString m_uid;
    QString m_did;
};
