// Binding an oven and managing it, against the local testbed cloud: a signed-in user scans the
// oven's code (fed to the scan page as camera frames), binds it, and then renames, reads and
// sets the reminders, reads the device information, sends feedback and unbinds it.
#include "../shell/ShellTestPresenter.h"

#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceBindLoadingViewController.h"
#include "binding/KODeviceBindingFailAlertView.h"
#include "binding/KODeviceEditNameController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceListViewModel.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceQrText.h"
#include "binding/KODeviceRemindController.h"
#include "binding/KODeviceScanViewController.h"
#include "binding/KODeviceShareController.h"
#include "binding/KOScanFrameSource.h"
#include "binding/KRVDeviceInfoRsp.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOServerEnvironment.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "shell/KODebugTools.h"
#include "shell/NetworkLaunch.h"
#include "widgets/KOProgressHUD.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkModule.h>
#include <KTManualScheduler.h>
#include <KTNavigationController.h>
#include <KTSecretStore.h>
#include <KTTextField.h>
#include <KTTextView.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TBQrCode.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kOvenKey = QStringLiteral("bk-7f3a9c41e2d84b06");
const QString kOven = QStringLiteral("KRV8A1C2E0001");
const QString kSecondOvenKey = QStringLiteral("bk-2d51e8b0c7a94f13");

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

// One cloud for the whole program: the HTTP module trusts the certificate of the first server it
// meets, so every suite here talks to the same one.
class CloudEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN))); }
    void TearDown() override { TestbedCloud::stop(); }
};
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CloudEnvironment);

class BindingTestbed : public ::testing::Test {
protected:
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

    void signIn(const QString& phone) { logIn(phone, requestCode(phone)); }

    // The code the cloud sends to the phone, as the person would read it off the message.
    QString requestCode(const QString& phone) {
        auto code = std::make_shared<KOSendMsgRequest>();
        code->setPhone(phone);
        code->setFlag(1);
        EXPECT_TRUE(send(code).isSuccess());
        return lastCode(phone);
    }

    void logIn(const QString& phone, const QString& code) {
        auto login = std::make_shared<KOVerCodeLoginRequest>();
        login->setTelephone(phone);
        login->setMobileCode(code);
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

TEST_F(BindingTestbed, NoAnswerWaitsForTheRingThenFailsAndRetryScansAgain) {
    openScanPage();
    KOImageFrameSource* firstCamera = camera;
    // The service cannot be reached: neither the binding nor the oven list answers.
    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
    camera->feed(frameWithCode(QStringLiteral("{\"key\":\"%1\"}").arg(kOvenKey)));
    settle(300);
    ASSERT_TRUE(bindingPage());
    KODeviceBindLoadingViewController* page = bindingPage();
    // Both requests fail fast; the page keeps binding until the ring runs out.
    KTTestSupport::waitUntil([&] { return false; }, 1500);
    settle(1000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("正在绑定"));
    EXPECT_TRUE(page->retryBtn()->isHidden());
    clock->advance(110'000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("正在绑定"));
    clock->advance(10'000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("绑定失败"));
    EXPECT_EQ(page->subTipsLabel()->text(), QStringLiteral("请检查网络后重试"));
    EXPECT_FALSE(page->retryBtn()->isHidden());
    EXPECT_FALSE(page->bindFailBtn()->isHidden());
    EXPECT_TRUE(page->completeBtn()->isHidden());
    KPNetworkConfigure::shareInstance()->setGeneralServer(server);

    // The tips open over the whole screen and close again.
    page->bindFailBtn()->click();
    settle(400);
    ASSERT_TRUE(page->failAlertView()->maskView());
    page->failAlertView()->commitButton()->click();
    settle(400);
    EXPECT_FALSE(page->failAlertView()->maskView());

    // "重试" goes back to scanning, with the same camera.
    const int starts = firstCamera->startCount;
    page->retryBtn()->click();
    settle(800);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    EXPECT_EQ(camera, firstCamera) << "no second camera set-up";
    EXPECT_GT(firstCamera->startCount, starts);
    EXPECT_TRUE(firstCamera->isRunning());
    EXPECT_FALSE(KODeviceBindLoadingViewController::isKeepingScreenAwake());
}

TEST_F(BindingTestbed, TorchButtonsAndAPictureFile) {
    openScanPage();
    auto* scan = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
    ASSERT_TRUE(scan);
    // Without a torch only the two buttons change.
    scan->lightBtn()->click();
    EXPECT_TRUE(scan->lightLabelBtn()->property("selected").toBool());
    EXPECT_TRUE(scan->lightBtn()->property("selected").toBool());
    EXPECT_FALSE(scan->isLock());
    scan->lightLabelBtn()->click(); // tapping twice returns both to off
    EXPECT_FALSE(scan->lightBtn()->property("selected").toBool());
    camera->setHasTorch(true);
    scan->lightLabelBtn()->click(); // on, with the torch
    EXPECT_TRUE(scan->isLock());
    EXPECT_TRUE(camera->torchOn);
    scan->lightBtn()->click();
    EXPECT_FALSE(scan->isLock());
    EXPECT_FALSE(camera->torchOn);
    EXPECT_FALSE(scan->lightLabelBtn()->property("selected").toBool());

    // A saved picture of the oven's code is read whole and leads to the binding page.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(qrImage(QStringLiteral("{\"key\":\"%1\"}").arg(kOvenKey)).save(file));
    scan->scanImageFile(file);
    settle(300);
    ASSERT_TRUE(bindingPage());
    EXPECT_EQ(bindingPage()->qrCodeMessage(), QStringLiteral("{\"key\":\"%1\"}").arg(kOvenKey));
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] {
            clock->advance(100);
            return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view());
        },
        10000));
    KODeviceMenuViewModel vm;
    run(vm.unbindCommand(), {kOven, QString()});
}

