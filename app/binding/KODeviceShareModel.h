#pragma once

#include "session/KONetworkBaseRequest.h"

// The oven's sharing code: asked for by device id, answered with the picture as Base64 text.
class KODeviceShareModel : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString did READ did WRITE setDid)
    Q_PROPERTY(QString binary READ binary WRITE setBinary)
public:
    KODeviceShareModel();

    QString did() const { return m_did; }
    void setDid(const QString& v) { m_did = v; }
    QString binary() const { return m_binary; }
    void setBinary(const QString& v) { m_binary = v; }

    // The picture in a "binary" text: percent escapes, blanks and line breaks are tolerated.
    static QImage decodeBinary(const QString& binary);

private:
    QString m_did;
    QString m_binary;
};
