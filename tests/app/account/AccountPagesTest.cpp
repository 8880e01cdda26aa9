// The account pages in the running app against the testbed cloud: a person types a number,
// receives a code (read from the cloud's outbox), types it, and lands where the app goes next.
#include "AccountTestbed.h"
#include "ShellUiFixture.h"
#include "TestBackKeys.h"
#include "TestLinkSpot.h"
#include "TestTips.h"

#include "KTButton.h"
#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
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
#include "account/KOThirdLoginBtnView.h"
#include "account/KOVerCodeInputView.h"
#include "account/KPAutoLoginManager.h"
#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceMenuViewModel.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineViewController.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkStatus.h"
#include "session/KOSessionNotifications.h"
#include "session/KOTabIndex.h"
#include "shell/KOTabBar.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KPAlertView.h"
#include "widgets/LinkLabel.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkModule.h>
#include <VNRequestInterceptorProtocol.h>

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNotificationCenter.h>
#include <KTReachability.h>
#include <KTTabBarController.h>
#include <KTUserDefaults.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <TestKeyboardWalk.h>

namespace {

QString pageClass(KTViewController* page) {
    return KOPageFactory::classNameOf(page);
}

// Every path the HTTP module is asked to send while it is installed; it votes on nothing.
class SentPaths : public VNRequestInterceptorProtocol {
public:
    static QStringList& paths() {
        static QStringList list;
        return list;
    }
    std::optional<bool> needRequestWithRequest(KPNetworkRequest* request) override {
        paths().append(request->requestURL());
        return std::nullopt;
    }
};

struct RecordingSentPaths {
    RecordingSentPaths() {
        SentPaths::paths().clear();
        KPNetworkModule::registerRequestInterceptor<SentPaths>();
    }
    ~RecordingSentPaths() { KPNetworkModule::unregisterRequestInterceptor<SentPaths>(); }
};

const QString kThirdLoginPath = QStringLiteral("/v1.0/users/third/login-by-third");

// A press and release at a point of the window, delivered to the widget under it.
void tapWindowAt(QWidget* window, QPoint spot) {
    QWidget* hit = window->childAt(spot);
    QWidget* target = hit ? hit : window;
    const QPoint local = target->mapFrom(window, spot);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
}

// The widget drawn topmost at a point of the window: the one a person sees there, whether or not
// it takes touches (a tip lets them through to what lies below, so childAt does not find it).
QWidget* topmostDrawnAt(QWidget* window, QPoint spot) {
    QWidget* parent = window;
    for (;;) {
        QWidget* above = nullptr;
        const QObjectList& children = parent->children(); // in stacking order, bottom first
        for (auto it = children.crbegin(); it != children.crend() && !above; ++it) {
            auto* child = qobject_cast<QWidget*>(*it);
            if (child && !child->isWindow() && child->isVisible() &&
                child->geometry().contains(parent->mapFrom(window, spot)))
                above = child;
        }
        if (!above)
            return parent;
        parent = above;
    }
}

// The document page without a web view, for as long as it lives: no web engine starts here.
struct DocumentPagesWithoutWebView {
    DocumentPagesWithoutWebView() {
        KOPageFactory::registerClass(QStringLiteral("KOInfoWebVC"),
                                     [] { return new KOInfoWebVC(KOInfoWebVC::WebViewMaker{}); });
    }
    ~DocumentPagesWithoutWebView() {
        KOPageFactory::registerClass<KOInfoWebVC>(QStringLiteral("KOInfoWebVC"));
    }
};

} // namespace

class AccountPages : public ShellUiTest {
protected:
    static void SetUpTestSuite() { AccountTestbed::start(); }

    void SetUp() override {
        ShellUiTest::SetUp();
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
        KOSignInProvider::resetForTesting();
        KPAutoLoginManager::sharedManager()->resetForTesting();
        launch();
        clock->advance(10);
    }
    void TearDown() override {
        KPAlertView::dissmiss();
        ShellUiTest::TearDown();
    }

    KTNavigationController* nav() const { return qobject_cast<KTNavigationController*>(root()); }
    KTViewController* top() const { return nav() ? nav()->topViewController() : nullptr; }

    // Waits for the cloud while the app's own clock moves along (page transitions, the 0.3 s and
    // 0.5 s steps of the pages). Generous: a flow of several requests and steps on a loaded
    // machine takes many times what it takes alone, and the wait ends as soon as pred holds.
    bool settle(const std::function<bool()>& pred) { return KTTestSupport::waitUntil(*clock, pred); }

    // The code page of a sign-in with phone, reached from the phone-number page as a person
    // reaches it; null when it does not come.
    KOInputVerificationCodeVC* codePageFor(const QString& phone) {
        auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
        if (!login)
            return nullptr;
        QTest::keyClicks(login->phoneLogView()->mobileTextFl(), phone);
        login->phoneLogView()->loginBtn()->click();
        return waitForTop<KOInputVerificationCodeVC>();
    }

    template <class Page> Page* waitForTop() {
        Page* page = nullptr;
        settle([&] {
            page = qobject_cast<Page*>(top());
            return page != nullptr && !nav()->isTransitioning();
        });
        return page;
    }

    static QString toastText() {
        KOProgressHUD* hud = KOProgressHUD::HUDForView(KTWindow::keyWindow());
        return hud && hud->label() ? hud->label()->text() : QString();
    }

    // The toast over the window, as long as it is drawn; empty when none shows.
    static QString visibleToastText() {
        KOProgressHUD* hud = KOProgressHUD::HUDForView(KTWindow::keyWindow());
        return hud && hud->isVisible() && hud->label() && hud->label()->isVisible() ? hud->label()->text()
                                                                                    : QString();
    }

    static KPAlertView* alert() { return KPAlertHelper::defaultHelper()->alertView(); }

    void typeCode(KOInputVerificationCodeVC* page) {
        const QString code = AccountTestbed::lastCode(page->phoneStr());
        ASSERT_EQ(code.size(), 6);
        QTest::keyClicks(page->verCodeView()->textView(), code);
    }

    // Signs in on another phone with the code just sent to phone.
    static void signInWithTheSentCode(const QString& phone) {
        KOVerCodeLoginViewModel login;
        login.verCodeLoginReq()->setTelephone(phone);
        login.verCodeLoginReq()->setMobileCode(AccountTestbed::lastCode(phone));
        login.verCodeLoginReq()->setMobile_id(QStringLiteral("another-phone"));
        ASSERT_TRUE(login.verCodeLoginCommand()->execute(QVariant()));
        ASSERT_TRUE(
            KTTestSupport::waitUntil([&] { return !login.verCodeLoginCommand()->executing().value(); }));
    }

