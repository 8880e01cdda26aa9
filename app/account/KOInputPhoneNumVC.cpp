#include "account/KOInputPhoneNumVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOPasswordLoginVC.h"
#include "account/KOPhoneNumLoginView.h"
#include "shell/KOLoginModViewModel.h"
#include "shell/KOLoginUtil.h"
#include "shell/LaunchHelper.h"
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
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        weak->m_phoneNum = text;
        weak->viewsDataRequest();
    };
    return m_phoneLogView;
}

KOSendMsgViewModel* KOInputPhoneNumVC::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOSendMsgViewModel>();
    return m_viewModel.get();
}

void KOInputPhoneNumVC::viewDidLoad() {
    view()->setStyleSheet(QString());
    view()->setAutoFillBackground(true);
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view()->setPalette(palette);
    initSignals();
    viewLayout();
}

void KOInputPhoneNumVC::initSignals() {
    QPointer<KOInputPhoneNumVC> weak(this);
    m_bag += viewModel()->sendMsgCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        weak->phoneLogView()->loadCompleted();
        KOAccountFlow::recordCodeSent(VerifyCodeTypeLogin, weak->m_phoneNum);
        weak->openCodePage(0, false);
    });
    m_bag += viewModel()->sendMsgCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        KOAccountFlow::showErrorTip(error);
        weak->phoneLogView()->initialize();
    });
}

void KOInputPhoneNumVC::viewLayout() {
    phoneLogView();
    thirdLogView();
    viewDidLayoutSubviews();
}

void KOInputPhoneNumVC::viewDidLayoutSubviews() {
    if (!m_phoneLogView)
        return;
    m_phoneLogView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, view()->width(), 300);
    layoutThirdLogView();
}

void KOInputPhoneNumVC::viewsDataRequest() {
    if (!KOLoginUtil::validateTelNumber(m_phoneNum)) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("请输入正确的手机号")));
        return;
    }
    QPointer<KOInputPhoneNumVC> weak(this);
    KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak]() {
        if (!weak)
            return;
        if (const auto left = KOAccountFlow::resendSecondsLeft(weak->m_phoneNum, VerifyCodeTypeLogin)) {
            weak->openCodePage(*left, true);
            return;
        }
        weak->sendMsgReq();
    });
}

void KOInputPhoneNumVC::openCodePage(int overTime, bool isOverTime) {
    KOAccountFlow::push(
        this, KOAccountFlow::verificationPage(VerifyCodeTypeLogin, m_phoneNum, overTime, isOverTime));
    QPointer<KOPhoneNumLoginView> form = phoneLogView();
    KTScheduler::shared().after(FormResetDelayMs, [form]() {
        if (form)
            form->initialize();
    });
}

void KOInputPhoneNumVC::sendMsgReq() {
    phoneLogView()->startLoading();
    auto request = viewModel()->sendMsgReq();
    request->setPhone(m_phoneNum);
    request->setFlag(VerifyCodeTypeLogin);
    viewModel()->sendMsgCommand()->execute(QVariant());
}

void KOInputPhoneNumVC::getuserInfoAndDeviceList() {
    QPointer<KOInputPhoneNumVC> weak(this);
    KOLoginModViewModel::getuserInfoCallback(
        [weak](bool userOk, bool listOk, bool hasOven, const QString& message, const QString& listMessage) {
            if (!weak)
                return;
            KPTipsUtil::hideHUDWithView(weak->view());
            if (!userOk) {
                KPTipsUtil::showTips(message);
                return;
            }
            if (!listOk) {
                KPTipsUtil::showTips(listMessage);
                return;
            }
            if (hasOven)
                LaunchHelper::share()->updateRootViewController();
            else
                KOAccountFlow::push(weak, KOAccountFlow::bindPreviewPage());
        });
}
