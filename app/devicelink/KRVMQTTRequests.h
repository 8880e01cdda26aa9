#pragma once

#include "devicelink/KRVQOS.h"

#include <QString>

// A message to publish: the device link's session sends msg as text on topic, only while the
// client is connected.
class KRVMQTTPublish {
public:
    KRVMQTTPublish() = default;

    const QString& topic() const { return m_topic; }
    void setTopic(const QString& v) { m_topic = v; }
    const QString& msg() const { return m_msg; }
    void setMsg(const QString& v) { m_msg = v; }
    KRVQOS qos() const { return m_qos; }
    void setQos(KRVQOS v) { m_qos = v; }
    // Fixed when made: our documents are never retained and never sent as duplicates.
    bool retained() const { return m_retained; }
    bool dup() const { return m_dup; }

private:
    QString m_topic;
    QString m_msg;
    KRVQOS m_qos = KRVQOS::qos2;
    bool m_retained = false;
    bool m_dup = false;
};

class KRVMQTTSubscribe {
public:
    KRVMQTTSubscribe() = default;

    const QString& topic() const { return m_topic; }
    void setTopic(const QString& v) { m_topic = v; }
    KRVQOS qos() const { return m_qos; }
    void setQos(KRVQOS v) { m_qos = v; }

private:
    QString m_topic;
    KRVQOS m_qos = KRVQOS::qos2;
};

class KRVMQTTUnsubscribe {
public:
    KRVMQTTUnsubscribe() = default;

    const QString& topic() const { return m_topic; }
    void setTopic(const QString& v) { m_topic = v; }

private:
    QString m_topic;
};
