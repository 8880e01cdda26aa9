// A switch of server environment against two testbed clouds, each with a certificate of its
// own: the app reaches the second without a restart, for its requests and for the recipe
// pictures the kit's image cache fetches, as a new user would meet them.
#include "ShellTestPresenter.h"

#include "session/KOAccountRequests.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOServerEnvironment.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "shell/NetworkLaunch.h"

#include <KPNetworkResponse.h>
#include <KTImageCache.h>
#include <KTManualScheduler.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ShellEnvironmentSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        presenter = ShellTestPresenter::install();
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KOSessionNotifications::globalNoti();
    }
    void TearDown() override {
        TestbedCloud::stop();
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
    }

    // A text-message code asked of the server in use: answered only over a trusted connection.
    static KPNetworkResponse askForCode(const QString& phone) {
        auto request = std::make_shared<KOSendMsgRequest>();
        request->setPhone(phone);
        request->setFlag(1);
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    // The address the cloud gives a recipe picture: "<server>/static/recipes/<file>".
    static QImage recipePicture(KTImageCache& cache, const QString& file) {
        bool done = false;
        QImage image;
        cache.load(QUrl(KOServerEnvironment::currentServer() + QStringLiteral("/static/recipes/") + file),
                   nullptr, [&](const QImage& img) {
                       image = img;
                       done = true;
                   });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return done; }));
        return image;
    }

    static QString deploymentServer() {
        QFile file(KOServerEnvironment::deploymentEnvironmentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("value")).toString();
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<ShellTestPresenter> presenter;
};

} // namespace

TEST_F(ShellEnvironmentSwitch, AnotherServerWithAnotherCertificateWithoutARestart) {
    TestbedCloud::Options options;
    options.staticFiles = true;
    ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), options));
    NetworkLaunch::shareLaunch()->executeCommand();
    const QString first = KOServerEnvironment::currentServer();
    ASSERT_EQ(first, deploymentServer());
    // Chosen on the environment page, as a tester would.
    KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, first);
    QTemporaryDir cacheFolder;
    KTImageCache cache(cacheFolder.path());

    EXPECT_TRUE(askForCode(QStringLiteral("13900005101")).isSuccess());
    const QImage firstPicture = recipePicture(cache, QStringLiteral("pizza.svg"));
    EXPECT_FALSE(firstPicture.isNull()) << "a recipe picture of the first server";

    // Another cloud, with a certificate made for it (the first one is gone).
    ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), options));
    const QString second = deploymentServer();
    ASSERT_NE(second, first);
    int rebuilds = 0;
    ASSERT_TRUE(KOServerEnvironment::saveEnvironment(second, QStringLiteral("testbed"), [&] { ++rebuilds; }));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(KOServerEnvironment::currentServer(), second);

    const KPNetworkResponse answer = askForCode(QStringLiteral("13900005102"));
    EXPECT_TRUE(answer.isSuccess()) << answer.error().domain().toStdString() << " "
                                    << answer.message().toStdString();
    const QImage secondPicture = recipePicture(cache, QStringLiteral("cake.svg"));
    EXPECT_FALSE(secondPicture.isNull()) << "a recipe picture of the second server";
    EXPECT_GT(secondPicture.width(), 1);
}
