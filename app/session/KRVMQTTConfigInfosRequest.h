#pragma once

#include "session/KONetworkBaseRequest.h"

#include <QString>

// The device link's broker configuration: GET "/v1.0/sys/config/infos" with the kind of client
// ("APP") in type.
class KRVMQTTConfigInfosRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType)

public:
    KRVMQTTConfigInfosRequest();

    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

private:
    QString m_type;
};
