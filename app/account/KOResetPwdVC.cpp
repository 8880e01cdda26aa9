#include "account/KOResetPwdVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"
#include "shell/KOLoginModViewModel.h"
#include "shell/KOUserInfo.h"
#include "shell/LaunchHelper.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTScheduler.h>

#include <QApplication>

KOResetPwdVC::KOResetPwdVC(QObject* parent) : KOBaseViewController(parent) {
    setObjectName(QStringLiteral("KOResetPwdVC"));
    setPrefersNavigationBarHidden(true);
}

KOResetPwdVC::~KOResetPwdVC() = default;

KOOperatePhonePwdView* KOResetPwdVC::operatePhoneView() {
    if (m_operatePhoneView)
        return m_operatePhoneView;
    m_operatePhoneView = new KOOperatePhonePwdView(view());
    m_operatePhoneView->setOperateType(OperatePhonePwdTypeResetPassword);
    QPointer<KOResetPwdVC> weak(this);
    m_operatePhoneView->operateBtnActionBlock = [weak](const QString& text) {
        if (!weak)
            return;
        KOAccountFlow::endEditing();
        weak->m_pwd = text;
        weak->viewsDataRequest();
    };
    return m_operatePhoneView;
}

KOResetPwdViewModel* KOResetPwdVC::resetPwdVM() {
    if (!m_resetPwdVM)
        m_resetPwdVM = std::make_unique<KOResetPwdViewModel>();
    return m_resetPwdVM.get();
}

void KOResetPwdVC::viewDidLoad() {
    KOAccountFlow::prepareFormPage(this);
    initSignals();
    operatePhoneView();
    viewDidLayoutSubviews();
}

void KOResetPwdVC::viewDidLayoutSubviews() {
    if (m_operatePhoneView)
        m_operatePhoneView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, view()->width(), 252);
}

void KOResetPwdVC::initSignals() {
    QPointer<KOResetPwdVC> weak(this);
    m_bag += resetPwdVM()->resetPwdCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        if (KOUserInfo::isLogin())
            weak->getuserInfoAndDeviceList();
        else
            weak->operatePhoneView()->initialize(); // nothing signed in: the form stays usable
    });
    m_bag += resetPwdVM()->resetPwdCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        KOAccountFlow::showErrorTip(error);
        weak->operatePhoneView()->initialize();
    });
}

void KOResetPwdVC::viewsDataRequest() {
    QPointer<KOResetPwdVC> weak(this);
    KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak]() {
        if (!weak)
            return;
        weak->operatePhoneView()->startLoading();
        auto request = weak->resetPwdVM()->resetPwdReq();
        request->setTelephone(weak->m_phoneStr);
        request->setFpassword(weak->m_pwd);
        weak->resetPwdVM()->resetPwdCommand()->execute(QVariant());
    });
}

void KOResetPwdVC::getuserInfoAndDeviceList() {
    QPointer<KOResetPwdVC> weak(this);
    KOLoginModViewModel::getuserInfoCallback(
        [weak](bool userOk, bool listOk, bool hasOven, const QString& message, const QString& listMessage) {
            if (!weak)
                return;
            if (!userOk) {
                KPTipsUtil::showTips(message);
                weak->operatePhoneView()->initialize();
                return;
            }
            if (!listOk) {
                KPTipsUtil::showTips(listMessage);
                weak->operatePhoneView()->initialize();
                return;
            }
            KPTipsUtil::showTips(KOLocalized(QStringLiteral("密码重置设置成功")));
            weak->operatePhoneView()->loadCompleted();
            if (hasOven) {
                LaunchHelper::share()->updateRootViewController();
                return;
            }
            KOAccountFlow::push(weak, KOAccountFlow::bindPreviewPage());
            QPointer<KOOperatePhonePwdView> form = weak->operatePhoneView();
            KTScheduler::shared().after(FormResetDelayMs, [form]() {
                if (form)
                    form->initialize();
            });
        });
}
