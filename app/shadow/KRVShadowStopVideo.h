#pragma once

#include "shadow/KRVShadowEnums.h"

#include <QJsonObject>
#include <QString>

// The control fragment that stops the oven camera's stream for this viewer:
// {"pullLiveUser": "", "optType": 7}. Sent with action ActionTypeModify before a disconnect.
class KRVShadowStopVideo {
public:
    KRVShadowStopVideo() = default;

    const QString& pullLiveUser() const { return m_pullLiveUser; }
    CookingOptType optType() const { return m_optType; }
    QJsonObject getDict() const;

private:
    const QString m_pullLiveUser;
    const CookingOptType m_optType = CookingOptTypeLiveVideo;
};
