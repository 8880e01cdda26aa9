// The account pages: the two login pages, the code page, and the password and phone steps.
#include "Gallery.h"

#include "account/KOBindPhoneNumVC.h"
#include "account/KOChangeBindPhoneVC.h"
#include "account/KOChangePwdShowVC.h"
#include "account/KOChangePwdVC.h"
#include "account/KOForgetPwdVC.h"
#include "account/KOInputPhoneNumVC.h"
#include "account/KOInputVerificationCodeVC.h"
#include "account/KOOperatePhonePwdView.h"
#include "account/KOPasswordLoginVC.h"
#include "account/KOPhoneNumLoginView.h"
#include "account/KOPwdLoginView.h"
#include "account/KOResetPwdVC.h"
#include "account/KOVerCodeInputView.h"
#include "session/KOUserInfo.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/KONavigationController.h"
#include "widgets/KPAlertView.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTWindow.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// A window whose navigation stack ends with the page (a login page under the others, so the
// back control shows as it does in the app).
QWidget* accountPageWindow(KTViewController* page, bool overLogin = true) {
    // The page argument is already constructed when this runs, so only work a page starts from
    // here on, such as when it is pushed or shown, meets the manual clock.
    KTManualScheduler::installNew();
    auto* window = new KTWindow;
    // Without overLogin the page itself is the root. It must not be pushed as well, or the stack
    // would hold the same page twice.
    auto* nav = new KONavigationController(overLogin ? new KOInputPhoneNumVC : page);
    window->setRootViewController(nav);
    if (overLogin)
        nav->pushViewController(page, false);
    return window;
}

// Gives null when the window's root is no navigation controller or when the top page is of another
// class, so an item has to name the class of the page it built. The static cast relies on the
// widget being the KTWindow that accountPageWindow made.
template <class Page> Page* topPage(QWidget* window) {
    auto* nav = qobject_cast<KTNavigationController*>(static_cast<KTWindow*>(window)->rootViewController());
    return nav ? qobject_cast<Page*>(nav->topViewController()) : nullptr;
}

// Moves the manual clock 600 on, then lets Qt deliver the events that this queued. With another
// scheduler installed the cast gives null and only the events are processed.
void accountSettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(600);
    QApplication::processEvents();
}

// The last step of each prepare function here. Settling comes first because it needs the manual
// clock, which the next line takes out. The user info is shared by the whole process, so its
// completion state is cleared before the next item is built.
void accountFinish(QWidget* window) {
    accountSettle(window);
    KTScheduler::install(nullptr);
    KOUserInfo::userInfo()->clearInfoCompletion();
}

// Sends a key press and release for each character, so the field goes through its validator and
// emits textEdited as for a person typing. Calling setText would skip both.
void typeInto(QLineEdit* field, const QString& text) {
    QTest::keyClicks(field, text);
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("account-phone-login"), [] { return accountPageWindow(new KOInputPhoneNumVC, false); },
    accountFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-phone-login-filled"),
    [] { return accountPageWindow(new KOInputPhoneNumVC, false); },
    [](QWidget* w) {
        // Typing comes before accountFinish, so that whatever the input starts on the clock still
        // gets its 600.
        typeInto(topPage<KOInputPhoneNumVC>(w)->phoneLogView()->mobileTextFl(),
                 QStringLiteral("13800138000"));
        accountFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-password-login"), [] { return accountPageWindow(new KOPasswordLoginVC); },
    [](QWidget* w) {
        auto* page = topPage<KOPasswordLoginVC>(w);
        typeInto(page->pwdLogView()->mobileTextFl(), QStringLiteral("13800138000"));
        typeInto(page->pwdLogView()->pwdTextFl(), QStringLiteral("secret12"));
        accountFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-password-login-elsewhere-alert"),
    [] { return accountPageWindow(new KOPasswordLoginVC); },
    [](QWidget* w) {
        // Settles twice: here the page comes to rest before the alert opens over it, and
        // accountFinish then gives the alert its own 600.
        accountSettle(w);
        KPAlertView::showSmartOvenAlertWithTitle(
            KOLocalized(QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？")), true, QString(),
            KOLocalized(QStringLiteral("取消")), {}, KOLocalized(QStringLiteral("确定")), {});
        accountFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-code-page-counting"),
    [] {
        auto* page = new KOInputVerificationCodeVC;
        page->setMsgType(1);
        page->setPhoneStr(QStringLiteral("13800138000"));
        page->setOverTime(45);
        page->setIsOverTime(true);
        return accountPageWindow(page);
    },
    [](QWidget* w) {
        auto* page = topPage<KOInputVerificationCodeVC>(w);
        // Only three digits go in, so the picture shows a code that is begun while the count is
        // still running.
        typeInto(page->verCodeView()->textView(), QStringLiteral("371"));
        accountFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-code-page-resend"),
    [] {
        auto* page = new KOInputVerificationCodeVC;
        page->setMsgType(2);
        page->setPhoneStr(QStringLiteral("13800138000"));
        return accountPageWindow(page);
    },
    [](QWidget* w) {
        // Moves the clock 61000 at once, against the 600 of the counting item above, so the page's
        // timers run far on without the test waiting. It has to happen before accountFinish takes
        // the clock out.
        if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
            clock->advance(61000);
        accountFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-forgot-password"), [] { return accountPageWindow(new KOForgetPwdVC); },
    accountFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-reset-password"),
    [] {
        auto* page = new KOResetPwdVC;
        page->setPhoneStr(QStringLiteral("13800138000"));
        return accountPageWindow(page);
    },
    [](QWidget* w) {
        // On this page the field behind mobileTextFl() gets the new password, while the phone
        // number was handed over through setPhoneStr.
        typeInto(topPage<KOResetPwdVC>(w)->operatePhoneView()->mobileTextFl(), QStringLiteral("newpass1"));
        accountFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-change-password-step1"),
    [] {
        // The number goes to the shared user info and not to the page. It is set before the page
        // is constructed, so it is there however early the page reads it.
        KOUserInfo::userInfo()->setPhone(QStringLiteral("13800138000"));
        return accountPageWindow(new KOChangePwdShowVC);
    },
    accountFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-change-password"), [] { return accountPageWindow(new KOChangePwdVC); },
    accountFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-bind-phone"),
    [] {
        auto* page = new KOBindPhoneNumVC;
        page->setLoginType(1);
        page->setThird_code(QStringLiteral("wx-code"));
        return accountPageWindow(page);
    },
    accountFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("account-change-phone"), [] { return accountPageWindow(new KOChangeBindPhoneVC); },
    accountFinish);
