#include "account/KPAutoLoginManager.h"

#include "session/KOOutsideRouting.h"
#include "session/KOServiceKeys.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTLog.h>
#include <KTViewController.h>

#include <QRandomGenerator>
#include <utility>

namespace {
const QString kLog = QStringLiteral("account");
} // namespace

const QString KPAutoLoginManager::WechatScope = QStringLiteral("snsapi_userinfo");
const QString KPAutoLoginManager::WechatState = QStringLiteral("KPPlus");
const QString KPAutoLoginManager::QQPermission = QStringLiteral("get_simple_userinfo");
const QStringList KPAutoLoginManager::AppleScopes = {QStringLiteral("name"), QStringLiteral("email")};

KPAutoLoginManager* KPAutoLoginManager::sharedManager() {
    static KPAutoLoginManager* manager = new KPAutoLoginManager;
    return manager;
}

KPAutoLoginManager::KPAutoLoginManager() {
    // The WeChat routes are installed with the folder (KOAccountRouting.cpp); the QQ answers need
    // the manager itself.
    KOOutsideRouting::setSignInResponder(this);
    tencentRegisterApp(KOServiceKeys::qqAppId());
}

QString KPAutoLoginManager::universalLinkHost() {
    return QUrl(KOServiceKeys::universalLink()).host();
}

bool KPAutoLoginManager::checkWechatAutoURL(const QUrl& url, const QVariantMap& options) {
    const QString host = url.host();
    const QString text = url.toString();
    const bool fromMessages =
        host == QStringLiteral("wapoauth") &&
        options.value(QStringLiteral("UIApplicationOpenURLOptionsSourceApplicationKey")).toString() ==
            QStringLiteral("com.apple.MobileSMS");
    const QString ownHost = universalLinkHost();
    const bool universal = !ownHost.isEmpty() && host == ownHost && text.contains(QStringLiteral("oauth")) &&
                           text.contains(WechatState);
    const bool callback = host == QStringLiteral("oauth") && text.contains(WechatState);
    if (!fromMessages && !universal && !callback)
        return false;
    KPAutoLoginManager* manager = sharedManager();
    if (universal)
        return KOWeChatApi::handleOpenUniversalLink(url, manager);
    return KOWeChatApi::handleOpenURL(url, manager);
}

KPWechatAutoLoginDelegate* KPAutoLoginManager::wechatDelegate() const {
    return dynamic_cast<KPWechatAutoLoginDelegate*>(m_wechatAutoDelegate.data());
}

bool KPAutoLoginManager::hasPendingWechatReceiver() const {
    return wechatDelegate() || bool(m_wechatAutoCompleteBlock);
}

void KPAutoLoginManager::wechatAutoLoginRequestInViewController(KTViewController* viewController,
                                                                KPWechatAutoLoginDelegate* delegate) {
    m_wechatAutoDelegate = dynamic_cast<QObject*>(delegate);
    sendAutoReqToWechatInViewController(viewController);
}

void KPAutoLoginManager::wechatAutoLoginRequestInViewController(
    KTViewController* viewController, std::function<void(const KOWeChatAuthResp&)> complete) {
    m_wechatAutoCompleteBlock = std::move(complete);
    sendAutoReqToWechatInViewController(viewController);
}

QString KPAutoLoginManager::newRequestState(const QString& prefix) {
    // The fixed prefix is what WeChat's callback URLs are recognised by; the random part ties an
    // answer to the one request that is waiting for it.
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    return prefix +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof(random)).toHex());
}

void KPAutoLoginManager::sendAutoReqToWechatInViewController(KTViewController*) {
    m_wechatState = newRequestState(WechatState);
    m_wechatStatesSent.insert(m_wechatState);
    const QString state = m_wechatState;
    // A granted answer comes back through the callback URL when the app routes it; the direct
    // answer covers a refusal, and a grant that no URL brought (the receivers are cleared by
    // whichever came first).
    const bool sent = KOSignInProvider::authorize(
        KOSignInProvider::KindWeChat,
        [this, state](KOSignInProvider::Answer answer, const QVariantMap& credentials) {
            // Answered already by the callback URL, or a later request took over: this answer
            // is its own request's, and must not fail the one that waits now.
            if (m_wechatState.isEmpty() || m_wechatState != state || !hasPendingWechatReceiver())
                return;
            KOWeChatAuthResp response;
            response.state = credentials.value(QStringLiteral("state")).toString();
            if (answer == KOSignInProvider::AnswerGrant) {
                response.code = credentials.value(QStringLiteral("code")).toString();
            } else {
                response.errCode = answer == KOSignInProvider::AnswerDeny ? -4 : -2;
            }
            onWechatResponse(QStringLiteral("auth"), response);
        },
        m_wechatState, {WechatScope});
    KTLog::info(kLog,
                QStringLiteral("sendAuthReq %1").arg(sent ? QStringLiteral("YES") : QStringLiteral("NO")));
}

