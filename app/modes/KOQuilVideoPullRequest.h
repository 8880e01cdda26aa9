#pragma once

#include "session/KONetworkBaseRequest.h"

#include <QString>

// The oven camera's play address: GET with the oven's device id. The answer's "data" carries
// "rtmp_play_url" (where to play the stream) and "ip_address" (the phone's public address, which
// the oven needs to start pushing).
class KOQuilVideoPullRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString did READ did WRITE setDid)

public:
    KOQuilVideoPullRequest();
    QString did() const { return m_did; }
    void setDid(const QString& value) { m_did = value; }

private:
    QString m_did;
};
