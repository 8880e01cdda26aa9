// Binding an oven and managing it, against the local testbed cloud: a signed-in user scans the
// oven's code (fed to the scan page as camera frames), binds it, and then renames, reads and
// sets the reminders, reads the device information, sends feedback and unbinds it.
#include "../shell/ShellTestPresenter.h"

#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceBindLoadingViewController.h"
#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceQrText.h"
#include "binding/KODeviceScanViewController.h"
#include "binding/KOScanFrameSource.h"
#include "binding/KRVDeviceInfoRsp.h"
#include "shell/KOAccountRequests.h"
#include "shell/KOLoginModViewModel.h"
#include "shell/KOServerEnvironment.h"
#include "shell/KOSessionNotifications.h"
#include "shell/KOUserInfo.h"
#include "shell/NetworkLaunch.h"

#include <KPNetworkModule.h>
#include <KTManualScheduler.h>
#include <KTNavigationController.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TBQrCode.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOvenKey = QStringLiteral("bk-7f3a9c41e2d84b06");
const QString kOven = QStringLiteral("KRV8A1C2E0001");
const QString kSecondOvenKey = QStringLiteral("bk-2d51e8b0c7a94f13");

QTemporaryDir* g_state = nullptr;
QProcess* g_cloud = nullptr;
int g_phone = 0;

QImage qrImage(const QString& text, int scale = 4) {
    const std::string png = TBQrCode::png(text.toStdString(), scale);
    return QImage::fromData(QByteArray::fromStdString(png), "PNG");
}

// A camera frame the size of the page with the code in the middle of the clear square.
QImage frameWithCode(const QString& text) {
    QImage frame(375, 812, QImage::Format_RGB32);
    frame.fill(QColor(60, 60, 60));
    const QImage code = qrImage(text);
    const QRect square = KODeviceScanViewController::frameRectForClearZone(frame.size(), frame.size());
    QPainter p(&frame);
    p.drawImage(square.center() - QPoint(code.width() / 2, code.height() / 2), code);
    return frame;
}

class BindingTestbed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_state = new QTemporaryDir;
        g_cloud = new QProcess;
        g_cloud->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString envFile = g_state->filePath(QStringLiteral("env.json"));
        g_cloud->start(QStringLiteral(TESTBED_CLOUD_BIN),
                       {QStringLiteral("--data"), g_state->filePath(QStringLiteral("data")),
                        QStringLiteral("--ovens"),
                        KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json"),
                        QStringLiteral("--ready-file"), envFile});
        ASSERT_TRUE(g_cloud->waitForStarted());
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return QFile(envFile).size() > 0; }, 15000));
        qputenv("KORVEL_ENV_FILE", envFile.toLocal8Bit());
    }
    static void TearDownTestSuite() {
        g_cloud->kill();
        g_cloud->waitForFinished(3000);
        delete g_cloud;
        delete g_state;
        qunsetenv("KORVEL_ENV_FILE");
    }

    void SetUp() override {
        clock = KTManualScheduler::installNew();
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        presenter = ShellTestPresenter::install();
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KOSessionNotifications::globalNoti();
        NetworkLaunch::shareLaunch()->executeCommand();
        camera = nullptr;
        KOScanFrameSource::installFactory([this] {
            camera = new KOImageFrameSource;
            return camera.data();
        });
        KOBindPreviewViewController::validateCamera() = [] { return true; };
        signIn(QStringLiteral("1390000%1").arg(++g_phone + 1000, 4, 10, QLatin1Char('0')));
    }
    void TearDown() override {
        KOScanFrameSource::installFactory({});
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
    }

    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(KPNetworkResponse());
    }

    QString lastCode(const QString& phone) {
        auto request = std::make_shared<KPNetworkRequest>();
        QString root = KOServerEnvironment::currentServer();
        root.chop(4);
        request->setBaseURL(root);
        request->setRequestURL(QStringLiteral("/testbed/outbox"));
        request->setRequestMethod(RequestMethodGet);
        request->setNormalParams(QJsonObject{{"phone", phone}});
        return send(request).data().toObject().value(QStringLiteral("code")).toString();
    }

    void signIn(const QString& phone) {
        auto code = std::make_shared<KOSendMsgRequest>();
        code->setPhone(phone);
        code->setFlag(1);
        ASSERT_TRUE(send(code).isSuccess());
        auto login = std::make_shared<KOVerCodeLoginRequest>();
        login->setTelephone(phone);
        login->setMobileCode(lastCode(phone));
        const KPNetworkResponse response = send(login);
        ASSERT_TRUE(response.isSuccess()) << response.message().toStdString();
        KOUserInfo::userInfo()->setMember_id(
            response.data().toObject().value(QStringLiteral("id")).toString());
    }

    // Runs the window's navigation stack: start page, scan page on top.
    void openScanPage() {
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        start = new KOBindPreviewViewController;
        nav = new KTNavigationController(start);
        window->setRootViewController(nav);
        window->show();
        settle();
        start->bindingBtnHandel();
        settle();
        ASSERT_EQ(nav->viewControllers().size(), 2);
        ASSERT_TRUE(camera);
        ASSERT_TRUE(camera->isRunning());
    }

    void settle(int ms = 1000) {
        for (int i = 0; i < ms / 50; ++i) {
            clock->advance(50);
            QCoreApplication::processEvents();
        }
    }

    KODeviceBindLoadingViewController* bindingPage() {
        return qobject_cast<KODeviceBindLoadingViewController*>(nav->topViewController());
    }

    QVariant run(KODeviceCommand& command, const QVariantList& input, KTError* error = nullptr) {
        std::optional<QVariant> value;
        std::optional<KTError> failure;
        auto v = command.values().subscribe([&](const QVariant& x) { value = x; });
        auto e = command.errors().subscribe([&](const KTError& x) { failure = x; });
        EXPECT_TRUE(command.execute(input));
        EXPECT_TRUE(
            KTTestSupport::waitUntil([&] { return value.has_value() || failure.has_value(); }, 10000));
        v.dispose();
        e.dispose();
        if (error && failure)
            *error = *failure;
        EXPECT_EQ(failure.has_value(), error != nullptr) << (failure ? failure->domain.toStdString() : "");
        return value.value_or(QVariant());
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<ShellTestPresenter> presenter;
    QPointer<KOImageFrameSource> camera;
    std::unique_ptr<KTWindow> window;
    KOBindPreviewViewController* start = nullptr;
    KTNavigationController* nav = nullptr;
};

