// The personal centre's account pages against the local testbed cloud: linked accounts, nickname
// and avatar, signing out.
#include "SignedInTestbedFixture.h"

#include "account/KPAutoLoginManager.h"
#include "mine/KOInfosAssociatedCell.h"
#include "mine/KOInfosAssociatedController.h"
#include "mine/KOInfosEditCell.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOInfosEditNameController.h"
#include "mine/KOInfosEditViewModel.h"
#include "mine/KOMineViewController.h"
#include "mine/KOMineViewModel.h"
#include "session/KOAccountRequests.h"
#include "session/KOLanguageViewModel.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOOutsideServices.h"
#include "session/KOServerEnvironment.h"
#include "session/KOServiceKeys.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTImageView.h>
#include <KTKeyboard.h>
#include <KTNavigationController.h>
#include <KTTextField.h>
#include <KTView.h>
#include <KTWindow.h>
#include <TestKeyboardWalk.h>
#include <TestShownText.h>
#include <TestSupport.h>
#include <TestTips.h>
#include <TestbedCloud.h>

#include <QPushButton>

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

class AccountProfileTestbed : public SignedInTestbed {
protected:
    // The app's animations and short delays run their course on the clock.
    void settle(int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock->advance(50);
            QApplication::processEvents();
        }
    }
    // A finger on w where it shows: what it meets there must be w or in it.
    static void press(QWidget* w) {
        ASSERT_TRUE(w);
        QWidget* window = w->window();
        const QPoint at = w->mapTo(window, w->rect().center());
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under && (under == w || w->isAncestorOf(under)))
            << KTTestSupport::describe(under).toStdString();
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, at));
    }
};

TEST_F(AccountProfileTestbed, LinkedAccountsAreListedAndUnlinked) {
    KOMineViewModel vm;
    bool none = false;
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    EXPECT_TRUE(vm.hasAssociatedInfos());
    EXPECT_TRUE(vm.associatedInfos().isEmpty());

    ASSERT_TRUE(linkOutsideAccount(QStringLiteral("qq-open-1"), ThirdLoginTypeQQ));
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    ASSERT_EQ(vm.associatedInfos().size(), 1);
    EXPECT_EQ(vm.associatedInfos().first().value(QStringLiteral("third_type")).toInt(), 1);

    int unlinked = -1;
    ASSERT_TRUE(run(vm.unassociatedInfoCommand(), 1, &unlinked));
    EXPECT_EQ(unlinked, 1);
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    EXPECT_TRUE(vm.associatedInfos().isEmpty());
}

TEST_F(AccountProfileTestbed, NicknameAndAvatarChangeOnTheServer) {
    KOInfosEditViewModel vm;
    bool saved = false;
    ASSERT_TRUE(run(vm.modifyNickNameCommand(), QStringLiteral("   "), &saved));
    // A wide photo: blue bands either side of its middle square, and a black square of a fifth
    // of the height in the centre. The avatar keeps the middle square unstretched.
    KOUploadedPhoto photo;
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    {
        QPainter p(&big);
        p.fillRect(500, 0, 2000, 2000, QColor(0xFF, 0x7A, 0x2F));
        p.fillRect(1300, 800, 400, 400, Qt::black);
    }
    ASSERT_TRUE(run(vm.uploadUserPhotoCommand(), big, &photo));
    ASSERT_EQ(photo.image.size(), QSize(120, 120));
    EXPECT_FALSE(photo.address.isEmpty());
    int darkColumns = 0;
    int darkRows = 0;
    for (int i = 0; i < 120; ++i) {
        darkColumns += qGray(photo.image.pixel(i, 60)) < 40 ? 1 : 0;
        darkRows += qGray(photo.image.pixel(60, i)) < 40 ? 1 : 0;
    }
    // 400 of 2000 points: 24 of 120, the same across as down.
    EXPECT_NEAR(darkColumns, 24, 2);
    EXPECT_NEAR(darkRows, 24, 2);
    for (const QPoint corner : {QPoint(1, 1), QPoint(118, 1), QPoint(1, 118), QPoint(118, 118)})
        EXPECT_GT(qRed(photo.image.pixel(corner)), 200) << "no band is left at " << corner.x();

    int calls = 0;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool, bool, bool, const QString&, const QString&) { ++calls; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    EXPECT_EQ(KOUserInfo::userInfo()->nick_name(), QStringLiteral("   "));
    EXPECT_EQ(KOUserInfo::userInfo()->photo(), photo.address);
}

