#pragma once

#include "devicelink/KRVMQTTRequests.h"

#include <QJsonValue>
#include <QString>

class KRVShadowCommandFactory : public KRVMQTTPublish {
public:
    // An empty request on the shadow's update topic ("$krv/iot/<uid>/<did>/shadow/update", no user
    // segment when uid is empty); token, version and shadow are not used.
    static KRVMQTTPublish pulishPublicWithUid(const QString& uid, const QString& did, const QString& token,
                                              qint64 version, const QJsonValue& shadow);
};