    // Signs an account up on another phone, so the next sign-in here meets "signed in elsewhere";
    // given an oven's key, that phone binds the oven to the account.
    static void signInOnAnotherPhone(const QString& phone, const QString& ovenKey = QString()) {
        KOSendMsgViewModel send;
        send.sendMsgReq()->setPhone(phone);
        send.sendMsgReq()->setFlag(VerifyCodeTypeLogin);
        ASSERT_TRUE(send.sendMsgCommand()->execute(QVariant()));
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !send.sendMsgCommand()->executing().value(); }));
        ASSERT_NO_FATAL_FAILURE(signInWithTheSentCode(phone));
        if (!ovenKey.isEmpty()) {
            std::optional<bool> bound;
            KOLoginModViewModel::bindDevice(ovenKey,
                                            [&](bool ok, qint64, const QJsonValue&, const QString& m) {
                                                bound = ok;
                                                EXPECT_TRUE(ok) << m.toStdString();
                                            });
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }));
            ASSERT_TRUE(*bound);
        }
        KOUserInfo::userInfo()->clearInfoCompletion();
    }

    // Unbinds the oven from the account of phone, signed in for it on another phone: free for the
    // program's other accounts.
    static void freeTheOven(const QString& phone) {
        KOSendMsgViewModel send;
        send.sendMsgReq()->setPhone(phone);
        send.sendMsgReq()->setFlag(VerifyCodeTypeLogin);
        ASSERT_TRUE(runToEnd(send.sendMsgCommand()));
        ASSERT_NO_FATAL_FAILURE(signInWithTheSentCode(phone));
        ASSERT_NO_FATAL_FAILURE(unbindTheOven());
        KOUserInfo::userInfo()->clearInfoCompletion();
    }

    // Unbinds the oven from the account signed in now.
    static void unbindTheOven() {
        KODeviceMenuViewModel menu;
        std::optional<bool> unbound;
        KTDisposeBag bag;
        bag += menu.unbindCommand().values().subscribe([&](const QVariant&) { unbound = true; });
        bag += menu.unbindCommand().errors().subscribe([&](const KTError&) { unbound = false; });
        ASSERT_TRUE(menu.unbindCommand().execute(
            QVariantList{QStringLiteral("KRV8A1C2E0001"), KOUserInfo::userInfo()->member_id()}));
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return unbound.has_value(); }));
        EXPECT_TRUE(*unbound);
    }

    // Runs a command of the account view models to its end; true on a value.
    static bool runToEnd(KOAccountCommand* command) {
        bool value = false;
        KTDisposeBag bag;
        bag += command->values().subscribe([&](const KPNetworkResponse&) { value = true; });
        EXPECT_TRUE(command->execute(QVariant()));
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !command->executing().value(); }));
        return value;
    }

    // An account with a password, signed in on another phone.
    static void accountWithPasswordOnAnotherPhone(const QString& phone, const QString& password) {
        signInOnAnotherPhone(phone);
        KOSendMsgViewModel send;
        send.sendMsgReq()->setPhone(phone);
        send.sendMsgReq()->setFlag(VerifyCodeTypeForgotPassword);
        ASSERT_TRUE(runToEnd(send.sendMsgCommand()));
        KOForgetPwdViewModel verify;
        verify.forgetPwdReq()->setTelephone(phone);
        verify.forgetPwdReq()->setMobileCode(AccountTestbed::lastCode(phone));
        verify.forgetPwdReq()->setType(VerifyCodeTypeForgotPassword);
        ASSERT_TRUE(runToEnd(verify.forgetPwdCommand()));
        KOResetPwdViewModel reset;
        reset.resetPwdReq()->setTelephone(phone);
        reset.resetPwdReq()->setFpassword(password);
        ASSERT_TRUE(runToEnd(reset.resetPwdCommand()));
        // The reset ended every session; the other phone signs in again.
        KOUserInfo::userInfo()->clearInfoCompletion();
        signInOnAnotherPhone(phone);
    }

    // A WeChat sign-in of an account without a phone, from the login page through the binding
    // page to the code page, where the code for this number is typed. Null when a page is missing.
    KOInputVerificationCodeVC* wechatBindingCodeTyped(const QString& phone) {
        auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
        login->thirdLogView()->wxBtn()->click();
        auto* bind = waitForTop<KOBindPhoneNumVC>();
        if (!bind)
            return nullptr;
        QTest::keyClicks(bind->operatePhoneView()->mobileTextFl(), phone);
        bind->operatePhoneView()->loginBtn()->click();
        auto* code = waitForTop<KOInputVerificationCodeVC>();
        if (code)
            typeCode(code);
        return code;
    }

    // A WeChat sign-in through the pages that binds this number; ends signed out on the login page.
    void bindWechatThroughThePages(const QString& phone) {
        ASSERT_TRUE(wechatBindingCodeTyped(phone));
        ASSERT_TRUE(
            settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
        ASSERT_TRUE(KOUserInfo::isLogin());
        signOutToTheLoginPage();
    }

    // From the login page through the forgotten-password page and the code sent to this number,
    // to the reset page. Null when a page is missing.
    KOResetPwdVC* resetPageFor(const QString& phone) {
        auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
        login->phoneLogView()->switchBtn()->click();
        auto* pwdPage = waitForTop<KOPasswordLoginVC>();
        if (!pwdPage)
            return nullptr;
        pwdPage->pwdLogView()->forgetBtn()->click();
        auto* forget = waitForTop<KOForgetPwdVC>();
        if (!forget)
            return nullptr;
        QTest::keyClicks(forget->operatePhoneView()->mobileTextFl(), phone);
        forget->operatePhoneView()->loginBtn()->click();
        auto* code = waitForTop<KOInputVerificationCodeVC>();
        if (!code)
            return nullptr;
        EXPECT_EQ(code->msgType(), VerifyCodeTypeForgotPassword);
        typeCode(code);
        auto* reset = waitForTop<KOResetPwdVC>();
        if (!reset)
            return nullptr;
        EXPECT_EQ(reset->phoneStr(), phone);
        // The code page left the stack: back from the reset page is the forgotten-password page.
        EXPECT_EQ(nav()->viewControllers().at(nav()->viewControllers().size() - 2), forget);
        return reset;
    }

    void signOutToTheLoginPage() {
        bool signedOut = false;
        KOLoginModViewModel::loginOutWithCallback([&](bool, const QString&) { signedOut = true; });
        ASSERT_TRUE(settle([&] { return signedOut; }));
        KOUserInfo::userInfo()->clearInfoCompletion();
        // As the start page's own sign-out does: the root is built again, at the login page.
        KOShellPresenter::shared().updateRootViewController();
        ASSERT_TRUE(settle([&] { return qobject_cast<KOInputPhoneNumVC*>(top()) != nullptr; }));
    }
};