namespace {
// The alert card shown last on any window.
KPAlertView* shownAlert() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const auto cards = top->findChildren<KPAlertView*>();
        if (!cards.isEmpty())
            return cards.last();
    }
    return nullptr;
}
QString rootClass(KTViewController* root) {
    auto* nav = qobject_cast<KTNavigationController*>(root);
    return nav ? KOPageFactory::classNameOf(nav->rootViewController()) : KOPageFactory::classNameOf(root);
}
} // namespace

TEST_F(AccountProfileTestbed, AccountPageChangesTheAvatarAndSignsOut) {
    auto* page = new KOInfosEditController(
        [](bool camera, QWidget*, std::function<void(const QImage&)> picked, KOInfosEditController::Refused) {
            EXPECT_FALSE(camera);
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(QColor(0x1F, 0x1F, 0x1F));
            picked(image);
        });
    AppDelegate::shared()->window()->setRootViewController(new KONavigationController(page));
    clock->advance(500);
    QApplication::processEvents();
    page->pickImage(false);
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::userInfo()->photo().isEmpty(); }));
    ASSERT_TRUE(page->cellPictureView());
    EXPECT_TRUE(page->cellPictureView()->hasImage());
    // The new address is kept for the next start.
    const QString address = KOUserInfo::userInfo()->photo();
    KOUserInfo::restoreShared();
    EXPECT_EQ(KOUserInfo::userInfo()->photo(), address);

    // "取消" sends nothing and keeps the session.
    page->showLogoutConfirmation();
    KPAlertView* alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->dismissTapped();
    clock->advance(500);
    QApplication::processEvents();
    EXPECT_TRUE(KOUserInfo::isLogin());

    page->showLogoutConfirmation();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->destructiveTapped();
    clock->advance(500);
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::isLogin(); }));
    QApplication::processEvents();
    EXPECT_EQ(rootClass(root()), QStringLiteral("KOInputPhoneNumVC"));
}

// "退出登录" and "确定" while the cloud says nothing: the phone stays signed in on the account page
// and says why, for the session is still valid at the cloud. Once the cloud answers, the same
// presses sign out here and there.
TEST_F(AccountProfileTestbed, SigningOutWhileTheCloudDoesNotAnswerKeepsTheSessionAndThePage) {
    KTWindow* window = AppDelegate::shared()->window();
    auto* account = new KOInfosEditController;
    auto* nav = new KONavigationController(account);
    window->setRootViewController(nav);
    settle(500);
    const auto signOutByHand = [&] {
        press(KTTestSupport::rowShowing(account->view(), QStringLiteral("退出登录")));
        settle(500);
        KPAlertView* alert = shownAlert();
        ASSERT_TRUE(alert && alert->isVisible());
        EXPECT_EQ(alert->title(), QStringLiteral("是否确定退出登录？"));
        ASSERT_TRUE(alert->destructiveButton());
        EXPECT_EQ(alert->destructiveButton()->currentTitle(), QStringLiteral("确定"));
        press(alert->destructiveButton());
        settle(500);
    };
    const QString token = KOUserInfo::userInfo()->token();
    struct ResumeCloud {
        ~ResumeCloud() { TestbedCloud::resume(); }
    } resumeAtEnd;
    ASSERT_TRUE(TestbedCloud::pause());
    TipRecorder tips;
    signOutByHand();
    // The request waits out its 10 s: signed in meanwhile, on the page, under its spinner.
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(root(), nav);
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(account->view());
    EXPECT_TRUE(spinner && spinner->isVisible());
    for (int waited = 0; waited < 30000 && !tips.saw(QStringLiteral("网络连接失败")); waited += 500)
        settle(500);
    EXPECT_TRUE(tips.saw(QStringLiteral("网络连接失败"))) << tips.texts().join('|').toStdString();
    settle(2500);
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->token(), token);
    EXPECT_TRUE(KTUserDefaults::standard().contains(QStringLiteral("KOUserInfo")));
    EXPECT_EQ(root(), nav);
    EXPECT_EQ(nav->topViewController(), account);
    EXPECT_FALSE(tips.saw(QStringLiteral("用户登录超时")));
    spinner = KOProgressHUD::HUDForView(account->view());
    EXPECT_FALSE(spinner && spinner->isVisible());
    QWidget* row = KTTestSupport::rowShowing(account->view(), QStringLiteral("退出登录"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(KTTestSupport::isOnTop(row)) << "the row takes the next press";

    // The cloud answers again: the same presses sign out, here and at the cloud.
    ASSERT_TRUE(TestbedCloud::resume());
    signOutByHand();
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [] { return !KOUserInfo::isLogin(); }));
    settle(500);
    EXPECT_EQ(rootClass(root()), QStringLiteral("KOInputPhoneNumVC"));
    auto infos = std::make_shared<KOGetuserInfoRequest>();
    infos->setRequestHeader({{QStringLiteral("token"), token}});
    EXPECT_FALSE(send(infos).isSuccess()) << "the session ended at the cloud too";
}

