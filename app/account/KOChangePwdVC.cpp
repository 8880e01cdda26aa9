#include "account/KOChangePwdVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"
#include "shell/KOPageFactory.h"
#include "shell/KOUserInfo.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

#include <QApplication>

KOChangePwdVC::KOChangePwdVC(QObject* parent) : KOBaseViewController(parent) {
    setObjectName(QStringLiteral("KOChangePwdVC"));
    setPrefersNavigationBarHidden(true);
}

KOChangePwdVC::~KOChangePwdVC() = default;

KOOperatePhonePwdView* KOChangePwdVC::operatePhoneView() {
    if (m_operatePhoneView)
        return m_operatePhoneView;
    m_operatePhoneView = new KOOperatePhonePwdView(view());
    m_operatePhoneView->setOperateType(OperatePhonePwdTypeChangePassword);
    QPointer<KOChangePwdVC> weak(this);
    m_operatePhoneView->operateBtnActionBlock = [weak](const QString& text) {
        if (!weak)
            return;
        KOAccountFlow::endEditing();
        weak->m_pwd = text;
        weak->viewsDataRequest();
    };
    return m_operatePhoneView;
}

KOChangePwdViewModel* KOChangePwdVC::changePwdVM() {
    if (!m_changePwdVM)
        m_changePwdVM = std::make_unique<KOChangePwdViewModel>();
    return m_changePwdVM.get();
}

void KOChangePwdVC::viewDidLoad() {
    KOAccountFlow::prepareFormPage(this);
    initSignals();
    operatePhoneView();
    viewDidLayoutSubviews();
}

void KOChangePwdVC::viewDidLayoutSubviews() {
    if (m_operatePhoneView)
        m_operatePhoneView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, view()->width(), 252);
}

void KOChangePwdVC::initSignals() {
    QPointer<KOChangePwdVC> weak(this);
    m_bag += changePwdVM()->changePwdCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("密码修改设置成功")));
        weak->operatePhoneView()->loadCompleted();
        KTScheduler::shared().after(ReturnDelayMs, [weak]() {
            if (!weak || !weak->navigationController())
                return;
            KTNavigationController* nav = weak->navigationController();
            for (KTViewController* page : nav->viewControllers()) {
                if (KOPageFactory::isPageOfClass(page, QStringLiteral("KOInfosEditController"))) {
                    nav->popToViewController(page, true);
                    return;
                }
            }
        });
    });
    m_bag += changePwdVM()->changePwdCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        KOAccountFlow::showErrorTip(error);
        weak->operatePhoneView()->initialize();
    });
}

void KOChangePwdVC::viewsDataRequest() {
    const QString phone = KOUserInfo::userInfo()->phone();
    if (phone.isEmpty()) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("手机号码为空")));
        return;
    }
    operatePhoneView()->startLoading();
    auto request = changePwdVM()->changePwdReq();
    request->setTelephone(phone);
    request->setFpassword(m_pwd);
    changePwdVM()->changePwdCommand()->execute(QVariant());
}
