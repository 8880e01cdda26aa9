/*
 * Takes a phone number and asks for a sign-in code, with password login and the third-party bar as
 * other ways in. The form reports a tap through loginActionBlock, which stores the number and
 * calls viewsDataRequest; that checks it and passes on to the base class's requestLoginCode. The
 * base class reaches the form's button through the three form hooks at the end.
 */
#include "account/KOInputPhoneNumVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOPasswordLoginVC.h"
#include "account/KOPhoneNumLoginView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOShellPresenter.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

#include <QApplication>

KOInputPhoneNumVC::KOInputPhoneNumVC(QObject* parent) : KOLoginBaseViewController(parent) {
    setObjectName(QStringLiteral("KOInputPhoneNumVC"));
    setPrefersNavigationBarHidden(true);
}

KOInputPhoneNumVC::~KOInputPhoneNumVC() = default;

KOPhoneNumLoginView* KOInputPhoneNumVC::phoneLogView() {
    // Built on first use and then reused. The form keeps its blocks, so they hold the page through
    // a weak pointer and do nothing once it is gone.
    if (m_phoneLogView)
        return m_phoneLogView;
    m_phoneLogView = new KOPhoneNumLoginView(view());
    QPointer<KOInputPhoneNumVC> weak(this);
    m_phoneLogView->passwordLoginActionBlock = [weak](QWidget*) {
        if (weak)
            KOAccountFlow::push(weak, new KOPasswordLoginVC, false);
    };
    m_phoneLogView->loginActionBlock = [weak](const QString& text) {
        if (!weak)
            return;
        KOAccountFlow::endEditing();
        weak->setPhoneNum(text);
        weak->viewsDataRequest();
    };
    return m_phoneLogView;
}

void KOInputPhoneNumVC::viewDidLoad() {
    KOAccountFlow::whiteBackground(this);
    initSignals();
    viewLayout();
}

void KOInputPhoneNumVC::initSignals() {
    bindLoginCodeSignals();
}

void KOInputPhoneNumVC::viewLayout() {
    setInitialFocus(phoneLogView()->mobileTextFl());
    thirdLogView();
    viewDidLayoutSubviews();
}

void KOInputPhoneNumVC::viewDidLayoutSubviews() {
    // Tests the member, not phoneLogView(), because the accessor would create the form in the
    // middle of a layout pass.
    if (!m_phoneLogView)
        return;
    // 300 high as designed, or taller where a translation takes more lines, so the password link
    // is always whole inside the form and takes taps over all of it.
    const int w = view()->width();
    m_phoneLogView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, w,
                                std::max(300, m_phoneLogView->contentHeightForWidth(w)));
    layoutThirdLogView();
}

void KOInputPhoneNumVC::viewsDataRequest() {
    // A number that fails the check stops here, before the button starts loading, so nothing has
    // to be reset.
    if (!KOLoginUtil::validateTelNumber(phoneNum())) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("请输入正确的手机号")));
        return;
    }
    QPointer<KOInputPhoneNumVC> weak(this);
    // The request waits for this callback, which may come when the page no longer exists.
    KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak]() {
        if (weak)
            weak->requestLoginCode();
    });
}

void KOInputPhoneNumVC::sendMsgReq() {
    sendLoginCode();
}

void KOInputPhoneNumVC::formStartLoading() {
    phoneLogView()->startLoading();
}

void KOInputPhoneNumVC::formLoadCompleted() {
    phoneLogView()->loadCompleted();
}

void KOInputPhoneNumVC::formInitialize() {
    phoneLogView()->initialize();
}