TEST_F(AccountProfileTestbed, LinkedAccountsPageLinksAndUnlinksQQ) {
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, true);
    auto* page = new KOInfosAssociatedController;
    AppDelegate::shared()->window()->setRootViewController(new KONavigationController(page));
    QApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->hasAssociatedInfos(); }));
    EXPECT_FALSE(page->isLinked(1));
    EXPECT_EQ(page->tableView()->numberOfRows(0), 3);

    auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isBindSelected());
    cell->bindBtn()->click();
    clock->advance(10);  // the sign-in answers
    clock->advance(600); // the link request follows half a second later
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isLinked(1); }));
    QApplication::processEvents();
    cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 1}));
    EXPECT_TRUE(cell->isBindSelected());

    // On: a tap asks first, and "取消" keeps the link.
    cell->bindBtn()->click();
    KPAlertView* alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->dismissTapped();
    clock->advance(500);
    EXPECT_TRUE(page->isLinked(1));
    cell->bindBtn()->click();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->destructiveTapped();
    clock->advance(500);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isLinked(1); }));
    KOSignInProvider::resetForTesting();
}

TEST_F(AccountProfileTestbed, LinkedAccountsPageLinksWechatOnlyWithItsOwnRequestsAnswer) {
    allowWarning(QStringLiteral("[account] WeChat answer refused"));
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindWeChat, true);
    KOSignInProvider::setGrantedOpenId(QStringLiteral("wx-linked-page"));
    // WeChat answers through its callback address, which comes back first. On the first try the
    // address carries another request's state, as a replayed or forged answer would.
    bool replay = true;
    KOSignInProvider::setUrlRouter([&](const QUrl& url) {
        QUrl answer = url;
        if (replay) {
            QUrlQuery query(url);
            query.removeAllQueryItems(QStringLiteral("state"));
            query.addQueryItem(QStringLiteral("state"), KPAutoLoginManager::WechatState);
            answer.setQuery(query);
        }
        return KPAutoLoginManager::checkWechatAutoURL(answer, {});
    });
    auto* page = new KOInfosAssociatedController;
    AppDelegate::shared()->window()->setRootViewController(new KONavigationController(page));
    QApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->hasAssociatedInfos(); }));
    ASSERT_FALSE(page->isLinked(0));
    auto tip = [] {
        KOProgressHUD* hud = KOProgressHUD::HUDForView(KOWindowCate::mainWindow());
        return hud && hud->isVisible() ? hud->label()->text() : QString();
    };

    auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    cell->bindBtn()->click();
    clock->advance(10); // the sign-in answers
    EXPECT_EQ(tip(), QStringLiteral("用户授权失败"));
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(page->view());
    EXPECT_FALSE(spinner && spinner->isVisible()) << "nothing is sent";
    EXPECT_FALSE(KPAutoLoginManager::sharedManager()->hasPendingWechatReceiver());

    // Its own answer links the account.
    replay = false;
    cell->bindBtn()->click();
    clock->advance(10);
    clock->advance(600); // the link request follows half a second later
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isLinked(0); }));
    QApplication::processEvents();
    cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 0}));
    EXPECT_TRUE(cell->isBindSelected());
    KOSignInProvider::resetForTesting();
    KOWeChatApi::resetForTesting();
}

