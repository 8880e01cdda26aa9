/*
 * Builds the subscribe, unsubscribe and publish requests for one user and oven, taking each topic
 * from the shared topic builders. Documents become text first, and a failed conversion ends in
 * nullopt before a request is made.
 */
#include "devicelink/KRVShadowResFactory.h"

#include "devicelink/Topic.h"
#include "shadow/KRVJson.h"

namespace {

// Used for subscribing and unsubscribing alike, so that both name the same topic.
QString reportedTopic(const QString& did) {
    return getShadowTopic(QString(), did, Topic::Shadow::SUB_REPORTED);
}

} // namespace

QList<KRVMQTTSubscribe> KRVShadowResFactory::getDefaultSubscribeTopicsWithUid(const QString& uid,
                                                                              const QString& did) {
    KRVMQTTSubscribe reported;
    reported.setTopic(reportedTopic(did));
    KRVMQTTSubscribe events;
    // getBizTopic takes the oven id first, the reverse of getShadowTopic; both are strings, so the
    // compiler would not notice a swap.
    events.setTopic(getBizTopic(did, uid));
    return {reported, events};
}

// Needs the ids used when subscribing: MQTT drops a subscription only when the topic filter
// matches exactly.
QList<KRVMQTTUnsubscribe> KRVShadowResFactory::getDefaultUnSubscribeTopicsWithUid(const QString& uid,
                                                                                  const QString& did) {
    KRVMQTTUnsubscribe reported;
    reported.setTopic(reportedTopic(did));
    KRVMQTTUnsubscribe events;
    events.setTopic(getBizTopic(did, uid));
    return {reported, events};
}

std::optional<KRVMQTTPublish> KRVShadowResFactory::pulishWithUid(const QString& uid, const QString& did,
                                                                 const QJsonObject& shadowDict) {
    const std::optional<QByteArray> json = KRVJson::prettyJson(shadowDict);
    if (!json)
        return std::nullopt;
    KRVMQTTPublish request;
    request.setTopic(getShadowTopic(uid, did, Topic::Shadow::PUB_DESIRED));
    request.setMsg(QString::fromUtf8(*json));
    return request;
}

std::optional<KRVMQTTPublish> KRVShadowResFactory::pulishWithUid(const QString& uid, const QString& did,
                                                                 const QVariantMap& shadowDict) {
    // Converted strictly first, then handed to the object form, so both forms send the same text.
    const std::optional<QJsonObject> json = KRVJson::fromVariantMap(shadowDict);
    if (!json)
        return std::nullopt;
    return pulishWithUid(uid, did, *json);
}
