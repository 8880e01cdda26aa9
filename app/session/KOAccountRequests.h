#pragma once

#include "session/KONetworkBaseRequest.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// The account and device requests. Each fixes its path and method; its properties are its
// parameters. Several offer setters under friendlier names that store into another wire field.

// Sends a verification code to a phone. flag is the code's purpose (VerifyCodeType); for binding a phone
// after an outside sign-in, type carries that account's kind (ThirdLoginType as text) and third_code its
// code.
class KOSendMsgRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType)
    Q_PROPERTY(int third_type READ third_type WRITE setThird_type)
    Q_PROPERTY(QString third_code READ third_code WRITE setThird_code)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(qint64 flag READ flag WRITE setFlag)

public:
    KOSendMsgRequest();
    QString type() const { return m_type; }
    // Stores into third_type; type itself stays empty.
    void setType(const QString& value);
    int third_type() const { return m_third_type; }
    void setThird_type(int value) { m_third_type = value; }
    QString third_code() const { return m_third_code; }
    void setThird_code(const QString& value) { m_third_code = value; }
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    qint64 flag() const { return m_flag; }
    void setFlag(qint64 value) { m_flag = value; }

private:
    QString m_type;
    int m_third_type = 0;
    QString m_third_code;
    QString m_phone;
    qint64 m_flag = 0;
};

// Signs in with a phone number and a verification code.
class KOVerCodeLoginRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString mobileCode READ mobileCode WRITE setMobileCode)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(QString mobile_code READ mobile_code WRITE setMobile_code)
    Q_PROPERTY(bool login_confirm_flag READ login_confirm_flag WRITE setLogin_confirm_flag)
    Q_PROPERTY(QString mobile_id READ mobile_id WRITE setMobile_id)

public:
    KOVerCodeLoginRequest();
    QString telephone() const { return m_telephone; }
    // Stores into phone; telephone itself stays empty.
    void setTelephone(const QString& value);
    QString mobileCode() const { return m_mobileCode; }
    // Stores into mobile_code; mobileCode itself stays empty.
    void setMobileCode(const QString& value);
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString mobile_code() const { return m_mobile_code; }
    void setMobile_code(const QString& value) { m_mobile_code = value; }
    bool login_confirm_flag() const { return m_login_confirm_flag; }
    void setLogin_confirm_flag(bool value) { m_login_confirm_flag = value; }
    QString mobile_id() const { return m_mobile_id; }
    void setMobile_id(const QString& value) { m_mobile_id = value; }

private:
    QString m_telephone;
    QString m_mobileCode;
    QString m_phone;
    QString m_mobile_code;
    bool m_login_confirm_flag = false;
    QString m_mobile_id;
};

// The requests that carry a password. password() keeps the text the page wrote; the sender sets
// the encrypted form that goes out in its place just before each send, so sending again encrypts
// the page's text afresh instead of the earlier output. Without an outgoing form the stored
// password goes out as it is.
class KOPasswordRequest : public KONetworkBaseRequest {
    Q_OBJECT

public:
    void setOutgoingPassword(const QString& encrypted) { m_outgoingPassword = encrypted; }
    std::optional<QString> outgoingPassword() const { return m_outgoingPassword; }
    QJsonObject normalParams() const override;

private:
    std::optional<QString> m_outgoingPassword;
};

// Signs in with a phone number and a password; the sender replaces password with its encrypted form before
// each send.
class KOPwdLoginRequest : public KOPasswordRequest {
    Q_OBJECT
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString fpassword READ fpassword WRITE setFpassword)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString mobile_code READ mobile_code WRITE setMobile_code)
    Q_PROPERTY(QString mobile_id READ mobile_id WRITE setMobile_id)
    Q_PROPERTY(bool login_confirm_flag READ login_confirm_flag WRITE setLogin_confirm_flag)

public:
    KOPwdLoginRequest();
    QString telephone() const { return m_telephone; }
    // Stores into phone; telephone itself stays empty.
    void setTelephone(const QString& value);
    QString fpassword() const { return m_fpassword; }
    // Stores into password; fpassword itself stays empty.
    void setFpassword(const QString& value);
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString password() const { return m_password; }
    void setPassword(const QString& value) { m_password = value; }
    QString mobile_code() const { return m_mobile_code; }
    void setMobile_code(const QString& value) { m_mobile_code = value; }
    QString mobile_id() const { return m_mobile_id; }
    void setMobile_id(const QString& value) { m_mobile_id = value; }
    bool login_confirm_flag() const { return m_login_confirm_flag; }
    void setLogin_confirm_flag(bool value) { m_login_confirm_flag = value; }

private:
    QString m_telephone;
    QString m_fpassword;
    QString m_phone;
    QString m_password;
    QString m_mobile_code;
    QString m_mobile_id;
    bool m_login_confirm_flag = false;
};

