/*
 * Builds a publish request in which only the topic is set, the shadow update topic for the given
 * ids.
 */
#include "devicelink/KRVShadowCommandFactory.h"

#include "devicelink/Topic.h"

KRVMQTTPublish KRVShadowCommandFactory::pulishPublicWithUid(const QString& uid, const QString& did,
                                                            const QString&, qint64, const QJsonValue&) {
    KRVMQTTPublish request;
    request.setTopic(getShadowTopic(uid, did, Topic::Shadow::UPDATE));
    return request;
}
