/*
 * Sends the new password for the number given through setPhoneStr(), which must be set before the
 * form's button is pressed. The base class supplies the form and the typed password. After a
 * successful answer the path depends on whether a user is signed in by then: if so, finishSignIn()
 * loads the account and moves on; if not, an alert offers the way back to the sign-in page. A
 * failed request gives the form back.
 */
#include "account/KOResetPwdVC.h"

#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOOperatePhonePwdView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

KOResetPwdVC::KOResetPwdVC(QObject* parent) : KOPasswordStepVC(parent) {
    setObjectName(QStringLiteral("KOResetPwdVC"));
}

// Defined where KOResetPwdViewModel is complete, as unique_ptr needs that to delete it.
KOResetPwdVC::~KOResetPwdVC() = default;

uint KOResetPwdVC::formType() const {
    return OperatePhonePwdTypeResetPassword;
}

// Created once and then kept, so requests run on the very command that initSignals() subscribed
// to.
KOResetPwdViewModel* KOResetPwdVC::resetPwdVM() {
    if (!m_resetPwdVM)
        m_resetPwdVM = std::make_unique<KOResetPwdViewModel>();
    return m_resetPwdVM.get();
}

void KOResetPwdVC::initSignals() {
    QPointer<KOResetPwdVC> weak(this);
    bag() += resetPwdVM()->resetPwdCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        // The answer itself is not examined; the session state at this moment decides the path.
        if (KOUserInfo::isLogin())
            weak->getuserInfoAndDeviceList();
        else
            weak->offerSignIn();
    });
    bag() += resetPwdVM()->resetPwdCommand()->errors().subscribe([weak](const KTError& error) {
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
        // Started inside the callback, so the form does not show loading unless the request really
        // goes out.
        weak->operatePhoneView()->startLoading();
        auto request = weak->resetPwdVM()->resetPwdReq();
        request->setTelephone(weak->m_phoneStr);
        request->setFpassword(weak->pwd());
        weak->resetPwdVM()->resetPwdCommand()->execute(QVariant());
    });
}

void KOResetPwdVC::offerSignIn() {
    // The password has changed even though the answer opened no session: the user must know that
    // the old password is gone, and signs in with the new one.
    operatePhoneView()->initialize();
    QPointer<KOResetPwdVC> weak(this);
    KPAlertView::showSmartOvenAlertWithTitle(
        KOLocalized(QStringLiteral("密码重置设置成功")), true,
        KOLocalized(QStringLiteral("请使用新密码登录")), KOLocalized(QStringLiteral("取消")), {},
        KOLocalized(QStringLiteral("登录")), [weak]() {
            // The alert can outlast the page, or the page may have left its navigation stack
            // before the button is pressed.
            if (!weak || !weak->navigationController())
                return;
            KTNavigationController* nav = weak->navigationController();
            const QList<KTViewController*> pages = nav->viewControllers();
            // Searches from the top of the stack down, so the nearest password login page is
            // taken. With root, password login, phone step, code page and this page, it pops back
            // to password login; if no such page is on the stack, it goes to the root.
            for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
                if (KOPageFactory::isPageOfClass(*it, QStringLiteral("KOPasswordLoginVC"))) {
                    nav->popToViewController(*it, true);
                    return;
                }
            }
            nav->popToRootViewController(true);
        });
}

void KOResetPwdVC::getuserInfoAndDeviceList() {
    QPointer<KOResetPwdVC> weak(this);
    // Designated initializers must follow the order in which the struct declares its members, so
    // these callbacks cannot be rearranged freely. The last one captures nothing and shows its tip
    // even when this page is already gone.
    KOAccountFlow::finishSignIn(
        this, {.failed =
                   [weak]() {
                       if (weak)
                           weak->operatePhoneView()->initialize();
                   },
               .loaded =
                   [weak]() {
                       if (weak)
                           weak->operatePhoneView()->loadCompleted();
                   },
               .previewPushed =
                   [weak](KTViewController*) {
                       if (!weak)
                           return;
                       QPointer<KOOperatePhonePwdView> form = weak->operatePhoneView();
                       // The delayed reset holds the form weakly, as the page may be destroyed
                       // within the half second.
                       KTScheduler::shared().after(FormResetDelayMs, [form]() {
                           if (form)
                               form->initialize();
                       });
                   },
               // Over the screen the person lands on: a rebuilt root takes every overlay of the
               // one before with it.
               .wentOn = []() { KPTipsUtil::showTips(KOLocalized(QStringLiteral("密码重置设置成功"))); }});
}