// The two answers of the link request that the page handles itself: the outside account belongs
// to another user (60008), and the service asks before it takes the account over (60015).
TEST_F(AccountProfileTestbed, LinkedAccountsPageAnswersAnAccountOfAnotherUserAndAsksBeforeTakingOver) {
    // A QQ account linked to the account signed in first; then another account signs in.
    ASSERT_TRUE(linkOutsideAccount(QStringLiteral("qq-taken"), ThirdLoginTypeQQ));
    signInFresh();

    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, true);
    KOSignInProvider::setGrantedOpenId(QStringLiteral("qq-taken"));
    auto* page = new KOInfosAssociatedController;
    AppDelegate::shared()->window()->setRootViewController(new KONavigationController(page));
    QApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->hasAssociatedInfos(); }));
    auto tapQQ = [&] {
        auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 1}));
        ASSERT_TRUE(cell);
        cell->bindBtn()->click();
        clock->advance(10);  // the sign-in answers
        clock->advance(600); // the link request follows half a second later
    };
    auto spinning = [&] {
        KOProgressHUD* spinner = KOProgressHUD::HUDForView(page->view());
        return spinner && spinner->isVisible();
    };

    // 60008: the one-button alert that names the service; nothing is linked.
    tapQQ();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return shownAlert() != nullptr; }));
    KPAlertView* alert = shownAlert();
    EXPECT_TRUE(alert->title().isEmpty());
    EXPECT_EQ(alert->message(), QStringLiteral("QQ已绑定其他账号,登录该账号解绑后重试"));
    EXPECT_EQ(QStringList({alert->cancelTitle(), alert->destructiveTitle()}).join(QString()),
              QStringLiteral("知道了"));
    EXPECT_FALSE(spinning());
    alert->dismissTapped();
    clock->advance(500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shownAlert(), nullptr);
    EXPECT_FALSE(page->isLinked(1));

    // 60015: asked first; "确定" sends the link again, confirmed, and the account is linked.
    auto confirmFirst = [&](const QString& path) {
        const QJsonObject answer{
            {"path", path}, {"code", 60015}, {"msg", QStringLiteral("您的账号已在其他设备登录")}};
        return control(QStringLiteral("/testbed/confirm-first"), RequestMethodPost, answer).isSuccess();
    };
    ASSERT_TRUE(confirmFirst(QStringLiteral("/app/v1.0/users/third/bind-third")));
    KOSignInProvider::setGrantedOpenId(QStringLiteral("qq-mine"));
    tapQQ();
    const bool asked = KTTestSupport::waitUntil([] { return shownAlert() != nullptr; });
    alert = shownAlert();
    if (asked) {
        EXPECT_EQ(alert->title(), QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？"));
        EXPECT_EQ(alert->destructiveTitle(), QStringLiteral("确定"));
        EXPECT_FALSE(page->isLinked(1));
        alert->destructiveTapped();
        clock->advance(500); // the alert goes, then its action runs
    }
    const bool linkedHere = KTTestSupport::waitUntil([&] { return page->isLinked(1); });
    EXPECT_TRUE(confirmFirst(QString()));
    ASSERT_TRUE(asked);
    EXPECT_TRUE(linkedHere);
    KOSignInProvider::resetForTesting();
}

namespace {
QStringList* g_linkConsole = nullptr;
QtMessageHandler g_linkPreviousHandler = nullptr;
void captureLinkConsole(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_linkConsole)
        g_linkConsole->append(message);
    // The fixture still hears every line (it fails a case on an unexpected warning).
    if (g_linkPreviousHandler)
        g_linkPreviousHandler(type, context, message);
}
} // namespace

