/*
 * Takes the code sent to a phone and uses it for one of five purposes, chosen by m_msgType: code
 * sign-in, forgotten password, password change, binding a phone to an outside account, or changing
 * the bound phone. A typed code goes from the input view to verCodeLoginRequestWithCode, which
 * fills and runs the command for that purpose; the subscriptions in initSignals carry the answer
 * on. Beside this, countDown and changeTime hold back the resend button. m_msgType and m_phoneStr
 * also identify the code's record in KOAccountFlow, so they must be set before the page loads.
 */
#include "account/KOInputVerificationCodeVC.h"

#include "KTButton.h"
#include "account/KOAccountFlow.h"
#include "account/KOAccountStyle.h"
#include "account/KOAccountViewModels.h"
#include "account/KOChangePwdVC.h"
#include "account/KOResetPwdVC.h"
#include "account/KOVerCodeInputView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>

#include <QJsonObject>
#include <QLabel>

KOInputVerificationCodeVC::KOInputVerificationCodeVC(QObject* parent) : KOBaseViewController(parent) {
    setObjectName(QStringLiteral("KOInputVerificationCodeVC"));
    setPrefersNavigationBarHidden(true);
}

KOInputVerificationCodeVC::~KOInputVerificationCodeVC() = default;

KOSendMsgViewModel* KOInputVerificationCodeVC::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOSendMsgViewModel>();
    return m_viewModel.get();
}

KOVerCodeLoginViewModel* KOInputVerificationCodeVC::codeLoginViewModel() {
    if (!m_codeLoginViewModel)
        m_codeLoginViewModel = std::make_unique<KOVerCodeLoginViewModel>();
    return m_codeLoginViewModel.get();
}

KOForgetPwdViewModel* KOInputVerificationCodeVC::forgetPwdVM() {
    if (!m_forgetPwdVM)
        m_forgetPwdVM = std::make_unique<KOForgetPwdViewModel>();
    return m_forgetPwdVM.get();
}

KOBindPhoneNumViewModel* KOInputVerificationCodeVC::bindPhoneNumVM() {
    if (!m_bindPhoneNumVM)
        m_bindPhoneNumVM = std::make_unique<KOBindPhoneNumViewModel>();
    return m_bindPhoneNumVM.get();
}

KOChangeBindPhoneNumViewModel* KOInputVerificationCodeVC::changeBindPhoneNumVM() {
    if (!m_changeBindPhoneNumVM)
        m_changeBindPhoneNumVM = std::make_unique<KOChangeBindPhoneNumViewModel>();
    return m_changeBindPhoneNumVM.get();
}

// The order matters: viewLayout ends by starting code entry, so the subscriptions exist before a
// code can be sent, and countDown writes to the resend button that viewLayout creates.
void KOInputVerificationCodeVC::viewDidLoad() {
    KOAccountFlow::whiteBackground(this);
    initSignals();
    viewLayout();
    countDown();
}

// Ends what must not outlive the visible page: the running countdown and the code boxes. The boxes
// are hidden at once but deleted later, from the event loop. m_verCodeView is null from here on,
// which is why the layout, restartEntry and the takeover alert test it before use.
void KOInputVerificationCodeVC::viewDidDisappear(bool) {
    m_myTimer.cancel();
    m_myTimer = KTTimerHandle();
    if (m_verCodeView) {
        m_verCodeView->hide();
        m_verCodeView->deleteLater();
        m_verCodeView = nullptr;
    }
}