TEST_F(AccountPages, ACodeSignInOfANewNumberEndsOnTheBindingStartPage) {
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    ASSERT_TRUE(login);
    KOPhoneNumLoginView* form = login->phoneLogView();
    EXPECT_TRUE(form->isVisible());
    QTest::keyClicks(form->mobileTextFl(), QStringLiteral("13811000001"));
    ASSERT_TRUE(form->loginBtn()->isEnabled());
    form->loginBtn()->click();
    EXPECT_TRUE(form->loginBtn()->isSpinning());

    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->msgType(), VerifyCodeTypeLogin);
    EXPECT_EQ(code->timer(), 60);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(QStringLiteral("13811000001"), VerifyCodeTypeLogin), 60);
    // The form is ready again half a second after the code page opened.
    EXPECT_TRUE(settle([&] { return form->loginBtn()->title() == QStringLiteral("获取验证码"); }));

    typeCode(code);
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
    // Signed in, the start page has no way back to the sign-in pages: it is all the stack holds
    // (so the edge pan has nothing to uncover), and every back key leaves it in front.
    ASSERT_TRUE(settle([&] { return !nav()->isTransitioning(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(nav()->viewControllers().size(), 1);
    KTViewController* start = top();
    EXPECT_EQ(nav()->rootViewController(), start);
    KTWindow* window = AppDelegate::shared()->window();
    for (KTTestSupport::BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        const QPoint at = window->rect().center();
        KTTestSupport::pressBackKey(window, key, at);
        clock->advance(KTNavigationController::SlideDuration + 100);
        QApplication::processEvents();
        EXPECT_EQ(top(), start);
        QWidget* under = window->childAt(at);
        EXPECT_TRUE(under && start->view()->isAncestorOf(under));
        EXPECT_TRUE(KOUserInfo::isLogin());
    }
    // The code was used: the next sign-in sends a new one.
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(QStringLiteral("13811000001"), VerifyCodeTypeLogin));
}

// The cloud sent a code whose answer never reached the app ("网络连接失败"); the next tap is refused
// as too frequent. The person is taken to the code page to type the code they received, under the
// resend countdown; a resend there that is refused again only restarts that countdown.
TEST_F(AccountPages, ACodeTheCloudRefusesToSendAgainCanBeTypedOnTheCodePage) {
    AccountTestbed::cloud()->server.setCodeResendMs(60'000);
    struct Restore {
        ~Restore() { AccountTestbed::cloud()->server.setCodeResendMs(0); }
    } restore;
    const QString phone = QStringLiteral("13811000061");
    // The code the app never heard of: the request went out from this app, and its transfer ended
    // without the cloud's answer.
    KOSendMsgViewModel lost;
    lost.sendMsgReq()->setPhone(phone);
    lost.sendMsgReq()->setFlag(VerifyCodeTypeLogin);
    // The minute runs on the real clock from here: a busy machine may take a second of it.
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    KOAccountFlow::noteCodeRequested(VerifyCodeTypeLogin, phone);
    ASSERT_TRUE(runToEnd(lost.sendMsgCommand()));
    ASSERT_FALSE(KOAccountFlow::codeRefusedAsTooFrequent(
        KTError{-1004, QStringLiteral("网络连接失败"), QStringLiteral("网络连接失败"), false},
        VerifyCodeTypeLogin, phone));

    auto* code = codePageFor(phone);
    ASSERT_TRUE(code) << "still on " << pageClass(top()).toStdString()
                      << ", tip: " << toastText().toStdString();
    EXPECT_EQ(code->phoneStr(), phone);
    // The countdown is the minute since the request, less only the whole seconds gone since.
    const int gone = int(sinceRequest.elapsed() / 1000);
    EXPECT_LE(code->timer(), 60);
    EXPECT_GE(code->timer(), 60 - gone);
    EXPECT_FALSE(code->getCodeBtn()->isEnabled());
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), code->timer());

    // Once the app's countdown has run out a resend goes out; the cloud, whose minute runs on its
    // own clock, refuses it: the countdown starts again rather than a tip over a live button.
    clock->advance(61'000);
    ASSERT_TRUE(code->getCodeBtn()->isEnabled());
    code->getCodeBtn()->click();
    ASSERT_TRUE(settle([&] { return !code->getCodeBtn()->isEnabled(); }));
    EXPECT_EQ(code->timer(), 60);

    typeCode(code);
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// Another phone signed in with this number moments ago; the cloud refuses this phone's code as
// too frequent. Nothing was sent to this phone's request: the sign-in form says what the cloud
// answered and stays, and no code page claims a code went out.
// Signed in by keyboard with the focus on the WeChat icon on the way (passed over it, or pressed
// it), then signed out by keys: the sign-in page built for the next sign-in is a new visit, with
// the focus in its phone field as at a fresh start, never on the icon the last visit's focus was on.
// Signed in without an oven, the sign-in page stays under the start page until the sign-out; with
// one, the tab shell takes the screens, and the sign-out goes through "我的" and the account page.
TEST_F(AccountPages, SignedOutByKeysTheNewSignInPageHasTheFocusInItsPhoneField) {
    // The oven tab reaches for the oven's broker, which this cloud does without.
    allowWarning(QStringLiteral("[mqtt] connection refused"));
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KTWindow* window = AppDelegate::shared()->window();
    QApplication::setActiveWindow(window);
    const auto focusOn = [](const QWidget* w) { return w && QApplication::focusWidget() == w; };
    const auto focusName = [] { return KTTestSupport::describe(QApplication::focusWidget()).toStdString(); };
    const auto tabTo = [&](const QWidget* w, Qt::Key key = Qt::Key_Tab) {
        for (int i = 0; i < 30 && !focusOn(w); ++i)
            KTTestSupport::pressKey(window, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return focusOn(w);
    };
    const auto press = [&](const QWidget* w) {
        if (!tabTo(w))
            return false;
        KTTestSupport::pressKey(window, Qt::Key_Return);
        return true;
    };
    const auto settled = [&] {
        clock->advance(800);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    struct Case {
        const char* name;
        bool wechatWithOven; // the icon pressed, for an account holding an oven; else a code to the number
        QString phone;
    };
    // The oven bound on the way is freed for the program's other accounts, however the test ends.
    struct OvenBound {
        QString phone;
        ~OvenBound() {
            if (!phone.isEmpty())
                freeTheOven(phone);
        }
    } ovenBound;
    // Held weakly: the sign-in page of the last visit is deleted as the screens are built again,
    // and the next one may be made in the very memory it left, where a plain pointer to it would
    // take the new page for the old one.
    QPointer<KOInputPhoneNumVC> login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    ASSERT_TRUE(login);
    for (const Case& c : {Case{"code to the number", false, QStringLiteral("13811000024")},
                          Case{"WeChat, an oven", true, QStringLiteral("13811000025")}}) {
        SCOPED_TRACE(c.name);
        KOMarginTextField* field = login->phoneLogView()->mobileTextFl();
        ASSERT_TRUE(settle([&] { return focusOn(field); })) << focusName();
        ASSERT_TRUE(tabTo(login->thirdLogView()->wxBtn()));
        KOInputVerificationCodeVC* code = nullptr;
        if (c.wechatWithOven) {
            ASSERT_NO_FATAL_FAILURE(signInOnAnotherPhone(c.phone, QStringLiteral("bk-7f3a9c41e2d84b06")));
            ovenBound.phone = c.phone;
            KTTestSupport::pressKey(window, Qt::Key_Return);
            auto* bind = waitForTop<KOBindPhoneNumVC>();
            ASSERT_TRUE(bind);
            QTest::keyClicks(bind->operatePhoneView()->mobileTextFl(), c.phone);
            bind->operatePhoneView()->loginBtn()->click();
            code = waitForTop<KOInputVerificationCodeVC>();
        } else {
            ASSERT_TRUE(tabTo(field, Qt::Key_Backtab));
            QTest::keyClicks(QApplication::focusWidget(), c.phone);
            ASSERT_TRUE(press(login->phoneLogView()->loginBtn()));
            code = waitForTop<KOInputVerificationCodeVC>();
        }
        ASSERT_TRUE(code);
        ASSERT_TRUE(focusOn(code->verCodeView()->textView())) << focusName();
        QTest::keyClicks(QApplication::focusWidget(), AccountTestbed::lastCode(c.phone));

        if (c.wechatWithOven) {
            // Signed in on the other phone: taken over, and on to the tab shell.
            ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
            alert()->destructiveTapped();
            ASSERT_TRUE(settle([&] { return qobject_cast<KTTabBarController*>(root()) != nullptr; }));
            settled();
            auto* tabs = qobject_cast<KTTabBarController*>(root());
            auto* bar = tabs ? qobject_cast<KOTabBar*>(tabs->tabBar()) : nullptr;
            ASSERT_TRUE(bar && bar->items().size() > TabIndexMine);
            ASSERT_TRUE(press(bar->items().at(TabIndexMine)));
            settled();
            auto* mineNav = qobject_cast<KTNavigationController*>(tabs->selectedViewController());
            auto* mine =
                mineNav ? qobject_cast<KOMineViewController*>(mineNav->topViewController()) : nullptr;
            ASSERT_TRUE(mine) << focusName();
            ASSERT_TRUE(press(mine->collectionView()->cellForRow({0, 0})));
            KOInfosEditController* account = nullptr;
            ASSERT_TRUE(settle([&] {
                account = qobject_cast<KOInfosEditController*>(mineNav->topViewController());
                return account && !mineNav->isTransitioning();
            }));
            settled();
            ASSERT_TRUE(press(account->tableView()->cellForRow({2, 0}))) << focusName();
        } else {
            auto* start = waitForTop<KOBindPreviewViewController>();
            ASSERT_TRUE(start);
            settled();
            ASSERT_TRUE(press(start->logoutBtn()));
        }
        ASSERT_TRUE(KOUserInfo::isLogin());
        ASSERT_TRUE(settle([&] { return alert() && alert()->isVisible(); }));
        // "确定" is the card's default: Return signs out.
        KTTestSupport::pressKey(window, Qt::Key_Return);
        KOInputPhoneNumVC* again = nullptr;
        ASSERT_TRUE(settle([&] {
            again = qobject_cast<KOInputPhoneNumVC*>(top());
            return again && again != login && !nav()->isTransitioning();
        }));
        EXPECT_FALSE(KOUserInfo::isLogin());
        settled();

        KOMarginTextField* newField = again->phoneLogView()->mobileTextFl();
        EXPECT_EQ(QApplication::focusWidget(), newField) << focusName();
        EXPECT_TRUE(newField->isVisible());
        QWidget* ring = KTKeyboard::of(window)->focusRing();
        EXPECT_FALSE(ring->isVisible() && KTTestSupport::ringMarks(ring, again->thirdLogView()->wxBtn()))
            << "the ring is on the WeChat icon";
        for (const Qt::Key digit : {Qt::Key_1, Qt::Key_3, Qt::Key_9})
            KTTestSupport::pressKey(window, digit, Qt::NoModifier, false,
                                    QString(QChar('0' + (digit - Qt::Key_0))));
        EXPECT_EQ(newField->text(), QStringLiteral("139"));
        newField->clear();
        login = again;
    }
}

// Another phone (or another app signing in with the same number) asked for this number's code
// moments ago, and the cloud refuses this app's request as too frequent. The person holding the
// phone holds that code: "获取验证码" opens the code page under the countdown, as when this app asked,
// and the code sent to the other request signs in here.
TEST_F(AccountPages, ACodeAskedForElsewhereCanBeTypedOnTheCodePage) {
    AccountTestbed::cloud()->server.setCodeResendMs(60'000);
    struct Restore {
        ~Restore() { AccountTestbed::cloud()->server.setCodeResendMs(0); }
    } restore;
    const QString phone = QStringLiteral("13811000063");
    KOSendMsgViewModel otherPhone;
    otherPhone.sendMsgReq()->setPhone(phone);
    otherPhone.sendMsgReq()->setFlag(VerifyCodeTypeLogin);
    ASSERT_TRUE(runToEnd(otherPhone.sendMsgCommand()));
    const QString sent = AccountTestbed::lastCode(phone);
    ASSERT_EQ(sent.size(), 6);
    ASSERT_FALSE(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin));

    auto* code = codePageFor(phone);
    ASSERT_TRUE(code) << "still on " << pageClass(top()).toStdString()
                      << ", tip: " << toastText().toStdString();
    EXPECT_EQ(code->phoneStr(), phone);
    EXPECT_TRUE(code->isOverTime());
    // The cloud does not say when the other request went: a whole minute, never shorter than what
    // it still refuses, continued by the resend rule.
    EXPECT_EQ(code->timer(), 60);
    EXPECT_FALSE(code->getCodeBtn()->isEnabled());
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), code->timer());
    // No new code went out: the one the other request got is the one to type.
    EXPECT_EQ(AccountTestbed::lastCode(phone), sent);

    typeCode(code);
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), phone);
}

// How long the code page counts down after a refusal as too frequent: from the earliest request
// within the minute that got no answer (the one that may have sent the code), else a whole minute,
// also where no request of this app's explains it (another phone asked for this number). Any other
// failure opens no code page: the form shows the cloud's answer.
TEST_F(AccountPages, TheCountdownAfterARefusalCountsFromTheRequestThatGotNoAnswer) {
    const QString phone = QStringLiteral("13811000062");
    const KTError noAnswer{-1004, QStringLiteral("网络连接失败"), QStringLiteral("网络连接失败"), false};
    const KTError badPhone{60016, QStringLiteral("手机号格式不正确"), QStringLiteral("手机号格式不正确"),
                           true};
    const KTError tooOften{ServerCodeCodeTooFrequent, QStringLiteral("验证码发送过于频繁，请稍后再试"),
                           QStringLiteral("验证码发送过于频繁，请稍后再试"), true};
    struct Step {
        qint64 afterMs;         // before the request leaves
        const KTError* outcome; // none: the cloud sent a code to this request
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        std::optional<int> left; // after the last step
    };
    const QList<Case> cases = {
        {"another phone asked: no request of this app's went out before", {{0, &tooOften}}, 60},
        {"a code sent to this app 70 s before, refused on the cloud's own clock",
         {{0, nullptr}, {70'000, &tooOften}},
         60},
        {"one went unanswered 20 s before", {{0, &noAnswer}, {20'000, &tooOften}}, 40},
        {"the earliest of two unanswered counts",
         {{0, &noAnswer}, {30'000, &noAnswer}, {26'000, &tooOften}},
         4},
        {"an unanswered one older than the minute", {{0, &noAnswer}, {70'000, &tooOften}}, 60},
        {"a refusal the cloud answered sent nothing", {{0, &badPhone}, {20'000, &tooOften}}, 60},
        {"a refusal the cloud answered opens no code page", {{0, &badPhone}}, std::nullopt},
        {"no refusal, no code page", {{0, &noAnswer}}, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int purpose = VerifyCodeTypeLogin + (n++ % 2) * (VerifyCodeTypeForgotPassword - 1);
        KOAccountFlow::clearCodeRecord(purpose, phone);
        std::optional<int> left;
        for (const Step& step : c.steps) {
            clock->advance(step.afterMs);
            KOAccountFlow::noteCodeRequested(purpose, phone);
            if (!step.outcome) {
                KOAccountFlow::recordCodeSent(purpose, phone);
                continue;
            }
            left = KOAccountFlow::codeRefusedAsTooFrequent(*step.outcome, purpose, phone);
        }
        EXPECT_EQ(left, c.left);
        // The resend rule continues the same countdown; a refusal it did not explain starts none.
        EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, purpose), c.left);
        KOAccountFlow::clearCodeRecord(purpose, phone);
    }
}

TEST_F(AccountPages, TheSameNumberWithinSixtySecondsContinuesTheCountdownWithoutANewCode) {
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    KOPhoneNumLoginView* form = login->phoneLogView();
    QTest::keyClicks(form->mobileTextFl(), QStringLiteral("13811000002"));
    form->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    const QString sent = AccountTestbed::lastCode(QStringLiteral("13811000002"));

    nav()->popViewController(false);
    settle([&] { return top() == login; });
    clock->advance(20000 - 1000);
    form->loginBtn()->click();
    auto* again = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isOverTime());
    EXPECT_NEAR(again->overTime(), 40, 1);
    EXPECT_EQ(AccountTestbed::lastCode(QStringLiteral("13811000002")), sent);

    // A number that fails the pattern gives the tip and sends nothing.
    nav()->popViewController(false);
    settle([&] { return top() == login; });
    form->mobileTextFl()->clear();
    QTest::keyClicks(form->mobileTextFl(), QStringLiteral("23811000002"));
    form->loginBtn()->click();
    EXPECT_EQ(toastText(), QStringLiteral("请输入正确的手机号"));
    EXPECT_FALSE(form->loginBtn()->isSpinning());
}

TEST_F(AccountPages, PasswordSignInAsksBeforeTakingOverAndFallsBackToACode) {
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    login->phoneLogView()->switchBtn()->click();
    auto* pwdPage = waitForTop<KOPasswordLoginVC>();
    ASSERT_TRUE(pwdPage);
    EXPECT_FALSE(pwdPage->isBackSwipeEnabled());

    // An account without a password continues as a code login for the same number.
    KOPwdLoginView* form = pwdPage->pwdLogView();
    QTest::keyClicks(form->mobileTextFl(), QStringLiteral("13811000003"));
    QTest::keyClicks(form->pwdTextFl(), QStringLiteral("secret12"));
    form->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->phoneStr(), QStringLiteral("13811000003"));
    EXPECT_FALSE(code->isOverTime());

    // Back on the password page, once the account has a password (and is signed in on another
    // phone): a wrong one is refused with the server's message, and the button is ready again.
    nav()->popViewController(false);
    ASSERT_TRUE(
        settle([&] { return top() == pwdPage && form->loginBtn()->title() == QStringLiteral("登录"); }));
    accountWithPasswordOnAnotherPhone(QStringLiteral("13811000003"), QStringLiteral("secret12"));
    form->pwdTextFl()->clear();
    QTest::keyClicks(form->pwdTextFl(), QStringLiteral("wrong-pass"));
    TipRecorder tips;
    form->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return tips.saw(QStringLiteral("账号或密码错误")); }))
        << tips.texts().join('|').toStdString();
    EXPECT_TRUE(settle([&] { return !form->loginBtn()->isSpinning(); }));
    EXPECT_EQ(form->loginBtn()->title(), QStringLiteral("登录"));
    EXPECT_EQ(top(), pwdPage);
    EXPECT_FALSE(KOUserInfo::isLogin());

    // The right password meets the other phone's session: asked first. Declining signs nobody
    // in and leaves the form ready.
    form->pwdTextFl()->clear();
    QTest::keyClicks(form->pwdTextFl(), QStringLiteral("secret12"));
    form->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？"));
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_TRUE(form->loginBtn()->isSpinning());
    QPointer<KPAlertView> asked = alert();
    asked->dismissTapped();
    ASSERT_TRUE(settle([&] { return !form->loginBtn()->isSpinning(); }));
    EXPECT_EQ(form->loginBtn()->title(), QStringLiteral("登录"));
    EXPECT_TRUE(form->loginBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(top(), pwdPage);

    // Asked again and confirmed: the same password signs in here.
    form->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return alert() != nullptr && alert() != asked.data(); }));
    alert()->destructiveTapped();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

TEST_F(AccountPages, ACodeSignInTakenOverFromAnotherPhoneIsConfirmedFirst) {
    const QString phone = QStringLiteral("13811000004");
    signInOnAnotherPhone(phone);
    auto* code = codePageFor(phone);
    ASSERT_TRUE(code);
    typeCode(code);
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？"));
    EXPECT_FALSE(KOUserInfo::isLogin());
    alert()->destructiveTapped();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// Declining to take the account over leaves the code in the boxes, and the keyboard with them:
// the next key pressed edits the code without a tap on the boxes first.
TEST_F(AccountPages, DecliningTheTakeOverGivesTheKeyboardBackToTheCode) {
    const QString phone = QStringLiteral("13811000023");
    signInOnAnotherPhone(phone);
    auto* code = codePageFor(phone);
    ASSERT_TRUE(code);
    const QString sent = AccountTestbed::lastCode(phone);
    ASSERT_EQ(sent.size(), 6);
    QTest::keyClicks(QApplication::focusWidget(), sent);
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    QPointer<KPAlertView> asked = alert();
    KTButton* cancel = asked->cancelButton();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->currentTitle(), QStringLiteral("取消"));
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    ASSERT_TRUE(settle([&] { return asked.isNull() || !asked->isVisible(); }));
    EXPECT_EQ(top(), code);
    EXPECT_FALSE(KOUserInfo::isLogin());

    // The code is still there, and typing reaches it.
    const QList<KOVerCodeBox*>& boxes = code->verCodeView()->viewArr();
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_EQ(boxes.at(5)->digit(), sent.right(1));
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_EQ(typedInto, code->verCodeView()->textView());
    QTest::keyClick(typedInto, Qt::Key_Backspace);
    EXPECT_TRUE(boxes.at(5)->digit().isEmpty());
    EXPECT_TRUE(boxes.at(5)->isCursorShown());
    // The last digit again: asked again, and this time the account moves here.
    QTest::keyClicks(QApplication::focusWidget(), sent.right(1));
    ASSERT_TRUE(settle([&] { return alert() != nullptr && alert() != asked.data(); }));
    alert()->destructiveTapped();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

TEST_F(AccountPages, AForgottenPasswordIsResetAndThePasswordThenSignsIn) {
    const QString phone = QStringLiteral("13811000005");
    signInOnAnotherPhone(phone); // the account exists
    auto* reset = resetPageFor(phone);
    ASSERT_TRUE(reset);

    TipRecorder tips;
    QTest::keyClicks(reset->operatePhoneView()->mobileTextFl(), QStringLiteral("newpass1"));
    reset->operatePhoneView()->loginBtn()->click();
    // The reset signs in; without an oven the binding start page follows, and the person is told
    // the new password took. The account was signed in on another phone, which the reset ends.
    // The wait is for the cloud's answers; the tip is caught as it shows, and the slide that
    // follows runs on the app's own clock, moved here by no more than the slide: however long the
    // machine took, the tip is still up over the page that has come in.
    ASSERT_TRUE(settle([&] { return tips.saw(QStringLiteral("密码重置设置成功")); }))
        << pageClass(top()).toStdString() << " tips " << tips.texts().join('|').toStdString();
    clock->advance(KTNavigationController::SlideDuration);
    QApplication::processEvents();
    EXPECT_EQ(pageClass(top()), QStringLiteral("KOBindPreviewViewController"));
    EXPECT_FALSE(nav()->isTransitioning());
    EXPECT_EQ(visibleToastText(), QStringLiteral("密码重置设置成功"));
    EXPECT_TRUE(KOUserInfo::isLogin());

    // Signed out, the new password signs in again.
    bool signedOut = false;
    KOLoginModViewModel::loginOutWithCallback([&](bool, const QString&) { signedOut = true; });
    ASSERT_TRUE(settle([&] { return signedOut; }));
    KOUserInfo::userInfo()->clearInfoCompletion();
    // As the start page's own sign-out does: the root is built again, at the login page.
    KOShellPresenter::shared().updateRootViewController();
    settle([&] { return qobject_cast<KOInputPhoneNumVC*>(top()) != nullptr; });
    auto* again = qobject_cast<KOInputPhoneNumVC*>(top());
    ASSERT_TRUE(again);
    again->phoneLogView()->switchBtn()->click();
    auto* pwd2 = waitForTop<KOPasswordLoginVC>();
    ASSERT_TRUE(pwd2);
    QTest::keyClicks(pwd2->pwdLogView()->mobileTextFl(), phone);
    QTest::keyClicks(pwd2->pwdLogView()->pwdTextFl(), QStringLiteral("newpass1"));
    pwd2->pwdLogView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// An account holding an oven goes on to the tab shell after the reset, a root built afresh that
// takes every overlay of the screen before with it: the tip that the new password took is over
// the oven tab the person lands on.
TEST_F(AccountPages, AResetOfAnAccountHoldingAnOvenSaysSoOverTheOvenTab) {
    // The oven tab reaches for the oven's broker, which this cloud does without.
    allowWarning(QStringLiteral("[mqtt] connection refused"));
    const QString phone = QStringLiteral("13811000017");
    signInOnAnotherPhone(phone, QStringLiteral("bk-7f3a9c41e2d84b06"));
    auto* reset = resetPageFor(phone);
    ASSERT_TRUE(reset);

    TipRecorder tips;
    QTest::keyClicks(reset->operatePhoneView()->mobileTextFl(), QStringLiteral("newpass3"));
    reset->operatePhoneView()->loginBtn()->click();
    // The tip is caught as it shows, with the shell that has just come in; its fade in runs on the
    // app's own clock, moved here by no more than the fade.
    ASSERT_TRUE(settle([&] { return tips.saw(QStringLiteral("密码重置设置成功")); }))
        << tips.texts().join('|').toStdString();
    clock->advance(KOProgressHUD::kFadeMs);
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<KTTabBarController*>(root()));
    ASSERT_EQ(visibleToastText(), QStringLiteral("密码重置设置成功"));
    EXPECT_TRUE(KOUserInfo::isLogin());
    auto* tabs = qobject_cast<KTTabBarController*>(root());
    EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);

    KTWindow* window = AppDelegate::shared()->window();
    QLabel* tip = KOProgressHUD::HUDForView(window)->label();
    const QPoint onWindow = tip->mapTo(window, tip->rect().center());
    EXPECT_EQ(topmostDrawnAt(window, onWindow), tip) << "the tip is drawn over the oven tab";

    // Free the oven for the program's other accounts.
    unbindTheOven();
}

TEST_F(AccountPages, AResetAnsweredWithoutASessionSaysSoAndLeadsToSignIn) {
    const QString phone = QStringLiteral("13811000016");
    signInOnAnotherPhone(phone); // the account exists
    auto* reset = resetPageFor(phone);
    ASSERT_TRUE(reset);
    auto* pwdPage = qobject_cast<KOPasswordLoginVC*>(nav()->viewControllers().value(1));
    ASSERT_TRUE(pwdPage);

    // A service that changes the password without opening a session: whatever token the answer
    // brings is dropped as soon as it arrives.
    KTObserverToken dropToken = KTNotificationCenter::defaultCenter().addObserver(
        KOSessionNotifications::UpdateTokenNotification, nullptr,
        [](const KTNotification&) { KOUserInfo::userInfo()->setToken(QString()); });
    QTest::keyClicks(reset->operatePhoneView()->mobileTextFl(), QStringLiteral("newpass2"));
    reset->operatePhoneView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    KTNotificationCenter::defaultCenter().removeObserver(dropToken);
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(alert()->title(), QStringLiteral("密码重置设置成功"));
    EXPECT_EQ(alert()->message(), QStringLiteral("请使用新密码登录"));
    EXPECT_EQ(alert()->destructiveTitle(), QStringLiteral("登录"));
    EXPECT_FALSE(reset->operatePhoneView()->loginBtn()->isSpinning());

    // Sign-in leads back to the password page, where the new password is the one that works.
    alert()->destructiveTapped();
    ASSERT_TRUE(settle([&] { return top() == pwdPage && !nav()->isTransitioning(); }));
    QTest::keyClicks(pwdPage->pwdLogView()->mobileTextFl(), phone);
    QTest::keyClicks(pwdPage->pwdLogView()->pwdTextFl(), QStringLiteral("newpass2"));
    pwdPage->pwdLogView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

TEST_F(AccountPages, AWechatAccountWithoutAPhoneBindsOneAndIsSignedIn) {
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    login->thirdLogView()->wxBtn()->click();
    auto* bind = waitForTop<KOBindPhoneNumVC>();
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->loginType(), 1);
    EXPECT_FALSE(bind->third_code().isEmpty());
    QTest::keyClicks(bind->operatePhoneView()->mobileTextFl(), QStringLiteral("13811000006"));
    bind->operatePhoneView()->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->msgType(), VerifyCodeTypeBindPhone);
    EXPECT_EQ(code->loginType(), 1);
    EXPECT_EQ(code->third_code(), bind->third_code());
    typeCode(code);
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());

    // Signed out, the same WeChat account signs straight in: no binding page this time.
    ASSERT_NO_FATAL_FAILURE(signOutToTheLoginPage());
    ASSERT_FALSE(KOUserInfo::isLogin());
    qobject_cast<KOInputPhoneNumVC*>(top())->thirdLogView()->wxBtn()->click();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), QStringLiteral("13811000006"));
    for (KTViewController* page : nav()->viewControllers())
        EXPECT_FALSE(qobject_cast<KOBindPhoneNumVC*>(page));
}

TEST_F(AccountPages, ANumberLinkedToAnotherWechatAccountIsRefusedWithTheDialog) {
    const QString phone = QStringLiteral("13811000013");
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setGrantedOpenId(QStringLiteral("wx-first"));
    // Stopped here when the binding did not end on the login page: the page below is used next.
    ASSERT_NO_FATAL_FAILURE(bindWechatThroughThePages(phone));
    const QString sent = AccountTestbed::lastCode(phone);

    // Another WeChat account asks to bind the same number: refused before any code is sent.
    KOSignInProvider::setGrantedOpenId(QStringLiteral("wx-second"));
    qobject_cast<KOInputPhoneNumVC*>(top())->thirdLogView()->wxBtn()->click();
    auto* bind = waitForTop<KOBindPhoneNumVC>();
    ASSERT_TRUE(bind);
    QTest::keyClicks(bind->operatePhoneView()->mobileTextFl(), phone);
    bind->operatePhoneView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QStringLiteral("手机号已绑定其他账号，请登录该账号解绑后重试"));
    EXPECT_EQ(alert()->destructiveTitle(), QStringLiteral("知道了"));
    EXPECT_EQ(top(), bind);
    EXPECT_EQ(bind->operatePhoneView()->loginBtn()->title(), QStringLiteral("获取验证码"));
    EXPECT_EQ(AccountTestbed::lastCode(phone), sent);
    EXPECT_FALSE(KOUserInfo::isLogin());
}

