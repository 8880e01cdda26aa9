#include "account/KOAccountFlow.h"

#include "account/KOAccountViewModels.h"
#include "account/KOInputVerificationCodeVC.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPTipsUtil.h"
#include <KTImage.h>

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTViewController.h>

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

std::optional<int> KOAccountFlow::resendSecondsLeft(const QString& phone, int purpose) {
    const std::optional<qint64> sentAt = KOUserInfo::userInfo()->codeSentAt(purpose, phone);
    if (!sentAt)
        return std::nullopt;
    const qint64 elapsedMs =
        std::clamp<qint64>(KTScheduler::shared().now() - *sentAt, 0, ResendSeconds * 1000);
    const int left = ResendSeconds - int(elapsedMs / 1000);
    if (left <= 0)
        return std::nullopt;
    return left;
}

void KOAccountFlow::recordCodeSent(int purpose, const QString& phone) {
    KOUserInfo::userInfo()->setCodeSentAt(purpose, phone, KTScheduler::shared().now());
}

void KOAccountFlow::clearCodeRecord(int purpose, const QString& phone) {
    KOUserInfo::userInfo()->removeCodeSentAt(purpose, phone);
    KOUserInfo::userInfo()->setCodeUnansweredAt(purpose, phone, std::nullopt);
}

void KOAccountFlow::noteCodeRequested(int purpose, const QString& phone) {
    KOUserInfo::userInfo()->setCodeAskedAt(purpose, phone, KTScheduler::shared().now());
}

std::optional<int> KOAccountFlow::codeRefusedAsTooFrequent(const KTError& error, int purpose,
                                                           const QString& phone) {
    KOUserInfo* info = KOUserInfo::userInfo();
    const qint64 now = KTScheduler::shared().now();
    const qint64 window = ResendSeconds * 1000;
    std::optional<qint64> unanswered = info->codeUnansweredAt(purpose, phone);
    if (unanswered && now - *unanswered >= window)
        unanswered.reset();
    if (error.code != ServerCodeCodeTooFrequent) {
        // Only a transfer that ended without the cloud's verdict may have sent a code; the earliest
        // such request within the window is the one the cloud counts from.
        if (!unanswered && !error.answered)
            unanswered = info->codeAskedAt(purpose, phone);
        info->setCodeUnansweredAt(purpose, phone, unanswered);
        return std::nullopt;
    }
    // A code went to this number within the cloud's window, whoever asked for it: this app, or
    // another phone or app signing in with the same number. Whoever holds the phone holds that
    // code, so the code page opens for it. The cloud does not say when the code went out: the
    // countdown runs from this app's earliest unanswered request, else a whole window, which is
    // never shorter than what the cloud still refuses.
    const qint64 since = unanswered.value_or(now);
    const int left = std::max(1, ResendSeconds - int((now - since) / 1000));
    info->setCodeSentAt(purpose, phone, now - qint64(ResendSeconds - left) * 1000);
    info->setCodeUnansweredAt(purpose, phone, std::nullopt);
    return left;
}

void KOAccountFlow::finishSignIn(KTViewController* page, SignInFinishHooks hooks) {
    QPointer<KTViewController> weak(page);
    KOLoginModViewModel::getuserInfoCallback(
        [weak, hooks = std::move(hooks)](bool userOk, bool listOk, bool hasOven, const QString& message,
                                         const QString& listMessage) {
            if (!weak)
                return;
            KPTipsUtil::hideHUDWithView(weak->view());
            if (!userOk || !listOk) {
                KPTipsUtil::showTips(userOk ? listMessage : message);
                if (hooks.failed)
                    hooks.failed();
                return;
            }
            if (hooks.loaded)
                hooks.loaded();
            if (hasOven) {
                KOShellPresenter::shared().updateRootViewController();
                if (hooks.wentOn)
                    hooks.wentOn();
                return;
            }
            // The start page is where a signed-in person without an oven begins: it takes the
            // place of the sign-in pages, so no back key or edge pan leads to them while signed in.
            KTViewController* preview = bindPreviewPage();
            KTNavigationController* nav = weak->navigationController();
            if (!nav) {
                delete preview;
                return;
            }
            nav->setViewControllers({preview}, true);
            if (hooks.previewPushed)
                hooks.previewPushed(preview);
            if (hooks.wentOn)
                hooks.wentOn();
        });
}

void KOAccountFlow::showErrorTip(const KTError& error, const QWidget* reading) {
    KPTipsUtil::showTipsClearOf(KOLocalized(error.domain.isNull() ? error.message : error.domain), nullptr,
                                reading);
}

KTViewController* KOAccountFlow::verificationPage(int msgType, const QString& phone, int overTime,
                                                  bool isOverTime, int loginType, const QString& thirdCode) {
    auto* page = new KOInputVerificationCodeVC;
    page->setMsgType(msgType);
    page->setPhoneStr(phone);
    page->setLoginType(loginType);
    page->setThird_code(thirdCode);
    page->setOverTime(overTime);
    page->setIsOverTime(isOverTime);
    return page;
}

KTViewController* KOAccountFlow::bindPreviewPage() {
    return KOPageFactory::create(QStringLiteral("KOBindPreviewViewController"));
}

KTViewController* KOAccountFlow::infoWebPage(int type) {
    KTViewController* page = KOPageFactory::create(QStringLiteral("KOInfoWebVC"));
    page->setProperty("type", type);
    return page;
}

void KOAccountFlow::push(KTViewController* from, KTViewController* page, bool animated) {
    KTNavigationController* nav = from ? from->navigationController() : nullptr;
    if (!nav) {
        delete page;
        return;
    }
    nav->pushViewController(page, animated);
}

void KOAccountFlow::whiteBackground(KTViewController* page) {
    QWidget* view = page->view();
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
}

void KOAccountFlow::endEditing() {
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
}

void KOAccountFlow::prepareFormPage(KTViewController* page) {
    whiteBackground(page);
    addBackButton(page);
}

QToolButton* KOAccountFlow::addBackButton(KTViewController* page) {
    auto* back = new QToolButton(page->view());
    back->setObjectName(QStringLiteral("accountBackButton"));
    back->setAutoRaise(true);
    back->setIcon(QIcon(KTImage::named(QStringLiteral("common_btn_back_black"), QSize(24, 24))));
    back->setIconSize(QSize(24, 24));
    back->setGeometry(4, statusBarHeight(), 44, 44);
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    back->setCursor(Qt::PointingHandCursor);
    QObject::connect(back, &QToolButton::clicked, page, [page]() {
        if (KTNavigationController* nav = page->navigationController())
            nav->popViewController(true);
    });
    back->raise();
    page->setBackControl(back);
    return back;
}

int KOAccountFlow::statusBarHeight() {
    return KTPhoneProfile::current().statusBarHeight;
}