void KOInputVerificationCodeVC::viewLayout() {
    m_titleLb = KOAccountStyle::titleLabel(KOLocalized(QStringLiteral("输入验证码")), view());
    m_subTitleLb = KOAccountStyle::subTitleLabel(
        QStringLiteral("%1 %2").arg(KOLocalized(QStringLiteral("已发送6位验证码至")), m_phoneStr), view());
    // The line is kept unwrapped because the layout sizes it by its size hint, cut to the page
    // width less 64.
    m_subTitleLb->setWordWrap(false);

    m_verCodeView = new KOVerCodeInputView(view());
    m_verCodeView->setObjectName(QStringLiteral("verCodeView"));
    // Gives the row its final width from the start: 326 on a screen 390 wide. The position is
    // provisional and is set by viewDidLayoutSubviews.
    m_verCodeView->setGeometry(0, 0, KTPhoneProfile::current().width - 64, 56);
    setInitialFocus(m_verCodeView->textView());
    QPointer<KOInputVerificationCodeVC> weak(this);
    // The code is captured by value, as the network check may call back after this block has
    // returned. The page is checked once before that wait and once after it.
    m_verCodeView->block = [weak](const QString& code) {
        if (!weak)
            return;
        KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak, code]() {
            if (weak)
                weak->verCodeLoginRequestWithCode(code);
        });
    };

    m_getCodeBtn = new KTButton(view());
    m_getCodeBtn->setObjectName(QStringLiteral("getCodeBtn"));
    m_getCodeBtn->setTitleFont(KTFont::regular(14));
    m_getCodeBtn->setTitleColor(KOAccountStyle::Accent);
    m_getCodeBtn->setTitleColor(KOAccountStyle::Secondary, KTButton::StateDisabled);
    // Stays disabled until changeTime reaches zero, so a second code cannot be asked for while the
    // wait runs.
    m_getCodeBtn->setEnabled(false);
    m_getCodeBtn->setCursor(Qt::PointingHandCursor);
    connect(m_getCodeBtn, &QAbstractButton::clicked, this, [this]() { getBtnHandel(); });

    KOAccountFlow::addBackButton(this);
    viewDidLayoutSubviews();
    // Starts entry with the same call that restartEntry uses after a failure or a resend.
    m_verCodeView->goVerCodeViewWithMaxLenght();
}

void KOInputVerificationCodeVC::viewDidLayoutSubviews() {
    if (!m_titleLb)
        return;
    const int w = view()->width();
    m_titleLb->setGeometry(KOAccountStyle::titleRect(m_titleLb, KOAccountFlow::statusBarHeight() + 79, w));
    const QSize sub = m_subTitleLb->sizeHint();
    m_subTitleLb->setGeometry(32, m_titleLb->geometry().bottom() + 1 + 24, std::min(sub.width(), w - 64),
                              sub.height());
    const int codeTop = m_subTitleLb->geometry().bottom() + 1 + 48;
    // The row is as wide as the screen less 32 points a side, the width its boxes were spaced for.
    if (m_verCodeView)
        m_verCodeView->setGeometry(32, codeTop, KTPhoneProfile::current().width - 64, 56);
    // Centred and 40 below the 56-high code row: on a page 390 wide it starts at x = 120, with its
    // top at codeTop + 96.
    m_getCodeBtn->setGeometry((w - 150) / 2, codeTop + 56 + 40, 150, 30);
}