TEST_F(AccountPages, BindingANumberSignedInOnAnotherPhoneAsksToTakeOver) {
    const QString phone = QStringLiteral("13811000014");
    signInOnAnotherPhone(phone);
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    auto* code = wechatBindingCodeTyped(phone);
    ASSERT_TRUE(code);
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？"));
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(top(), code);
    // Confirmed: the same code binds the number and signs in here.
    alert()->destructiveTapped();
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), phone);
}

// Each agreement line a signed-out person meets opens the document whose word they pressed.
TEST_F(AccountPages, EachAgreementLineOpensTheDocumentOfTheWordPressed) {
    DocumentPagesWithoutWebView documents;
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setGrantedOpenId(QStringLiteral("wx-reads-the-documents"));
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    ASSERT_TRUE(login);
    struct Place {
        const char* name;
        std::function<LinkLabel*()> open; // brings the page in front; its agreement line
    };
    const Place places[] = {
        {"phone sign-in", [&]() -> LinkLabel* { return login->thirdLogView()->linkLabel(); }},
        {"password sign-in",
         [&]() -> LinkLabel* {
             login->phoneLogView()->switchBtn()->click();
             auto* page = waitForTop<KOPasswordLoginVC>();
             return page ? page->thirdLogView()->linkLabel() : nullptr;
         }},
        {"binding a phone after WeChat",
         [&]() -> LinkLabel* {
             login->thirdLogView()->wxBtn()->click();
             auto* page = waitForTop<KOBindPhoneNumVC>();
             return page ? page->linkLabel() : nullptr;
         }},
    };
    struct Link {
        QString word;
        int type;
    };
    const Link links[] = {{QStringLiteral("用户协议"), InfoWebTypeUserAgreement},
                          {QStringLiteral("隐私政策"), InfoWebTypePrivacyPolicy}};
    QWidget* window = AppDelegate::shared()->window();
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        LinkLabel* line = place.open();
        ASSERT_TRUE(line);
        KTViewController* page = top();
        for (const Link& link : links) {
            SCOPED_TRACE(link.word.toStdString());
            const QPoint spot = linkSpot(line, link.word);
            ASSERT_FALSE(spot.isNull());
            const QPoint onWindow = line->mapTo(window, spot);
            ASSERT_EQ(window->childAt(onWindow), line);
            ASSERT_TRUE(line->isVisible());
            tapWindowAt(window, onWindow);
            auto* document = waitForTop<KOInfoWebVC>();
            ASSERT_TRUE(document);
            EXPECT_EQ(document->type(), link.type);
            EXPECT_EQ(document->title(), link.word);
            EXPECT_TRUE(QUrl(document->url())
                            .path()
                            .endsWith(link.type == InfoWebTypeUserAgreement
                                          ? QStringLiteral("/user-agreement.html")
                                          : QStringLiteral("/privacy-policy.html")))
                << document->url().toStdString();
            nav()->popViewController(false);
            ASSERT_TRUE(settle([&] { return top() == page && !nav()->isTransitioning(); }));
            clock->advance(100); // past the line's pause after a tap
        }
        nav()->popToRootViewController(false);
        ASSERT_TRUE(settle([&] { return top() == login && !nav()->isTransitioning(); }));
    }
}