TEST_F(BindingTestbed, StartPageSignsOutAfterConfirming) {
    openScanPage();
    nav->popViewController(false);
    settle(300);
    start->clickLoginoutBtn();
    ASSERT_EQ(presenter->dialogs.size(), 1);
    EXPECT_EQ(presenter->dialogs.last().title, QStringLiteral("是否确定退出登录？"));
    EXPECT_TRUE(KOUserInfo::isLogin()) << "nothing happens before confirming";
    presenter->dialogs.last().actions.value(1)();
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] {
            clock->advance(50);
            return presenter->rootRebuilds == 1;
        },
        10000));
    EXPECT_FALSE(KOUserInfo::isLogin());
    settle(500);
    EXPECT_TRUE(start->view()->findChildren<KOProgressHUD*>().isEmpty() ||
                !start->view()->findChildren<KOProgressHUD*>().first()->isVisible());
}

// The device pages on a bound oven, each pushed on a navigation stack in a window.
class DevicePages : public BindingTestbed {
protected:
    void SetUp() override {
        BindingTestbed::SetUp();
        std::optional<bool> bound;
        KOLoginModViewModel::bindDevice(
            kOvenKey, [&](bool ok, qint64, const QJsonValue&, const QString&) { bound = ok; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }, 10000));
        ASSERT_TRUE(*bound);
        std::optional<bool> listed;
        KOLoginModViewModel::getDeviceListCallback(
            false, [&](bool ok, bool has, const QString&) { listed = ok && has; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return listed.has_value(); }, 10000));
        ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        base = new KTViewController;
        nav = new KTNavigationController(base);
        window->setRootViewController(nav);
        window->show();
        settle(100);
    }
    void TearDown() override {
        window.reset();
        KODeviceMenuViewModel vm;
        if (KOUserInfo::userInfo()->member_id().size()) {
            std::optional<bool> done;
            auto v = vm.unbindCommand().values().subscribe([&](const QVariant&) { done = true; });
            auto e = vm.unbindCommand().errors().subscribe([&](const KTError&) { done = false; });
            vm.unbindCommand().execute({kOven, QString()});
            KTTestSupport::waitUntil([&] { return done.has_value(); }, 10000);
        }
        KODeviceRemindController::notificationsDenied() = [] { return false; };
        BindingTestbed::TearDown();
    }
    template <class Page> Page* push(Page* page) {
        nav->pushViewController(page, false);
        settle(100);
        return page;
    }
    // Turns the clock until cond holds (network answers arrive meanwhile).
    bool until(const std::function<bool()>& cond) {
        return KTTestSupport::waitUntil(
            [&] {
                clock->advance(20);
                return cond();
            },
            10000);
    }
    // Text as an input method commits it (the way Chinese and emoji arrive).
    static void type(QWidget* field, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
    }
    static QStringList hudTexts(QWidget* view) {
        QStringList texts;
        for (KOProgressHUD* hud : view->findChildren<KOProgressHUD*>())
            if (hud->label() && hud->isVisible())
                texts.append(hud->label()->text());
        return texts;
    }
    KTViewController* base = nullptr;
};