// A switch of the list starts its service's sign-in only when the service can take it: WeChat or
// QQ missing shows the tip that asks to install it and asks for nothing. Sign in with Apple needs
// no app of its own, so its switch shows no such tip. With the app there, the request goes out to
// the service.
TEST_F(AccountProfileTestbed, LinkedAccountsSwitchesAskToInstallAMissingAppAndOtherwiseSendTheRequest) {
    KPAutoLoginManager::sharedManager()->resetForTesting();
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    // The services' answers wait on the clock, which each case moves only after its checks.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerCancel);
    auto* page = new KOInfosAssociatedController;
    KTWindow* window = AppDelegate::shared()->window();
    window->setRootViewController(new KONavigationController(page));
    QApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->hasAssociatedInfos(); }));
    clock->advance(500); // the list fades in
    QApplication::processEvents();
    ASSERT_EQ(page->tableView()->numberOfRows(0), 3);

    struct Case {
        int row;
        KOSignInProvider::Kind kind;
        bool installed;
        QString tip;
        QString sent; // what the service was asked for, and the WeChat request's own line
    };
    const Case cases[] = {
        {0, KOSignInProvider::KindWeChat, false, QStringLiteral("未安装\"微信\"，请安装后重试"), QString()},
        {1, KOSignInProvider::KindQQ, false, QStringLiteral("未安装\"QQ\"，请安装后重试"), QString()},
        {2, KOSignInProvider::KindApple, false, QString(), QString()},
        {0, KOSignInProvider::KindWeChat, true, QString(),
         QStringLiteral("[signin] WeChat sign-in asked for: snsapi_userinfo|[account] sendAuthReq YES")},
        {1, KOSignInProvider::KindQQ, true, QString(),
         QStringLiteral("[signin] QQ sign-in asked for: get_simple_userinfo")},
        {2, KOSignInProvider::KindApple, true, QString(),
         QStringLiteral("[signin] Apple sign-in asked for: name, email")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << (c.installed ? " installed" : " missing"));
        ASSERT_EQ(shownTips(), QStringList());
        KOSignInProvider::setInstalled(c.kind, c.installed);
        // The row's switch where the person sees it.
        auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, c.row}));
        ASSERT_TRUE(cell);
        QPushButton* button = cell->bindBtn();
        ASSERT_FALSE(cell->isBindSelected());
        const QPoint spot = button->mapTo(window, button->rect().center());
        QWidget* hit = window->childAt(spot);
        ASSERT_TRUE(hit == button || (hit && button->isAncestorOf(hit)))
            << (hit ? hit->metaObject()->className() : "nothing");
        ASSERT_TRUE(hit->isVisible());

        QStringList console;
        g_linkConsole = &console;
        g_linkPreviousHandler = qInstallMessageHandler(captureLinkConsole);
        const QPoint local = hit->mapFrom(window, spot);
        QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, local);
        QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, local);
        QApplication::processEvents();
        qInstallMessageHandler(g_linkPreviousHandler);
        g_linkConsole = nullptr;
        g_linkPreviousHandler = nullptr;

        EXPECT_EQ(shownTips().join(QLatin1Char('|')).toStdString(),
                  c.tip.isEmpty() ? std::string() : c.tip.toStdString());
        QStringList sent = console.filter(QStringLiteral("sign-in asked for"));
        sent += console.filter(QStringLiteral("sendAuthReq"));
        EXPECT_EQ(sent.join(QLatin1Char('|')).toStdString(), c.sent.toStdString());
        KOProgressHUD* spinner = KOProgressHUD::HUDForView(page->view());
        EXPECT_FALSE(spinner && spinner->isVisible());

        // The tip goes, and the service's cancel is heard before the next row.
        clock->advance(5000);
        QApplication::processEvents();
        KOSignInProvider::setInstalled(c.kind, true);
    }
    KPAutoLoginManager::sharedManager()->resetForTesting();
    KOSignInProvider::resetForTesting();
    KOWeChatApi::resetForTesting();
}