// A link word of the sign-in page opened by a click, its document left by each of the back keys
// (the mouse's back button as Escape): the focus is back on that word, not in the phone field, and
// Return there opens the same document again.
TEST_F(AccountPages, LeavingADocumentOpenedByAClickGivesItsWordTheFocusWhateverTheBackKey) {
    DocumentPagesWithoutWebView documents;
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    ASSERT_TRUE(login);
    LinkLabel* line = login->thirdLogView()->linkLabel();
    QWidget* window = AppDelegate::shared()->window();
    QApplication::setActiveWindow(window);
    const QPoint spot = linkSpot(line, QStringLiteral("隐私政策"));
    ASSERT_FALSE(spot.isNull());
    for (KTTestSupport::BackKey back : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(back));
        const QPoint onWindow = line->mapTo(window, spot);
        ASSERT_EQ(window->childAt(onWindow), line);
        tapWindowAt(window, onWindow);
        ASSERT_TRUE(waitForTop<KOInfoWebVC>());
        KTTestSupport::pressBackKey(window, back, QPoint(window->width() / 2, window->height() / 2));
        ASSERT_TRUE(settle([&] { return top() == login && !nav()->isTransitioning(); }));
        clock->advance(500);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(line))
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(line->focusPart(), 1);
        KTTestSupport::pressKey(window, Qt::Key_Return);
        auto* again = waitForTop<KOInfoWebVC>();
        ASSERT_TRUE(again) << "Return opened nothing";
        EXPECT_EQ(again->type(), InfoWebTypePrivacyPolicy);
        nav()->popViewController(false);
        ASSERT_TRUE(settle([&] { return top() == login && !nav()->isTransitioning(); }));
        clock->advance(100); // past the line's pause after a tap
    }
}

