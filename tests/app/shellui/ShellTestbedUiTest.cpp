// The shell against the local testbed cloud, reached through the environment entry it writes:
// the app starts on the login page, signs in through the account services, binds an oven and
// then shows the four-tab shell on the oven tab.
#include "ShellUiFixture.h"

#include "account/KOLoginBaseViewController.h"
#include "binding/KOBindPreviewViewController.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KONetworkStatus.h"
#include "session/KOServerEnvironment.h"
#include "shell/KOLaunchServices.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPAlertView.h"

#include <KPNetworkModule.h>
#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTButton.h>
#include <KTNavigationController.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString rootPageClass(KTViewController* root) {
    auto* nav = qobject_cast<KTNavigationController*>(root);
    return nav ? KOPageFactory::classNameOf(nav->rootViewController()) : KOPageFactory::classNameOf(root);
}

} // namespace

class ShellTestbedUi : public ShellUiTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN))); }
    static void TearDownTestSuite() { TestbedCloud::stop(); }
    void SetUp() override {
        ShellUiTest::SetUp();
        // The cloud checks the freshness of what the app sends against its own clock.
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
    }

    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    // The text message the cloud "sent", read from its outbox.
    QString lastCode(const QString& phone) {
        auto request = std::make_shared<KPNetworkRequest>();
        QString base = KOServerEnvironment::currentServer();
        base.chop(4); // "/app"
        request->setBaseURL(base);
        request->setRequestURL(QStringLiteral("/testbed/outbox"));
        request->setRequestMethod(RequestMethodGet);
        request->setNormalParams(QJsonObject{{"phone", phone}});
        return send(request).data().toObject().value(QStringLiteral("code")).toString();
    }

    // Asks for a text-message code and signs in with it, through the account requests.
    void signInByCode(const QString& phone) {
        auto code = std::make_shared<KOSendMsgRequest>();
        code->setPhone(phone);
        code->setFlag(1);
        ASSERT_TRUE(send(code).isSuccess());
        auto login = std::make_shared<KOVerCodeLoginRequest>();
        login->setTelephone(phone);
        login->setMobileCode(lastCode(phone));
        const KPNetworkResponse answer = send(login);
        ASSERT_TRUE(answer.isSuccess()) << answer.message().toStdString();
    }

    // Lets the screen's animations run out.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            clock->advance(50);
            flush();
        }
    }

    // The app started anew on the state this run left: the session read back from storage, a
    // new window and start-up.
    void relaunch() {
        AppDelegate::shared()->setWindow(nullptr);
        LaunchHelper::share()->resetForTesting();
        LaunchHelper::share()->installServices(services);
        flush();
        KOUserInfo::restoreShared();
        launch();
    }

    bool loadUser(bool* hasOvens) {
        int calls = 0;
        bool success = false;
        KOLoginModViewModel::getuserInfoCallback([&](bool s, bool, bool h, const QString&, const QString&) {
            ++calls;
            success = s;
            *hasOvens = h;
        });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
        return success;
    }
};

TEST_F(ShellTestbedUi, SignsInBindsAnOvenAndLandsOnTheOvenTab) {
    // The oven tab's device link finds no broker: this suite starts the cloud alone.
    allowWarning(QStringLiteral("[mqtt] connection refused"));
    launch();
    ASSERT_NE(KOServerEnvironment::currentServer(), KOServerEnvironment::productionServer());
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOInputPhoneNumVC"));

    ASSERT_NO_FATAL_FAILURE(signInByCode(QStringLiteral("13900000031")));
    bool hasOvens = true;
    ASSERT_TRUE(loadUser(&hasOvens));
    EXPECT_FALSE(hasOvens);
    LaunchHelper::share()->updateRootViewController();
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOBindPreviewViewController"));

    int bound = 0;
    KOLoginModViewModel::bindDevice(QStringLiteral("bk-7f3a9c41e2d84b06"),
                                    [&](bool s, qint64, const QJsonValue&, const QString& m) {
                                        bound = s ? 1 : -1;
                                        EXPECT_TRUE(s) << m.toStdString();
                                    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }));
    ASSERT_TRUE(loadUser(&hasOvens));
    EXPECT_TRUE(hasOvens);
    LaunchHelper::share()->updateRootViewController();

    auto* tabs = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
    EXPECT_EQ(tabs->viewControllers().size(), 4);
    EXPECT_TRUE(tabs->view()->isVisible());
    EXPECT_EQ(rootPageClass(tabs->selectedViewController()), QStringLiteral("KOControlViewController"));
}

