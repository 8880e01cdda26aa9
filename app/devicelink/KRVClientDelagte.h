#pragma once

#include "devicelink/KRVClientMsg.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The broker's answer to a connection request. 0 to 5 are the MQTT 3.1.1 return codes.
enum KRVConnAck : quint8 {
    KRVConnAckAccept = 0,
    KRVConnAckUnacceptableProtocolVersion = 1,
    KRVConnAckIdentifierRejected = 2,
    KRVConnAckServerUnavailable = 3,
    KRVConnAckBadUsernameOrPassword = 4,
    KRVConnAckNotAuthorized = 5,
    KRVConnAckReserved = 6,
};
std::optional<KRVConnAck> KRVConnAckFromRaw(int raw);
QString KRVConnAckText(KRVConnAck ack);

// The MQTT client's connection state.
enum KRVClientConnState : quint8 {
    KRVClientConnStateInitial = 0,
    KRVClientConnStateConnecting = 1,
    KRVClientConnStateConnected = 2,
    KRVClientConnStateDisconnected = 3,
};
std::optional<KRVClientConnState> KRVClientConnStateFromRaw(int raw);
QString KRVClientConnStateText(KRVClientConnState state);

// Why a connection ended: the text in domain, a number in code (the library's error number, or
// one of the codes below for the link's own reasons).
struct KRVError {
    enum Code : int { CodeConnectTimeout = -1001, CodeConnectRefused = -1002 };
    QString domain;
    int code = 0;
};

// What the TLS layer knows of a broker it asks to be trusted: the host the link connects to, as
// given, and the certificates the broker presented (DER), its own first.
struct KRVServerTrust {
    QString host;
    QList<QByteArray> certificates;
};

// The base of the client's two delegate roles; it has no operations of its own.
class KRVClientDelagte {
public:
    virtual ~KRVClientDelagte() = default;
};

// Connection events. Every operation is optional: the defaults do nothing. Called on the
// client's callback thread.
class KRVClientConnectDelagte : public virtual KRVClientDelagte {
public:
    virtual void krv_clientWithDidConnectAck(KRVConnAck) {}
    virtual void krv_clientWithDidStateChangeTo(KRVClientConnState) {}
    virtual void krv_clientWithDisConnectError(const std::optional<KRVError>&) {}
};

// Message and subscription events. Every operation is optional: the defaults do nothing.
class KRVClientSessionDelagte : public virtual KRVClientDelagte {
public:
    virtual void krv_clientWithDidPublishMessage(const KRVClientMsg&, quint16) {}
    virtual void krv_clientWithDidPublishAck(quint16) {}
    virtual void krv_clientWithDidReceiveMessage(const KRVClientMsg&, quint16) {}
    virtual void krv_clientWithDidSubscribeTopic(const QStringList&) {}
    virtual void krv_clientWithDidUnsubscribeTopic(const QString&) {}
    // The TLS layer asks whether to trust the broker; answer through completion, at once or later
    // from any thread. A delegate that does not answer refuses: a completion let go unanswered
    // counts as false, and so does one still unanswered when the attempt ends.
    virtual void krv_clientWithDidReceive(const KRVServerTrust& /*trust*/,
                                          std::function<void(bool)> completion) {
        completion(false);
    }
    virtual void krv_clientWithDidPublishComplete(quint16) {}
};