TEST_F(BindingTestbed, ScanningTheOvenCodeBindsItAndCompleteRebuildsTheRoot) {
    openScanPage();
    // A code beside the square is not read.
    QImage aside(375, 812, QImage::Format_RGB32);
    aside.fill(Qt::white);
    {
        QPainter p(&aside);
        p.drawImage(QPoint(0, 0), qrImage(QStringLiteral("{\"key\":\"x\"}")));
    }
    camera->feed(aside);
    EXPECT_EQ(nav->viewControllers().size(), 2);

    // The oven's encoded form, as its screen shows it.
    const QString json =
        QStringLiteral("{\"deviceId\":\"%1\",\"key\":\"%2\",\"productId\":6001}").arg(kOven, kOvenKey);
    camera->feed(frameWithCode(KODeviceQrText::reverseString(QString::fromLatin1(json.toUtf8().toBase64()))));
    settle(500);
    ASSERT_TRUE(bindingPage());
    EXPECT_FALSE(camera->isRunning()) << "the first code read ends scanning";
    EXPECT_EQ(bindingPage()->qrCodeMessage(), json);
    EXPECT_TRUE(KODeviceBindLoadingViewController::isKeepingScreenAwake());

    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] {
            clock->advance(100);
            return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view());
        },
        10000));
    EXPECT_EQ(bindingPage()->tipsLabel()->text(), QStringLiteral("绑定成功"));
    EXPECT_TRUE(bindingPage()->retryBtn()->isHidden());
    ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->did(), kOven);
    bindingPage()->completeBtn()->click();
    EXPECT_EQ(presenter->rootRebuilds, 1);

    // Free the oven for the suite's other accounts.
    KODeviceMenuViewModel vm;
    run(vm.unbindCommand(), {kOven, KOUserInfo::userInfo()->member_id()});
}

