#pragma once

#include "devicelink/KRVMQTTRequests.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// Turns documents into requests for the device link's session, and names the topics the app
// subscribes to. Builds only; sends nothing.
class KRVShadowResFactory {
public:
    // The oven's reported topic ("$krv/iot/<did>/shadow/sub/reported", no user segment), then the
    // business-event topic of this user and oven; both at quality of service 2.
    static QList<KRVMQTTSubscribe> getDefaultSubscribeTopicsWithUid(const QString& uid, const QString& did);
    static QList<KRVMQTTUnsubscribe> getDefaultUnSubscribeTopicsWithUid(const QString& uid,
                                                                        const QString& did);

    // A request carrying the document as indented JSON on the desired topic of this user and
    // oven, quality of service 2, not retained. Nothing when the document cannot be written as
    // JSON faithfully (a non-finite number; for the dictionary form, any value JSON cannot
    // carry): the caller then has nothing to send, rather than an empty message.
    static std::optional<KRVMQTTPublish> pulishWithUid(const QString& uid, const QString& did,
                                                       const QJsonObject& shadowDict);
    static std::optional<KRVMQTTPublish> pulishWithUid(const QString& uid, const QString& did,
                                                       const QVariantMap& shadowDict);
};
