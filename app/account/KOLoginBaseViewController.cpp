/*
 * Carries two ways of signing in for the pages derived from it: a text-message code and an outside
 * account. A code request either continues a running wait or goes out through the send command,
 * whose subscriptions then open the code page or show the error; bindLoginCodeSignals has to run
 * before the first send, or nothing here reacts to the answer. An outside sign-in goes from a bar
 * button to the platform manager, returns through the delegate methods, and passes thirdLogin and
 * requestThirdLogin before getuserInfoAndDeviceList finishes it. Delayed and asynchronous
 * callbacks hold a QPointer, because the page may be gone when they run.
 */
#include "account/KOLoginBaseViewController.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOBindPhoneNumVC.h"
#include "account/KOThirdLoginBtnView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTLog.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

KOLoginBaseViewController::KOLoginBaseViewController(QObject* parent) : KOBaseViewController(parent) {}

// Defined here rather than in the header, because the unique_ptr member needs the complete
// KOSendMsgViewModel type to delete it, and the header just forward-declares it.
KOLoginBaseViewController::~KOLoginBaseViewController() = default;

// Built on first use and then kept, so the command followed in bindLoginCodeSignals and the
// request filled in sendLoginCode belong to the same object.
KOSendMsgViewModel* KOLoginBaseViewController::loginCodeViewModel() {
    if (!m_loginCodeViewModel)
        m_loginCodeViewModel = std::make_unique<KOSendMsgViewModel>();
    return m_loginCodeViewModel.get();
}

// The subscriptions live in m_bag as long as the page does. A second call would add another pair,
// and one answer would then open the code page twice.
void KOLoginBaseViewController::bindLoginCodeSignals() {
    QPointer<KOLoginBaseViewController> weak(this);
    m_bag += loginCodeViewModel()->sendMsgCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        weak->formLoadCompleted();
        KOAccountFlow::recordCodeSent(VerifyCodeTypeLogin, weak->m_phoneNum);
        // A newly sent code carries no earlier wait, hence 0 and false; the two other callers pass
        // the seconds left and true.
        weak->openLoginCodePage(0, false);
    });
    m_bag += loginCodeViewModel()->sendMsgCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        // A refusal for asking too often still leads to the code page, with the wait that remains.
        // The condition tests whether a value is present, so a present value of 0 seconds would
        // also take this branch.
        if (const auto left =
                KOAccountFlow::codeRefusedAsTooFrequent(error, VerifyCodeTypeLogin, weak->m_phoneNum)) {
            weak->formLoadCompleted();
            weak->openLoginCodePage(*left, true);
            return;
        }
        KOAccountFlow::showErrorTip(error);
        weak->formInitialize();
    });
}

// The hooks stay empty unless finishTouchesForm() says otherwise, so a page that keeps the default
// gets no form calls from the finishing step.
void KOLoginBaseViewController::getuserInfoAndDeviceList() {
    KOAccountFlow::SignInFinishHooks hooks;
    if (finishTouchesForm()) {
        QPointer<KOLoginBaseViewController> weak(this);
        hooks.failed = [weak]() {
            if (weak)
                weak->formInitialize();
        };
        hooks.loaded = [weak]() {
            if (weak)
                weak->formLoadCompleted();
        };
        hooks.previewPushed = [weak](KTViewController*) {
            if (weak)
                weak->resetFormLater();
        };
    }
    KOAccountFlow::finishSignIn(this, std::move(hooks));
}

// With 42 seconds left for this number, for example, the code page opens with 42 and true and no
// message is requested. Without a remaining wait the request goes out, and the page opens when the
// answer arrives.
void KOLoginBaseViewController::requestLoginCode() {
    if (const auto left = KOAccountFlow::resendSecondsLeft(m_phoneNum, VerifyCodeTypeLogin)) {
        openLoginCodePage(*left, true);
        return;
    }
    sendLoginCode();
}