// Ends the session on the server.
class KOSignOutRequest : public KONetworkBaseRequest {
    Q_OBJECT

public:
    KOSignOutRequest();
};

// The signed-in user's information.
class KOGetuserInfoRequest : public KONetworkBaseRequest {
    Q_OBJECT

public:
    KOGetuserInfoRequest();
};

// Has a verification code checked before a password is reset or changed; setType() stores the purpose into
// flag.
class KOForgetPwdRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString mobileCode READ mobileCode WRITE setMobileCode)
    Q_PROPERTY(qint64 type READ type WRITE setType)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(QString mobile_code READ mobile_code WRITE setMobile_code)
    Q_PROPERTY(qint64 flag READ flag WRITE setFlag)

public:
    KOForgetPwdRequest();
    QString telephone() const { return m_telephone; }
    // Stores into phone; telephone itself stays empty.
    void setTelephone(const QString& value);
    QString mobileCode() const { return m_mobileCode; }
    // Stores into mobile_code; mobileCode itself stays empty.
    void setMobileCode(const QString& value);
    qint64 type() const { return m_type; }
    // Stores into flag; type itself stays empty.
    void setType(qint64 value);
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString mobile_code() const { return m_mobile_code; }
    void setMobile_code(const QString& value) { m_mobile_code = value; }
    qint64 flag() const { return m_flag; }
    void setFlag(qint64 value) { m_flag = value; }

private:
    QString m_telephone;
    QString m_mobileCode;
    qint64 m_type = 0;
    QString m_phone;
    QString m_mobile_code;
    qint64 m_flag = 0;
};

// Sets a new (encrypted) password for a phone number.
class KOResetPwdRequest : public KOPasswordRequest {
    Q_OBJECT
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString fpassword READ fpassword WRITE setFpassword)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(QString password READ password WRITE setPassword)

public:
    KOResetPwdRequest();
    QString telephone() const { return m_telephone; }
    // Stores into phone; telephone itself stays empty.
    void setTelephone(const QString& value);
    QString fpassword() const { return m_fpassword; }
    // Stores into password; fpassword itself stays empty.
    void setFpassword(const QString& value);
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString password() const { return m_password; }
    void setPassword(const QString& value) { m_password = value; }

private:
    QString m_telephone;
    QString m_fpassword;
    QString m_phone;
    QString m_password;
};

// Changes the signed-in user's password; telephone is sent under its own name.
class KOChangePwdRequest : public KOPasswordRequest {
    Q_OBJECT
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString fpassword READ fpassword WRITE setFpassword)
    Q_PROPERTY(QString password READ password WRITE setPassword)

public:
    KOChangePwdRequest();
    QString telephone() const { return m_telephone; }
    void setTelephone(const QString& value) { m_telephone = value; }
    QString fpassword() const { return m_fpassword; }
    // Stores into password; fpassword itself stays empty.
    void setFpassword(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value) { m_password = value; }

private:
    QString m_telephone;
    QString m_fpassword;
    QString m_password;
};

// Moves the account to another phone number.
class KOChangeBindPhoneNumRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString mobileCode READ mobileCode WRITE setMobileCode)
    Q_PROPERTY(QString type READ type WRITE setType)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(QString mobile_code READ mobile_code WRITE setMobile_code)

public:
    KOChangeBindPhoneNumRequest();
    QString telephone() const { return m_telephone; }
    // Stores into phone; telephone itself stays empty.
    void setTelephone(const QString& value);
    QString mobileCode() const { return m_mobileCode; }
    // Stores into mobile_code; mobileCode itself stays empty.
    void setMobileCode(const QString& value);
    QString type() const { return m_type; }
    void setType(const QString& value) { m_type = value; }
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString mobile_code() const { return m_mobile_code; }
    void setMobile_code(const QString& value) { m_mobile_code = value; }

private:
    QString m_telephone;
    QString m_mobileCode;
    QString m_type;
    QString m_phone;
    QString m_mobile_code;
};

// Signs in with an outside account and binds a phone number to it; setFlag() takes the ThirdLoginType.
class KOBindPhoneNumRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(qint64 flag READ flag WRITE setFlag)
    Q_PROPERTY(QString openCode READ openCode WRITE setOpenCode)
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone)
    Q_PROPERTY(QString mobileCode READ mobileCode WRITE setMobileCode)
    Q_PROPERTY(qint64 third_type READ third_type WRITE setThird_type)
    Q_PROPERTY(QString third_code READ third_code WRITE setThird_code)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    Q_PROPERTY(QString mobile_code READ mobile_code WRITE setMobile_code)
    Q_PROPERTY(bool login_confirm_flag READ login_confirm_flag WRITE setLogin_confirm_flag)
    Q_PROPERTY(QString mobile_id READ mobile_id WRITE setMobile_id)