TEST_F(ShellTestbedUi, SigningOutFromTheStartPageLandsOnTheSignInPage) {
    launch();
    auto* nav = qobject_cast<KTNavigationController*>(root());
    ASSERT_TRUE(nav);
    auto* signIn = qobject_cast<KOLoginBaseViewController*>(nav->rootViewController());
    ASSERT_TRUE(signIn);
    // Signed in by a code, then the sign-in page finishes as it does for an account without an
    // oven: the start page goes onto the sign-in page's own stack (no new root).
    ASSERT_NO_FATAL_FAILURE(signInByCode(QStringLiteral("13900000032")));
    signIn->getuserInfoAndDeviceList();
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] {
        return qobject_cast<KOBindPreviewViewController*>(nav->topViewController()) != nullptr;
    }));
    auto* start = qobject_cast<KOBindPreviewViewController*>(nav->topViewController());
    settle();

    // "退出登录", then "确定" on the question, as a person taps them.
    QTest::mouseClick(start->logoutBtn(), Qt::LeftButton);
    auto* question = AppDelegate::shared()->window()->findChild<KPAlertView*>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), QStringLiteral("是否确定退出登录？"));
    QTest::mouseClick(question->destructiveButton(), Qt::LeftButton);
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock,
                                         [&] {
                                             flush();
                                             auto* shown = qobject_cast<KTNavigationController*>(root());
                                             return !KOUserInfo::isLogin() && shown &&
                                                    shown->viewControllers().size() == 1 &&
                                                    KOPageFactory::classNameOf(shown->topViewController()) ==
                                                        QStringLiteral("KOInputPhoneNumVC");
                                         }))
        << "signed in: " << KOUserInfo::isLogin();
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_TRUE(root()->view()->isVisible());
    // The next start shows the sign-in page as well.
    KOUserInfo::restoreShared();
    EXPECT_FALSE(KOUserInfo::isLogin());
}

// The cloud goes away between the sign-in answer and the request for the account: the person is
// left signed out with the failure, and the next start opens on the sign-in page, not on the
// binding start page of an account without a member.
TEST_F(ShellTestbedUi, ASignInWhoseAccountNeverArrivesLeavesThePersonSignedOut) {
    launch();
    auto* nav = qobject_cast<KTNavigationController*>(root());
    ASSERT_TRUE(nav);
    auto* signIn = qobject_cast<KOLoginBaseViewController*>(nav->rootViewController());
    ASSERT_TRUE(signIn);
    ASSERT_NO_FATAL_FAILURE(signInByCode(QStringLiteral("13900000033")));
    ASSERT_TRUE(KOUserInfo::isLogin()); // the sign-in answer's token

    TestbedCloud::kill();
    TipRecorder tips;
    signIn->getuserInfoAndDeviceList();
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [] { return !KOUserInfo::isLogin(); }));
    flush();
    // Caught as it showed: the wait moved the app's clock with the wall, past a tip's end.
    EXPECT_TRUE(tips.saw(QStringLiteral("网络连接失败"))) << tips.texts().join(u'|').toStdString();
    EXPECT_EQ(nav->topViewController(), signIn);
    ASSERT_TRUE(TestbedCloud::restart());

    relaunch();
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOInputPhoneNumVC"));
    EXPECT_EQ(services->deviceListFetches, 0);
}

// The app ends after the sign-in answer, before the account was asked for: the next start opens
// on the sign-in page, not on the binding start page of an account without a member.
TEST_F(ShellTestbedUi, AStartAfterASignInThatNeverGotItsAccountOpensSignedOut) {
    launch();
    ASSERT_NO_FATAL_FAILURE(signInByCode(QStringLiteral("13900000035")));
    ASSERT_TRUE(KOUserInfo::isLogin()); // the sign-in answer's token

    relaunch();
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOInputPhoneNumVC"));
    EXPECT_EQ(services->deviceListFetches, 0);
}

// A session that is whole keeps itself when a later request for the account gets no answer, and
// the next start opens on it.
TEST_F(ShellTestbedUi, AWholeSessionOutlivesAnAccountRequestWithoutAnAnswer) {
    launch();
    ASSERT_NO_FATAL_FAILURE(signInByCode(QStringLiteral("13900000034")));
    bool hasOvens = true;
    ASSERT_TRUE(loadUser(&hasOvens));
    const QString member = KOUserInfo::userInfo()->member_id();
    ASSERT_FALSE(member.isEmpty());

    TestbedCloud::kill();
    EXPECT_FALSE(loadUser(&hasOvens));
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->member_id(), member);
    ASSERT_TRUE(TestbedCloud::restart());

    relaunch();
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->member_id(), member);
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), QStringLiteral("13900000034"));
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOBindPreviewViewController"));
    // The account is still good with the cloud.
    ASSERT_TRUE(loadUser(&hasOvens));
}