void KOLoginBaseViewController::sendLoginCode() {
    formStartLoading();
    auto request = loginCodeViewModel()->sendMsgReq();
    request->setPhone(m_phoneNum);
    request->setFlag(VerifyCodeTypeLogin);
    // Noted before execute, so the note is in place before a handler for the answer can run.
    KOAccountFlow::noteCodeRequested(VerifyCodeTypeLogin, m_phoneNum);
    loginCodeViewModel()->sendMsgCommand()->execute(QVariant());
}

void KOLoginBaseViewController::openLoginCodePage(int overTime, bool isOverTime) {
    KOAccountFlow::push(
        this, KOAccountFlow::verificationPage(VerifyCodeTypeLogin, m_phoneNum, overTime, isOverTime));
    resetFormLater();
}

void KOLoginBaseViewController::resetFormLater() {
    QPointer<KOLoginBaseViewController> weak(this);
    KTScheduler::shared().after(FormResetDelayMs, [weak]() {
        if (weak)
            weak->formInitialize();
    });
}

// The bar is a child of the page's view, which deletes it; the QPointer then reads null. The
// callbacks are installed just once, when the bar is built.
KOThirdLoginBtnView* KOLoginBaseViewController::thirdLogView() {
    if (m_thirdLogView)
        return m_thirdLogView;
    m_thirdLogView = new KOThirdLoginBtnView(view());
    QPointer<KOLoginBaseViewController> weak(this);
    m_thirdLogView->thirdLoginActionBlock = [weak](QWidget* button) {
        if (weak)
            weak->thirdLoginAction(button);
    };
    m_thirdLogView->protocolBtnActionBlock = [weak](int type) {
        // Type 0 opens page 0 and every other value opens page 1.
        if (weak)
            KOAccountFlow::push(weak, KOAccountFlow::infoWebPage(type == 0 ? 0 : 1));
    };
    // Asked once, while the bar is being built: a later change in the override's answer would not
    // add or remove the callback.
    if (opensEnvironmentPage()) {
        m_thirdLogView->clickModifyEnv = [weak]() {
            if (weak)
                KOAccountFlow::push(weak, KOPageFactory::create(QStringLiteral("KOChangeEnvViewController")));
        };
    }
    return m_thirdLogView;
}

void KOLoginBaseViewController::layoutThirdLogView() {
    KOThirdLoginBtnView* bar = thirdLogView();
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    // The lift is a fixed 34 whenever the inset is above zero, not the inset itself. A view 800
    // high with an inset of 20 gives a bottom of 766, so a bar 100 high starts at 666; without an
    // inset it starts at 700.
    const int bottom = view()->height() - (phone.safeArea.bottom() > 0 ? 34 : 0);
    const int height = bar->sizeHint().height();
    bar->setGeometry(0, bottom - height, view()->width(), height);
}

void KOLoginBaseViewController::thirdLoginAction(QWidget* button) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    // A null button and one without a "tag" property both read as 0. WeChat and Apple receive the
    // page twice, as presenting page and as delegate, while QQ takes the delegate alone.
    switch (button ? button->property("tag").toInt() : 0) {
    case KOThirdLoginBtnView::TagWeChat:
        manager->wechatAutoLoginRequestInViewController(this, this);
        break;
    case KOThirdLoginBtnView::TagQQ:
        manager->tencentAutoLoginRequestWithDelegate(this);
        break;
    case KOThirdLoginBtnView::TagApple:
        manager->appleAutoLoginRequestInViewController(this, this);
        break;
    default:
        break;
    }
}

void KOLoginBaseViewController::wechatDidRecvAuthResponse(const KOWeChatAuthResp& response) {
    thirdLogin(response.code, ThirdLoginTypeWeChat);
}

