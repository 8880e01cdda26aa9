/*
 * Sets the new password of the signed-in account, as the last step of a password change.
 * viewsDataRequest sends the password typed in the inherited form together with the account's
 * stored number, and the subscriptions made in initSignals take the answer: success returns to the
 * profile page after a pause, failure resets the form for another try.
 */
#include "account/KOChangePwdVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

KOChangePwdVC::KOChangePwdVC(QObject* parent) : KOPasswordStepVC(parent) {
    setObjectName(QStringLiteral("KOChangePwdVC"));
}

KOChangePwdVC::~KOChangePwdVC() = default;

uint KOChangePwdVC::formType() const {
    return OperatePhonePwdTypeChangePassword;
}

KOChangePwdViewModel* KOChangePwdVC::changePwdVM() {
    if (!m_changePwdVM)
        m_changePwdVM = std::make_unique<KOChangePwdViewModel>();
    return m_changePwdVM.get();
}

void KOChangePwdVC::initSignals() {
    QPointer<KOChangePwdVC> weak(this);
    bag() += changePwdVM()->changePwdCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("密码修改设置成功")));
        weak->operatePhoneView()->loadCompleted();
        // The success tip stays readable for 1200 ms before the page leaves. The user may have
        // gone back in that time, so both the page and its navigation controller are checked
        // again.
        KTScheduler::shared().after(ReturnDelayMs, [weak]() {
            if (!weak || !weak->navigationController())
                return;
            KTNavigationController* nav = weak->navigationController();
            for (KTViewController* page : nav->viewControllers()) {
                // The search stops at the first profile page, and returning right after the pop
                // keeps the loop off a stack that has just changed. Without such a page in the
                // stack, this one stays open.
                if (KOPageFactory::isPageOfClass(page, QStringLiteral("KOInfosEditController"))) {
                    nav->popToViewController(page, true);
                    return;
                }
            }
        });
    });
    bag() += changePwdVM()->changePwdCommand()->errors().subscribe([weak](const KTError& error) {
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
    request->setFpassword(pwd());
    changePwdVM()->changePwdCommand()->execute(QVariant());
}