TEST_F(AccountPages, ACancelledWechatAuthorisationShowsATipAndSendsNothing) {
    RecordingSentPaths recording;
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerCancel);
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    TipRecorder tips;
    login->thirdLogView()->wxBtn()->click();
    settle([&] { return !tips.texts().isEmpty(); });
    EXPECT_EQ(tips.texts(), QStringList{QStringLiteral("用户授权失败")});
    // Well past the 0.3 s before a sign-in request: none went out.
    clock->advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(top(), login);
    EXPECT_FALSE(SentPaths::paths().contains(kThirdLoginPath)) << SentPaths::paths().join(' ').toStdString();

    // The same tap, granted, does send one.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    login->thirdLogView()->wxBtn()->click();
    EXPECT_TRUE(settle([&] { return SentPaths::paths().contains(kThirdLoginPath); }));
}

// A sign-in the service calls a success but that brings no session signed nobody in: the spinner
// goes and the person is told, on the page where they were.
TEST_F(AccountPages, AProviderSignInAnsweredWithoutASessionSaysSo) {
    const QString phone = QStringLiteral("13811000021");
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setGrantedOpenId(QStringLiteral("wx-no-session"));
    bindWechatThroughThePages(phone); // the WeChat account now signs straight in
    auto* login = qobject_cast<KOInputPhoneNumVC*>(top());
    ASSERT_TRUE(login);

    // Whatever token the answer brings is dropped as soon as it arrives.
    KTObserverToken dropToken = KTNotificationCenter::defaultCenter().addObserver(
        KOSessionNotifications::UpdateTokenNotification, nullptr,
        [](const KTNotification&) { KOUserInfo::userInfo()->setToken(QString()); });
    RecordingSentPaths recording;
    TipRecorder tips;
    login->thirdLogView()->wxBtn()->click();
    const bool told = settle([&] {
        return SentPaths::paths().contains(kThirdLoginPath) && tips.saw(QStringLiteral("用户授权失败"));
    });
    KTNotificationCenter::defaultCenter().removeObserver(dropToken);
    EXPECT_TRUE(told) << tips.texts().join('|').toStdString();
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(top(), login);
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(login->view());
    EXPECT_FALSE(spinner && spinner->isVisible() && spinner->label()->text().isEmpty());
}

