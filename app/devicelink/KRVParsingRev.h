#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class KRVShadowData;

// Turns every message of the two subscriptions into what the gateway acts on. The message is the
// device link's received-message dictionary: "topic" (QString) and "string" (the payload as
// QString, empty when it was not UTF-8) are read, anything else is ignored. Keeps no state
// between messages; called on the main thread.
class KRVParsingRev {
public:
    // The result is never null:
    //  - empty: nothing for the gateway (undecodable payload, unknown topic or event, an online or
    //    bind event, which has been applied to the store already);
    //  - a "loginType" event, whole, as received;
    //  - a normalised report: "action" (integer, 0 when absent), "control" (object, empty when
    //    absent), "device" and "version" as received (null when absent), and "tempList" only when
    //    the report holds an object there.
    // Events arrive on "$krv/iot/<uid>/<did>/biz/event", reports on
    // "$krv/iot/<did>/shadow/sub/reported"; any other topic gives an empty result.
    static QJsonObject parsingRevShadowWithDict(const QVariantMap& msg);
    static QJsonObject parsingRevShadowWithDict(const QVariantMap& msg, KRVShadowData& store);
    // The same from a topic and the payload's UTF-8 bytes.
    static QJsonObject parsingRevShadow(const QString& topic, const QByteArray& payload,
                                        KRVShadowData& store);

    // Decodes the message; events go to the store's device-state update, reports to its document
    // update. Returns the decoded document (empty when undecodable).
    static QJsonObject parsingRevMsgWithDict(const QVariantMap& msg);
    static QJsonObject parsingRevMsgWithDict(const QVariantMap& msg, KRVShadowData& store);

    // The "desired" object of a shadow state, or nothing.
    static std::optional<QJsonObject> getRevDesiredWithState(const QJsonObject& state);
    // The "reported" object of a shadow state, or an empty one.
    static QJsonObject getRevReportedWithState(const QJsonObject& state);
    static QJsonObject parsingGetRevShawodWithDict(const QVariantMap&) { return QJsonObject(); }

    // The payload as a JSON object; a payload that does not decode, or whose top level is not an
    // object (an array, a number, a text), reads as an empty document.
    static QJsonObject decodeDocument(const QByteArray& payload);

    enum class TopicKind { Other, BizEvent, Reported };
    // By the exact forms we subscribe to, never by a word found anywhere in the topic: an oven or
    // user id holding "event" or "reported" must not turn reports into events.
    static TopicKind topicKind(const QString& topic);
};