void KPAutoLoginManager::onWechatResponse(const QString& kind, const KOWeChatAuthResp& response) {
    if (kind != QStringLiteral("auth")) {
        m_wechatState.clear();
        m_wechatAutoDelegate.clear();
        m_wechatAutoCompleteBlock = nullptr;
        KTLog::info(kLog, QStringLiteral("非授权回调消息"));
        return;
    }
    KTLog::info(
        kLog, QStringLiteral("RESP:code:%1,state:%2\n").arg(KTRedact::secret(response.code), response.state));
    // An earlier request's own answer, superseded or already answered, that comes back by address
    // is passed over as its direct answer is: it neither grants nor fails the request that waits.
    if (response.state != m_wechatState && m_wechatStatesSent.contains(response.state)) {
        KTLog::info(kLog, QStringLiteral("WeChat answer of an earlier request passed over"));
        return;
    }
    // A grant counts only with the state of the request that is waiting: anything else (a forged
    // callback, a state no request of this run carried) is a failed authorisation, and its code
    // is never used.
    const QString expected = std::exchange(m_wechatState, QString());
    KOWeChatAuthResp checked = response;
    if (checked.errCode == 0 && (expected.isEmpty() || checked.state != expected)) {
        KTLog::warning(kLog, QStringLiteral("WeChat answer refused: its state is not the request's"));
        checked.code.clear();
        checked.errCode = WechatStateMismatch;
    }
    auto block = std::move(m_wechatAutoCompleteBlock);
    QPointer<QObject> delegateObject = m_wechatAutoDelegate;
    m_wechatAutoCompleteBlock = nullptr;
    m_wechatAutoDelegate.clear();
    if (block)
        block(checked);
    if (auto* delegate = dynamic_cast<KPWechatAutoLoginDelegate*>(delegateObject.data()))
        delegate->wechatDidRecvAuthResponse(checked);
}

KOWeChatAuthResp KPAutoLoginManager::authResponseOf(const QVariantMap& response) {
    KOWeChatAuthResp auth;
    auth.errCode = response.value(QStringLiteral("errCode"), 0).toInt();
    auth.code = response.value(QStringLiteral("code")).toString();
    auth.state = response.value(QStringLiteral("state")).toString();
    return auth;
}

void KPAutoLoginManager::onOutsideResponse(const QString& service, const QVariantMap& response) {
    if (service == QStringLiteral("wechat")) {
        // A refused or cancelled authorisation comes back without a code: it is still the
        // answer the waiting page needs to hear.
        if (response.value(QStringLiteral("kind")).toString() == QStringLiteral("auth"))
            onWechatResponse(QStringLiteral("auth"), authResponseOf(response));
        else
            onWechatResponse(QStringLiteral("other"), {});
        return;
    }
    if (service == QStringLiteral("qq"))
        onTencentResponse(response);
}

void KPAutoLoginManager::tencentRegisterApp(const QString& appId) {
    m_tencentAppId = appId;
    m_tencentOpenId.clear();
}

KOTencentSessionDelegate* KPAutoLoginManager::qqSessionDelegate() const {
    if (!m_tencentSessionDelegate)
        return const_cast<KPAutoLoginManager*>(this);
    return dynamic_cast<KOTencentSessionDelegate*>(m_tencentSessionDelegate.data());
}

void KPAutoLoginManager::setTencentAutoDelegate(KOTencentSessionDelegate* delegate) {
    m_tencentAutoDelegate = dynamic_cast<QObject*>(delegate);
}

void KPAutoLoginManager::tencentAutoLoginRequestWithDelegate(KOTencentSessionDelegate* delegate) {
    m_tencentSessionDelegate.clear();
    if (!isTencentRegistered()) {
        KTLog::info(kLog, QStringLiteral("QQ SDK 没有注册"));
        return;
    }
    if (delegate)
        m_tencentSessionDelegate = dynamic_cast<QObject*>(delegate);
    m_qqState = newRequestState(QString());
    const QString state = m_qqState;
    const bool sent = KOSignInProvider::authorize(
        KOSignInProvider::KindQQ,
        [this, state](KOSignInProvider::Answer answer, const QVariantMap& credentials) {
            // Answered already by the callback URL, or a later request took over.
            if (m_qqState.isEmpty() || m_qqState != state)
                return;
            m_qqState.clear();
            KOTencentSessionDelegate* session = qqSessionDelegate();
            if (!session)
                return;
            if (answer == KOSignInProvider::AnswerGrant) {
                m_tencentOpenId = credentials.value(QStringLiteral("openId")).toString();
                session->tencentDidLogin();
            } else {
                session->tencentDidNotLogin(answer == KOSignInProvider::AnswerCancel);
            }
        },
        state, {QQPermission});
    // QQ could not take the request: no answer is waited for.
    if (!sent)
        m_qqState.clear();
}

void KPAutoLoginManager::onTencentResponse(const QVariantMap& response) {
    // With no sign-in waiting, a callback address signs nobody in and leaves the open id alone.
    if (m_qqState.isEmpty())
        return;
    const QString expected = std::exchange(m_qqState, QString());
    KOTencentSessionDelegate* session = qqSessionDelegate();
    const QString openId = response.value(QStringLiteral("openid")).toString();
    // Only the answer to the waiting request counts: any other address fails the sign-in.
    if (response.value(QStringLiteral("state")).toString() != expected || openId.isEmpty()) {
        KTLog::warning(kLog, QStringLiteral("QQ answer refused: its state is not the request's"));
        if (session)
            session->tencentDidNotLogin(false);
        return;
    }
    m_tencentOpenId = openId;
    if (session)
        session->tencentDidLogin();
}