// The profile page's two flows, from a signed-in session.
class AccountProfilePages : public AccountPages {
protected:
    void SetUp() override {
        AccountPages::SetUp();
        const QString phone = QStringLiteral("13811000007");
        auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
        QTest::keyClicks(login->phoneLogView()->mobileTextFl(), phone);
        login->phoneLogView()->loginBtn()->click();
        auto* code = waitForTop<KOInputVerificationCodeVC>();
        ASSERT_TRUE(code);
        typeCode(code);
        ASSERT_TRUE(
            settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
        profile = KOPageFactory::create(QStringLiteral("KOInfosEditController"));
        nav()->pushViewController(profile, false);
        settle([&] { return top() == profile; });
    }
    KTViewController* profile = nullptr;
};

TEST_F(AccountProfilePages, APasswordChangeReturnsToTheProfilePage) {
    auto* show = new KOChangePwdShowVC;
    nav()->pushViewController(show, false);
    settle([&] { return top() == show; });
    EXPECT_EQ(show->subTitlePhone()->text(), QStringLiteral("138****0007"));
    show->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->msgType(), VerifyCodeTypeChangePassword);
    typeCode(code);
    auto* change = waitForTop<KOChangePwdVC>();
    ASSERT_TRUE(change);
    QTest::keyClicks(change->operatePhoneView()->mobileTextFl(), QStringLiteral("changed1"));
    TipRecorder tips;
    change->operatePhoneView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return tips.saw(QStringLiteral("密码修改设置成功")); }));
    ASSERT_TRUE(settle([&] { return top() == profile; }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// The password changed by keyboard from the profile page: once the change has gone through and
// its pages have closed, the focus with its ring is on "修改密码", the row that opened them.
TEST_F(AccountProfilePages, AfterAPasswordChangeByKeyboardTheFocusIsOnItsRowAgain) {
    auto* account = qobject_cast<KOInfosEditController*>(profile);
    ASSERT_TRUE(account);
    KTWindow* window = AppDelegate::shared()->window();
    QApplication::setActiveWindow(window);
    KTTableViewCell* row = account->tableView()->cellForRow({1, 1});
    ASSERT_TRUE(row);
    for (int i = 0; i < 12 && QApplication::focusWidget() != row; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    auto* show = waitForTop<KOChangePwdShowVC>();
    ASSERT_TRUE(show);
    show->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    typeCode(code);
    auto* change = waitForTop<KOChangePwdVC>();
    ASSERT_TRUE(change);
    QTest::keyClicks(change->operatePhoneView()->mobileTextFl(), QStringLiteral("changed1"));
    change->operatePhoneView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return top() == profile; }));
    // The page's move in is over.
    clock->advance(800);
    QApplication::processEvents();
    // The list may have handed its rows to other cells meanwhile: the row is the one in its place.
    row = account->tableView()->cellForRow({1, 1});
    ASSERT_TRUE(row);
    EXPECT_EQ(QApplication::focusWidget(), row)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, row));
}

// Left by Escape from "退出登录" and opened again, the profile page is a new visit: the focus starts
// on the page, never on the sign-out button where the last visit ended.
TEST_F(AccountProfilePages, OpenedAgainTheProfilePageDoesNotStartOnSignOut) {
    KTWindow* window = AppDelegate::shared()->window();
    QApplication::setActiveWindow(window);
    auto* account = qobject_cast<KOInfosEditController*>(profile);
    ASSERT_TRUE(account);
    KTTableViewCell* signOut = account->tableView()->cellForRow({2, 0});
    ASSERT_TRUE(signOut);
    for (int i = 0; i < 20 && QApplication::focusWidget() != signOut; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), signOut);
    KTTestSupport::pressKey(window, Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    clock->advance(800);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KTViewController* again = KOPageFactory::create(QStringLiteral("KOInfosEditController"));
    nav()->pushViewController(again, true);
    ASSERT_TRUE(settle([&] { return top() == again; }));
    clock->advance(800);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && again->view()->isAncestorOf(focus)) << KTTestSupport::describe(focus).toStdString();
    auto* againAccount = qobject_cast<KOInfosEditController*>(again);
    ASSERT_TRUE(againAccount);
    EXPECT_NE(focus, againAccount->tableView()->cellForRow({2, 0}))
        << KTTestSupport::describe(focus).toStdString();
    EXPECT_TRUE(focus->isVisible());
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, focus));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

TEST_F(AccountProfilePages, APhoneChangeStoresTheNewNumberAndToken) {
    const QString oldToken = KOUserInfo::userInfo()->token();
    auto* change = new KOChangeBindPhoneVC;
    nav()->pushViewController(change, false);
    settle([&] { return top() == change; });
    QTest::keyClicks(change->operatePhoneView()->mobileTextFl(), QStringLiteral("13811000008"));
    change->operatePhoneView()->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->msgType(), VerifyCodeTypeChangePhone);
    // The account's own number stays in the session until the change succeeds.
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), QStringLiteral("13811000007"));
    typeCode(code);
    ASSERT_TRUE(settle([&] { return top() == profile; }));
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), QStringLiteral("13811000008"));
    EXPECT_NE(KOUserInfo::userInfo()->token(), oldToken);
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// Moving the account to the number it already has is told so, not "bound to another account",
// and sends no code.
TEST_F(AccountProfilePages, ThePhoneCannotBeChangedToTheAccountsOwnNumber) {
    auto* change = new KOChangeBindPhoneVC;
    nav()->pushViewController(change, false);
    settle([&] { return top() == change; });
    const QString own = KOUserInfo::userInfo()->phone();
    ASSERT_EQ(own, QStringLiteral("13811000007"));
    const QString codeBefore = AccountTestbed::lastCode(own);
    TipRecorder tips;
    QTest::keyClicks(change->operatePhoneView()->mobileTextFl(), own);
    change->operatePhoneView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return tips.saw(QStringLiteral("新手机号与当前手机号相同")); }));
    EXPECT_EQ(top(), change);
    EXPECT_EQ(AccountTestbed::lastCode(own), codeBefore) << "no code is sent";
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), own);
}

TEST_F(AccountProfilePages, ANewNumberSubmittedAgainWithinSixtySecondsContinuesTheCountdown) {
    const QString newPhone = QStringLiteral("13811000015");
    auto* change = new KOChangeBindPhoneVC;
    nav()->pushViewController(change, false);
    settle([&] { return top() == change; });
    QTest::keyClicks(change->operatePhoneView()->mobileTextFl(), newPhone);
    change->operatePhoneView()->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->timer(), 60);
    const QString sent = AccountTestbed::lastCode(newPhone);
    ASSERT_EQ(sent.size(), 6);

    nav()->popViewController(false);
    ASSERT_TRUE(settle([&] {
        return top() == change &&
               change->operatePhoneView()->loginBtn()->title() == QStringLiteral("获取验证码");
    }));
    clock->advance(15000);
    change->operatePhoneView()->loginBtn()->click();
    auto* again = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isOverTime());
    EXPECT_NEAR(again->overTime(), 45, 1);
    EXPECT_EQ(again->phoneStr(), newPhone);
    EXPECT_EQ(AccountTestbed::lastCode(newPhone), sent);
    // The account's own number is untouched.
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), QStringLiteral("13811000007"));
}

TEST_F(AccountPages, EachOutsideAccountWithoutAPhoneOpensTheBindingPageForItsKind) {
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    struct Case {
        int tag;
        int loginType;
    };
    const Case cases[] = {{KOThirdLoginBtnView::TagQQ, 2}, {KOThirdLoginBtnView::TagApple, 3}};
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loginType);
        const QString openId = QStringLiteral("open-%1").arg(c.loginType);
        KOSignInProvider::setGrantedOpenId(openId);
        KTButton* button = c.tag == KOThirdLoginBtnView::TagQQ ? login->thirdLogView()->qqBtn()
                                                               : login->thirdLogView()->appleBtn();
        button->click();
        auto* bind = waitForTop<KOBindPhoneNumVC>();
        ASSERT_TRUE(bind);
        EXPECT_EQ(bind->loginType(), c.loginType);
        // The QQ open id and the Apple user identifier are the proof sent to the service.
        EXPECT_EQ(bind->third_code(), openId);
        nav()->popToRootViewController(false);
        settle([&] { return top() == login; });
    }
}

TEST_F(AccountProfilePages, ANumberOfAnotherAccountIsRefusedWithTheDialog) {
    // The number of another account (made without touching this phone's session).
    const QString token = KOUserInfo::userInfo()->token();
    signInOnAnotherPhone(QStringLiteral("13811000009"));
    KOUserInfo::userInfo()->setToken(token);
    auto* change = new KOChangeBindPhoneVC;
    nav()->pushViewController(change, false);
    settle([&] { return top() == change; });
    QTest::keyClicks(change->operatePhoneView()->mobileTextFl(), QStringLiteral("13811000009"));
    change->operatePhoneView()->loginBtn()->click();
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QStringLiteral("手机号已绑定其他账号，请登录该账号解绑后重试"));
    EXPECT_EQ(alert()->destructiveTitle(), QStringLiteral("知道了"));
    EXPECT_EQ(top(), change);
    EXPECT_EQ(change->operatePhoneView()->loginBtn()->title(), QStringLiteral("获取验证码"));
}

