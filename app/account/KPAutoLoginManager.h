#pragma once

#include "session/KOOutsideServices.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class KTViewController;

// The WeChat platform's answer to an authorisation request. errCode 0 granted, -2 cancelled,
// -4 denied; a refusal carries no code.
struct KOWeChatAuthResp {
    int errCode = 0;
    QString code;
    QString state;
};

// What Sign in with Apple hands back.
struct KOAppleIDCredential {
    QString user;
    QString fullName;
    QString email;
    QString authorizationCode;
    QString identityToken;
    int realUserStatus = 0;
};

// The receiver of WeChat and Apple sign-in results (a page; held weakly, so it must be a QObject).
class KPWechatAutoLoginDelegate {
public:
    virtual ~KPWechatAutoLoginDelegate() = default;
    virtual void wechatDidRecvAuthResponse(const KOWeChatAuthResp& response) = 0;
    virtual void appleDidReceAppleIDCredential(const KOAppleIDCredential& credential) = 0;
};

// The QQ platform's session callbacks.
class KOTencentSessionDelegate {
public:
    virtual ~KOTencentSessionDelegate() = default;
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool cancelled) = 0;
    virtual void tencentDidNotNetWork() = 0;
    virtual void getUserInfoResponse(const QVariantMap&) {}
};

// Runs the three outside sign-in flows and recognises their answers: the WeChat callback URL
// (or universal link), the QQ session callbacks and the Apple credential. It talks to the
// platforms only; what a page does with the result is the page's.
class KPAutoLoginManager : public QObject, public KOOutsideResponder, public KOTencentSessionDelegate {
    Q_OBJECT
public:
    static const QString WechatScope; // "snsapi_userinfo"
    // The prefix of every WeChat request's state ("KPPlus"); each request adds a random part.
    static const QString WechatState;
    // errCode of an answer whose state is not the waiting request's (reported as a failure).
    static constexpr int WechatStateMismatch = -1;
    static const QString QQPermission; // "get_simple_userinfo"
    // What Sign in with Apple asks for: the full name, then the e-mail address.
    static const QStringList AppleScopes;

    // Made on first use; it also becomes the receiver of QQ sign-in answers.
    static KPAutoLoginManager* sharedManager();

    // Whether the URL answers this app's WeChat sign-in; if so it is handled here.
    static bool checkWechatAutoURL(const QUrl& url, const QVariantMap& options);
    // The host of the app's own universal link.
    static QString universalLinkHost();

    void wechatAutoLoginRequestInViewController(KTViewController* viewController,
                                                KPWechatAutoLoginDelegate* delegate);
    void wechatAutoLoginRequestInViewController(KTViewController* viewController,
                                                std::function<void(const KOWeChatAuthResp&)> complete);
    void sendAutoReqToWechatInViewController(KTViewController* viewController);

    // Makes the QQ sign-in object for the app id (replacing any earlier one).
    void tencentRegisterApp(const QString& appId);
    bool isTencentRegistered() const { return !m_tencentAppId.isEmpty(); }
    // Starts the QQ sign-in; with a delegate, that delegate gets the session callbacks itself.
    void tencentAutoLoginRequestWithDelegate(KOTencentSessionDelegate* delegate);
    // The QQ account's open id after a sign-in.
    QString tencentOpenId() const { return m_tencentOpenId; }
    void setTencentAutoDelegate(KOTencentSessionDelegate* delegate);

    void appleAutoLoginRequestInViewController(KTViewController* viewController,
                                               KPWechatAutoLoginDelegate* delegate);
    // The console text of a failed Apple request.
    static QString appleErrorText(int code);

    // The WeChat platform's response callback (and the QQ answers through the shell's URL routing).
    void onOutsideResponse(const QString& service, const QVariantMap& response) override;
    void onWechatResponse(const QString& kind, const KOWeChatAuthResp& response);
    // The authorisation answer a WeChat response carries (errCode 0 when it names none).
    static KOWeChatAuthResp authResponseOf(const QVariantMap& response);

    // The manager as its own QQ session delegate.
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    void getUserInfoResponse(const QVariantMap& response) override;

    bool hasPendingWechatReceiver() const;
    // The state the waiting WeChat request carries (empty: none waits).
    QString pendingWechatState() const { return m_wechatState; }
    // The same for the waiting QQ request.
    QString pendingTencentState() const { return m_qqState; }
    void resetForTesting();

private:
    KPAutoLoginManager();
    KPWechatAutoLoginDelegate* wechatDelegate() const;
    KOTencentSessionDelegate* qqSessionDelegate() const;
    static QString newRequestState(const QString& prefix);
    void onTencentResponse(const QVariantMap& response);

    QPointer<QObject> m_wechatAutoDelegate;
    std::function<void(const KOWeChatAuthResp&)> m_wechatAutoCompleteBlock;
    QPointer<QObject> m_tencentSessionDelegate; // null: the manager itself
    QPointer<QObject> m_tencentAutoDelegate;
    QPointer<KTViewController> m_appleViewController;
    QString m_tencentAppId;
    QString m_tencentOpenId;
    QString m_wechatState;
    // Every state a WeChat request of this run carried, so a late or repeated answer of an earlier
    // one is known for what it is.
    QSet<QString> m_wechatStatesSent;
    QString m_qqState; // the waiting QQ request's (empty: none waits)
};

// Receives the WeChat platform's responses that are not sign-in answers (shares; an
// authorisation that reaches it gets a tip on refusal).
class WXApiManager : public KOOutsideResponder {
public:
    static WXApiManager* sharedManager();
    // Set by nobody in the app; gets granted authorisations.
    KPWechatAutoLoginDelegate* delegate = nullptr;
    // Gets every share answer; installed with the folder's routes (KOAccountRouting.cpp).
    std::function<void(const QVariantMap&)> WXShareCallBack;
    void onOutsideResponse(const QString& service, const QVariantMap& response) override;
    // A request WeChat starts itself is only written to the console.
    void onOutsideRequest(const QString& service, const QVariantMap& request) override;
};
