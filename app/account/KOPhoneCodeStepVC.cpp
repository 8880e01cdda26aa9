/*
 * Takes a phone number from the form to the code page. The form's button stores the number and
 * viewsDataRequest() checks it; after the network check, either the code page opens on the time
 * left from an earlier code, or sendMsgReq() asks for a new one. The answers arrive in the
 * subscriptions made by initSignals(), which open the code page or give the form back for another
 * try. Both sides read the number from m_phoneNum, so it has to be set before any of this starts.
 */
#include "account/KOPhoneCodeStepVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTScheduler.h>

#include <QApplication>

#include <algorithm>

KOPhoneCodeStepVC::KOPhoneCodeStepVC(QObject* parent) : KOBaseViewController(parent) {
    setPrefersNavigationBarHidden(true);
}

// Defined here because the header only forward-declares KOSendMsgViewModel, and unique_ptr needs
// the complete type to delete it.
KOPhoneCodeStepVC::~KOPhoneCodeStepVC() = default;

KOOperatePhonePwdView* KOPhoneCodeStepVC::operatePhoneView() {
    if (m_operatePhoneView)
        return m_operatePhoneView;
    m_operatePhoneView = new KOOperatePhonePwdView(view());
    m_operatePhoneView->setOperateType(formType());
    QPointer<KOPhoneCodeStepVC> weak(this);
    m_operatePhoneView->operateBtnActionBlock = [weak](const QString& text) {
        if (!weak)
            return;
        KOAccountFlow::endEditing();
        weak->m_phoneNum = text;
        weak->viewsDataRequest();
    };
    return m_operatePhoneView;
}

KOSendMsgViewModel* KOPhoneCodeStepVC::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOSendMsgViewModel>();
    return m_viewModel.get();
}

void KOPhoneCodeStepVC::viewDidLoad() {
    KOAccountFlow::prepareFormPage(this);
    initSignals();
    setInitialFocus(operatePhoneView()->mobileTextFl());
    viewDidLayoutSubviews();
}

void KOPhoneCodeStepVC::viewDidLayoutSubviews() {
    if (!m_operatePhoneView)
        return;
    // 252 points, or more where a translated title takes a second line.
    const int w = view()->width();
    m_operatePhoneView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, w,
                                    std::max(252, m_operatePhoneView->contentHeightForWidth(w)));
}

void KOPhoneCodeStepVC::initSignals() {
    QPointer<KOPhoneCodeStepVC> weak(this);
    m_bag += viewModel()->sendMsgCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        weak->operatePhoneView()->loadCompleted();
        // Stored under the same number and purpose that viewsDataRequest() later passes to
        // resendSecondsLeft(). The two calls take the pair in opposite order, which the compiler
        // may not catch for every type, so keep an eye on it when editing.
        KOAccountFlow::recordCodeSent(weak->purpose(), weak->m_phoneNum);
        weak->openCodePage(0, false);
    });
    m_bag += viewModel()->sendMsgCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        // A refusal for asking too often is not handled as a failure: the code page opens with the
        // seconds left, just as after a send, and no error is shown.
        if (const auto left =
                KOAccountFlow::codeRefusedAsTooFrequent(error, weak->purpose(), weak->m_phoneNum)) {
            weak->operatePhoneView()->loadCompleted();
            weak->openCodePage(*left, true);
            return;
        }
        // The test against 0 comes first because 0 means the page has no such refusal; without it,
        // an error whose code is 0 would bring up the "bound to another account" alert.
        if (weak->phoneTakenCode() != 0 && error.code == weak->phoneTakenCode()) {
            KPAlertView::showSmartOvenAlertWithTitle(
                KOLocalized(QStringLiteral("手机号已绑定其他账号，请登录该账号解绑后重试")), true, QString(),
                QString(), {}, KOLocalized(QStringLiteral("知道了")), {});
        } else {
            KOAccountFlow::showErrorTip(error);
        }
        // Reached after the alert and after the tip alike, so the same number can be sent again or
        // corrected.
        weak->operatePhoneView()->initialize();
    });
}

void KOPhoneCodeStepVC::viewsDataRequest() {
    if (!KOLoginUtil::validateTelNumber(m_phoneNum)) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("请输入正确的手机号")));
        return;
    }
    // The service would call the account's own number "bound to another account".
    if (refusesOwnNumber() && m_phoneNum == KOUserInfo::userInfo()->phone()) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("新手机号与当前手机号相同")));
        return;
    }
    QPointer<KOPhoneCodeStepVC> weak(this);
    KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak]() {
        if (!weak)
            return;
        // With a 60 s wait, a code sent 40 s ago opens the code page with 20 and sends nothing.
        // The form was not put into its loading state on this path, so it needs no reset, unlike
        // in openCodePage().
        if (const auto left = KOAccountFlow::resendSecondsLeft(weak->m_phoneNum, weak->purpose())) {
            KOAccountFlow::push(weak, KOAccountFlow::verificationPage(
                                          weak->purpose(), weak->m_phoneNum, *left, true,
                                          weak->loginTypeForCodePage(), weak->thirdCodeForCodePage()));
            return;
        }
        weak->sendMsgReq();
    });
}

void KOPhoneCodeStepVC::sendMsgReq() {
    operatePhoneView()->startLoading();
    auto request = viewModel()->sendMsgReq();
    request->setPhone(m_phoneNum);
    request->setFlag(purpose());
    // Runs after the number and the purpose are set, so a subclass adds to a filled request and
    // has the last word on its fields. The command is executed last, once the request is complete
    // and the attempt is noted.
    fillRequest();
    KOAccountFlow::noteCodeRequested(purpose(), m_phoneNum);
    viewModel()->sendMsgCommand()->execute(QVariant());
}

void KOPhoneCodeStepVC::openCodePage(int overTime, bool isOverTime) {
    KOAccountFlow::push(this,
                        KOAccountFlow::verificationPage(purpose(), m_phoneNum, overTime, isOverTime,
                                                        loginTypeForCodePage(), thirdCodeForCodePage()));
    QPointer<KOOperatePhonePwdView> form = operatePhoneView();
    // The form is reset half a second after the push rather than at once. The timer holds only a
    // guarded pointer to the form, since the page may be closed before it fires.
    KTScheduler::shared().after(FormResetDelayMs, [form]() {
        if (form)
            form->initialize();
    });
}
