/*
 * Binds account and device requests to their server paths and turns the values pages supply into
 * the fields that are sent. Constructors choose the path and, where the base class's defaults are
 * not kept, the HTTP method and JSON encoding. Setters with friendlier names write straight into
 * the wire field, so the last write wins whichever name was used. Password requests add a step:
 * normalParams() swaps in the outgoing password when parameters are collected.
 */
#include "session/KOAccountRequests.h"

#include "session/KOObjectMapper.h"
#include "session/KOStringUtil.h"
#include "session/KRVUrlCode.h"

#include <KTPropertyList.h>

KOSendMsgRequest::KOSendMsgRequest() {
    setRequestURL(KRVUrlCode::m_users_code_send_mobile_code());
}

void KOSendMsgRequest::setType(const QString& value) {
    // The text is parsed and lowered by one because the wire value counts from zero: "3" is stored
    // as 2.
    m_third_type = int(KOObjectMapper::integerValue(value)) - 1;
}

KOVerCodeLoginRequest::KOVerCodeLoginRequest() {
    setRequestURL(KRVUrlCode::m_users_login_by_code());
    // Filled at construction, so a page need not supply it; setMobile_id() can still replace it.
    m_mobile_id = KOStringUtil::uniqueDeviceIdentifier();
}

void KOVerCodeLoginRequest::setTelephone(const QString& value) {
    m_phone = value;
}

void KOVerCodeLoginRequest::setMobileCode(const QString& value) {
    m_mobile_code = value;
}

// Starts from the base class's parameters and touches only the password entry. With no outgoing
// form set they pass unchanged; a set but empty one removes the entry; other text overwrites it.
// The stored password is not modified, so the page's text survives for another send.
QJsonObject KOPasswordRequest::normalParams() const {
    QJsonObject params = KONetworkBaseRequest::normalParams();
    if (!m_outgoingPassword)
        return params;
    // A text that holds nothing is left out, like every other text parameter.
    if (m_outgoingPassword->isEmpty())
        params.remove(QStringLiteral("password"));
    else
        params.insert(QStringLiteral("password"), *m_outgoingPassword);
    return params;
}

KOPwdLoginRequest::KOPwdLoginRequest() {
    setRequestURL(KRVUrlCode::m_users_login_by_pwd());
    m_mobile_id = KOStringUtil::uniqueDeviceIdentifier();
}

void KOPwdLoginRequest::setTelephone(const QString& value) {
    m_phone = value;
}

void KOPwdLoginRequest::setFpassword(const QString& value) {
    // Keeps the text as the page wrote it; an encrypted form belongs in setOutgoingPassword().
    m_password = value;
}

KOSignOutRequest::KOSignOutRequest() {
    setRequestURL(KRVUrlCode::m_users_logout());
    setRequestMethod(RequestMethodDelete);
}

KOGetuserInfoRequest::KOGetuserInfoRequest() {
    setRequestURL(KRVUrlCode::m_users_infos());
    setRequestMethod(RequestMethodGet);
}

KOForgetPwdRequest::KOForgetPwdRequest() {
    setRequestURL(KRVUrlCode::m_users_code_verify_mobile_code());
}

void KOForgetPwdRequest::setTelephone(const QString& value) {
    m_phone = value;
}

void KOForgetPwdRequest::setMobileCode(const QString& value) {
    m_mobile_code = value;
}

void KOForgetPwdRequest::setType(qint64 value) {
    // Stored unchanged, without the shift by one that the third_type setters apply.
    m_flag = value;
}

KOResetPwdRequest::KOResetPwdRequest() {
    setRequestURL(KRVUrlCode::m_users_reset_password());
    setRequestMethod(RequestMethodPost);
}

void KOResetPwdRequest::setTelephone(const QString& value) {
    m_phone = value;
}

void KOResetPwdRequest::setFpassword(const QString& value) {
    m_password = value;
}

KOChangePwdRequest::KOChangePwdRequest() {
    setRequestURL(KRVUrlCode::m_users_modify_password());
}

void KOChangePwdRequest::setFpassword(const QString& value) {
    // Only the page's text is replaced; an outgoing form set earlier still takes precedence in
    // normalParams() until it is set again.
    m_password = value;
}

KOChangeBindPhoneNumRequest::KOChangeBindPhoneNumRequest() {
    setRequestURL(KRVUrlCode::m_users_modify_phone());
}

void KOChangeBindPhoneNumRequest::setTelephone(const QString& value) {
    m_phone = value;
}

void KOChangeBindPhoneNumRequest::setMobileCode(const QString& value) {
    m_mobile_code = value;
}

KOBindPhoneNumRequest::KOBindPhoneNumRequest() {
    setRequestURL(KRVUrlCode::m_users_third_login_by_third_bind_phone());
    m_mobile_id = KOStringUtil::uniqueDeviceIdentifier();
}

void KOBindPhoneNumRequest::setFlag(qint64 value) {
    // Same shift as in KOThirdAccountRequest: 1 is stored as 0. setThird_type() takes the already
    // lowered value, so do not subtract twice.
    m_third_type = value - 1;
}

void KOBindPhoneNumRequest::setOpenCode(const QString& value) {
    m_third_code = value;
}

void KOBindPhoneNumRequest::setTelephone(const QString& value) {
    m_phone = value;
}

void KOBindPhoneNumRequest::setMobileCode(const QString& value) {
    m_mobile_code = value;
}

KOBindDeviceLoginRequest::KOBindDeviceLoginRequest() {
    setRequestURL(KRVUrlCode::m_users_user_bind_bind_device());
    setRequestMethod(RequestMethodPost);
    // The content type and the serializer are set as a pair, so the declared format matches the
    // body.
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
}

// Sets no path, as the two derived requests differ only in that. This constructor runs before
// theirs, so mobile_id is already filled when they set it.
KOThirdAccountRequest::KOThirdAccountRequest() {
    m_mobile_id = KOStringUtil::uniqueDeviceIdentifier();
}

void KOThirdAccountRequest::setFlag(qint64 value) {
    m_third_type = value - 1;
}

void KOThirdAccountRequest::setOpenCode(const QString& value) {
    m_third_code = value;
}

KOThirdLoginRequest::KOThirdLoginRequest() {
    setRequestURL(KRVUrlCode::m_users_third_login_by_third());
}

KOBindPhoneNumLoginRequest::KOBindPhoneNumLoginRequest() {
    setRequestURL(KRVUrlCode::m_users_third_bind_third());
}

KRVCheckVersionRequest::KRVCheckVersionRequest() {
    setRequestURL(KRVUrlCode::m_apps_upgrade_detect());
    setRequestMethod(RequestMethodPost);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
    m_current_type = 1;
    // Read from the application bundle at construction, so the request reports the running version
    // unless a caller overrides it.
    m_current_version = KTBundle::version();
}

// Leaves userId empty; the caller sets it before sending if the list is to be asked for by user.
KODeviceListRequest::KODeviceListRequest() {
    setRequestURL(KRVUrlCode::m_users_user_bind_bind_device_list());
    setRequestMethod(RequestMethodGet);
}
