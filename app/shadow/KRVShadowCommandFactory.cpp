/*
 * Builds and returns a publish request addressed to the shadow update topic for the given uid and
 * did.
 */
#include "shadow/KRVShadowCommandFactory.h"

#include "devicelink/Topic.h"

KRVMQTTPublish KRVShadowCommandFactory::pulishPublicWithUid(const QString& uid, const QString& did,
                                                            const QString&, qint64, const QJsonValue&) {
    KRVMQTTPublish request;
    request.setTopic(Topic::getShadowTopic(uid, did, Topic::ShadowUPDATE));
    return request;
}
