/*
 * Holds one event's fields in memory and neither parses nor checks them, so whoever fills the
 * record must read the dictionary first.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// A business event as a record. Events travel as dictionaries; the record names their fields.
class KRVBizMsg {
public:
    KRVBizMsg() = default;

    // The text and body getters return references into the record, so copy a value that must
    // outlive it.
    const QString& action() const { return m_action; }
    void setAction(const QString& v) { m_action = v; }
    const QString& from() const { return m_from; }
    void setFrom(const QString& v) { m_from = v; }
    qint64 timestamp() const { return m_timestamp; }
    void setTimestamp(qint64 v) { m_timestamp = v; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 v) { m_version = v; }
    const QJsonObject& body() const { return m_body; }
    void setBody(const QJsonObject& v) { m_body = v; }

private:
    QString m_action;
    QString m_from;
    qint64 m_timestamp = 0;
    qint64 m_version = 0;
    QJsonObject m_body;
};