// Connects the five commands to their outcomes. Handlers hold the page weakly, since an answer can
// arrive after it has closed. Sending a code and binding a phone have error handlers of their own,
// because one of their errors is not a plain failure; the other three share the failure handler
// below.
void KOInputVerificationCodeVC::initSignals() {
    QPointer<KOInputVerificationCodeVC> weak(this);
    auto failure = [weak](const KTError& error) {
        if (weak)
            weak->failed(error);
    };
    // A new code.
    m_bag += viewModel()->sendMsgCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        // Records the send under purpose and number, then starts a fresh wait. getBtnHandel has
        // cleared m_isOverTime, so the countdown begins at the full ResendSeconds.
        KOAccountFlow::recordCodeSent(weak->m_msgType, weak->m_phoneStr);
        weak->countDown();
    });
    m_bag += viewModel()->sendMsgCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        // The code the cloud sent moments ago is still the one to type: the countdown shows when
        // the cloud sends another.
        if (const auto left =
                KOAccountFlow::codeRefusedAsTooFrequent(error, weak->m_msgType, weak->m_phoneStr)) {
            // Makes countDown start from the time left instead of the full wait: with 37 seconds
            // left the button shows 37. The flag stays set until getBtnHandel clears it for the
            // next resend.
            weak->m_isOverTime = true;
            weak->m_overTime = *left;
            weak->countDown();
            return;
        }
        KOAccountFlow::showErrorTip(error, weak->m_getCodeBtn);
    });
    // Purpose 1: signed in, or asked to take over from another phone.
    m_bag +=
        codeLoginViewModel()->verCodeLoginCommand()->values().subscribe([weak](const KPNetworkResponse& r) {
            if (!weak)
                return;
            KPTipsUtil::hideHUDWithView(weak->view());
            // For the code sign-in this case arrives as a value with a status code, while for
            // binding it arrives as an error, so the two are caught in different handlers.
            // Confirming repeats the request with the flag set and an empty code, which leaves the
            // code of the first attempt in place.
            if (r.statueCode() == ServerCodeLoggedInElsewhere) {
                weak->askToTakeOver([weak]() {
                    if (weak)
                        weak->codeLogin(true, QString());
                });
                return;
            }
            // An answer with a null token does not start loading the account.
            if (!r.token().isNull())
                weak->getuserInfoAndDeviceList();
        });
    m_bag += codeLoginViewModel()->verCodeLoginCommand()->errors().subscribe(failure);
    // Purposes 2 and 3: the code proves the number; the password page follows.
    m_bag += forgetPwdVM()->forgetPwdCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        KTViewController* next = nullptr;
        // The reset page has to be told the number, whereas KOChangePwdVC reads it from the
        // signed-in account.
        if (weak->m_msgType == VerifyCodeTypeForgotPassword) {
            auto* reset = new KOResetPwdVC;
            reset->setPhoneStr(weak->m_phoneStr);
            next = reset;
        } else {
            next = new KOChangePwdVC;
        }
        // The password page is pushed first and this page is then taken out from beneath it, so
        // going back from there does not lead to a code that has been used.
        KOAccountFlow::push(weak, next);
        weak->removeVerCodeVCToPush(next);
    });
    m_bag += forgetPwdVM()->forgetPwdCommand()->errors().subscribe(failure);
    // Purpose 4: the phone is bound to the outside account, which is now signed in.
    m_bag += bindPhoneNumVM()->bindPhoneNumCommand()->values().subscribe([weak](const KPNetworkResponse&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        if (KOUserInfo::isLogin())
            weak->getuserInfoAndDeviceList();
    });
    // The account of that number is signed in on another phone: asked first, as the code sign-in
    // asks, and taken over with the same code when confirmed.
    m_bag += bindPhoneNumVM()->bindPhoneNumCommand()->errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        // Being signed in elsewhere leads to the question and leaves the typed code alone; other
        // errors go through failed, which restarts the entry.
        if (error.code != ServerCodeLoggedInElsewhere) {
            weak->failed(error);
            return;
        }
        KPTipsUtil::hideHUDWithView(weak->view());
        weak->askToTakeOver([weak]() {
            if (weak)
                weak->phoneNumberLogin(true, QString());
        });
    });
    // Purpose 5: the account moved to the new number; its new token comes with the answer.
    m_bag += changeBindPhoneNumVM()->changeBindPhoneNumCommand()->values().subscribe(
        [weak](const KPNetworkResponse& r) {
            if (!weak)
                return;
            KOUserInfo* info = KOUserInfo::userInfo();
            // The account takes the new number only here, once the server has accepted the code.
            info->setPhone(weak->m_phoneStr);
            // Only a text or a number can be a token: an empty or structured "data" keeps the
            // session's token instead of ending the session with an unusable one.
            const QJsonValue data = r.content().toObject().value(QStringLiteral("data"));
            // The text "abc" gives abc and the number 12345 gives 12345, while an object, null or
            // a missing field gives an empty string, so the current token is kept.
            const QString token = data.isString()   ? data.toString()
                                  : data.isDouble() ? data.toVariant().toString()
                                                    : QString();
            if (!token.isEmpty())
                info->setToken(token);
            // Stored before the delay, so the new number and token are kept even if the page
            // closes while it waits.
            KOUserInfo::cacheInfo(info);
            // The waiting indicator stays up through the delay and is hidden just before the
            // return. If no profile page is in the stack, this page stays open with the indicator
            // gone.
            KTScheduler::shared().after(ChangePhoneReturnDelayMs, [weak]() {
                if (!weak)
                    return;
                KPTipsUtil::hideHUDWithView(weak->view());
                KTNavigationController* nav = weak->navigationController();
                if (!nav)
                    return;
                for (KTViewController* page : nav->viewControllers()) {
                    if (KOPageFactory::isPageOfClass(page, QStringLiteral("KOInfosEditController"))) {
                        nav->popToViewController(page, true);
                        return;
                    }
                }
            });
        });
    m_bag += changeBindPhoneNumVM()->changeBindPhoneNumCommand()->errors().subscribe(failure);
}

