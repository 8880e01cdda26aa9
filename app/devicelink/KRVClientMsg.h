#pragma once

#include "devicelink/KRVQOS.h"

#include <QByteArray>
#include <QString>
#include <optional>

// One MQTT application message as the device link hands it around: built for every message the
// client reports as received or published.
class KRVClientMsg {
public:
    KRVClientMsg(const QString& topic, const QString& string, KRVQOS qos, bool retained, bool dup);
    KRVClientMsg(const QString& topic, const QByteArray& payload, KRVQOS qos, bool retained, bool dup);

    KRVQOS qos() const { return m_qos; }
    void setQos(KRVQOS qos) { m_qos = qos; }
    bool dup() const { return m_dup; }
    void setDup(bool dup) { m_dup = dup; }
    QString topic() const { return m_topic; }
    void setTopic(const QString& topic) { m_topic = topic; }
    QByteArray payload() const { return m_payload; }
    void setPayload(const QByteArray& payload) { m_payload = payload; }
    bool retained() const { return m_retained; }
    void setRetained(bool retained) { m_retained = retained; }

    // The whole payload decoded as UTF-8; absent when any byte sequence is ill-formed (no
    // replacement characters, no partial text). An empty payload is the empty text.
    std::optional<QString> string() const;

private:
    KRVQOS m_qos = KRVQOS::qos2;
    bool m_dup = false;
    QString m_topic;
    QByteArray m_payload;
    bool m_retained = false;
};
