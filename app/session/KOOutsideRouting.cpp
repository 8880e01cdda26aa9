/*
 * Keeps three process-wide hooks in one function-local static: a URL check and two responder
 * pointers, which the setters fill and later lookups read back. The pointers are borrowed, so an
 * owner has to set null here before its responder is destroyed.
 */
#include "session/KOOutsideRouting.h"

namespace {
struct Routes {
    std::function<bool(const QUrl&, const QVariantMap&)> wechatSignInCheck;
    KOOutsideResponder* weChatResponder = nullptr;
    KOOutsideResponder* signInResponder = nullptr;
};

Routes& routes() {
    static Routes r;
    return r;
}
} // namespace

void KOOutsideRouting::setWechatSignInCheck(std::function<bool(const QUrl&, const QVariantMap&)> check) {
    routes().wechatSignInCheck = std::move(check);
}

bool KOOutsideRouting::checkWechatAutoURL(const QUrl& url, const QVariantMap& options) {
    // Calling an empty std::function throws, so the first operand turns a missing check into
    // false.
    return routes().wechatSignInCheck && routes().wechatSignInCheck(url, options);
}

void KOOutsideRouting::setWeChatResponder(KOOutsideResponder* responder) {
    routes().weChatResponder = responder;
}

KOOutsideResponder* KOOutsideRouting::weChatResponder() {
    return routes().weChatResponder;
}

void KOOutsideRouting::setSignInResponder(KOOutsideResponder* responder) {
    routes().signInResponder = responder;
}

KOOutsideResponder* KOOutsideRouting::signInResponder() {
    return routes().signInResponder;
}