// Shared by code sign-in and binding. The caller passes the repeat of its own request as
// confirmed, which is handed to the alert as the action of its second button; cancelling sends
// nothing.
void KOInputVerificationCodeVC::askToTakeOver(const std::function<void()>& confirmed) {
    // "取消" closes the alert and leaves the code in the boxes, which take the keyboard again:
    // the complete code had closed it, and the alert's buttons held it meanwhile.
    QPointer<KOInputVerificationCodeVC> weak(this);
    KPAlertView::showSmartOvenAlertWithTitle(
        KOLocalized(QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？")), true, QString(),
        KOLocalized(QStringLiteral("取消")),
        [weak]() {
            if (weak && weak->m_verCodeView)
                weak->m_verCodeView->beginEdit();
        },
        KOLocalized(QStringLiteral("确定")), confirmed);
}

// The common end of a refused request: the indicator goes, the reason is shown and entry starts
// again. Handlers that want to keep the typed code must not come through here.
void KOInputVerificationCodeVC::failed(const KTError& error) {
    KPTipsUtil::hideHUDWithView(view());
    // The tip keeps clear of the code and its resend line, read while it shows; two lines of a
    // longer language would otherwise lie over the countdown.
    KOAccountFlow::showErrorTip(error, m_getCodeBtn);
    restartEntry();
}

// Does nothing once viewDidDisappear has removed the boxes, so late answers may call it.
void KOInputVerificationCodeVC::restartEntry() {
    if (m_verCodeView)
        m_verCodeView->goVerCodeViewWithMaxLenght();
}

// Starts or restarts the wait before a code can be sent again, from m_overTime when m_isOverTime
// is set and from ResendSeconds otherwise. The title is set for the disabled state, the one the
// button is in while it counts.
void KOInputVerificationCodeVC::countDown() {
    m_getCodeBtn->setEnabled(false);
    m_timer = m_isOverTime ? m_overTime : KOAccountFlow::ResendSeconds;
    m_getCodeBtn->setTitle(KTFormat::string(KOLocalized(QStringLiteral("重新发送(%ds)")), {m_timer}),
                           KTButton::StateDisabled);
    m_getCodeBtn->setTitleColor(KOAccountStyle::Secondary, KTButton::StateDisabled);
    // An earlier countdown has to stop first; with two timers running, m_timer would drop by two
    // each second.
    m_myTimer.cancel();
    m_myTimer = KTScheduler::shared().every(
        1000, [this]() { changeTime(); }, this);
}

// Runs once a second. From 2, the first tick shows 1 and returns; the second reaches 0, passes the
// check, gives the button its plain title, stops the timer and enables it. The subtraction is held
// at zero, so the title cannot show a negative number.
void KOInputVerificationCodeVC::changeTime() {
    m_timer = m_timer > 0 ? m_timer - 1 : 0;
    m_getCodeBtn->setTitle(KTFormat::string(KOLocalized(QStringLiteral("重新发送(%ds)")), {m_timer}),
                           KTButton::StateDisabled);
    if (m_timer > 0)
        return;
    m_getCodeBtn->setTitle(KOLocalized(QStringLiteral("重新发送")));
    m_getCodeBtn->setTitleColor(KOAccountStyle::Accent);
    m_myTimer.cancel();
    m_myTimer = KTTimerHandle();
    m_getCodeBtn->setEnabled(true);
}

void KOInputVerificationCodeVC::getBtnHandel() {
    QPointer<KOInputVerificationCodeVC> weak(this);
    KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([weak]() {
        if (!weak)
            return;
        // Cleared before the request, so that a newly sent code gets the full wait, not the
        // remainder left over from an earlier refusal.
        weak->m_isOverTime = false;
        weak->getVerificationWithPhoneNum();
    });
}

void KOInputVerificationCodeVC::getVerificationWithPhoneNum() {
    KPTipsUtil::showHUDWithMessage(QString(), view());
    auto request = viewModel()->sendMsgReq();
    request->setPhone(m_phoneStr);
    request->setFlag(m_msgType);
    // Only a binding request names the outside account, by login type and third-party code; the
    // other purposes are described by number and flag alone.
    if (m_msgType == VerifyCodeTypeBindPhone) {
        request->setType(QString::number(m_loginType));
        request->setThird_code(m_thirdCode);
    }
    // As on the first step, the request is noted before it runs, so a refusal can be matched to
    // it.
    KOAccountFlow::noteCodeRequested(m_msgType, m_phoneStr);
    viewModel()->sendMsgCommand()->execute(QVariant());
    // Entry restarts without waiting for the answer. If the cloud refuses because a code went out
    // moments ago, the boxes are ready for that earlier code.
    restartEntry();
}

// Sends the typed code to the command that fits the purpose. Each handled case shows the waiting
// indicator before it runs its command, and the handlers in initSignals hide it again.
void KOInputVerificationCodeVC::verCodeLoginRequestWithCode(const QString& code) {
    switch (m_msgType) {
    case VerifyCodeTypeLogin:
        KPTipsUtil::showHUDWithMessage(QString(), view());
        codeLogin(false, code);
        break;
    case VerifyCodeTypeForgotPassword:
    case VerifyCodeTypeChangePassword: {
        KPTipsUtil::showHUDWithMessage(QString(), view());
        auto request = forgetPwdVM()->forgetPwdReq();
        request->setTelephone(m_phoneStr);
        request->setMobileCode(code);
        // Both password purposes use the same command; this type is what tells them apart in the
        // request.
        request->setType(m_msgType);
        forgetPwdVM()->forgetPwdCommand()->execute(QVariant());
        break;
    }
    case VerifyCodeTypeBindPhone:
        KPTipsUtil::showHUDWithMessage(QString(), view());
        phoneNumberLogin(false, code);
        break;
    case VerifyCodeTypeChangePhone: {
        KPTipsUtil::showHUDWithMessage(QString(), view());
        auto request = changeBindPhoneNumVM()->changeBindPhoneNumReq();
        request->setTelephone(m_phoneStr);
        request->setMobileCode(code);
        changeBindPhoneNumVM()->changeBindPhoneNumCommand()->execute(QVariant());
        break;
    }
    default:
        // No caller passes another purpose; nothing is sent and nothing waits.
        break;
    }
}

// Called with confirm false and the typed code at first, then with confirm true and an empty code
// after the takeover question. The empty code skips setMobileCode, so the view model's request
// still carries the one from the first attempt.
void KOInputVerificationCodeVC::codeLogin(bool confirm, const QString& code) {
    auto request = codeLoginViewModel()->verCodeLoginReq();
    request->setTelephone(m_phoneStr);
    if (!code.isEmpty())
        request->setMobileCode(code);
    request->setLogin_confirm_flag(confirm);
    codeLoginViewModel()->verCodeLoginCommand()->execute(QVariant());
}

void KOInputVerificationCodeVC::phoneNumberLogin(bool confirm, const QString& code) {
    auto request = bindPhoneNumVM()->bindPhoneNumReq();
    request->setTelephone(m_phoneStr);
    request->setLogin_confirm_flag(confirm);
    // The confirmed repeat keeps the code of the first attempt.
    if (!code.isEmpty())
        request->setMobileCode(code);
    // The login type goes into flag here, whereas the request for a new code carries it in type
    // and uses flag for the purpose.
    request->setFlag(m_loginType);
    request->setOpenCode(m_thirdCode);
    bindPhoneNumVM()->bindPhoneNumCommand()->execute(QVariant());
}

// Loads the account once a session exists and lets KOAccountFlow move on from this page. It shows
// its own indicator, because the handlers that call it have just hidden theirs. If loading fails,
// the code entry starts again.
void KOInputVerificationCodeVC::getuserInfoAndDeviceList() {
    // Without a session the load never answers: no indicator is left spinning over the page.
    if (!KOUserInfo::isLogin())
        return;
    QPointer<KOInputVerificationCodeVC> weak(this);
    KPTipsUtil::showHUDWithMessage(QString(), view());
    KOAccountFlow::finishSignIn(this, {.failed =
                                           [weak]() {
                                               if (weak)
                                                   weak->restartEntry();
                                           },
                                       .loaded = nullptr,
                                       .previewPushed =
                                           [weak](KTViewController*) {
                                               // The start page replaced the whole stack, this
                                               // page with it; only the used code is forgotten.
                                               if (weak)
                                                   KOAccountFlow::clearCodeRecord(weak->m_msgType,
                                                                                  weak->m_phoneStr);
                                           },
                                       .wentOn = nullptr});
}

// Takes the code page out from under the page just pushed. With a stack of profile, number and
// code and a pushed password page, the result is profile, number and password. The loop ends at
// the first code page, so its index is not used after the removal.
void KOInputVerificationCodeVC::removeVerCodeVCToPush(KTViewController* pushed) {
    if (KTNavigationController* nav = navigationController()) {
        QList<KTViewController*> stack = nav->viewControllers();
        // The stack may not list the pushed page yet; without this, setting the list back would
        // drop it.
        if (pushed && !stack.contains(pushed))
            stack.append(pushed);
        for (int i = 0; i < stack.size(); ++i) {
            if (qobject_cast<KOInputVerificationCodeVC*>(stack.at(i))) {
                stack.removeAt(i);
                break;
            }
        }
        // Set without animation, as the change lies beneath the page that was pushed.
        nav->setViewControllers(stack, false);
    }
    // The code has done its work, so its record is cleared even when there is no navigation
    // controller.
    KOAccountFlow::clearCodeRecord(m_msgType, m_phoneStr);
}
