// The shell against the local testbed cloud, reached through the environment entry it writes:
// the app starts on the login page, signs in through the account services, binds an oven and
// then shows the four-tab shell on the oven tab.
#include "ShellUiFixture.h"

#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOServerEnvironment.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOPageFactory.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTNavigationController.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }, 10000));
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

    bool loadUser(bool* hasOvens) {
        int calls = 0;
        bool success = false;
        KOLoginModViewModel::getuserInfoCallback([&](bool s, bool, bool h, const QString&, const QString&) {
            ++calls;
            success = s;
            *hasOvens = h;
        });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }, 10000));
        return success;
    }
};

TEST_F(ShellTestbedUi, SignsInBindsAnOvenAndLandsOnTheOvenTab) {
    launch();
    ASSERT_NE(KOServerEnvironment::currentServer(), KOServerEnvironment::productionServer());
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOInputPhoneNumVC"));

    const QString phone = QStringLiteral("13900000031");
    auto code = std::make_shared<KOSendMsgRequest>();
    code->setPhone(phone);
    code->setFlag(1);
    ASSERT_TRUE(send(code).isSuccess());
    auto login = std::make_shared<KOVerCodeLoginRequest>();
    login->setTelephone(phone);
    login->setMobileCode(lastCode(phone));
    const KPNetworkResponse answer = send(login);
    ASSERT_TRUE(answer.isSuccess()) << answer.message().toStdString();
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
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }, 10000));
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
