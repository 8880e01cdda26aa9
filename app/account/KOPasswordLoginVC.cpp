/*
 * Signs in with a phone number and a password, and falls back to a text-message code when the
 * server asks for one. The form hands both values to the page, viewsDataRequest checks the number
 * and the network and runs the command, and the subscriptions made in initSignals decide what
 * follows: a question, the finishing step, the code request or an error. The form's button stays
 * in its loading look along the way, so a path that ends on this page has to call initialize.
 */
#include "account/KOPasswordLoginVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOForgetPwdVC.h"
#include "account/KOPwdLoginView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

#include <QApplication>

KOPasswordLoginVC::KOPasswordLoginVC(QObject* parent) : KOLoginBaseViewController(parent) {
    setObjectName(QStringLiteral("KOPasswordLoginVC"));
    setPrefersNavigationBarHidden(true);
    // Only the page's own links leave it.
    setBackSwipeEnabled(false);
}

// Defined where KOPwdLoginViewModel is a complete type, as the unique_ptr member needs for
// deleting it.
KOPasswordLoginVC::~KOPasswordLoginVC() = default;

// Built on first use as a child of the page's view, with its callbacks installed once. Callers go
// through this accessor and need not care whether the form exists yet.
KOPwdLoginView* KOPasswordLoginVC::pwdLogView() {
    if (m_pwdLogView)
        return m_pwdLogView;
    m_pwdLogView = new KOPwdLoginView(view());
    QPointer<KOPasswordLoginVC> weak(this);
    m_pwdLogView->forgetPwdBlock = [weak]() {
        if (weak)
            KOAccountFlow::push(weak, new KOForgetPwdVC);
    };
    m_pwdLogView->verCodeLoginActionBlock = [weak]() {
        // Returns to the page beneath this one in the stack instead of pushing a new one.
        if (weak && weak->navigationController())
            weak->navigationController()->popViewController(false);
    };
    m_pwdLogView->loginActionBlock = [weak](const QString& phone, const QString& password) {
        if (!weak)
            return;
        KOAccountFlow::endEditing();
        // Number and password are kept in the page because the request may be sent a second time
        // after the take-over question, without the form's callback.
        weak->setPhoneNum(phone);
        weak->m_pwd = password;
        weak->viewsDataRequest(false);
    };
    return m_pwdLogView;
}

KOPwdLoginViewModel* KOPasswordLoginVC::pwdLoginViewModel() {
    if (!m_pwdLoginViewModel)
        m_pwdLoginViewModel = std::make_unique<KOPwdLoginViewModel>();
    return m_pwdLoginViewModel.get();
}

// The subscriptions are in place before the form can be used, so no answer arrives unheard.
void KOPasswordLoginVC::viewDidLoad() {
    KOAccountFlow::whiteBackground(this);
    initSignals();
    viewLayout();
    setInitialFocus(pwdLogView()->mobileTextFl());
}

void KOPasswordLoginVC::initSignals() {
    QPointer<KOPasswordLoginVC> weak(this);
    bag() += pwdLoginViewModel()->pwdLoginCommand()->values().subscribe([weak](const KPNetworkResponse& r) {
        if (!weak)
            return;
        // This status arrives as a value, not as an error, so it has to be sorted out before the
        // session check below, which would just reset the form.
        if (r.statueCode() == ServerCodeLoggedInElsewhere) {
            QPointer<KOPwdLoginView> form = weak->pwdLogView();
            KPAlertView::showSmartOvenAlertWithTitle(
                KOLocalized(QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？")), true,
                QString(), KOLocalized(QStringLiteral("取消")),
                [form]() {
                    // Declining leaves the form usable again.
                    if (form)
                        form->initialize();
                },
                KOLocalized(QStringLiteral("确定")),
                [weak]() {
                    // Sends the stored number and password again, this time with the confirm flag.
                    if (weak)
                        weak->viewsDataRequest(true);
                });
            return;
        }
        if (KOUserInfo::isLogin())
            weak->getuserInfoAndDeviceList();
        else
            weak->pwdLogView()->initialize();
    });
    bag() += pwdLoginViewModel()->pwdLoginCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        // The server wants a code instead of the password: no error is shown and the button keeps
        // loading while the code is requested.
        if (error.code == ServerCodeUsePhoneCode) {
            KPTipsUtil::hideHUD();
            weak->viewsVerDataRequest();
            return;
        }
        KOAccountFlow::showErrorTip(error);
        weak->pwdLogView()->initialize();
    });
    // Needed for that fallback too: the answer to the code request is handled by the base class's
    // subscriptions.
    bindLoginCodeSignals();
}

void KOPasswordLoginVC::viewLayout() {
    pwdLogView();
    thirdLogView();
    // Called directly to give the form and the bar a first position; later layout passes repeat
    // it.
    viewDidLayoutSubviews();
}

void KOPasswordLoginVC::viewDidLayoutSubviews() {
    // Tests the member, not the accessor, so a layout pass that comes before viewDidLoad does not
    // build the form or the bar.
    if (!m_pwdLogView)
        return;
    const int w = view()->width();
    m_pwdLogView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, w,
                              m_pwdLogView->contentHeightForWidth(w));
    layoutThirdLogView();
}

// The number is checked before the form starts loading, so a mistyped one on the first press
// leaves nothing to undo.
void KOPasswordLoginVC::viewsDataRequest(bool loginConfirmFlag) {
    if (!KOLoginUtil::validateTelNumber(phoneNum())) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("请输入正确的手机号")));
        return;
    }
    QPointer<KOPasswordLoginVC> weak(this);
    KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak, loginConfirmFlag]() {
        if (!weak)
            return;
        // Loading starts inside the callback, once the network check has let the request through;
        // a refusal there leaves the button as it was.
        weak->pwdLogView()->startLoading();
        auto request = weak->pwdLoginViewModel()->pwdLoginReq();
        request->setTelephone(weak->phoneNum());
        request->setPassword(weak->m_pwd);
        request->setLogin_confirm_flag(loginConfirmFlag);
        weak->pwdLoginViewModel()->pwdLoginCommand()->execute(QVariant());
    });
}

// Here the form is already loading from the password request, so unlike in viewsDataRequest a
// refusal must reset it.
void KOPasswordLoginVC::viewsVerDataRequest() {
    if (!KOLoginUtil::validateTelNumber(phoneNum())) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("请输入正确的手机号")));
        pwdLogView()->initialize();
        return;
    }
    QPointer<KOPasswordLoginVC> weak(this);
    const bool sent = KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak]() {
        if (weak)
            weak->requestLoginCode();
    });
    // The gate refused and showed its alert: the form, still loading from the sign-in that fell
    // back to a code, is ready again.
    if (!sent)
        pwdLogView()->initialize();
}

// Goes straight to sending, without the check for a running wait that requestLoginCode makes.
void KOPasswordLoginVC::sendMsgReq() {
    sendLoginCode();
}

// Through these three overrides the base class drives this form's button during a code request
// without knowing the form's type.
void KOPasswordLoginVC::formStartLoading() {
    pwdLogView()->startLoading();
}

void KOPasswordLoginVC::formLoadCompleted() {
    pwdLogView()->loadCompleted();
}

void KOPasswordLoginVC::formInitialize() {
    pwdLogView()->initialize();
}