void KPAutoLoginManager::tencentDidLogin() {
    // The answer comes back through the session callback below, to whoever listens by then.
    QPointer<KPAutoLoginManager> self(this);
    KOSignInProvider::getQQUserInfo(m_tencentOpenId, [self](const QVariantMap& response) {
        if (self)
            self->getUserInfoResponse(response);
    });
    if (auto* delegate = dynamic_cast<KOTencentSessionDelegate*>(m_tencentAutoDelegate.data()))
        delegate->tencentDidLogin();
}

void KPAutoLoginManager::getUserInfoResponse(const QVariantMap& response) {
    if (auto* delegate = dynamic_cast<KOTencentSessionDelegate*>(m_tencentAutoDelegate.data()))
        delegate->getUserInfoResponse(response);
}

void KPAutoLoginManager::tencentDidNotLogin(bool cancelled) {
    if (auto* delegate = dynamic_cast<KOTencentSessionDelegate*>(m_tencentAutoDelegate.data()))
        delegate->tencentDidNotLogin(cancelled);
}

void KPAutoLoginManager::tencentDidNotNetWork() {
    if (auto* delegate = dynamic_cast<KOTencentSessionDelegate*>(m_tencentAutoDelegate.data()))
        delegate->tencentDidNotNetWork();
}

QString KPAutoLoginManager::appleErrorText(int code) {
    switch (code) {
    case 1000:
        return QStringLiteral("授权请求失败未知原因");
    case 1001:
        return QStringLiteral("用户取消了授权请求");
    case 1002:
        return QStringLiteral("授权请求响应无效");
    case 1003:
        return QStringLiteral("未能处理授权请求");
    case 1004:
        return QStringLiteral("授权请求失败");
    default:
        return QString();
    }
}

void KPAutoLoginManager::appleAutoLoginRequestInViewController(KTViewController* viewController,
                                                               KPWechatAutoLoginDelegate* delegate) {
    m_wechatAutoDelegate = dynamic_cast<QObject*>(delegate);
    m_appleViewController = viewController;
    KOSignInProvider::authorize(
        KOSignInProvider::KindApple,
        [this](KOSignInProvider::Answer answer, const QVariantMap& credentials) {
            if (answer != KOSignInProvider::AnswerGrant) {
                KTLog::info(kLog, appleErrorText(answer == KOSignInProvider::AnswerCancel ? 1001 : 1004));
                return;
            }
            KOAppleIDCredential credential;
            credential.user = credentials.value(QStringLiteral("user")).toString();
            credential.authorizationCode = credentials.value(QStringLiteral("code")).toString();
            credential.realUserStatus = 1;
            // The delegate stays set until the next request replaces it.
            if (KPWechatAutoLoginDelegate* target = wechatDelegate())
                target->appleDidReceAppleIDCredential(credential);
        },
        QString(), AppleScopes);
}

void KPAutoLoginManager::resetForTesting() {
    m_wechatAutoDelegate.clear();
    m_wechatAutoCompleteBlock = nullptr;
    m_tencentSessionDelegate.clear();
    m_tencentAutoDelegate.clear();
    m_appleViewController.clear();
    m_qqState.clear();
    m_tencentOpenId.clear();
    m_wechatState.clear();
    m_wechatStatesSent.clear();
    tencentRegisterApp(KOServiceKeys::qqAppId());
}

WXApiManager* WXApiManager::sharedManager() {
    static WXApiManager* manager = new WXApiManager;
    return manager;
}

void WXApiManager::onOutsideRequest(const QString& service, const QVariantMap& request) {
    KTLog::info(kLog, QStringLiteral("WeChat request from %1: %2")
                          .arg(service, request.value(QStringLiteral("url")).toString()));
}

void WXApiManager::onOutsideResponse(const QString& service, const QVariantMap& response) {
    if (service != QStringLiteral("wechat"))
        return;
    // Sorted by the response's type: a share answer carries an error code too, and it is the
    // share callback's, never a failed authorisation.
    const QString kind = response.value(QStringLiteral("kind")).toString();
    if (kind == QStringLiteral("auth")) {
        const KOWeChatAuthResp auth = KPAutoLoginManager::authResponseOf(response);
        KTLog::info(kLog,
                    QStringLiteral("RESP:code:%1,state:%2").arg(KTRedact::secret(auth.code), auth.state));
        if (auth.errCode == -4 || auth.errCode == -2)
            KPTipsUtil::showTips(KOLocalized(QStringLiteral("用户授权失败")));
        else if (auth.errCode == 0 && delegate)
            delegate->wechatDidRecvAuthResponse(auth);
        return;
    }
    if (kind == QStringLiteral("share") && WXShareCallBack)
        WXShareCallBack(response);
}
