/*
 * Gives callers the REST paths as static functions that return a QString by value, so no instance
 * is needed and the class keeps no state of its own. The functions without parameters each stand
 * for one fixed path, while m_recipes_infos puts the caller's recipe id in the middle of its path.
 * A result is not a full URL: the server address still has to go in front of it.
 */
#pragma once

#include <QString>

// The REST paths of the app, relative to the server address. Requests with paths of their own
// keep them beside their classes.
class KRVUrlCode {
public:
    // Despite the m_ prefix these are functions, not data members, so a use needs the parentheses:
    // KRVUrlCode::m_users_logout().
    static QString m_apps_upgrade_detect();
    static QString m_users_code_send_mobile_code();
    static QString m_users_code_verify_mobile_code();
    static QString m_feign_auth_verifyToken();
    static QString m_users_admin_user_list();
    static QString m_users_infos();
    static QString m_users_login_by_code();
    static QString m_users_login_by_pwd();
    static QString m_users_logout();
    static QString m_users_modify_nickname();
    static QString m_users_modify_password();
    static QString m_users_modify_phone();
    static QString m_users_modify_photo();
    static QString m_users_reset_password();
    static QString m_feign_ucUser_getUserInfoById();
    static QString m_users_third_bind_infos();
    static QString m_users_third_bind_third();
    static QString m_users_third_login_by_third();
    static QString m_users_third_login_by_third_bind_phone();
    static QString m_users_third_unbind_third();
    static QString m_users_user_bind_bind_device();
    static QString m_users_user_bind_bind_device_list();
    static QString m_users_user_bind_bind_qr_code();
    static QString m_users_user_bind_device_infos();
    static QString m_users_user_bind_name();
    static QString m_users_user_bind_unbind();
    static QString m_scene_app_qvs_rtmp_play_url();
    static QString m_scene_app_recipes();
    static QString m_sys_config_infos();
    static QString m_messages_query();
    static QString m_messages_batch();
    static QString m_users_user_bind_update_switch();
    static QString m_users_feedback();

    // "/v1.0/scene/app/recipes/<id>/infos".
    static QString m_recipes_infos(const QString& recipeId);
};