void KOLoginBaseViewController::appleDidReceAppleIDCredential(const KOAppleIDCredential& credential) {
    if (logsAppleCredential()) {
        // Identifiers and the one-time texts are shown only as hints.
        const QString category = QStringLiteral("account");
        KTLog::info(category, QStringLiteral("state: %1").arg(QStringLiteral("authorized")));
        KTLog::info(category, QStringLiteral("user: %1").arg(KTRedact::secret(credential.user)));
        KTLog::info(category, QStringLiteral("fullName: %1").arg(KTRedact::secret(credential.fullName)));
        KTLog::info(category, QStringLiteral("email: %1").arg(KTRedact::secret(credential.email)));
        KTLog::info(
            category,
            QStringLiteral("authorizationCode: %1").arg(KTRedact::secret(credential.authorizationCode)));
        KTLog::info(category,
                    QStringLiteral("identityToken: %1").arg(KTRedact::secret(credential.identityToken)));
        KTLog::info(category, QStringLiteral("realUserStatus: %1").arg(credential.realUserStatus));
    }
    // What goes on as the code is the credential's user identifier, not its authorization code.
    thirdLogin(credential.user, ThirdLoginTypeApple);
}

void KOLoginBaseViewController::tencentDidLogin() {
    // The QQ callback brings no data, so the open id is fetched from the manager.
    thirdLogin(KPAutoLoginManager::sharedManager()->tencentOpenId(), ThirdLoginTypeQQ);
}

// Neither a refused QQ sign-in nor a missing network changes the page: the HUD goes up in
// thirdLogin, which has not been reached at this point.
void KOLoginBaseViewController::tencentDidNotLogin(bool) {}

void KOLoginBaseViewController::tencentDidNotNetWork() {}

// An empty code ends here before the HUD is shown. Otherwise the HUD covers the delay as well as
// the request, and requestThirdLogin hides it when no session results.
void KOLoginBaseViewController::thirdLogin(const QString& code, int loginType) {
    if (code.isEmpty()) {
        KPTipsUtil::showErrorWithTips(KOLocalized(QStringLiteral("用户授权失败")));
        return;
    }
    KPTipsUtil::showHUDWithMessage(QString(), view());
    QPointer<KOLoginBaseViewController> guard(this);
    KTScheduler::shared().after(ThirdLoginDelayMs, [guard, code, loginType]() {
        if (guard)
            guard->requestThirdLogin(code, loginType, false);
    });
}

// Sends the sign-in and sorts the answer: a session continues to the finishing step, an account in
// use elsewhere asks first, an unbound one opens the binding page, and other failures show the
// server's message.
void KOLoginBaseViewController::requestThirdLogin(const QString& code, int loginType, bool loginConfirmFlag) {
    QPointer<KOLoginBaseViewController> weak(this);
    KOLoginModViewModel::thirdLoginWithOpenId(
        code, loginType, loginConfirmFlag,
        [weak, code, loginType](bool success, qint64 status, const QJsonValue&, const QString& message) {
            if (!weak)
                return;
            if (success) {
                if (KOUserInfo::isLogin()) {
                    weak->getuserInfoAndDeviceList();
                    return;
                }
                // An answer that brought no session signed nobody in: say so rather than leave
                // the person on the page with no reason.
                KPTipsUtil::hideHUDWithView(weak->view());
                KPTipsUtil::showErrorWithTips(KOLocalized(QStringLiteral("用户授权失败")));
                return;
            }
            KPTipsUtil::hideHUDWithView(weak->view());
            if (status == ServerCodeLoggedInElsewhere) {
                KPAlertView::showSmartOvenAlertWithTitle(
                    KOLocalized(QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？")), true,
                    QString(), KOLocalized(QStringLiteral("取消")), {}, KOLocalized(QStringLiteral("确定")),
                    [weak, code, loginType]() {
                        // Repeats the request with the same code and type, now with the confirm
                        // flag set, and without the delay of thirdLogin.
                        if (weak)
                            weak->requestThirdLogin(code, loginType, true);
                    });
                return;
            }
            if (status == ServerCodeThirdNotBound) {
                auto* bind = new KOBindPhoneNumVC;
                // The binding page needs both the type and the code to tie the phone number to
                // this outside account.
                bind->setLoginType(loginType);
                bind->setThird_code(code);
                KOAccountFlow::push(weak, bind);
                return;
            }
            KPTipsUtil::showTips(KOLocalized(message));
        });
}