// WeChat and QQ are linked, and the first list fails: the page cannot tell which switch is on, so
// it shows none until it is opened again, whatever the cloud does meanwhile.
TEST_F(AccountProfileTestbed, LinkedAccountsWhoseListFailedShowNoSwitchUntilThePageIsOpenedAgain) {
    ASSERT_TRUE(linkOutsideAccount(QStringLiteral("wx-list-fails"), ThirdLoginTypeWeChat));
    ASSERT_TRUE(linkOutsideAccount(QStringLiteral("qq-list-fails"), ThirdLoginTypeQQ));
    KTWindow* window = AppDelegate::shared()->window();
    auto* account = new KOInfosEditController;
    auto* nav = new KONavigationController(account);
    window->setRootViewController(nav);
    settle(500);
    // The linked-accounts page in front, opened as the person opens it from the account page.
    const auto openPage = [&]() -> KOInfosAssociatedController* {
        press(KTTestSupport::rowShowing(account->view(), QStringLiteral("第三方账号绑定")));
        settle(KTNavigationController::SlideDuration + 100);
        return qobject_cast<KOInfosAssociatedController*>(nav->topViewController());
    };
    // The switches a person sees: in a shown row of a list that is not faded out.
    const auto shownSwitches = [&](KOInfosAssociatedController* page) {
        QList<KOInfosAssociatedCell*> out;
        if (!page->tableView()->isVisible() || KTView::alpha(page->tableView()) == 0)
            return out;
        for (auto* cell : page->tableView()->findChildren<KOInfosAssociatedCell*>())
            if (cell->isVisible() && cell->bindBtn()->isVisible())
                out << cell;
        return out;
    };
    // Whether the list's place on screen shows the page's background alone.
    const auto listPlaceIsBare = [&](KOInfosAssociatedController* page) {
        const QRect place(page->tableView()->mapTo(window, QPoint(0, 0)), page->tableView()->size());
        const QImage shot = window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                if (QColor(shot.pixel(x, y)) != QColor(245, 246, 248))
                    return false;
        return true;
    };

    struct Case {
        const char* name;
        std::function<void()> fail;
        std::function<void()> mend;
    };
    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    const Case cases[] = {
        {"the cloud not answering", [] { ASSERT_TRUE(TestbedCloud::pause()); },
         [] { ASSERT_TRUE(TestbedCloud::resume()); }},
        {"the cloud out of reach",
         [] {
             KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
         },
         [&] { KPNetworkConfigure::shareInstance()->setGeneralServer(server); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Mend {
            std::function<void()> mend;
            ~Mend() { mend(); }
        } mendAtEnd{c.mend};
        c.fail();
        TipRecorder tips;
        KOInfosAssociatedController* page = openPage();
        ASSERT_TRUE(page);
        // The list's request waits out its 10 s; the spinner shows meanwhile, and no switch.
        EXPECT_TRUE(shownSwitches(page).isEmpty());
        for (int waited = 0; waited < 30000 && page->viewModel()->associatedInfoCommand().executing().value();
             waited += 500)
            settle(500);
        ASSERT_FALSE(page->viewModel()->associatedInfoCommand().executing().value());
        EXPECT_TRUE(tips.saw(QStringLiteral("网络连接失败"))) << tips.texts().join('|').toStdString();
        settle(2500); // the toast goes
        EXPECT_TRUE(shownSwitches(page).isEmpty()) << "a switch that shows a guess";
        EXPECT_TRUE(listPlaceIsBare(page));
        for (QWidget* w : KTTestSupport::pressableControls(window))
            EXPECT_FALSE(page->tableView()->isAncestorOf(w)) << KTTestSupport::describe(w).toStdString();

        // The cloud is back: the page stays as it is until the person opens it again.
        c.mend();
        mendAtEnd.mend = [] {};
        settle(3000);
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_TRUE(shownSwitches(page).isEmpty());
        EXPECT_TRUE(listPlaceIsBare(page));

        // Opened again: WeChat and QQ on, Apple ID off, each switch under the finger.
        KTTestSupport::pressKey(window, Qt::Key_Escape);
        settle(KTNavigationController::SlideDuration + 100);
        ASSERT_EQ(nav->topViewController(), account);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page = openPage();
        ASSERT_TRUE(page);
        ASSERT_TRUE(
            KTTestSupport::waitUntil(*clock, [&] { return page->viewModel()->hasAssociatedInfos(); }));
        settle(1000);
        ASSERT_EQ(shownSwitches(page).size(), 3);
        for (int row = 0; row < 3; ++row) {
            auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, row}));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(KTTestSupport::isOnTop(cell->bindBtn())) << row;
            EXPECT_EQ(cell->isBindSelected(), row < 2) << row;
        }
        KTTestSupport::pressKey(window, Qt::Key_Escape);
        settle(KTNavigationController::SlideDuration + 100);
        ASSERT_EQ(nav->topViewController(), account);
    }
}

