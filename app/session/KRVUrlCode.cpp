/*
 * Supplies the REST paths as fixed texts, so that request classes name a function instead of
 * repeating a path. Each result starts with a slash and holds neither host nor query; a request
 * takes it through setRequestURL(), as KRVMQTTConfigInfosRequest does. The functions keep no
 * state, and only m_recipes_infos() takes an argument.
 */
#include "session/KRVUrlCode.h"

QString KRVUrlCode::m_apps_upgrade_detect() {
    return QStringLiteral("/v1.0/apps/upgrade-detect");
}
QString KRVUrlCode::m_users_code_send_mobile_code() {
    return QStringLiteral("/v1.0/users/code/send-mobile-code");
}
QString KRVUrlCode::m_users_code_verify_mobile_code() {
    return QStringLiteral("/v1.0/users/code/verify-mobile-code");
}
// This path and m_feign_ucUser_getUserInfoById() carry no "/v1.0" prefix, so code must not count
// on that prefix being there.
QString KRVUrlCode::m_feign_auth_verifyToken() {
    return QStringLiteral("/feign/auth/verifyToken");
}
QString KRVUrlCode::m_users_admin_user_list() {
    return QStringLiteral("/v1.0/users/admin/user-list");
}
QString KRVUrlCode::m_users_infos() {
    return QStringLiteral("/v1.0/users/infos");
}
QString KRVUrlCode::m_users_login_by_code() {
    return QStringLiteral("/v1.0/users/login-by-code");
}
QString KRVUrlCode::m_users_login_by_pwd() {
    return QStringLiteral("/v1.0/users/login-by-pwd");
}
QString KRVUrlCode::m_users_logout() {
    return QStringLiteral("/v1.0/users/logout");
}
QString KRVUrlCode::m_users_modify_nickname() {
    return QStringLiteral("/v1.0/users/modify-nickname");
}
QString KRVUrlCode::m_users_modify_password() {
    return QStringLiteral("/v1.0/users/modify-password");
}
QString KRVUrlCode::m_users_modify_phone() {
    return QStringLiteral("/v1.0/users/modify-phone");
}
QString KRVUrlCode::m_users_modify_photo() {
    return QStringLiteral("/v1.0/users/modify-photo");
}
QString KRVUrlCode::m_users_reset_password() {
    return QStringLiteral("/v1.0/users/reset-password");
}
QString KRVUrlCode::m_feign_ucUser_getUserInfoById() {
    return QStringLiteral("/feign/ucUser/getUserInfoById");
}
QString KRVUrlCode::m_users_third_bind_infos() {
    return QStringLiteral("/v1.0/users/third/bind-infos");
}
QString KRVUrlCode::m_users_third_bind_third() {
    return QStringLiteral("/v1.0/users/third/bind-third");
}
QString KRVUrlCode::m_users_third_login_by_third() {
    return QStringLiteral("/v1.0/users/third/login-by-third");
}
// Extends the m_users_third_login_by_third() path by one segment. Compare whole paths when telling
// requests apart, as a prefix test would match both.
QString KRVUrlCode::m_users_third_login_by_third_bind_phone() {
    return QStringLiteral("/v1.0/users/third/login-by-third/bind-phone");
}
QString KRVUrlCode::m_users_third_unbind_third() {
    return QStringLiteral("/v1.0/users/third/unbind-third");
}
QString KRVUrlCode::m_users_user_bind_bind_device() {
    return QStringLiteral("/v1.0/users/user-bind/bind-device");
}
// Begins with the whole text of m_users_user_bind_bind_device(), so here too a prefix test cannot
// tell the two apart.
QString KRVUrlCode::m_users_user_bind_bind_device_list() {
    return QStringLiteral("/v1.0/users/user-bind/bind-device-list");
}
QString KRVUrlCode::m_users_user_bind_bind_qr_code() {
    return QStringLiteral("/v1.0/users/user-bind/bind-qr-code");
}
QString KRVUrlCode::m_users_user_bind_device_infos() {
    return QStringLiteral("/v1.0/users/user-bind/device-infos");
}
QString KRVUrlCode::m_users_user_bind_name() {
    return QStringLiteral("/v1.0/users/user-bind/name");
}
QString KRVUrlCode::m_users_user_bind_unbind() {
    return QStringLiteral("/v1.0/users/user-bind/unbind");
}
QString KRVUrlCode::m_scene_app_qvs_rtmp_play_url() {
    return QStringLiteral("/v1.0/scene/app/qvs/rtmp-play-url");
}
// m_recipes_infos() spells this path out again as its beginning; if it moves, both texts have to
// change.
QString KRVUrlCode::m_scene_app_recipes() {
    return QStringLiteral("/v1.0/scene/app/recipes");
}
QString KRVUrlCode::m_sys_config_infos() {
    return QStringLiteral("/v1.0/sys/config/infos");
}
QString KRVUrlCode::m_messages_query() {
    return QStringLiteral("/v1.0/messages/query");
}
QString KRVUrlCode::m_messages_batch() {
    return QStringLiteral("/v1.0/messages/batch");
}
QString KRVUrlCode::m_users_user_bind_update_switch() {
    return QStringLiteral("/v1.0/users/user-bind/update-switch");
}
QString KRVUrlCode::m_users_feedback() {
    return QStringLiteral("/v1.0/users/feedback");
}

// Puts the id in as it stands, without percent-encoding: "42" gives
// "/v1.0/scene/app/recipes/42/infos". The caller must pass a non-empty id that is valid as a path
// segment, since an empty one leaves "recipes//infos".
QString KRVUrlCode::m_recipes_infos(const QString& recipeId) {
    return QStringLiteral("/v1.0/scene/app/recipes/%1/infos").arg(recipeId);
}
