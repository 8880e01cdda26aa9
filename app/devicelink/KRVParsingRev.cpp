/*
 * Sorts each received message by its topic, decodes the payload as a JSON object and sends the
 * result along one of two paths. The parsingRevShadow functions return what is left for the caller
 * to act on: online and bind events are applied to the store on the way, a login event comes back
 * whole, and a report comes back reduced to a fixed set of keys without touching the store.
 * parsingRevMsgWithDict instead feeds events and reports to the store and returns the decoded
 * document. The overloads without a store argument use the shared one.
 */
#include "devicelink/KRVParsingRev.h"

#include "devicelink/Topic.h"
#include "shadow/KRVJson.h"
#include "shadow/KRVShadowData.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// A missing key and a value of another type both read as a null string. Without the type check,
// toString would turn a number 5 into the text "5".
QString textEntry(const QVariantMap& msg, const QString& key) {
    const auto it = msg.constFind(key);
    if (it == msg.constEnd() || it->typeId() != QMetaType::QString)
        return QString();
    return it->toString();
}

QJsonObject handleEvent(const QJsonObject& document, KRVShadowData& store) {
    const QString eventType = KRVJson::text(document.value(QLatin1String("eventType")));
    // These two only change device state: the store takes them, and the empty result leaves the
    // caller nothing more to do.
    if (eventType == QLatin1String("onlineType") || eventType == QLatin1String("bindType")) {
        store.updateDeviceDataWithDict(document);
        return QJsonObject();
    }
    if (eventType == QLatin1String("loginType"))
        return document;
    // An undecodable payload comes in as an empty document, matches no event type and ends here
    // too.
    return QJsonObject();
}

// The result is empty when "state" or its "reported" is missing or not an object. Otherwise four
// keys are present whatever the oven sent: {"state":{"reported":{}}} gives action 0, an empty
// control, and null for device and version.
QJsonObject normaliseReport(const QJsonObject& document) {
    const QJsonValue state = document.value(QLatin1String("state"));
    if (!state.isObject())
        return QJsonObject();
    const QJsonValue reportedValue = state.toObject().value(QLatin1String("reported"));
    if (!reportedValue.isObject())
        return QJsonObject();
    const QJsonObject reported = reportedValue.toObject();

    QJsonObject result;
    // The gateway routes on this number; only a whole number counts, a true does not become 1.
    const QJsonValue action = reported.value(QLatin1String("action"));
    result.insert(QLatin1String("action"), action.isDouble() ? KRVJson::integer(action, 0) : 0);
    result.insert(QLatin1String("control"), KRVJson::object(reported.value(QLatin1String("control"))));
    // Passed on as received; a missing key becomes an explicit null, never a missing key.
    const QJsonValue device = reported.value(QLatin1String("device"));
    // Inserting an undefined value into a QJsonObject removes the key, hence the swap for an
    // explicit null here and for the version below.
    result.insert(QLatin1String("device"), device.isUndefined() ? QJsonValue(QJsonValue::Null) : device);
    // The version is read from the top level of the document, beside "state", not from the
    // reported object.
    const QJsonValue version = document.value(QLatin1String("version"));
    result.insert(QLatin1String("version"), version.isUndefined() ? QJsonValue(QJsonValue::Null) : version);
    const QJsonValue tempList = reported.value(QLatin1String("tempList"));
    if (tempList.isObject())
        result.insert(QLatin1String("tempList"), tempList);
    return result;
}

} // namespace

KRVParsingRev::TopicKind KRVParsingRev::topicKind(const QString& topic) {
    // Both forms are "$krv/iot/" and four segments, with ids that hold no "/": the ids are read
    // from their places and the topic must be exactly what the builders make of them.
    const QList<QStringView> segments = QStringView(topic).split(QLatin1Char('/'));
    // Counting "$krv" and "iot", both forms split into six parts. "$krv/iot/u1/d1/biz/event" has
    // the user at index 2 and the oven at 3; "$krv/iot/d1/shadow/sub/reported" has the oven at 2.
    // A shadow topic with a user segment has seven parts and is Other.
    if (segments.size() != 6)
        return TopicKind::Other;
    // "<uid>/<did>/biz/event".
    if (topic == getBizTopic(segments.at(3).toString(), segments.at(2).toString()))
        return TopicKind::BizEvent;
    // "<did>/shadow/sub/reported".
    if (topic == getShadowTopic(QString(), segments.at(2).toString(), Topic::Shadow::SUB_REPORTED))
        return TopicKind::Reported;
    return TopicKind::Other;
}

QJsonObject KRVParsingRev::decodeDocument(const QByteArray& payload) {
    if (payload.isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject();
    return document.object();
}

QJsonObject KRVParsingRev::parsingRevShadowWithDict(const QVariantMap& msg) {
    return parsingRevShadowWithDict(msg, KRVShadowData::shared());
}

QJsonObject KRVParsingRev::parsingRevShadowWithDict(const QVariantMap& msg, KRVShadowData& store) {
    // The decoder works on bytes, so the text goes back to UTF-8. A payload that was not UTF-8
    // came as empty text and decodes to an empty document.
    return parsingRevShadow(textEntry(msg, QStringLiteral("topic")),
                            textEntry(msg, QStringLiteral("string")).toUtf8(), store);
}

QJsonObject KRVParsingRev::parsingRevShadow(const QString& topic, const QByteArray& payload,
                                            KRVShadowData& store) {
    const TopicKind kind = topicKind(topic);
    // Decided before decoding, so a payload on a foreign topic is not parsed at all.
    if (kind == TopicKind::Other)
        return QJsonObject();
    const QJsonObject document = decodeDocument(payload);
    if (kind == TopicKind::BizEvent)
        return handleEvent(document, store);
    return normaliseReport(document);
}

QJsonObject KRVParsingRev::parsingRevMsgWithDict(const QVariantMap& msg) {
    return parsingRevMsgWithDict(msg, KRVShadowData::shared());
}

QJsonObject KRVParsingRev::parsingRevMsgWithDict(const QVariantMap& msg, KRVShadowData& store) {
    // Decoded before the topic is looked at, unlike in parsingRevShadow: a message on any other
    // topic still returns its document, while the store stays untouched.
    const QJsonObject document = decodeDocument(textEntry(msg, QStringLiteral("string")).toUtf8());
    switch (topicKind(textEntry(msg, QStringLiteral("topic")))) {
    case TopicKind::BizEvent:
        // The event type is not looked at here, so a login event goes to the store as well.
        store.updateDeviceDataWithDict(document);
        break;
    case TopicKind::Reported:
        store.updateShadowDataWithDict(document);
        break;
    case TopicKind::Other:
        break;
    }
    return document;
}

std::optional<QJsonObject> KRVParsingRev::getRevDesiredWithState(const QJsonObject& state) {
    const QJsonValue desired = state.value(QLatin1String("desired"));
    // An empty "desired" object still counts as a value; only a missing one or another type gives
    // nullopt.
    if (desired.isObject())
        return desired.toObject();
    return std::nullopt;
}

QJsonObject KRVParsingRev::getRevReportedWithState(const QJsonObject& state) {
    return KRVJson::object(state.value(QLatin1String("reported")));
}