TEST_F(AccountProfileTestbed, NicknamePageSavesAndReturnsToTheAccountPage) {
    auto* account = new KOInfosEditController;
    auto* nav = new KONavigationController(account);
    AppDelegate::shared()->window()->setRootViewController(nav);
    QApplication::processEvents();
    auto* page = new KOInfosEditNameController;
    page->setNickName(QStringLiteral("old"));
    QString changed;
    page->changeBlock = [&](const QString& name) { changed = name; };
    nav->pushViewController(page, false);
    QApplication::processEvents();
    page->nickNameTextF()->setText(QStringLiteral("新的昵称"));
    page->clickRightBtn();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed, QStringLiteral("新的昵称"));
    clock->advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(nav->topViewController(), account);
    KOUserInfo::restoreShared();
    EXPECT_EQ(KOUserInfo::userInfo()->nick_name(), QStringLiteral("新的昵称"));
    auto* row = qobject_cast<KOInfosEditCell*>(account->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subLabel()->text(), QStringLiteral("新的昵称"));
}

// Linking by a click on an account's switch and "同意" in the question that follows: once the link
// is made and the list reloads under the focus, the focus is on the switch clicked (QQ's, then
// WeChat's), on top, with the ring at the first key and Return asking about that account; never
// on the switch the reloaded list shows in the cell the clicked one had.
TEST_F(AccountProfileTestbed, LinkedAccountsKeepTheFocusOnTheSwitchClickedAcrossTheReload) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerAsk);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, true);
    KOSignInProvider::setInstalled(KOSignInProvider::KindWeChat, true);
    KOSignInProvider::setUrlRouter(
        [](const QUrl& url) { return KPAutoLoginManager::checkWechatAutoURL(url, {}); });
    KTWindow* window = AppDelegate::shared()->window();
    QApplication::setActiveWindow(window);
    auto* page = new KOInfosAssociatedController;
    window->setRootViewController(new KONavigationController(page));
    QApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->hasAssociatedInfos(); }));
    const auto bindSwitch = [&](int row) -> QWidget* {
        auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, row}));
        return cell ? cell->bindBtn() : nullptr;
    };
    const auto clickOn = [&](QWidget* w) {
        const QPoint at = w->mapTo(window, w->rect().center());
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under && (under == w || w->isAncestorOf(under)))
            << KTTestSupport::describe(under).toStdString();
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, at));
    };
    const auto settle = [&](int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock->advance(50);
            QApplication::processEvents();
        }
    };
    // QQ (row 1), then WeChat (row 0).
    for (int row : {1, 0}) {
        SCOPED_TRACE(row == 1 ? "QQ" : "WeChat");
        ASSERT_FALSE(page->isLinked(row));
        QWidget* toggle = bindSwitch(row);
        ASSERT_TRUE(toggle);
        clickOn(toggle);
        settle(500);
        KPAlertView* alert = shownAlert();
        ASSERT_TRUE(alert && alert->isVisible());
        KTButton* grant = nullptr;
        for (KTButton* b : {alert->cancelButton(), alert->destructiveButton()})
            if (b && b->currentTitle() == QStringLiteral("同意"))
                grant = b;
        ASSERT_TRUE(grant);
        clickOn(grant);
        settle(1000);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] {
            QApplication::processEvents();
            return page->isLinked(row);
        }));
        settle(1500);
        QWidget* now = bindSwitch(row);
        ASSERT_TRUE(now);
        EXPECT_EQ(QApplication::focusWidget(), now)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(now->isVisible() && KTTestSupport::isOnTop(now));
        // The first key shows the ring on it; Return asks whether to unlink that account.
        QWidget* ring = KTKeyboard::of(window)->focusRing();
        if (!ring->isVisible())
            KTTestSupport::pressKey(window, Qt::Key_Return);
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, now));
    }
    KOSignInProvider::resetForTesting();
    KOWeChatApi::resetForTesting();
}
