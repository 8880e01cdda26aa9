#pragma once

#include "devicelink/KRVQOS.h"

#include <QList>
#include <QString>

// The request records the shadow model fills in and the client wrapper reads. Plain values: the
// wrapper copies what it keeps.

// One subscription.
class KRVMQTTSubscribe {
public:
    KRVMQTTSubscribe() = default;
    virtual ~KRVMQTTSubscribe() = default;

    QString topic() const { return m_topic; }
    void setTopic(const QString& topic) { m_topic = topic; }
    KRVQOS qos() const { return m_qos; }
    void setQos(KRVQOS qos) { m_qos = qos; }

private:
    QString m_topic;
    KRVQOS m_qos = KRVQOSQos2;
};

// One unsubscription.
class KRVMQTTUnsubscribe {
public:
    KRVMQTTUnsubscribe() = default;
    virtual ~KRVMQTTUnsubscribe() = default;

    QString topic() const { return m_topic; }
    void setTopic(const QString& topic) { m_topic = topic; }

private:
    QString m_topic;
};

// One publication. Every publication of the device link goes out neither retained nor marked as a
// duplicate, so those two flags are fixed.
class KRVMQTTPublish {
public:
    KRVMQTTPublish() = default;
    virtual ~KRVMQTTPublish() = default;

    QString topic() const { return m_topic; }
    void setTopic(const QString& topic) { m_topic = topic; }
    QString msg() const { return m_msg; }
    void setMsg(const QString& msg) { m_msg = msg; }
    KRVQOS qos() const { return m_qos; }
    void setQos(KRVQOS qos) { m_qos = qos; }
    bool retained() const { return false; }
    bool dup() const { return false; }

private:
    QString m_topic;
    QString m_msg;
    KRVQOS m_qos = KRVQOSQos2;
};

using KRVMQTTSubscribeList = QList<KRVMQTTSubscribe>;
using KRVMQTTUnsubscribeList = QList<KRVMQTTUnsubscribe>;