public:
    KOBindPhoneNumRequest();
    qint64 flag() const { return m_flag; }
    // Stores into third_type; flag itself stays empty.
    void setFlag(qint64 value);
    QString openCode() const { return m_openCode; }
    // Stores into third_code; openCode itself stays empty.
    void setOpenCode(const QString& value);
    QString telephone() const { return m_telephone; }
    // Stores into phone; telephone itself stays empty.
    void setTelephone(const QString& value);
    QString mobileCode() const { return m_mobileCode; }
    // Stores into mobile_code; mobileCode itself stays empty.
    void setMobileCode(const QString& value);
    qint64 third_type() const { return m_third_type; }
    void setThird_type(qint64 value) { m_third_type = value; }
    QString third_code() const { return m_third_code; }
    void setThird_code(const QString& value) { m_third_code = value; }
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString mobile_code() const { return m_mobile_code; }
    void setMobile_code(const QString& value) { m_mobile_code = value; }
    bool login_confirm_flag() const { return m_login_confirm_flag; }
    void setLogin_confirm_flag(bool value) { m_login_confirm_flag = value; }
    QString mobile_id() const { return m_mobile_id; }
    void setMobile_id(const QString& value) { m_mobile_id = value; }

private:
    qint64 m_flag = 0;
    QString m_openCode;
    QString m_telephone;
    QString m_mobileCode;
    qint64 m_third_type = 0;
    QString m_third_code;
    QString m_phone;
    QString m_mobile_code;
    bool m_login_confirm_flag = false;
    QString m_mobile_id;
};

// Binds the oven whose QR code gave the key to the signed-in user. The key goes in the JSON type
// the code gave it (a number stays a number).
class KOBindDeviceLoginRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QJsonValue key READ key WRITE setKey)

public:
    KOBindDeviceLoginRequest();
    QJsonValue key() const { return m_key; }
    void setKey(const QJsonValue& value) { m_key = value; }

private:
    QJsonValue m_key = QJsonValue(QJsonValue::Undefined);
};

// The shape the two requests of WeChat, QQ and Apple accounts share; setFlag() takes the
// ThirdLoginType and sends it less 1 as third_type, setOpenCode() the account's code as third_code.
class KOThirdAccountRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(qint64 flag READ flag WRITE setFlag)
    Q_PROPERTY(QString openCode READ openCode WRITE setOpenCode)
    Q_PROPERTY(qint64 third_type READ third_type WRITE setThird_type)
    Q_PROPERTY(QString third_code READ third_code WRITE setThird_code)
    Q_PROPERTY(bool login_confirm_flag READ login_confirm_flag WRITE setLogin_confirm_flag)
    Q_PROPERTY(QString mobile_id READ mobile_id WRITE setMobile_id)

public:
    KOThirdAccountRequest();
    qint64 flag() const { return m_flag; }
    // Stores into third_type; flag itself stays empty.
    void setFlag(qint64 value);
    QString openCode() const { return m_openCode; }
    // Stores into third_code; openCode itself stays empty.
    void setOpenCode(const QString& value);
    qint64 third_type() const { return m_third_type; }
    void setThird_type(qint64 value) { m_third_type = value; }
    QString third_code() const { return m_third_code; }
    void setThird_code(const QString& value) { m_third_code = value; }
    bool login_confirm_flag() const { return m_login_confirm_flag; }
    void setLogin_confirm_flag(bool value) { m_login_confirm_flag = value; }
    QString mobile_id() const { return m_mobile_id; }
    void setMobile_id(const QString& value) { m_mobile_id = value; }

private:
    qint64 m_flag = 0;
    QString m_openCode;
    qint64 m_third_type = 0;
    QString m_third_code;
    bool m_login_confirm_flag = false;
    QString m_mobile_id;
};

// Signs in with a WeChat, QQ or Apple account.
class KOThirdLoginRequest : public KOThirdAccountRequest {
    Q_OBJECT
public:
    KOThirdLoginRequest();
};

// Links a WeChat, QQ or Apple account to the signed-in user.
class KOBindPhoneNumLoginRequest : public KOThirdAccountRequest {
    Q_OBJECT
public:
    KOBindPhoneNumLoginRequest();
};

// Asks whether this app version should be updated.
class KRVCheckVersionRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(int current_type READ current_type WRITE setCurrent_type)
    Q_PROPERTY(QString current_version READ current_version WRITE setCurrent_version)

public:
    KRVCheckVersionRequest();
    int current_type() const { return m_current_type; }
    void setCurrent_type(int value) { m_current_type = value; }
    QString current_version() const { return m_current_version; }
    void setCurrent_version(const QString& value) { m_current_version = value; }

private:
    int m_current_type = 0;
    QString m_current_version;
};

// The ovens bound to a user.
class KODeviceListRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString userId READ userId WRITE setUserId)

public:
    KODeviceListRequest();
    QString userId() const { return m_userId; }
    void setUserId(const QString& value) { m_userId = value; }

private:
    QString m_userId;
};
