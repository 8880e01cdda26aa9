#pragma once

#include <KTNotificationCenter.h>

#include <QString>

// The three session notifications the application observes for its whole life: a renewed
// token from a response header, the reset-login signal, and the forced logout when the account
// signed in on another phone.
class KOSessionNotifications {
public:
    static const QString UpdateTokenNotification; // "kUserUpdateTokenNotification", user info "token"
    static const QString ResetLoginNotification;  // "kUserResetLoginNotification"
    static const QString LogoutNotification;      // "kLogoutNotification"
    // The logout notification carries its reason as text in the user info under this key; only
    // "loginType" (another phone signed in) logs out.
    static const QString LogoutObjectKey; // "object"
    static const QString LogoutLoginType; // "loginType"

    // Registers the three observers, once per process.
    static void globalNoti();

    static void updateToken(const KTNotification& notification);
    static void resetLogin(const KTNotification& notification);
    // Continues on the main queue: local logout, root rebuilt, and 0.1 s later the dialog.
    static void logout(const KTNotification& notification);
    static void alertWithLogout();
};