TEST_F(BindingTestbed, AnOvenBoundToAnotherAccountReturnsToTheStartPage) {
    // Another account holds the second oven.
    std::optional<bool> bound;
    KOLoginModViewModel::bindDevice(kSecondOvenKey, [&](bool ok, qint64 code, const QJsonValue&,
                                                        const QString&) { bound = ok || code == 20004; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }, 10000));
    ASSERT_TRUE(*bound);

    signIn(QStringLiteral("13911112222"));
    KOUserInfo::userInfo()->clearDeviceModel();
    openScanPage();
    camera->feed(frameWithCode(
        QStringLiteral("https://oven.korvel.example/bind?key=%1&deviceId=x").arg(kSecondOvenKey)));
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] {
            clock->advance(100);
            return !presenter->tips.isEmpty();
        },
        10000));
    EXPECT_FALSE(presenter->tips.last().isEmpty());
    EXPECT_EQ(nav->viewControllers().size(), 3);
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1) << "back on the start page, not the scan page";
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
}

TEST_F(BindingTestbed, AnUnusableCodeIsRefusedWithoutARequest) {
    openScanPage();
    // Valid JSON without a key: the scan page passes it on, the binding page refuses it.
    camera->feed(frameWithCode(QStringLiteral("{\"deviceId\":\"x\"}")));
    settle(300);
    ASSERT_TRUE(bindingPage());
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("二维码信息有误")});
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1);

    // Garbage that does not decode: the scan page itself closes.
    start->bindingBtnHandel();
    settle();
    camera->feed(frameWithCode(QStringLiteral("not a code of ours")));
    settle(300);
    EXPECT_EQ(presenter->tips.size(), 2);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(BindingTestbed, AnUnknownKeyReturnsToTheStartPage) {
    openScanPage();
    camera->feed(frameWithCode(QStringLiteral("{\"key\":\"bk-unknown\"}")));
    settle(300);
    ASSERT_TRUE(bindingPage());
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] {
            clock->advance(100);
            return !presenter->tips.isEmpty();
        },
        10000));
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(BindingTestbed, DeviceCommandsManageTheBoundOven) {
    std::optional<bool> bound;
    KOLoginModViewModel::bindDevice(kOvenKey,
                                    [&](bool ok, qint64, const QJsonValue&, const QString&) { bound = ok; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }, 10000));
    ASSERT_TRUE(*bound);
    KODeviceMenuViewModel vm;
    KTError error;

    EXPECT_FALSE(run(vm.renameCommand(), {kOven, QStringLiteral("厨房烤箱")}).isValid());
    const QVariant info = run(vm.getmydeviceversionCommand(), {kOven});
    ASSERT_TRUE(info.canConvert<KRVDeviceInfoRspPtr>());
    const KRVDeviceInfoRspPtr record = info.value<KRVDeviceInfoRspPtr>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->custom_device_name, QStringLiteral("厨房烤箱"));
    EXPECT_EQ(record->product_model, QStringLiteral("KO-A1 Smart Oven"));
    EXPECT_EQ(record->device_app_version, QStringLiteral("3.1.0"));
    EXPECT_EQ(record->product_id, 6001);

    QVariantList switches = run(vm.getSwitchmsgCommand(), {kOven}).toList();
    ASSERT_EQ(switches.size(), 5);
    EXPECT_EQ(switches.at(1).toString(), QStringLiteral("1"));
    const QVariantList flip{kOven, 1, false, QStringLiteral("count_down_switch")};
    EXPECT_EQ(run(vm.switchmsgCommand(), flip).toList(), flip) << "the input comes back";
    switches = run(vm.getSwitchmsgCommand(), {kOven}).toList();
    EXPECT_EQ(switches.at(1).toString(), QStringLiteral("0"));
    EXPECT_EQ(switches.at(0).toString(), QStringLiteral("1")) << "only the flipped switch changed";

    EXPECT_FALSE(run(vm.feedbackCommand(), {6001, QStringLiteral("门有点紧")}).isValid());
    run(vm.feedbackCommand(), {6001, QString()}, &error);
    EXPECT_EQ(error.code, 10001);

    // One run at a time: a second execution while the first waits is refused.
    EXPECT_TRUE(vm.renameCommand().execute({kOven, QStringLiteral("A")}));
    EXPECT_FALSE(vm.renameCommand().execute({kOven, QStringLiteral("B")}));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !vm.renameCommand().executing().value(); }, 10000));

    EXPECT_FALSE(run(vm.unbindCommand(), {kOven, KOUserInfo::userInfo()->member_id()}).isValid());
    run(vm.getSwitchmsgCommand(), {kOven}, &error);
    EXPECT_EQ(error.code, 60101);
    EXPECT_FALSE(error.domain.isEmpty());
}

} // namespace
