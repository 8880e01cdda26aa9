#pragma once

#include <QUrl>
#include <QVariantMap>
#include <functional>

class KOOutsideResponder;

// Who answers what the outside apps send back: the account pages install their sign-in manager
// here, and the start-up commands that receive URLs and activities route them through it. Until
// the account pages install theirs no URL counts as a sign-in callback.
class KOOutsideRouting {
public:
    // Whether a URL is a WeChat sign-in callback (which the check then handles itself).
    static void setWechatSignInCheck(std::function<bool(const QUrl&, const QVariantMap&)> check);
    static bool checkWechatAutoURL(const QUrl& url, const QVariantMap& options);
    // The receiver of the WeChat platform's other responses.
    static void setWeChatResponder(KOOutsideResponder* responder);
    static KOOutsideResponder* weChatResponder();
    static void setSignInResponder(KOOutsideResponder* responder);
    static KOOutsideResponder* signInResponder();
};
