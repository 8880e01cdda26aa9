#pragma once

#include "session/KONetworkBaseRequest.h"

// The avatar upload: a multipart POST of the picture to "/v1.0/users/modify-photo".
class KOInfosEditPhoto : public KONetworkBaseRequest {
    Q_OBJECT
public:
    KOInfosEditPhoto();
};

// The nickname change: "/v1.0/users/modify-nickname" with nick_name.
class KOInfosEditNickName : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString nick_name READ nick_name WRITE setNick_name)
public:
    KOInfosEditNickName();
    QString nick_name() const { return m_nick_name; }
    void setNick_name(const QString& value) { m_nick_name = value; }

private:
    QString m_nick_name;
};