// Another phone takes the session over while this one is closed. At the next start on the tab
// shell, the first report of a network fetches the oven list; the cloud refuses the ended session,
// and the person meets the sign-in page with "用户登录超时" alone: the list's own failure is no
// news once the session it was asked for is gone, nor is its retry.
TEST_F(ShellTestbedUi, ASessionTakenOverElsewhereEndsWithTheTimeoutTipAlone) {
    // The oven's device link finds no broker: this suite starts the cloud alone.
    allowWarning(QStringLiteral("[mqtt] connection refused"));
    launch();
    ASSERT_NO_FATAL_FAILURE(signInByCode(QStringLiteral("13900000036")));
    bool hasOvens = false;
    ASSERT_TRUE(loadUser(&hasOvens));
    int bound = 0;
    KOLoginModViewModel::bindDevice(QStringLiteral("bk-2d51e8b0c7a94f13"),
                                    [&](bool s, qint64, const QJsonValue&, const QString& m) {
                                        bound = s ? 1 : -1;
                                        EXPECT_TRUE(s) << m.toStdString();
                                    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }));
    ASSERT_TRUE(loadUser(&hasOvens));
    ASSERT_TRUE(hasOvens);
    // A QQ account of this account's, through which the other phone signs in.
    const QString openId = QStringLiteral("qq-taken-over");
    std::optional<bool> linked;
    KOLoginModViewModel::bindPhoneNumWithOpenId(
        openId, ThirdLoginTypeQQ, false,
        [&](bool success, qint64, const QJsonValue&, const QString&) { linked = success; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return linked.has_value(); }));
    ASSERT_TRUE(*linked);

    // The other phone signs in and takes the session over. (The HTTP module hands every token it
    // meets to this phone's session: this phone keeps its own, now ended.)
    const QString ownToken = KOUserInfo::userInfo()->token();
    auto takeOver = std::make_shared<KOThirdLoginRequest>();
    takeOver->setRequestMethod(RequestMethodPost);
    takeOver->setFlag(ThirdLoginTypeQQ);
    takeOver->setOpenCode(openId);
    takeOver->setLogin_confirm_flag(true);
    takeOver->setMobile_id(QStringLiteral("another-phone"));
    const KPNetworkResponse answer = send(takeOver);
    ASSERT_TRUE(answer.isSuccess()) << answer.message().toStdString();
    KOUserInfo::userInfo()->setTokenByResponseHeader(ownToken);

    // This phone starts again, on the tab shell with the real oven-list service.
    AppDelegate::shared()->setWindow(nullptr);
    LaunchHelper::share()->resetForTesting();
    // The cloud's own services, counting the lists asked for.
    struct CountedCloudServices : KOCloudLaunchServices {
        int fetches = 0;
        void fetchDeviceList(DeviceListBlock block) override {
            ++fetches;
            KOCloudLaunchServices::fetchDeviceList(std::move(block));
        }
    };
    auto cloudServices = std::make_shared<CountedCloudServices>();
    LaunchHelper::share()->installServices(cloudServices);
    flush();
    KOUserInfo::restoreShared();
    ASSERT_TRUE(KOUserInfo::isLogin());
    TipRecorder tips;
    launch();
    ASSERT_TRUE(qobject_cast<KOTabBarController*>(root()));
    // The network is reported at once, before any answer of the cloud has come back.
    ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusWiFi);
    EXPECT_EQ(cloudServices->fetches, 1);
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [] { return !KOUserInfo::isLogin(); }));
    // The retry of the list, 5 s on, and its answer.
    for (int t = 0; t < KOLoginModViewModel::RetryDelayMs + 1000; t += 50) {
        clock->advance(50);
        flush();
    }
    ASSERT_TRUE(KTTestSupport::waitUntil(
        *clock, [] { return KPNetworkModule::shareModule()->runningRequestIDs().isEmpty(); }));
    settle();
    EXPECT_EQ(tips.texts(), QStringList{QStringLiteral("用户登录超时")});
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOInputPhoneNumVC"));
    EXPECT_TRUE(root()->view()->isVisible());
    EXPECT_FALSE(KOUserInfo::isLogin());
}