TEST_F(AccountPages, ResendAfterTheWaitSendsANewCodeAndStartsAnotherMinute) {
    const QString phone = QStringLiteral("13811000010");
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    QTest::keyClicks(login->phoneLogView()->mobileTextFl(), phone);
    login->phoneLogView()->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    const QString first = AccountTestbed::lastCode(phone);
    clock->advance(60000);
    ASSERT_TRUE(code->getCodeBtn()->isEnabled());
    QTest::keyClicks(code->verCodeView()->textView(), QStringLiteral("12"));
    code->getCodeBtn()->click();
    // The entry starts over at once; the wait restarts when the code has gone.
    EXPECT_TRUE(code->verCodeView()->textView()->text().isEmpty());
    ASSERT_TRUE(settle([&] { return !code->getCodeBtn()->isEnabled(); }));
    EXPECT_GE(code->timer(), 59);
    EXPECT_NE(AccountTestbed::lastCode(phone), first);
    EXPECT_GE(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin).value_or(0), 59);
}

// The keyboard goes to the code boxes as soon as the page is in front, and again after a resend
// has cleared them: nothing has to be tapped before the digits are typed.
TEST_F(AccountPages, TheCodePageTakesTypingWithoutATapOnTheBoxes) {
    const QString phone = QStringLiteral("13811000013");
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    QTest::keyClicks(login->phoneLogView()->mobileTextFl(), phone);
    login->phoneLogView()->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_EQ(typedInto, code->verCodeView()->textView());
    QTest::keyClicks(typedInto, QStringLiteral("12"));
    const QList<KOVerCodeBox*>& boxes = code->verCodeView()->viewArr();
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_EQ(boxes.at(0)->digit(), QStringLiteral("1"));
    EXPECT_EQ(boxes.at(1)->digit(), QStringLiteral("2"));
    EXPECT_TRUE(boxes.at(2)->isCursorShown());

    clock->advance(60000);
    ASSERT_TRUE(code->getCodeBtn()->isEnabled());
    code->getCodeBtn()->click();
    ASSERT_TRUE(settle([&] { return !code->getCodeBtn()->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), code->verCodeView()->textView());
    QTest::keyClicks(QApplication::focusWidget(), AccountTestbed::lastCode(phone));
    ASSERT_TRUE(settle([&] { return pageClass(top()) == QStringLiteral("KOBindPreviewViewController"); }));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// A wrong code is told in the app's language: the cloud answers in the language each request
// names, and the page shows that text as it came, over none of what the user is reading: the
// title, the number, the code and the countdown to a new one stay in sight, in a longer language's
// two lines too.
TEST_F(AccountPages, AWrongCodeIsToldInTheAppsLanguage) {
    const struct {
        QString language, phone, told;
    } cases[] = {
        {"zh_CN", "13811063001", QStringLiteral("验证码错误或已过期")},
        {"en_US", "13811063002", QStringLiteral("Incorrect or expired verification code")},
        {"es_US", "13811063003", QStringLiteral("Código de verificación incorrecto o caducado")},
    };
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    ASSERT_TRUE(login);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), c.language);
        KTLocalization::reload();
        login->phoneLogView()->mobileTextFl()->clear();
        QTest::keyClicks(login->phoneLogView()->mobileTextFl(), c.phone);
        login->phoneLogView()->loginBtn()->click();
        auto* code = waitForTop<KOInputVerificationCodeVC>();
        ASSERT_TRUE(code);
        const QString right = AccountTestbed::lastCode(c.phone);
        ASSERT_EQ(right.size(), 6);
        QTest::keyClicks(code->verCodeView()->textView(), right == QStringLiteral("000000")
                                                              ? QStringLiteral("111111")
                                                              : QStringLiteral("000000"));
        ASSERT_TRUE(settle([&] { return !visibleToastText().isEmpty(); }));
        EXPECT_EQ(visibleToastText(), c.told);
        EXPECT_FALSE(KOUserInfo::isLogin());
        EXPECT_EQ(top(), code);

        QWidget* window = KTWindow::keyWindow();
        KOProgressHUD* hud = KOProgressHUD::HUDForView(window);
        ASSERT_TRUE(hud);
        const QRect tip(hud->mapTo(window, hud->bezelFrame().topLeft()), hud->bezelFrame().size());
        EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(tip)) << "the tip is whole on the window";
        ASSERT_TRUE(code->getCodeBtn()->isVisible());
        EXPECT_EQ(code->getCodeBtn()->currentTitle(),
                  KTFormat::string(KOLocalized(QStringLiteral("重新发送(%ds)")), {code->timer()}));
        const QList<QPair<const char*, QWidget*>> read = {{"title", code->titleLb()},
                                                          {"number", code->subTitleLb()},
                                                          {"code", code->verCodeView()},
                                                          {"countdown", code->getCodeBtn()}};
        for (const auto& [what, widget] : read) {
            ASSERT_TRUE(widget && widget->isVisible()) << what;
            const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
            EXPECT_FALSE(tip.intersects(shown)) << what << ": the tip lies over it";
            // And the user sees it, not the tip, where it is.
            QWidget* seen = topmostDrawnAt(window, shown.center());
            // (The tip's layer spans the window and lets everything through: its panel is what hides.)
            QWidget* panel = hud->bezelView();
            EXPECT_FALSE(seen == panel || panel->isAncestorOf(seen)) << what << ": the tip is drawn there";
        }
        nav()->popToRootViewController(false);
        ASSERT_TRUE(settle([&] { return top() == login && visibleToastText().isEmpty(); }));
    }
}

TEST_F(AccountPages, WithoutANetworkTheAlertShowsAndNothingIsSent) {
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    QTest::keyClicks(login->phoneLogView()->mobileTextFl(), QStringLiteral("13811000011"));
    login->phoneLogView()->loginBtn()->click();
    settle([&] { return alert() != nullptr; });
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), QStringLiteral("检测到当前网络未打开"));
    EXPECT_FALSE(login->phoneLogView()->loginBtn()->isSpinning());
    EXPECT_TRUE(AccountTestbed::lastCode(QStringLiteral("13811000011")).isEmpty());
    EXPECT_EQ(top(), login);
}

// The network goes while a password sign-in is out, and the published status says so before the
// monitor does: the fall-back to a code meets the alert, and the login button is ready again.
TEST_F(AccountPages, APasswordSignInThatFallsBackToACodeWithoutANetworkLeavesTheButtonReady) {
    const QString phone = QStringLiteral("13811000022"); // no account yet: answered 60011
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    login->phoneLogView()->switchBtn()->click();
    auto* pwdPage = waitForTop<KOPasswordLoginVC>();
    ASSERT_TRUE(pwdPage);
    ASSERT_TRUE(settle([&] { return KONetworkStatus::value() == NetworkStatusWiFi; }));
    KOPwdLoginView* form = pwdPage->pwdLogView();
    QTest::keyClicks(form->mobileTextFl(), phone);
    QTest::keyClicks(form->pwdTextFl(), QStringLiteral("secret12"));
    RecordingSentPaths recording;
    form->loginBtn()->click();
    ASSERT_TRUE(form->loginBtn()->isSpinning());
    ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusNotReachable);
    ASSERT_TRUE(KTReachability::shared().isReachable());
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QStringLiteral("检测到当前网络未打开"));
    // The sign-in went out; the code request did not.
    EXPECT_TRUE(SentPaths::paths().contains(QStringLiteral("/v1.0/users/login-by-pwd")));
    EXPECT_FALSE(SentPaths::paths().contains(QStringLiteral("/v1.0/users/code/send-mobile-code")));
    EXPECT_FALSE(form->loginBtn()->isSpinning());
    EXPECT_TRUE(form->loginBtn()->isUserInteractionEnabled());
    EXPECT_EQ(form->loginBtn()->title(), QStringLiteral("登录"));
    EXPECT_TRUE(AccountTestbed::lastCode(phone).isEmpty());
    EXPECT_EQ(top(), pwdPage);
}

TEST_F(AccountPages, DecliningTheTakeOverKeepsTheCodePageAndSignsNobodyIn) {
    const QString phone = QStringLiteral("13811000012");
    signInOnAnotherPhone(phone);
    KOUserInfo::userInfo()->setToken(QString());
    auto* login = qobject_cast<KOInputPhoneNumVC*>(nav()->rootViewController());
    // An account without a password: the password page continues as a code login.
    login->phoneLogView()->switchBtn()->click();
    auto* pwdPage = waitForTop<KOPasswordLoginVC>();
    ASSERT_TRUE(pwdPage);
    QTest::keyClicks(pwdPage->pwdLogView()->mobileTextFl(), phone);
    QTest::keyClicks(pwdPage->pwdLogView()->pwdTextFl(), QStringLiteral("secret12"));
    pwdPage->pwdLogView()->loginBtn()->click();
    auto* code = waitForTop<KOInputVerificationCodeVC>();
    ASSERT_TRUE(code);
    typeCode(code);
    ASSERT_TRUE(settle([&] { return alert() != nullptr; }));
    alert()->dismissTapped();
    settle([&] { return alert() == nullptr; });
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(top(), code);
}