TEST_F(DevicePages, RenamePageLimitsSavesAndTellsItsOpener) {
    auto* page = new KODeviceEditNameController;
    page->setNickName(QStringLiteral("智能烤箱"));
    QStringList told;
    page->setChangeBlock([&](const QString& name) { told.append(name); });
    push(page);
    KTTextField* field = page->nickNameTextF();
    EXPECT_EQ(field->text(), QStringLiteral("智能烤箱"));
    EXPECT_TRUE(page->baseNavigationRightItem()->isEnabled());

    // A 17th unit is cut at once, with the tip; a two-unit character straddling the limit goes whole.
    field->setText(QString());
    QTest::keyClicks(field, QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(field->text(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_TRUE(hudTexts(page->view()).contains(QStringLiteral("限制16个字符")));
    field->setText(QString());
    type(field, QStringLiteral("abcdefghijklmno") + QString::fromUtf8("😀"));
    EXPECT_EQ(field->text(), QStringLiteral("abcdefghijklmno"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("x"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(page->baseNavigationRightItem()->isEnabled()) << "an empty name cannot be saved";

    type(field, QStringLiteral("厨房"));
    page->save();
    ASSERT_TRUE(until([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{QStringLiteral("厨房")});
    EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->custom_device_name(), QStringLiteral("厨房"));
    settle(500);
    EXPECT_EQ(nav->topViewController(), base);
}

TEST_F(DevicePages, RenameWithTheSameNameSendsNothing) {
    auto* page = push(new KODeviceEditNameController);
    page->setNickName(QString());
    page->nickNameTextF()->setText(QString());
    page->save();
    settle(500);
    EXPECT_EQ(nav->topViewController(), base);
    EXPECT_FALSE(page->viewModel().renameCommand().executing().value());
}

TEST_F(DevicePages, RemindPageReadsAndFlipsTheSwitches) {
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(page->switchShowsOn(i)) << i;
    EXPECT_FALSE(page->alertView()->isVisible());
    EXPECT_FALSE(page->maskView()->isVisible());

    // The new-device row is index 4, "bind_switch".
    auto* cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(1, 0)));
    ASSERT_TRUE(cell);
    cell->switchView()->click();
    ASSERT_TRUE(until([&] { return page->status().value(4).toString() == QStringLiteral("0"); }));
    EXPECT_FALSE(page->switchShowsOn(4));
    EXPECT_TRUE(page->switchShowsOn(3));
    KODeviceMenuViewModel vm;
    const QVariantList read = run(vm.getSwitchmsgCommand(), {kOven}).toList();
    EXPECT_EQ(read.value(4).toString(), QStringLiteral("0"));
    EXPECT_EQ(read.value(1).toString(), QStringLiteral("1"));
}

TEST_F(DevicePages, RemindPageWithNotificationsDeniedShowsTheBannerAndNoSwitches) {
    KODeviceRemindController::notificationsDenied() = [] { return true; };
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    EXPECT_TRUE(page->alertView()->isVisible());
    EXPECT_TRUE(page->maskView()->isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(page->switchShowsOn(i));
    page->startOpenBtn()->click();
    EXPECT_EQ(presenter->settingsOpened, 1);
    // Allowed on coming back: the banner slides away and the switches show the values read.
    KODeviceRemindController::notificationsDenied() = [] { return false; };
    page->applicationDidBecomeActiveNotification();
    settle(500);
    EXPECT_FALSE(page->alertView()->isVisible());
    EXPECT_FALSE(page->maskView()->isVisible());
    EXPECT_TRUE(page->switchShowsOn(0));
}

TEST(DeviceRemind, SwitchValuesAsTheServerSendsThem) {
    EXPECT_TRUE(KODeviceRemindController::isOn(1));
    EXPECT_TRUE(KODeviceRemindController::isOn(QStringLiteral("1")));
    EXPECT_TRUE(KODeviceRemindController::isOn(QStringLiteral("  +007")));
    EXPECT_TRUE(KODeviceRemindController::isOn(QStringLiteral("yes")));
    EXPECT_FALSE(KODeviceRemindController::isOn(QStringLiteral("0")));
    EXPECT_FALSE(KODeviceRemindController::isOn(QString()));
    EXPECT_FALSE(KODeviceRemindController::isOn(QVariant()));
    EXPECT_FALSE(KODeviceRemindController::isOn(0));
}

TEST(DeviceAbout, VersionTextTable) {
    EXPECT_EQ(KODeviceAboutController::versionText("1.2.3", "4.5.6", "7"), QStringLiteral("1.2.3_4.5_7"));
    EXPECT_EQ(KODeviceAboutController::versionText("1.2.3.9", "4.5", "E"), QStringLiteral("1.2.3_4.5_E"));
    EXPECT_EQ(KODeviceAboutController::versionText("1.2.3", "4.5", ""), QStringLiteral("1.2.3_4.5_"));
    EXPECT_EQ(KODeviceAboutController::versionText("1.2", "4.5", "7"), QString());
    EXPECT_EQ(KODeviceAboutController::versionText("1.2.3", "4", "7"), QString());
}

TEST_F(DevicePages, AboutPageShowsTheOvenAndUnbinds) {
    auto* page = push(new KODeviceAboutController);
    ASSERT_TRUE(until([&] { return page->versionsArray().value(1) == QStringLiteral("3.1.0_1.4_2.0.7"); }));
    EXPECT_EQ(page->versionsArray().value(0), QStringLiteral("KO-A1 Smart Oven"));

    page->didSelectRow(page->tableView(), KTIndexPath(1, 0));
    ASSERT_EQ(presenter->dialogs.size(), 1);
    EXPECT_EQ(presenter->dialogs.last().title, QStringLiteral("设备解绑"));
    presenter->dialogs.last().actions.value(1)();
    ASSERT_TRUE(until([&] { return presenter->rootRebuilds == 1; }));
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
}

TEST_F(DevicePages, MenuPageUnbindAsksFirstAndCancelSendsNothing) {
    auto* page = push(new KODeviceMenuController);
    page->unbindButton()->click();
    ASSERT_EQ(presenter->dialogs.size(), 1);
    EXPECT_EQ(presenter->dialogs.last().message, QStringLiteral("解绑后，该用户将不能再使用手机端控制设备"));
    presenter->dialogs.last().actions.value(0); // "取消" only closes
    EXPECT_FALSE(page->viewModel().unbindCommand().executing().value());
    // Rows open their pages.
    page->didSelectRow(page->tableView(), KTIndexPath(2, 0));
    settle(600);
    EXPECT_TRUE(qobject_cast<KODeviceAboutController*>(nav->topViewController()));
    nav->popViewController(false);
    settle(100);
    presenter->dialogs.clear();
    page->unbindButton()->click();
    presenter->dialogs.last().actions.value(1)();
    ASSERT_TRUE(until([&] { return presenter->rootRebuilds == 1; }));
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
}

TEST_F(DevicePages, FeedbackPageEnablesSubmitAndSends) {
    auto* page = push(new KODeviceFeedBackController);
    EXPECT_FALSE(page->baseNavigationRightItem()->isEnabled());
    page->textView()->setText(QStringLiteral("a"));
    EXPECT_TRUE(page->baseNavigationRightItem()->isEnabled());
    page->textView()->setText(QString());
    EXPECT_FALSE(page->baseNavigationRightItem()->isEnabled());
    page->textView()->setText(QString(250, QChar(0x95E8)));
    EXPECT_EQ(page->textView()->text().size(), 200);
    page->submit();
    ASSERT_TRUE(until([&] { return nav->topViewController() == base; }));
}

TEST_F(DevicePages, SharePageFetchesRefreshesAndThrottlesTaps) {
    auto* page = new KODeviceShareController;
    KOUserInfo::userInfo()->deviceModel()->setCustom_device_name(QStringLiteral("智能烤箱"));
    push(page);
    EXPECT_EQ(page->deviceNameTextField()->text(), QStringLiteral("Smart Oven"));
    ASSERT_TRUE(until([&] { return !page->codeImage().isNull(); }));
    EXPECT_TRUE(page->isCountingDown());
    EXPECT_EQ(page->time(), 60);
    const QImage first = page->codeImage();

    // A tap fetches; a second within 5 s does not.
    page->clickCodeView();
    EXPECT_FALSE(page->isCountingDown()) << "the fetch stops the countdown";
    // The clock stands still meanwhile, so the next tap is surely within 5 s.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isCountingDown(); }, 10000));
    page->clickCodeView();
    EXPECT_TRUE(page->isCountingDown()) << "a tap within 5 s does nothing";

    // Sixty ticks later the page fetches by itself.
    clock->advance(59'000);
    EXPECT_TRUE(page->isCountingDown());
    clock->advance(1'000);
    EXPECT_FALSE(page->isCountingDown());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isCountingDown(); }, 10000));
    // More than 5 s after the last fetching tap, a tap fetches again.
    clock->advance(1'000);
    page->clickCodeView();
    EXPECT_FALSE(page->isCountingDown());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isCountingDown(); }, 10000));

    // "完成" with the untranslated name renames the oven to the shown text.
    page->changeDeviceName();
    ASSERT_TRUE(until([&] {
        return KOUserInfo::userInfo()->deviceModel()->custom_device_name() == QStringLiteral("Smart Oven");
    }));
    Q_UNUSED(first);
}

TEST_F(DevicePages, SharePageFailureOffersARetry) {
    // An oven the account does not hold: the service refuses the code.
    // (The app-wide handling of that answer drops the session's oven; it is put back after.)
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    oven->setDid(QStringLiteral("KRV-NOT-MINE"));
    auto* page = push(new KODeviceShareController);
    ASSERT_TRUE(until([&] { return page->failLabel()->isVisible(); }));
    EXPECT_FALSE(page->timeLabel()->isVisible());
    EXPECT_FALSE(page->isCountingDown());
    oven->setDid(kOven);
    KOUserInfo::userInfo()->setDeviceModel(oven);
    page->failLabel()->click();
    ASSERT_TRUE(until([&] { return !page->codeImage().isNull(); }));
    EXPECT_FALSE(page->failLabel()->isVisible());
    EXPECT_TRUE(page->timeLabel()->isVisible());
}

TEST_F(DevicePages, DeviceListCommandGivesTheListAsTheServerSendsIt) {
    KODeviceListViewModel vm;
    std::optional<QJsonValue> value;
    auto sub = vm.queryDeviceListCommand().values().subscribe([&](const QJsonValue& v) { value = v; });
    ASSERT_TRUE(vm.queryDeviceListCommand().execute(0));
    ASSERT_TRUE(until([&] { return value.has_value(); }));
    ASSERT_TRUE(value->isArray());
    EXPECT_EQ(value->toArray().first().toObject().value(QStringLiteral("did")).toString(), kOven);

    // A run cancelled while its request is out delivers nothing.
    value.reset();
    ASSERT_TRUE(vm.queryDeviceListCommand().execute(0));
    vm.queryDeviceListCommand().cancel();
    settle(500);
    EXPECT_FALSE(value.has_value());
    EXPECT_FALSE(vm.queryDeviceListCommand().executing().value());
    sub.dispose();
}

} // namespace

// Everything the app writes to the console while a person signs in and binds an oven with every
// debugging aid switched on: the dumps are there, the secrets in them are not.
QStringList* g_console = nullptr;
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& line) {
    if (g_console)
        g_console->append(line);
}

TEST_F(BindingTestbed, WithEveryDebugSwitchOnTheConsoleNeverShowsTheKeyTheCodeOrTheToken) {
    const QString phone = QStringLiteral("13911112222");
    const QString code = requestCode(phone);
    ASSERT_FALSE(code.isEmpty());

    QStringList console;
    g_console = &console;
    const QtMessageHandler previous = qInstallMessageHandler(captureConsole);
    KODebugTools::setSwitchedOn(true);
    logIn(phone, code);
    const QString token = KOUserInfo::userInfo()->token();
    const QString memberId = KOUserInfo::userInfo()->member_id();
    openScanPage();
    camera->feed(frameWithCode(QStringLiteral("{\"deviceId\":\"%1\",\"key\":\"%2\"}").arg(kOven, kOvenKey)));
    settle(500);
    ASSERT_TRUE(bindingPage());
    const bool bound = KTTestSupport::waitUntil(
        [&] {
            clock->advance(100);
            return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view());
        },
        10000);

    qInstallMessageHandler(previous);
    g_console = nullptr;
    KODebugTools::setSwitchedOn(false);
    ASSERT_TRUE(bound);
    KODeviceMenuViewModel vm;
    run(vm.unbindCommand(), {kOven, memberId});

    const QString all = console.join(QLatin1Char('\n'));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(all.contains(QStringLiteral("/v1.0/users/login-by-code"))) << "the request dumps are on";
    EXPECT_TRUE(all.contains(QStringLiteral("\"key\""))) << "the bind body is dumped, its key masked";
    for (const QString& secret : {kOvenKey, token})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    // The code and the member id are a few digits that may well stand in a time stamp: look for
    // them beside their keys.
    const auto besideKey = [&](const QString& keys, const QString& value) {
        return all.contains(QRegularExpression(QStringLiteral("(%1)\\W+%2\\b").arg(keys, value),
                                               QRegularExpression::CaseInsensitiveOption));
    };
    EXPECT_TRUE(all.contains(
        QRegularExpression(QStringLiteral("mobile_?code"), QRegularExpression::CaseInsensitiveOption)));
    EXPECT_FALSE(besideKey(QStringLiteral("mobile_?code"), code));
    EXPECT_FALSE(besideKey(QStringLiteral("member_?id|userMemberId"), memberId));
}
