// Binding an oven and managing it, against the local testbed cloud: a signed-in user scans the
// oven's code (fed to the scan page as camera frames), binds it, and then renames, reads and
// sets the reminders, reads the device information, sends feedback and unbinds it.
#include "../oven/FakeLiveStreamPlayer.h"
#include "../shell/ShellTestPresenter.h"
#include "TestCameraAccess.h"
#include "TestNotificationSettings.h"

#include "TestFrameSource.h"
#include "TestLinkSpot.h"
#include "account/KOChangePwdVC.h"
#include "account/KOForgetPwdVC.h"
#include "binding/DeviceScanBackgroundView.h"
#include "binding/KOBindPreviewViewController.h"
#include "binding/KOCameraAccess.h"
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
#include "binding/KODeviceSpecificationsController.h"
#include "binding/KOQrDecodeWorker.h"
#include "binding/KOScanFrameSource.h"
#include "binding/KRVDeviceInfoRsp.h"
#include "media/KOLiveStreamView.h"
#include "messages/KOMessageCenterController.h"
#include "messages/KOMessageListsController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOAppSetupFooter.h"
#include "mine/KOHelpAndFeedBackViewController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosAssociatedController.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOInfosEditNameController.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KORecipeSearchController.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOServerEnvironment.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "shell/KODebugTools.h"
#include "shell/NetworkLaunch.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOBarButton.h"
#include "widgets/KOBlankView.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOView.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkModule.h>
#include <KTIdleTimer.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNavigationBar.h>
#include <KTNavigationController.h>
#include <KTPaths.h>
#include <KTPhoneProfile.h>
#include <KTSecretStore.h>
#include <KTTextField.h>
#include <KTTextView.h>
#include <KTUserDefaults.h>
#include <KTView.h>
#include <KTWindow.h>
#include <TBQrCode.h>
#include <TBScreenPicture.h>
#include <TestBackKeys.h>
#include <TestKeyboardWalk.h>

#include <QToolButton>
#include <TestSupport.h>
#include <TestTips.h>
#include <TestbedCloud.h>

#include <KTButton.h>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kOvenKey = QStringLiteral("bk-7f3a9c41e2d84b06");
const QString kOven = QStringLiteral("KRV8A1C2E0001");
const QString kSecondOvenKey = QStringLiteral("bk-2d51e8b0c7a94f13");

int g_phone = 0;

// Another host than the app's server, as manuals usually live on, over HTTP on loopback: it
// serves a small PDF at every path but those under /missing, which it does not have, and keeps
// the header lines of each request it was sent. It never answers under /silent, under /held
// only once release() is called, and under /trickle a longer PDF in three parts: the first at
// once, each other one at sendMore().
struct ManualHost {
    ManualHost() {
        QObject::connect(&server, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request]() {
                    request->append(socket->readAll());
                    const qsizetype end = request->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    requests.append(QString::fromLatin1(request->left(end)).split(QStringLiteral("\r\n")));
                    if (request->startsWith("GET /held")) {
                        held.append(socket);
                    } else if (request->startsWith("GET /trickle")) {
                        trickling = socket;
                        const QByteArray body = trickleBody();
                        const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n"
                                                 "Connection: close\r\nContent-Length: " +
                                                 QByteArray::number(body.size()) + "\r\n\r\n" + body;
                        const qsizetype third = whole.size() / 3;
                        parts = {whole.left(third), whole.mid(third, third), whole.mid(2 * third)};
                        sendMore();
                    } else if (!request->startsWith("GET /silent"))
                        answer(socket, !request->startsWith("GET /missing"));
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    static void answer(QTcpSocket* socket, bool found) {
        const QByteArray body = found ? "%PDF-1.4\n% manual\n%%EOF\n" : "no such manual";
        socket->write((found ? "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n"
                             : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n") +
                      QByteArray("Connection: close\r\nContent-Length: ") + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    void release() {
        for (QTcpSocket* socket : std::as_const(held))
            if (socket)
                answer(socket, true);
        held.clear();
    }
    static QByteArray trickleBody() { return "%PDF-1.4\n" + QByteArray(6000, '%') + "\n%%EOF\n"; }
    void sendMore() {
        if (!trickling || parts.isEmpty())
            return;
        trickling->write(parts.takeFirst());
        if (parts.isEmpty())
            trickling->disconnectFromHost();
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QTcpServer server;
    QList<QStringList> requests; // each: request line, then header lines
    QList<QPointer<QTcpSocket>> held;
    QPointer<QTcpSocket> trickling;
    QList<QByteArray> parts;
};

// The app's folders in a fresh temporary place for a case, back to the usual ones however it ends.
struct FreshFolders {
    FreshFolders() { KTPaths::setRootOverride(root.path()); }
    ~FreshFolders() { KTPaths::setRootOverride(QString()); }
    QTemporaryDir root;
};

QImage qrImage(const QString& text, int scale = 4) {
    const std::string png = TBQrCode::png(text.toStdString(), scale);
    return QImage::fromData(QByteArray::fromStdString(png), "PNG");
}

// A camera frame the size of the page with the code in the middle of the clear square.
QImage frameWithCode(const QString& text, int scale = 4) {
    QImage frame(375, 812, QImage::Format_RGB32);
    frame.fill(QColor(60, 60, 60));
    const QImage code = qrImage(text, scale);
    const QRect square = KODeviceScanViewController::frameRectForClearZone(frame.size(), frame.size());
    QPainter p(&frame);
    p.drawImage(square.center() - QPoint(code.width() / 2, code.height() / 2), code);
    return frame;
}

// One cloud for the whole program: the HTTP module trusts the certificate of the first server it
// meets, so every suite here talks to the same one.
class CloudEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        TestbedCloud::Options options;
        options.staticFiles = true; // the manuals
        ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), options));
    }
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
        filming = false;
        programCameraAccess = false;
        cameraAccess = std::make_shared<TestCameraAccess>();
        signIn(QStringLiteral("1390000%1").arg(++g_phone + 1000, 4, 10, QLatin1Char('0')));
    }
    void TearDown() override {
        qunsetenv("KORVEL_CAMERA");
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
    }

    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    // The testbed's record of the last code it sent to the phone.
    static std::shared_ptr<KPNetworkRequest> outboxRequest(const QString& phone) {
        auto request = std::make_shared<KPNetworkRequest>();
        QString root = KOServerEnvironment::currentServer();
        root.chop(4);
        request->setBaseURL(root);
        request->setRequestURL(QStringLiteral("/testbed/outbox"));
        request->setRequestMethod(RequestMethodGet);
        request->setNormalParams(QJsonObject{{"phone", phone}});
        return request;
    }

    QString lastCode(const QString& phone) {
        return send(outboxRequest(phone)).data().toObject().value(QStringLiteral("code")).toString();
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
    // The start page alone in the window's navigation stack.
    void showStartPage(int settleMs = 300) {
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        std::shared_ptr<KOCameraAccess> access = cameraAccess;
        if (programCameraAccess)
            access = std::make_shared<KODeviceCameraAccess>();
        start = new KOBindPreviewViewController(access, [this]() -> KOScanFrameSource* {
            if (filming)
                return KOScanFrameSource::create();
            camera = new TestFrameSource;
            return camera.data();
        });
        nav = appNavigation ? new KONavigationController(start) : new KTNavigationController(start);
        window->setRootViewController(nav);
        window->show();
        settle(settleMs);
    }

    void openScanPage() {
        showStartPage(1000);
        start->bindingBtnHandel();
        settle();
        ASSERT_EQ(nav->viewControllers().size(), 2);
        ASSERT_TRUE(camera);
        ASSERT_TRUE(camera->isRunning());
    }

    // The start page and the scan page over it, with the file as the camera (KORVEL_CAMERA), as
    // on a machine without one.
    KODeviceScanViewController* openScanPageFilming(const QString& file) {
        qputenv("KORVEL_CAMERA", file.toLocal8Bit());
        filming = true;
        cameraAccess->camera = KOScanFrameSource::hasSource();
        if (!window)
            showStartPage();
        start->bindingBtnHandel();
        settle(500);
        // A picture with a code may already have been read and the binding page pushed on top of
        // the scan page by now, so the scan page is looked for anywhere in the stack.
        for (KTViewController* page : nav->viewControllers()) {
            if (auto* scan = qobject_cast<KODeviceScanViewController*>(page))
                return scan;
        }
        return nullptr;
    }

    // Runs the stand-in camera's clock until pred holds: frames come every 200 ms and are read
    // off the main thread; the binding they lead to asks the cloud.
    bool filmUntil(const std::function<bool()>& pred) {
        return KTTestSupport::waitUntil(*clock, [&] {
            QCoreApplication::processEvents();
            return pred();
        });
    }

    // The colour the scan page's picture shows in the middle of the page.
    QColor previewColour(KODeviceScanViewController* scan) {
        auto* preview = scan->view()->findChild<QWidget*>(QStringLiteral("scanPreview"));
        if (!preview)
            return QColor();
        const QImage shot = preview->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() - 10);
    }

    void settle(int ms = 1000) {
        for (int i = 0; i < ms / 50; ++i) {
            clock->advance(50);
            QCoreApplication::processEvents();
        }
    }

    // Shows the camera a frame and waits while the scan page reads it (off the main thread).
    void feedFrame(const QImage& frame) {
        auto* scan = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
        ASSERT_TRUE(scan);
        camera->feed(frame);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !scan->isDecoding(); }));
        QCoreApplication::processEvents();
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
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return value.has_value() || failure.has_value(); }));
        v.dispose();
        e.dispose();
        if (error && failure)
            *error = *failure;
        EXPECT_EQ(failure.has_value(), error != nullptr) << (failure ? failure->domain.toStdString() : "");
        return value.value_or(QVariant());
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<ShellTestPresenter> presenter;
    FakeLiveStreamPlayers players; // the start page's guide videos
    QPointer<TestFrameSource> camera;
    // The scan page films the file named by KORVEL_CAMERA, as the program would, not camera.
    bool filming = false;
    // The start page in the app's own navigation controller (its back buttons), not the kit's.
    bool appNavigation = false;
    std::shared_ptr<TestCameraAccess> cameraAccess;
    // The start page asks the program's own camera answers, not cameraAccess.
    bool programCameraAccess = false;
    std::unique_ptr<KTWindow> window;
    KOBindPreviewViewController* start = nullptr;
    KTNavigationController* nav = nullptr;
};

// The cases that keep the cloud from answering rely on its pause holding from the moment it
// returns: a request that reaches a connection the app kept open gets no answer until the cloud
// is let go, however busy the machine.
TEST_F(BindingTestbed, APausedCloudAnswersNothingUntilItIsResumed) {
    // Several at once, so that the app keeps several connections open, each with a thread of the
    // cloud waiting on it.
    constexpr int kRequests = 4;
    const auto askAll = [] {
        auto answered = std::make_shared<int>(0);
        for (int i = 0; i < kRequests; ++i)
            KONetworkBaseRequest::send(outboxRequest(QStringLiteral("13900000000")),
                                       [answered](const KPNetworkResponse& response) {
                                           if (response.isSuccess())
                                               ++*answered;
                                       });
        return answered;
    };
    const std::shared_ptr<int> before = askAll();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return *before == kRequests; }));

    struct ResumeCloud {
        ~ResumeCloud() { TestbedCloud::resume(); }
    } resumeAtEnd;
    ASSERT_TRUE(TestbedCloud::pause());
    const std::shared_ptr<int> held = askAll();
    EXPECT_FALSE(KTTestSupport::waitUntil([&] { return *held > 0; }, 300)) << *held << " answered";
    ASSERT_TRUE(TestbedCloud::resume());
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return *held == kRequests; })) << *held << " answered";
}

TEST_F(BindingTestbed, ScanningTheOvenCodeBindsItAndCompleteRebuildsTheRoot) {
    openScanPage();
    // A code beside the square is not read.
    QImage aside(375, 812, QImage::Format_RGB32);
    aside.fill(Qt::white);
    {
        QPainter p(&aside);
        p.drawImage(QPoint(0, 0), qrImage(QStringLiteral("{\"key\":\"x\"}")));
    }
    feedFrame(aside);
    EXPECT_EQ(nav->viewControllers().size(), 2);

    // The oven's encoded form, as its screen shows it.
    const QString json =
        QStringLiteral("{\"deviceId\":\"%1\",\"key\":\"%2\",\"productId\":6001}").arg(kOven, kOvenKey);
    feedFrame(frameWithCode(KODeviceQrText::reverseString(QString::fromLatin1(json.toUtf8().toBase64()))));
    settle(500);
    ASSERT_TRUE(bindingPage());
    EXPECT_FALSE(camera->isRunning()) << "the first code read ends scanning";
    EXPECT_EQ(bindingPage()->qrCodeMessage(), json);
    EXPECT_TRUE(KTIdleTimer::isDisabled());

    ASSERT_TRUE(KTTestSupport::waitUntil(
        *clock, [&] { return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view()); }));
    EXPECT_EQ(bindingPage()->tipsLabel()->text(), QStringLiteral("绑定成功"));
    EXPECT_TRUE(bindingPage()->retryBtn()->isHidden());
    ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->did(), kOven);
    // "完成" is the page's one control: Return presses it, with the focus nowhere yet.
    QApplication::setActiveWindow(window.get());
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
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
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }));
    ASSERT_TRUE(*bound);

    signIn(QStringLiteral("13911112222"));
    KOUserInfo::userInfo()->clearDeviceModel();
    openScanPage();
    feedFrame(frameWithCode(
        QStringLiteral("https://oven.korvel.example/bind?key=%1&deviceId=x").arg(kSecondOvenKey)));
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return !presenter->tips.isEmpty(); }));
    EXPECT_FALSE(presenter->tips.last().isEmpty());
    EXPECT_EQ(nav->viewControllers().size(), 3);
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1) << "back on the start page, not the scan page";
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
}

TEST_F(BindingTestbed, AnOvenTheAccountAlreadyHoldsCountsAsBound) {
    // Bound earlier (another phone of the same account): the service answers 20004.
    std::optional<KOLoginModViewModel::BindAnswer> first;
    KOLoginModViewModel::bindDevice(
        kOvenKey,
        KOLoginModViewModel::BindBlock([&](const KOLoginModViewModel::BindAnswer& a) { first = a; }));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return first.has_value(); }));
    ASSERT_TRUE(first->success);
    EXPECT_TRUE(first->answered);
    EXPECT_EQ(first->deviceId, kOven) << "the service names the oven it bound";
    std::optional<qint64> again;
    KOLoginModViewModel::bindDevice(
        kOvenKey, [&](bool ok, qint64 code, const QJsonValue&, const QString&) { again = ok ? 0 : code; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return again.has_value(); }));
    ASSERT_EQ(*again, 20004) << "the testbed answers a second binding so";

    openScanPage();
    feedFrame(frameWithCode(QStringLiteral("{\"deviceId\":\"%1\",\"key\":\"%2\"}").arg(kOven, kOvenKey)));
    settle(300);
    ASSERT_TRUE(bindingPage());
    ASSERT_TRUE(KTTestSupport::waitUntil(
        *clock, [&] { return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view()); }));
    EXPECT_EQ(bindingPage()->tipsLabel()->text(), QStringLiteral("绑定成功"));
    EXPECT_TRUE(presenter->tips.isEmpty());
    KODeviceMenuViewModel vm;
    run(vm.unbindCommand(), {kOven, QString()});
}

TEST_F(BindingTestbed, ARefusalFailsAtOnceThoughTheAccountHoldsAnotherOven) {
    // The account holds the first oven; the code shown names the second, with a key the
    // service refuses outright (10001).
    std::optional<bool> bound;
    KOLoginModViewModel::bindDevice(kOvenKey,
                                    [&](bool ok, qint64, const QJsonValue&, const QString&) { bound = ok; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }));
    ASSERT_TRUE(*bound);

    openScanPage();
    const qint64 started = clock->now();
    const QString badKey(70, QLatin1Char('z'));
    feedFrame(
        frameWithCode(QStringLiteral("{\"deviceId\":\"KRV8A1C2E0002\",\"key\":\"%1\"}").arg(badKey), 3));
    settle(300);
    KODeviceBindLoadingViewController* page = bindingPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(KTTestSupport::waitUntil(
        *clock, [&] { return page->tipsLabel()->text() != QStringLiteral("正在绑定"); }));
    // Well within the ring's 120 s: the verdict is the service's, not the time-out's.
    EXPECT_LT(clock->now() - started, 60'000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("绑定失败"));
    EXPECT_FALSE(page->retryBtn()->isHidden());
    EXPECT_TRUE(page->completeBtn()->isHidden());
    EXPECT_FALSE(page->progressView()->isTicking());
    settle(2000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("绑定失败")) << "never success";

    KODeviceMenuViewModel vm;
    run(vm.unbindCommand(), {kOven, QString()});
}

TEST_F(BindingTestbed, AnUnusableCodeIsRefusedWithoutARequest) {
    openScanPage();
    // Valid JSON without a key: the scan page passes it on, the binding page refuses it.
    feedFrame(frameWithCode(QStringLiteral("{\"deviceId\":\"x\"}")));
    settle(300);
    ASSERT_TRUE(bindingPage());
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("二维码信息有误")});
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1);

    // Garbage that does not decode: the scan page itself closes.
    start->bindingBtnHandel();
    settle();
    feedFrame(frameWithCode(QStringLiteral("not a code of ours")));
    settle(300);
    EXPECT_EQ(presenter->tips.size(), 2);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(BindingTestbed, AnUnknownKeyReturnsToTheStartPage) {
    openScanPage();
    feedFrame(frameWithCode(QStringLiteral("{\"key\":\"bk-unknown\"}")));
    settle(300);
    ASSERT_TRUE(bindingPage());
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return !presenter->tips.isEmpty(); }));
    settle(1500);
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(BindingTestbed, DeviceCommandsManageTheBoundOven) {
    std::optional<bool> bound;
    KOLoginModViewModel::bindDevice(kOvenKey,
                                    [&](bool ok, qint64, const QJsonValue&, const QString&) { bound = ok; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }));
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
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !vm.renameCommand().executing().value(); }));

    EXPECT_FALSE(run(vm.unbindCommand(), {kOven, KOUserInfo::userInfo()->member_id()}).isValid());
    run(vm.getSwitchmsgCommand(), {kOven}, &error);
    EXPECT_EQ(error.code, 60101);
    EXPECT_FALSE(error.domain.isEmpty());
}

TEST_F(BindingTestbed, NoAnswerWaitsForTheRingThenFailsAndRetryScansAgain) {
    openScanPage();
    TestFrameSource* firstCamera = camera;
    // The service cannot be reached: neither the binding nor the oven list answers.
    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
    feedFrame(frameWithCode(QStringLiteral("{\"key\":\"%1\"}").arg(kOvenKey)));
    settle(300);
    ASSERT_TRUE(bindingPage());
    KODeviceBindLoadingViewController* page = bindingPage();
    // Both requests fail fast; the page keeps binding until the ring runs out.
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [] { return KPNetworkModule::shareModule()->runningRequestIDs().isEmpty(); }));
    settle(1000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("正在绑定"));
    EXPECT_TRUE(page->retryBtn()->isHidden());
    // The ring sits S + 213.5 W / 375 (rounded up) below the top of the screen.
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const QPoint ring(int(375 - 115) / 2,
                      phone.statusBarHeight + int(std::ceil(213.5 * phone.width / 375.0)));
    EXPECT_EQ(page->progressView()->mapTo(window.get(), QPoint(0, 0)), ring);
    clock->advance(110'000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("正在绑定"));
    clock->advance(10'000);
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("绑定失败"));
    EXPECT_EQ(page->subTipsLabel()->text(), QStringLiteral("请检查网络后重试"));
    EXPECT_FALSE(page->retryBtn()->isHidden());
    EXPECT_FALSE(page->bindFailBtn()->isHidden());
    EXPECT_TRUE(page->completeBtn()->isHidden());
    settle(300);
    EXPECT_EQ(page->progressView()->mapTo(window.get(), QPoint(0, 0)), ring)
        << "showing the bar does not move the ring";
    KPNetworkConfigure::shareInstance()->setGeneralServer(server);

    // The tips open over the whole screen, zooming in from 1.2 times their size, and close again.
    page->bindFailBtn()->click();
    ASSERT_TRUE(page->failAlertView()->maskView());
    EXPECT_TRUE(page->failAlertView()->isZooming());
    EXPECT_FALSE(page->failAlertView()->isVisible()) << "its picture stands in while it zooms";
    settle(400);
    EXPECT_FALSE(page->failAlertView()->isZooming());
    EXPECT_TRUE(page->failAlertView()->isVisible());
    ASSERT_TRUE(page->failAlertView()->maskView());
    // The card is 80 % of the screen wide, its button across the whole card at its bottom.
    EXPECT_EQ(page->failAlertView()->width(), int(page->failAlertView()->maskView()->width() * 0.8));
    EXPECT_EQ(page->failAlertView()->commitButton()->geometry(),
              QRect(0, page->failAlertView()->height() - 60, page->failAlertView()->width(), 60));
    page->failAlertView()->commitButton()->click();
    settle(400);
    EXPECT_FALSE(page->failAlertView()->maskView());

    // Each back key, held down too, closes the open tips as their button does, and only them: the
    // binding page stays in front (the scan page under it would film the oven and bind again).
    const QPoint middle = window->rect().center();
    for (KTTestSupport::BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        page->bindFailBtn()->click();
        settle(400);
        ASSERT_TRUE(page->failAlertView()->maskView());
        ASSERT_TRUE(page->failAlertView()->maskView()->isAncestorOf(window->childAt(middle)));
        KTTestSupport::pressBackKey(window.get(), key, middle);
        if (key != KTTestSupport::BackMouseButton)
            KTTestSupport::pressBackKey(window.get(), key, middle, true);
        settle(KTNavigationController::SlideDuration + 400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page->failAlertView()->maskView());
        ASSERT_EQ(nav->topViewController(), page);
        QWidget* under = window->childAt(middle);
        EXPECT_TRUE(under && page->view()->isAncestorOf(under))
            << (under ? under->objectName().toStdString() : std::string("nothing"));
        // With the tips closed, the page's own way back works again.
        EXPECT_FALSE(window->modalLayer());
    }

    // "重试" goes back to scanning, with the same camera.
    const int starts = firstCamera->startCount;
    page->retryBtn()->click();
    settle(800);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    EXPECT_EQ(camera, firstCamera) << "no second camera set-up";
    EXPECT_GT(firstCamera->startCount, starts);
    EXPECT_TRUE(firstCamera->isRunning());
    EXPECT_FALSE(KTIdleTimer::isDisabled());
}

TEST_F(BindingTestbed, ScanPageBarAndClearSquare) {
    openScanPage();
    auto* scan = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
    ASSERT_TRUE(scan);
    settle(500);
    // On the screen: a sixth of the width in, a quarter of the width below the 44-pt bar under
    // the status bar, two thirds of the width square.
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const double w = phone.width;
    QLabel* frame = scan->backImageView()->clearBackgroundImageView();
    const QRect onScreen(frame->mapTo(window.get(), QPoint(0, 0)), frame->size());
    EXPECT_EQ(onScreen,
              QRect(int(w / 6), int(44 + phone.statusBarHeight + w / 4), int(2 * w / 3), int(2 * w / 3)));
    // The hint sits 45 pt below the square.
    EXPECT_EQ(scan->hintLabel()->mapTo(window.get(), QPoint(0, 0)).y(), onScreen.bottom() + 1 + 45);
    // A black bar with white title while the page is on top; the white bar again once it goes.
    EXPECT_EQ(nav->navigationBar()->barTintColor(), QColor(Qt::black));
    EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("扫描设备二维码"));
    nav->popViewController(false);
    settle(300);
    EXPECT_EQ(nav->navigationBar()->barTintColor(), QColor(Qt::white));
}

// Bar items in the bar's tint as the user sees them: the back arrow white on the scan page's
// black bar, dark again on the white bar of the next page once the scan page has gone.
TEST_F(BindingTestbed, ScanPageBackArrowStandsOutOnItsBlackBar) {
    appNavigation = true;
    openScanPage();
    auto* scan = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
    ASSERT_TRUE(scan);
    settle(300);
    // Counts the arrow's pixels that are light (or dark) where the user looks for the arrow.
    auto arrowPixels = [&](KTViewController* page, bool light) {
        QWidget* back = page->navigationItem()->leftBarWidget();
        EXPECT_TRUE(back && back->isVisible());
        if (!back)
            return 0;
        const QRect area(back->mapTo(window.get(), QPoint(0, 0)), back->size());
        EXPECT_EQ(window->childAt(area.center()), back);
        const QImage shot = window->grab(area).toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += light ? qGray(shot.pixel(x, y)) > 200 : qGray(shot.pixel(x, y)) < 80;
        return n;
    };
    EXPECT_EQ(nav->navigationBar()->barTintColor(), QColor(Qt::black));
    EXPECT_GT(arrowPixels(scan, true), 10) << "a light arrow on the black bar";
    nav->popViewController(false);
    settle(300);
    auto* next = new KTViewController;
    nav->pushViewController(next, false);
    settle(300);
    EXPECT_EQ(nav->navigationBar()->barTintColor(), QColor(Qt::white));
    EXPECT_GT(arrowPixels(next, false), 10) << "a dark arrow on the white bar";
}

// A tap leaves no focus mark on the pages' flat buttons: right after the tap, with keyboard focus
// on the button, it looks exactly as it does with focus elsewhere. The window is one where focus
// once moved by the keyboard (a Tab on a desktop), as styles then draw their focus frames.
TEST_F(BindingTestbed, TappedFlatButtonsShowNoFocusFrame) {
    showStartPage(1000);
    QApplication::setActiveWindow(window.get());
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    auto tapAndCompare = [&](QPushButton* button, const char* name) {
        ASSERT_TRUE(button && button->isVisible()) << name;
        const QPoint at = button->mapTo(window.get(), button->rect().center());
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under == button || button->isAncestorOf(under)) << name;
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window.get(), at));
        QApplication::processEvents();
        ASSERT_TRUE(button->hasFocus()) << name << ": the tap gives the button keyboard focus";
        const QImage tapped = button->grab().toImage();
        button->clearFocus();
        QApplication::processEvents();
        const QImage unfocused = button->grab().toImage();
        EXPECT_EQ(tapped, unfocused) << name << " shows a mark where it was tapped";
    };
    tapAndCompare(start->logoutBtn(), "退出登录");
    // The sign-out question the tap raised is answered no, so the start page stays.
    while (!presenter->dialogs.isEmpty())
        presenter->press(int(presenter->dialogs.size()) - 1, 0);
    start->bindingBtnHandel();
    settle();
    auto* scan = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
    ASSERT_TRUE(scan);
    tapAndCompare(scan->lightLabelBtn(), "轻触照亮");
}

TEST_F(BindingTestbed, TorchButtons) {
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
}

TEST_F(BindingTestbed, ACameraThatCannotStartSaysSoAndReadsNothing) {
    openScanPage();
    auto* scan = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
    ASSERT_TRUE(scan);
    camera->fail(QStringLiteral("busy"));
    EXPECT_TRUE(scan->isCameraFailed());
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("没有摄像头或摄像头不可用")});
    EXPECT_EQ(scan->hintLabel()->text(), QStringLiteral("没有摄像头或摄像头不可用"));
    EXPECT_FALSE(scan->isScan());
    EXPECT_FALSE(scan->scanImageView()) << "no scan line over a dead picture";
}

TEST_F(BindingTestbed, TheStandInCameraFilmsAPictureUntilItShowsTheOvensDisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A picture with no code: the page shows it as its camera picture and keeps scanning.
    const QString blank = dir.filePath(QStringLiteral("wall.png"));
    QImage wall(750, 1448, QImage::Format_RGB32);
    wall.fill(QColor(30, 140, 60));
    ASSERT_TRUE(wall.save(blank));
    KODeviceScanViewController* scan = openScanPageFilming(blank);
    ASSERT_TRUE(scan) << "the stand-in counts as a camera";
    EXPECT_TRUE(presenter->tips.isEmpty());
    ASSERT_TRUE(scan->session());
    EXPECT_TRUE(scan->session()->isRunning());
    int frames = 0;
    QObject::connect(scan->session(), &KOScanFrameSource::frameAvailable, scan, [&frames] { ++frames; });
    auto* decoder = scan->findChild<KOQrDecodeWorker*>();
    ASSERT_TRUE(decoder);
    int reads = 0;
    QObject::connect(decoder, &KOQrDecodeWorker::decoded, scan, [&reads] { ++reads; });
    settle(3000);
    EXPECT_GE(frames, 10) << "a steady picture, several frames a second";
    // Read by the decoder (off the main thread) and found empty, more than once.
    ASSERT_TRUE(filmUntil([&] { return reads >= 3; }));
    EXPECT_EQ(previewColour(scan), QColor(30, 140, 60));
    EXPECT_TRUE(scan->isScan());
    EXPECT_TRUE(scan->scanImageView()) << "the scan line sweeps";
    EXPECT_EQ(nav->topViewController(), scan);
    EXPECT_TRUE(presenter->tips.isEmpty());

    // Back to the start page; the camera now films the oven's display (the testbed's picture),
    // read afresh when the scan page opens again.
    nav->popViewController(false);
    settle(300);
    const QString display = dir.filePath(QStringLiteral("oven.png"));
    const QString json =
        QStringLiteral("{\"deviceId\":\"%1\",\"key\":\"%2\",\"productId\":6001}").arg(kOven, kOvenKey);
    const std::string picture = TBScreenPicture::png(
        KODeviceQrText::reverseString(QString::fromLatin1(json.toUtf8().toBase64())).toStdString());
    {
        QFile out(display);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(picture.data(), qint64(picture.size()));
    }
    scan = openScanPageFilming(display);
    ASSERT_TRUE(scan);
    ASSERT_TRUE(filmUntil([&] { return bindingPage() != nullptr; }));
    EXPECT_EQ(bindingPage()->qrCodeMessage(), json);
    EXPECT_FALSE(scan->session()->isRunning()) << "the first code read ends the filming";
    ASSERT_TRUE(filmUntil([&] { return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view()); }));
    ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->did(), kOven);
    KODeviceMenuViewModel vm;
    run(vm.unbindCommand(), {kOven, KOUserInfo::userInfo()->member_id()});
}

// A stand-in file that is not there, one no picture comes out of, or no camera at all: the start
// page asks the program's own camera answers, says there is none and stays in front, rather than
// open a black scan page.
TEST_F(BindingTestbed, WithoutAUsableCameraTheScanButtonTipsOnTheStartPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Files that are there and readable but film nothing: text under a picture's name, nothing at
    // all, a picture cut off after its header, a video by its first bytes with no frame after them.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray picture;
    {
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    struct Case {
        const char* name;
        QString file; // KORVEL_CAMERA; empty: not set
    };
    const Case cases[] = {{"missing stand-in file", dir.filePath(QStringLiteral("missing.png"))},
                          {"a folder as the stand-in", dir.path()},
                          {"text as the stand-in", write(QStringLiteral("camera.png"), "not a picture\n")},
                          {"an empty stand-in", write(QStringLiteral("empty.png"), QByteArray())},
                          {"a picture cut short", write(QStringLiteral("cut.png"), picture.left(40))},
                          {"a video by its first bytes only",
                           write(QStringLiteral("clip.mp4"), QByteArray("\0\0\0\x18"
                                                                        "ftypmp42\0\0\0\0mp42isom",
                                                                        24) +
                                                                 QByteArray(4096, '\x5a'))},
                          {"no stand-in and no camera", QString()}};
    programCameraAccess = true;
    filming = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file.isEmpty()) {
            qunsetenv("KORVEL_CAMERA");
            if (KOScanFrameSource::hasSource()) {
                SUCCEED() << "this machine has a camera";
                continue;
            }
        } else {
            qputenv("KORVEL_CAMERA", c.file.toLocal8Bit());
        }
        presenter->tips.clear();
        showStartPage();
        QPushButton* button = start->bindingBtn();
        const QPoint spot = button->mapTo(window.get(), button->rect().center());
        ASSERT_EQ(window->childAt(spot), button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle(500);
        EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("没有摄像头或摄像头不可用")});
        EXPECT_EQ(nav->viewControllers().size(), 1);
        EXPECT_EQ(nav->topViewController(), start);
        EXPECT_EQ(window->childAt(spot), button) << "the start page stays in front";
        EXPECT_TRUE(button->isVisible());
    }
}

TEST_F(BindingTestbed, AStandInCameraVideoLoops) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Half a second of a red picture.
    const QString video = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess make;
    make.start(ffmpeg, {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                        "color=c=red:s=320x240:r=10:d=0.5", "-pix_fmt", "yuv420p", video});
    ASSERT_TRUE(make.waitForFinished(KTTestSupport::realPartDeadlineMs));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    KOLiveStreamPlayer::setFactory({});
    KODeviceScanViewController* scan = openScanPageFilming(video);
    ASSERT_TRUE(scan);
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 firstFrameAt = -1;
    qint64 lastFrameAt = -1;
    QColor colour;
    QObject::connect(scan->session(), &KOScanFrameSource::frameAvailable, scan, [&](const QImage& frame) {
        lastFrameAt = elapsed.elapsed();
        if (firstFrameAt < 0)
            firstFrameAt = lastFrameAt;
        colour = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    });
    // Frames still come well after the clip's end, counted from its first frame (the player may
    // be slow to open it on a busy machine): it starts again.
    ASSERT_TRUE(filmUntil([&] { return firstFrameAt >= 0 && lastFrameAt - firstFrameAt > 2000; }));
    EXPECT_GT(colour.red(), 200);
    EXPECT_LT(colour.green(), 60);
    EXPECT_FALSE(scan->isCameraFailed());
    EXPECT_TRUE(scan->isScan());
}

TEST_F(BindingTestbed, StartPagePlaysTheFirstGuideVideoThenLoopsTheSecond) {
    openScanPage();
    ASSERT_TRUE(start->player1() && start->player2());
    auto* first = dynamic_cast<FakeLiveStreamPlayer*>(start->player1());
    auto* second = dynamic_cast<FakeLiveStreamPlayer*>(start->player2());
    ASSERT_TRUE(first && second);
    // The language has no videos of its own: the English ones play, from files the player can open.
    EXPECT_TRUE(first->url().isLocalFile());
    EXPECT_TRUE(first->url().toLocalFile().endsWith(QStringLiteral("引导页手机绑定1_en_US.mp4")));
    EXPECT_TRUE(second->url().toLocalFile().endsWith(QStringLiteral("引导页手机绑定2_en_US.mp4")));
    EXPECT_TRUE(QFileInfo(first->url().toLocalFile()).size() > 0);
    EXPECT_EQ(first->calls, QStringList{QStringLiteral("play")});
    EXPECT_TRUE(second->calls.isEmpty());
    EXPECT_FALSE(first->loopPlayback());
    EXPECT_TRUE(second->loopPlayback());
    EXPECT_FALSE(second->view()->isVisibleTo(start->view()));
    // The scan page on top leaves them playing; the first ends, the second covers it and loops.
    first->report(KOLivePlayerStatusCompleted);
    EXPECT_EQ(second->calls, QStringList{QStringLiteral("play")});
    EXPECT_TRUE(second->view()->isVisibleTo(start->view()));
    EXPECT_EQ(first->calls, QStringList{QStringLiteral("play")}) << "the first is not played again";
    EXPECT_EQ(second->view()->geometry(), QRect(0, 0, 375, int(std::ceil(375 / 375.0f * 450.0f))));
}

// Each guide video as the real player draws it over the first panel: its edges are the video's
// light picture on the panel's light grey, with no dark line along any side.
TEST_F(BindingTestbed, StartPageGuideVideosFillTheFirstPanelWithoutADarkEdge) {
    KOLiveStreamPlayer::setFactory({});
    showStartPage();
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        KOLiveStreamPlayer* player = n == 1 ? start->player1() : start->player2();
        ASSERT_TRUE(player);
        auto* video = qobject_cast<KOLiveStreamView*>(player->view());
        ASSERT_TRUE(video);
        // A few frames in, counted from the first decoded one: the player may hand over blank
        // (black) pictures before it, as many as a loaded machine takes to decode the first.
        int shown = 0;
        QObject::connect(video, &KOLiveStreamView::frameShown, video, [&](const QImage& frame) {
            bool blank = true;
            for (int i = 1; i <= 3 && blank; ++i)
                for (int j = 1; j <= 3 && blank; ++j)
                    blank = qGray(frame.pixel(frame.width() * i / 4, frame.height() * j / 4)) < 16;
            if (shown > 0 || (!frame.isNull() && !blank))
                ++shown;
        });
        if (n == 2)
            start->playbackFinished(); // the second over the first, as when the first has ended
        ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return shown >= 3; }));
        QWidget* panel = video->parentWidget();
        ASSERT_TRUE(video->isVisible());
        ASSERT_EQ(video->geometry(), panel->rect());
        const QImage shot = panel->grab().toImage();
        const int w = shot.width(), h = shot.height();
        int dark = 0;
        for (int x = 0; x < w; ++x)
            for (int y : {0, h - 1})
                dark += qGray(shot.pixel(x, y)) < 160;
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1})
                dark += qGray(shot.pixel(x, y)) < 160;
        EXPECT_EQ(dark, 0) << "dark pixels along the panel's edges";
        // Nor a faint one: the two outer rows and columns are the panel's flat light grey.
        QStringList faint;
        for (int x = 0; x < w; ++x)
            for (int y : {0, 1, h - 2, h - 1})
                if (qGray(shot.pixel(x, y)) < 236)
                    faint << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(QColor(shot.pixel(x, y)).name());
        for (int y = 0; y < h; ++y)
            for (int x : {0, 1, w - 2, w - 1})
                if (qGray(shot.pixel(x, y)) < 236)
                    faint << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(QColor(shot.pixel(x, y)).name());
        EXPECT_TRUE(faint.isEmpty()) << faint.size() << " line pixels along the panel's edges, first "
                                     << faint.value(0).toStdString();
    }
}

TEST_F(BindingTestbed, StartPageWithoutACameraStaysPut) {
    cameraAccess->camera = false;
    showStartPage();
    start->bindingBtnHandel();
    settle(500);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("没有摄像头或摄像头不可用")});
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(BindingTestbed, StartPageLayoutForBothStatusBars) {
    struct Case {
        int statusBar;
        int bottomInset;
        bool cards;
        int buttonGap;    // scan button's bottom above the page's bottom
        int indicatorGap; // indicator's bottom above the button's top
    } cases[] = {{44, 34, false, 50, 26}, {20, 0, true, 16, 20}};
    const KTPhoneProfile saved = KTPhoneProfile::current();
    for (const Case& c : cases) {
        KTPhoneProfile phone = KTPhoneProfile::phone375();
        phone.statusBarHeight = c.statusBar;
        phone.safeArea = QMargins(0, c.statusBar, 0, c.bottomInset);
        KTPhoneProfile::setCurrent(phone);
        auto page = std::make_unique<KOBindPreviewViewController>();
        page->view()->resize(375, 812);
        page->view()->show();
        QCoreApplication::processEvents();
        const int W = 375;
        const int H = int(std::ceil(W / 375.0f * 450.0f));
        EXPECT_EQ(page->textCard(0) != nullptr, c.cards) << c.statusBar;
        if (c.cards) {
            EXPECT_EQ(page->textCard(1)->geometry(),
                      QRect(W, int(W * 0.912), W, int(std::ceil(W / 375.0 * 183))));
            EXPECT_EQ(page->panelTitle(1)->geometry().top(), int(W * 0.912) + 24);
            EXPECT_EQ(page->sheetEdge()->geometry().top(), int(W * 0.912) - 24);
        } else {
            EXPECT_EQ(page->panelTitle(1)->geometry().top(), H + int(std::ceil(W / 375.0 * 25)));
            EXPECT_EQ(page->sheetEdge()->geometry().top(), H - 24);
        }
        EXPECT_EQ(page->sheetEdge()->height(), 48);
        // Rounded top corners: the very corner is cut away, the middle of the top edge is not.
        EXPECT_FALSE(page->sheetEdge()->mask().contains(QPoint(0, 0)));
        EXPECT_TRUE(page->sheetEdge()->mask().contains(QPoint(W / 2, 0)));
        const QRect button = page->bindingBtn()->geometry();
        EXPECT_EQ(812 - (button.bottom() + 1), c.buttonGap) << c.statusBar;
        EXPECT_EQ(button.top() - (page->pageControl()->geometry().bottom() + 1), c.indicatorGap)
            << c.statusBar;
    }
    KTPhoneProfile::setCurrent(saved);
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
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return presenter->rootRebuilds == 1; }));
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
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound.has_value(); }));
        ASSERT_TRUE(*bound);
        std::optional<bool> listed;
        KOLoginModViewModel::getDeviceListCallback(
            false, [&](bool ok, bool has, const QString&) { listed = ok && has; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return listed.has_value(); }));
        ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
        // The system's answer about notifications: allowed unless a case says otherwise.
        KTNotificationSettings::install(notifications);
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
        KTNotificationSettings::install(nullptr);
        KODeviceMenuViewModel vm;
        if (KOUserInfo::userInfo()->member_id().size()) {
            std::optional<bool> done;
            auto v = vm.unbindCommand().values().subscribe([&](const QVariant&) { done = true; });
            auto e = vm.unbindCommand().errors().subscribe([&](const KTError&) { done = false; });
            vm.unbindCommand().execute({kOven, QString()});
            KTTestSupport::waitUntil([&] { return done.has_value(); });
        }
        BindingTestbed::TearDown();
    }
    // The pages with a name field and its clear "×", each opened by its function, which gives the
    // field.
    QList<std::pair<const char*, std::function<KTTextField*()>>> nameFieldPages();
    template <class Page> Page* push(Page* page) {
        nav->pushViewController(page, false);
        settle(100);
        return page;
    }
    // Turns the clock until cond holds (network answers arrive meanwhile).
    bool until(const std::function<bool()>& cond) { return KTTestSupport::waitUntil(*clock, cond); }
    // Text as an input method commits it (the way Chinese and emoji arrive).
    static void type(QWidget* field, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
    }
    // The texts of the tips and spinners shown on the view (a spinner without a text has none).
    static QStringList hudTexts(QWidget* view) {
        QStringList texts;
        for (KOProgressHUD* hud : view->findChildren<KOProgressHUD*>())
            if (hud->label() && hud->isVisible() && !hud->label()->text().isEmpty())
                texts.append(hud->label()->text());
        return texts;
    }
    // Every switch of the reminder page the keyboard reaches going round the page from its back
    // button.
    static QSet<RemindSwitch*> switchesTabReaches(KODeviceRemindController* page) {
        QApplication::setActiveWindow(page->view()->window());
        page->baseNavigationLeftItem()->setFocus(Qt::TabFocusReason);
        QSet<RemindSwitch*> reached;
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                break;
            if (auto* toggle = qobject_cast<RemindSwitch*>(focus))
                reached.insert(toggle);
            // A switch row is one stop: the row takes the focus, and the keys toggle its switch.
            for (RemindSwitch* toggle : focus->findChildren<RemindSwitch*>())
                if (toggle->isVisible() && toggle->isEnabled())
                    reached.insert(toggle);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return reached;
    }
    KTViewController* base = nullptr;
    std::shared_ptr<TestNotificationSettings> notifications = std::make_shared<TestNotificationSettings>();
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

// The rename page opens with the keyboard in its field: a typed name lands there whole (its space
// presses nothing else), and Return saves it as "保存" does.
TEST_F(DevicePages, RenamePageTakesTheTypedNameAndReturnSavesIt) {
    auto* page = new KODeviceEditNameController;
    page->setNickName(QStringLiteral("智能烤箱"));
    QStringList told;
    page->setChangeBlock([&](const QString& name) { told.append(name); });
    push(page);
    QApplication::setActiveWindow(page->view()->window());
    KTTextField* field = page->nickNameTextF();
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->selectAll();
    // As the keyboard gives them: to the widget with the focus, whichever it is.
    for (const QChar c : QStringLiteral("Oven K1"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    EXPECT_EQ(field->text(), QStringLiteral("Oven K1"));
    EXPECT_EQ(nav->topViewController(), page);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{QStringLiteral("Oven K1")});
    settle(500);
    EXPECT_EQ(nav->topViewController(), base);
}

// A name saved by Return in its field brings the person back to the device menu with the ring on
// "编辑名称", however the name page was opened: the key that saved is the keyboard in use, so the
// ring shows what the next Return presses, and that Return opens the name page again.
TEST_F(DevicePages, ANameSavedByReturnComesBackToItsRowWithTheRing) {
    QWidget* shown = window.get();
    QApplication::setActiveWindow(shown);
    auto* menu = push(new KODeviceMenuController);
    QWidget* ring = KTKeyboard::of(shown)->focusRing();
    const auto focusName = [] { return KTTestSupport::describe(QApplication::focusWidget()).toStdString(); };
    const auto namePage = [this] {
        return qobject_cast<KODeviceEditNameController*>(nav->topViewController());
    };
    int saved = 0;
    for (bool byKeys : {false, true}) {
        SCOPED_TRACE(byKeys ? "opened by keys" : "opened by a click");
        QWidget* row = menu->tableView()->cellForRow({0, 0});
        ASSERT_TRUE(row);
        if (byKeys) {
            for (int i = 0; i < 20 && QApplication::focusWidget() != row; ++i)
                KTTestSupport::pressKey(shown, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), row) << focusName();
            KTTestSupport::pressKey(shown, Qt::Key_Return);
        } else {
            // A click elsewhere first: the mouse is in use, the ring gone.
            QTest::mouseClick(menu->view(), Qt::LeftButton, {}, QPoint(10, 700));
            const QPoint at = row->mapTo(shown, row->rect().center());
            QWidget* under = shown->childAt(at);
            ASSERT_TRUE(under && (under == row || row->isAncestorOf(under)));
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(shown, at));
        }
        ASSERT_TRUE(until([&] { return namePage() != nullptr; }));
        settle(500);
        KTTextField* field = namePage()->nickNameTextF();
        ASSERT_EQ(QApplication::focusWidget(), field) << focusName();
        field->selectAll();
        const QString name = QStringLiteral("Oven K%1").arg(++saved);
        QTest::keyClicks(field, name);
        KTTestSupport::pressKey(shown, Qt::Key_Return);
        ASSERT_TRUE(until([&] { return nav->topViewController() == menu; }));
        settle(800);
        EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->custom_device_name(), name);
        QWidget* again = menu->tableView()->cellForRow({0, 0});
        ASSERT_EQ(QApplication::focusWidget(), again) << focusName();
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, again)) << "no ring on 编辑名称";
        KTTestSupport::pressKey(shown, Qt::Key_Return);
        ASSERT_TRUE(until([&] { return namePage() != nullptr; }));
        settle(500);
        KTTestSupport::pressKey(shown, Qt::Key_Escape);
        ASSERT_TRUE(until([&] { return nav->topViewController() == menu; }));
        settle(500);
    }
}

TEST_F(DevicePages, RenameWithTheSameNameSendsNothing) {
    const QString name = KOUserInfo::userInfo()->deviceModel()->custom_device_name();
    ASSERT_FALSE(name.isEmpty());
    auto* page = new KODeviceEditNameController;
    page->setNickName(name);
    QStringList told;
    page->setChangeBlock([&](const QString& changed) { told.append(changed); });
    push(page);
    EXPECT_EQ(page->nickNameTextF()->text(), name);
    QPointer<KODeviceEditNameController> alive(page);
    page->save();
    // A run would stay executing until the service answers, which needs the event loop.
    EXPECT_FALSE(page->viewModel().renameCommand().executing().value());
    settle(500);
    EXPECT_EQ(nav->topViewController(), base);
    EXPECT_TRUE(told.isEmpty());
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

    // Reading the reminders is no reason to keep the screen on.
    EXPECT_FALSE(KTIdleTimer::isHeldBy(page));
}

TEST_F(DevicePages, RemindPageOffersToReadAgainAfterAFailedRead) {
    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
    TipRecorder tips;
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->isReadFailed(); }));
    KPNetworkConfigure::shareInstance()->setGeneralServer(server);
    EXPECT_TRUE(page->readRetryBtn()->isVisible());
    // Caught as it showed: the wait moved the app's clock with the wall, past a short tip's end.
    EXPECT_FALSE(presenter->tips.isEmpty() && tips.tips().isEmpty()) << "the failure is told";
    // No switch pretends to be off: none can be flipped until the values are known.
    auto* cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->switchView()->isEnabled());
    // ... and looks it: not as a switch that takes clicks in the same state, on the same card.
    {
        RemindSwitch enabled(cell->switchView()->parentWidget());
        enabled.setGeometry(cell->switchView()->geometry());
        enabled.setChecked(cell->switchView()->isChecked());
        EXPECT_NE(cell->switchView()->grab().toImage(), enabled.grab().toImage());
    }

    // The offer lies clear of every card and section title, and a finger there meets the offer.
    settle(100);
    QPushButton* retry = page->readRetryBtn();
    ASSERT_TRUE(retry->isVisible());
    const QRect offer(retry->mapTo(window.get(), QPoint(0, 0)), retry->size());
    KTTableView* table = page->tableView();
    for (int s = 0; s < table->numberOfSections(); ++s) {
        const QRect header = table->rectForHeader(s);
        const QRect title(table->contentWidget()->mapTo(window.get(), header.topLeft() + QPoint(14, 20)),
                          QSize(300, 18));
        EXPECT_FALSE(title.intersects(offer)) << s;
        for (int r = 0; r < table->numberOfRows(s); ++r) {
            QWidget* row = table->cellForRow(KTIndexPath(s, r));
            ASSERT_TRUE(row);
            EXPECT_FALSE(QRect(row->mapTo(window.get(), QPoint(0, 0)), row->size()).intersects(offer))
                << s << " " << r;
        }
    }
    QWidget* under = window->childAt(offer.center());
    EXPECT_TRUE(under == retry || retry->isAncestorOf(under));

    page->readRetryBtn()->click();
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    EXPECT_FALSE(page->isReadFailed());
    EXPECT_FALSE(page->readRetryBtn()->isVisible());
    cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->switchView()->isEnabled());
    EXPECT_TRUE(page->switchShowsOn(0));
    // A flip the service takes stays flipped.
    cell->switchView()->click();
    ASSERT_TRUE(until([&] { return !page->viewModel().switchmsgCommand().executing().value(); }));
    EXPECT_FALSE(page->switchShowsOn(0));
    settle(300);
    EXPECT_FALSE(page->switchShowsOn(0));
}

TEST_F(DevicePages, AFailedSwitchUpdatePutsTheSwitchBackAndSaysWhy) {
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    ASSERT_TRUE(page->switchShowsOn(0));
    const QVariantList before = page->status();

    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
    auto* cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(0, 0)));
    ASSERT_TRUE(cell);
    TipRecorder tips;
    cell->switchView()->click();
    const bool answered = until([&] { return !page->viewModel().switchmsgCommand().executing().value(); });
    KPNetworkConfigure::shareInstance()->setGeneralServer(server);
    ASSERT_TRUE(answered);
    settle(300);
    EXPECT_TRUE(page->switchShowsOn(0)) << "the switch goes back to what the oven holds";
    EXPECT_EQ(page->status(), before);
    // Caught as it showed, over the page: the wait moved the app's clock with the wall.
    const TipRecorder::Tip* told = tips.last(QStringLiteral("网络连接失败"));
    ASSERT_TRUE(told) << tips.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told->host && (told->host == page->view() || page->view()->isAncestorOf(told->host)));
    // The service still holds the reminder on.
    KODeviceMenuViewModel vm;
    EXPECT_EQ(run(vm.getSwitchmsgCommand(), {kOven}).toList().value(0).toString(), QStringLiteral("1"));
}

// A desktop without a notification service has no permission to give: the banner says that no
// reminder pops up here, with nothing to press but its close button, and the switches show and
// change what the account holds, as where notifications are allowed.
TEST_F(DevicePages, RemindPageWithoutANotificationServiceSaysSoAndKeepsTheSwitchesInReach) {
    notifications->service = false;
    // Even where the settings could be opened there is nothing there to turn on.
    presenter->canOpenSettings = true;
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    settle(300);
    EXPECT_TRUE(page->alertView()->isVisible());
    EXPECT_EQ(page->noticeLabel()->text(), QStringLiteral("本机没有系统通知服务，提醒不会在此弹出"));
    EXPECT_FALSE(page->startOpenBtn()->isVisible());
    QLabel* notice = page->noticeLabel();
    const QPoint noticeAt = notice->mapTo(window.get(), notice->rect().center());
    EXPECT_EQ(window->childAt(noticeAt), notice) << "the line is on top where it is read";
    EXPECT_FALSE(page->maskView()->isVisible());

    const auto toggleOf = [&](int index) -> RemindSwitch* {
        const KTIndexPath path = index < 4 ? KTIndexPath(0, index) : KTIndexPath(1, 0);
        auto* cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(path));
        return cell ? cell->switchView() : nullptr;
    };
    // The cloud holds every reminder on: each switch shows it, under the finger, drawn as a
    // switch that takes presses and is on.
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        RemindSwitch* toggle = toggleOf(index);
        ASSERT_TRUE(toggle);
        EXPECT_EQ(window->childAt(toggle->mapTo(window.get(), toggle->rect().center())), toggle);
        EXPECT_TRUE(toggle->isEnabled());
        EXPECT_TRUE(toggle->isChecked());
        RemindSwitch allowed(toggle->parentWidget());
        allowed.setGeometry(toggle->geometry());
        allowed.setChecked(true);
        EXPECT_EQ(toggle->grab().toImage(), allowed.grab().toImage());
    }
    EXPECT_EQ(switchesTabReaches(page).size(), 5);

    // A press on "倒计时一分钟" writes it to the account, and the switch stays off.
    RemindSwitch* countdown = toggleOf(1);
    ASSERT_TRUE(countdown);
    QTest::mouseClick(countdown, Qt::LeftButton, {}, countdown->rect().center());
    EXPECT_TRUE(page->viewModel().switchmsgCommand().executing().value());
    ASSERT_TRUE(until([&] { return !page->viewModel().switchmsgCommand().executing().value(); }));
    settle(300);
    ASSERT_TRUE(toggleOf(1));
    EXPECT_FALSE(toggleOf(1)->isChecked());
    EXPECT_TRUE(toggleOf(0)->isChecked());
    KODeviceMenuViewModel vm;
    const QVariantList held = run(vm.getSwitchmsgCommand(), {kOven}).toList();
    EXPECT_EQ(held.value(1).toString(), QStringLiteral("0"));
    EXPECT_EQ(held.value(0).toString(), QStringLiteral("1"));

    // A service that comes up while the app is away: back in front, the banner goes.
    notifications->service = true;
    page->applicationDidBecomeActiveNotification();
    settle(500);
    EXPECT_FALSE(page->alertView()->isVisible());
    EXPECT_FALSE(toggleOf(1)->isChecked());
    EXPECT_TRUE(toggleOf(0)->isEnabled());
}

// The cloud that stops answering (a stalled server, not a dead one) may still take an update once
// it runs again, after the page has given up on it and put the switch back: the page then reads
// the switches again, so the screen shows what the account holds. Whether a stalled server ends
// up holding the update depends on the connection it went on, so the account is given the value
// the update carries beforehand, standing in for the update taken late: the page, still showing
// the old value, must come to show the account's once the cloud answers again.
TEST_F(DevicePages, AnUpdateTheCloudTakesLateShowsOnceTheCloudAnswersAgain) {
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    settle(300);
    // "烹饪完成", index 2.
    const auto toggle = [&]() -> RemindSwitch* {
        auto* cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(0, 2)));
        return cell ? cell->switchView() : nullptr;
    };
    ASSERT_TRUE(toggle());
    ASSERT_TRUE(toggle()->isChecked());
    const QPoint finger = toggle()->mapTo(window.get(), toggle()->rect().center());
    ASSERT_EQ(window->childAt(finger), toggle());

    KODeviceMenuViewModel vm;
    const QVariantList off{kOven, 2, false, QStringLiteral("cook_finish_switch")};
    ASSERT_EQ(run(vm.switchmsgCommand(), off).toList(), off);
    ASSERT_EQ(run(vm.getSwitchmsgCommand(), {kOven}).toList().value(2).toString(), QStringLiteral("0"));
    EXPECT_TRUE(toggle()->isChecked()) << "the page has not read the account since";
    struct ResumeCloud {
        ~ResumeCloud() { TestbedCloud::resume(); }
    } resumeAtEnd;
    ASSERT_TRUE(TestbedCloud::pause());
    settle(100);
    TipRecorder tips;
    QTest::mouseClick(toggle(), Qt::LeftButton, {}, toggle()->rect().center());
    ASSERT_TRUE(page->viewModel().switchmsgCommand().executing().value());
    // The update's 10 s pass without an answer: the switch goes back, and the page says why. (A
    // request of the page still under way may hold the update back a while before it goes.)
    for (int waited = 0; waited < 60000 && page->viewModel().switchmsgCommand().executing().value();
         waited += 500)
        settle(500);
    ASSERT_FALSE(page->viewModel().switchmsgCommand().executing().value());
    ASSERT_TRUE(tips.last(QStringLiteral("网络连接失败"))) << tips.texts().join('|').toStdString();
    ASSERT_TRUE(toggle());
    EXPECT_TRUE(toggle()->isChecked());

    // The cloud runs again; the screen follows the account.
    ASSERT_TRUE(TestbedCloud::resume());
    EXPECT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return toggle() && !toggle()->isChecked(); }));
    settle(2000);
    ASSERT_TRUE(KTTestSupport::waitUntil(
        *clock, [] { return KPNetworkModule::shareModule()->runningRequestIDs().isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(run(vm.getSwitchmsgCommand(), {kOven}).toList().value(2).toString(), QStringLiteral("0"));
    ASSERT_TRUE(toggle());
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_TRUE(toggle()->isEnabled());
    EXPECT_EQ(window->childAt(finger), toggle());
    EXPECT_EQ(page->status().value(2).toString(), QStringLiteral("0"));
    // Reading again is the page's own business: one tip, for the update, and no spinner.
    EXPECT_EQ(tips.texts().count(QStringLiteral("网络连接失败")), 1) << tips.texts().join('|').toStdString();
    EXPECT_TRUE(hudTexts(page->view()).isEmpty());
    EXPECT_FALSE(page->readRetryBtn()->isVisible());
}

TEST_F(DevicePages, ANameChangedElsewhereReachesTheSessionWithTheNextList) {
    KOUserInfo* info = KOUserInfo::userInfo();
    const KOOvenDeviceModelPtr bound = info->deviceModel();
    ASSERT_TRUE(bound);
    // The current oven as a record of its own, as after a restart.
    const KOOvenDeviceModelPtr current = KOOvenDeviceModel::fromDictionary(bound->toDictionary());
    info->setCurrDeviceModel(current);

    // Another phone renames the oven.
    KODeviceMenuViewModel vm;
    run(vm.renameCommand(), {kOven, QStringLiteral("书房烤箱")});
    EXPECT_EQ(bound->custom_device_name(), QStringLiteral("智能烤箱"));

    std::optional<bool> listed;
    KOLoginModViewModel::getDeviceListCallback(
        false, [&](bool ok, bool has, const QString&) { listed = ok && has; });
    ASSERT_TRUE(until([&] { return listed.has_value(); }));
    ASSERT_TRUE(*listed);
    EXPECT_EQ(info->deviceModel(), bound) << "the same record, brought up to date";
    EXPECT_EQ(info->deviceModel()->custom_device_name(), QStringLiteral("书房烤箱"));
    EXPECT_EQ(info->currDeviceModel(), current);
    EXPECT_EQ(info->currDeviceModel()->custom_device_name(), QStringLiteral("书房烤箱"));
    EXPECT_EQ(KOLoginModViewModel::parseBindDeviceData()
                  .toArray()
                  .first()
                  .toObject()
                  .value(QStringLiteral("custom_device_name"))
                  .toString(),
              QStringLiteral("书房烤箱"));
}

// The page opened as the message centre opens it, by name, asks the system; while the answer
// is "denied" no switch can be reached, by finger or by keyboard.
TEST_F(DevicePages, RemindPageAsksTheSystemAndWhileDeniedNoSwitchCanBeChanged) {
    for (const bool denied : {true, false}) {
        SCOPED_TRACE(denied);
        notifications->denied = denied;
        auto* page = push(static_cast<KODeviceRemindController*>(
            KOPageFactory::create(QStringLiteral("KODeviceRemindController"))));
        ASSERT_TRUE(page);
        ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
        settle(300);
        EXPECT_EQ(page->alertView()->isVisible(), denied);
        const auto labels = page->alertView()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QStringLiteral("开启系统通知以接收消息提醒");
        }));
        EXPECT_EQ(page->maskView()->isVisible(), denied);

        const QSet<RemindSwitch*> reached = switchesTabReaches(page);
        EXPECT_EQ(reached.isEmpty(), denied) << reached.size();
        for (int row = 0; row < 4; ++row) {
            auto* cell = static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(0, row)));
            ASSERT_TRUE(cell);
            RemindSwitch* toggle = cell->switchView();
            const QPoint centre = toggle->mapTo(window.get(), toggle->rect().center());
            QWidget* under = window->childAt(centre);
            EXPECT_EQ(under == toggle, !denied) << row;
            EXPECT_EQ(toggle->isEnabled(), !denied) << row;
            // Space on a switch that has the focus anyway sends nothing while denied.
            toggle->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(toggle, Qt::Key_Space);
            EXPECT_EQ(page->viewModel().switchmsgCommand().executing().value(), !denied) << row;
            if (!denied) {
                ASSERT_TRUE(until([&] { return !page->viewModel().switchmsgCommand().executing().value(); }));
            }
            EXPECT_EQ(page->switchShowsOn(row), !denied && row != 0) << row;
            if (!denied)
                break;
        }
        nav->popToRootViewController(false);
        settle(100);
    }
}

TEST_F(DevicePages, RemindPageWithNotificationsDeniedShowsTheBannerAndNoSwitches) {
    notifications->denied = true;
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    EXPECT_TRUE(page->alertView()->isVisible());
    EXPECT_TRUE(page->maskView()->isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(page->switchShowsOn(i));
    page->startOpenBtn()->click();
    EXPECT_EQ(presenter->settingsOpened, 1);
    // Allowed on coming back: the banner slides away and the switches show the values read.
    notifications->denied = false;
    page->applicationDidBecomeActiveNotification();
    settle(500);
    EXPECT_FALSE(page->alertView()->isVisible());
    EXPECT_FALSE(page->maskView()->isVisible());
    EXPECT_TRUE(page->switchShowsOn(0));
    EXPECT_EQ(switchesTabReaches(page).size(), 5);
}

// The list starts at the banner's bottom all through the banner's slide, and closing the
// banner changes neither the mask nor the switches: an answer that arrives meanwhile stands.
TEST_F(DevicePages, RemindPageListMovesWithTheBannerAndThePermissionOutlastsTheClose) {
    notifications->denied = true;
    auto* page = push(new KODeviceRemindController);
    ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
    QWidget* banner = page->alertView();
    QWidget* list = page->tableView();
    const int barBottom = banner->y();
    const int belowBanner = banner->geometry().bottom() + 1;
    ASSERT_EQ(list->y(), belowBanner);
    ASSERT_GT(belowBanner, barBottom);
    auto turn = [&](int ms) {
        clock->advance(ms);
        QCoreApplication::processEvents();
    };

    // Allowed on coming back: halfway through the 0.25 s slide the list is on its way up, right
    // under the banner.
    notifications->denied = false;
    page->applicationDidBecomeActiveNotification();
    turn(125);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_GT(list->y(), barBottom);
    EXPECT_LT(list->y(), belowBanner);
    EXPECT_EQ(list->y(), banner->geometry().bottom() + 1);
    EXPECT_EQ(page->maskView()->geometry(), list->geometry());
    turn(150);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(list->y(), barBottom);

    // Denied again: the mask is there at once, and the banner slides back down, the list with it.
    notifications->denied = true;
    page->applicationDidBecomeActiveNotification();
    turn(0);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(page->maskView()->isVisible());
    turn(125);
    EXPECT_GT(list->y(), barBottom);
    EXPECT_LT(list->y(), belowBanner);
    EXPECT_EQ(list->y(), banner->geometry().bottom() + 1);
    turn(150);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(list->y(), belowBanner);

    // Allowed, then denied again halfway up: the banner turns back down from where it is.
    notifications->denied = false;
    page->applicationDidBecomeActiveNotification();
    turn(125);
    const int turnedAt = list->y();
    ASSERT_LT(turnedAt, belowBanner);
    notifications->denied = true;
    page->applicationDidBecomeActiveNotification();
    turn(0);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(page->maskView()->isVisible());
    turn(125);
    EXPECT_GT(list->y(), turnedAt);
    EXPECT_LT(list->y(), belowBanner);
    EXPECT_EQ(list->y(), banner->geometry().bottom() + 1);
    turn(150);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(list->y(), belowBanner);

    // The banner closed, and allowed while it slides away: the mask stays down.
    page->closeBtn()->click();
    turn(100);
    notifications->denied = false;
    page->applicationDidBecomeActiveNotification();
    turn(400);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(list->y(), barBottom);
    EXPECT_FALSE(page->maskView()->isVisible());
    EXPECT_TRUE(page->switchShowsOn(0));

    // Closed while still denied: the banner goes, the mask and the switches stay as they were.
    notifications->denied = true;
    page->applicationDidBecomeActiveNotification();
    turn(300);
    ASSERT_EQ(list->y(), belowBanner);
    page->closeBtn()->click();
    turn(400);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(list->y(), barBottom);
    EXPECT_TRUE(page->maskView()->isVisible());
    EXPECT_FALSE(page->switchShowsOn(0));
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

// The information card as the user reads it once the answer is in: each row's title and value
// whole, visible, and the widget under its own middle.
void expectAboutCardReads(KODeviceAboutController* page, const QStringList& values) {
    QWidget* window = page->view()->window();
    const QStringList titles{QStringLiteral("产品型号"), QStringLiteral("Y-flow OS")};
    for (int row : {0, 1}) {
        auto* cell = qobject_cast<KOAppSetupCell*>(page->tableView()->cellForRow(KTIndexPath(0, row)));
        ASSERT_TRUE(cell) << row;
        ASSERT_TRUE(cell->isVisible()) << row;
        const QList<std::pair<QLabel*, QString>> texts{{cell->titleLabel(), titles.value(row)},
                                                       {cell->subLabel(), values.value(row)}};
        for (const auto& [label, text] : texts) {
            EXPECT_EQ(label->text(), text) << row;
            if (text.isEmpty())
                continue;
            EXPECT_TRUE(label->isVisible()) << row << " " << text.toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width())
                << row << " " << text.toStdString() << " is cut";
            EXPECT_TRUE(cell->rect().contains(label->geometry())) << row << " " << text.toStdString();
            const QPoint middle = label->mapTo(window, label->rect().center());
            EXPECT_EQ(window->childAt(middle), label) << row << " " << text.toStdString();
        }
    }
}

TEST_F(DevicePages, AboutPageShowsTheOvenAndUnbinds) {
    auto* page = push(new KODeviceAboutController);
    ASSERT_TRUE(until([&] { return page->versionsArray().value(1) == QStringLiteral("3.1.0_1.4_2.0.7"); }));
    EXPECT_EQ(page->versionsArray().value(0), QStringLiteral("KO-A1 Smart Oven"));
    settle(400);
    expectAboutCardReads(page, {QStringLiteral("KO-A1 Smart Oven"), QStringLiteral("3.1.0_1.4_2.0.7")});

    page->didSelectRow(page->tableView(), KTIndexPath(1, 0));
    ASSERT_EQ(presenter->dialogs.size(), 1);
    EXPECT_EQ(presenter->dialogs.last().title, QStringLiteral("设备解绑"));
    presenter->dialogs.last().actions.value(1)();
    ASSERT_TRUE(until([&] { return presenter->rootRebuilds == 1; }));
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
}

// The footer's "用户协议" and "隐私政策" are drawn as links: pressed, each opens its document, as
// the same words do on the sign-in and about pages.
TEST_F(DevicePages, AboutPageFooterWordsOpenTheirDocuments) {
    // The document pages come without a web view: no web engine starts here.
    KOPageFactory::registerClass(QStringLiteral("KOInfoWebVC"),
                                 [] { return new KOInfoWebVC(KOInfoWebVC::WebViewMaker{}); });
    struct Restore {
        ~Restore() { KOPageFactory::registerClass<KOInfoWebVC>(QStringLiteral("KOInfoWebVC")); }
    } restore;
    auto* page = push(new KODeviceAboutController);
    ASSERT_TRUE(until([&] { return !page->versionsArray().value(1).isEmpty(); }));
    settle(400);
    auto* foot = page->view()->findChild<KODeviceAboutFootView*>();
    ASSERT_TRUE(foot);
    LinkLabel* line = foot->linkLabel();
    ASSERT_TRUE(line->isVisible());
    struct Link {
        QString word;
        int type;
        QString document;
    };
    const Link links[] = {
        {QStringLiteral("用户协议"), InfoWebTypeUserAgreement, QStringLiteral("/user-agreement.html")},
        {QStringLiteral("隐私政策"), InfoWebTypePrivacyPolicy, QStringLiteral("/privacy-policy.html")}};
    for (const Link& link : links) {
        SCOPED_TRACE(link.word.toStdString());
        const QPoint spot = linkSpot(line, link.word);
        ASSERT_FALSE(spot.isNull()) << "the word is not drawn as a link";
        const QPoint onWindow = line->mapTo(window.get(), spot);
        ASSERT_EQ(window->childAt(onWindow), line);
        QTest::mousePress(line, Qt::LeftButton, Qt::NoModifier, spot);
        QTest::mouseRelease(line, Qt::LeftButton, Qt::NoModifier, spot);
        settle(600);
        auto* document = qobject_cast<KOInfoWebVC*>(nav->topViewController());
        ASSERT_TRUE(document) << "nothing opened";
        EXPECT_EQ(document->type(), link.type);
        EXPECT_EQ(document->title(), link.word);
        EXPECT_TRUE(QUrl(document->url()).path().endsWith(link.document)) << document->url().toStdString();
        EXPECT_TRUE(document->view()->isVisible());
        nav->popViewController(false);
        settle(200);
        ASSERT_EQ(nav->topViewController(), page);
    }

    // Where the words are drawn, read off the line's picture: the columns in the link colour,
    // in two runs. Presses on them open their documents; presses beside them (the empty ends of
    // the centred line, the bar between the words) open nothing.
    const QImage drawn = line->grab().toImage();
    QList<QPair<int, int>> words; // first and last column of each run
    for (int x = 0; x < drawn.width(); ++x) {
        bool link = false;
        for (int y = 0; y < drawn.height() && !link; ++y) {
            const QColor c = drawn.pixelColor(x, y);
            link = c.blue() > 180 && c.red() < 140 && c.blue() - c.red() > 80;
        }
        if (!link)
            continue;
        if (!words.isEmpty() && x - words.last().second <= 8)
            words.last().second = x;
        else
            words.append({x, x});
    }
    ASSERT_EQ(words.size(), 2) << "the two words are not drawn in the link colour";
    ASSERT_GT(words[0].first, 20) << "the line has no empty stretch before its first word";
    const int middle = line->height() / 2;
    const auto press = [&](const QPoint& at) {
        QTest::mousePress(line, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(line, Qt::LeftButton, Qt::NoModifier, at);
        settle(600);
        KTViewController* top = nav->topViewController();
        if (top != page) {
            nav->popViewController(false);
            settle(200);
        }
        return top != page;
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QPoint on((words[i].first + words[i].second) / 2, middle);
        EXPECT_EQ(window->childAt(line->mapTo(window.get(), on)), line);
        EXPECT_TRUE(press(on)) << "a press on the word opens nothing";
    }
    struct Off {
        const char* where;
        QPoint at;
    };
    const Off offs[] = {
        {"before the first word", {words[0].first / 2, middle}},
        {"just before the first word", {words[0].first - 6, middle}},
        {"on the bar between the words", {(words[0].second + words[1].first) / 2, middle}},
        {"just after the last word", {words[1].second + 6, middle}},
        {"after the last word", {(words[1].second + line->width()) / 2, middle}},
    };
    for (const Off& off : offs) {
        SCOPED_TRACE(off.where);
        ASSERT_TRUE(line->rect().contains(off.at));
        EXPECT_FALSE(press(off.at)) << "a press beside the words opens a document";
    }
}

TEST_F(DevicePages, AboutPageAfterAFailedQueryShowsNeitherValue) {
    ASSERT_FALSE(KOUserInfo::userInfo()->currDeviceModel()->custom_device_name().isEmpty());
    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
    auto* page = push(new KODeviceAboutController);
    EXPECT_EQ(KTView::alpha(page->tableView()), 0.0) << "hidden until the query ends";
    const bool failed = until([&] { return !hudTexts(page->view()).isEmpty(); });
    KPNetworkConfigure::shareInstance()->setGeneralServer(server);
    ASSERT_TRUE(failed);
    settle(400);
    EXPECT_EQ(KTView::alpha(page->tableView()), 1.0) << "the failure fades the table in";
    for (int row : {0, 1}) {
        auto* cell = qobject_cast<KOAppSetupCell*>(page->tableView()->cellForRow(KTIndexPath(0, row)));
        ASSERT_TRUE(cell) << row;
        EXPECT_TRUE(cell->isVisible()) << row;
        EXPECT_EQ(cell->subLabel()->text(), QString()) << row;
    }
    expectAboutCardReads(page, {QString(), QString()});
}

TEST_F(DevicePages, MenuPageUnbindAsksFirstAndCancelSendsNothing) {
    auto* page = push(new KODeviceMenuController);
    // The unbind button sits in the shared settings footer, 119 high, below the four rows.
    auto* footer = qobject_cast<KOAppSetupFooter*>(page->unbindButton()->parentWidget());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->height(), 119);
    EXPECT_EQ(footer->exitBtn()->text(), KOLocalized(QStringLiteral("设备解绑")));
    const QImage shot = page->view()->grab().toImage();
    const QPoint belowFooter = footer->mapTo(page->view(), QPoint(4, footer->height() + 20));
    ASSERT_LT(belowFooter.y(), shot.height());
    EXPECT_EQ(QColor(shot.pixel(belowFooter)), QColor(Qt::white)) << "the table is white";
    page->unbindButton()->click();
    ASSERT_EQ(presenter->dialogs.size(), 1);
    EXPECT_EQ(presenter->dialogs.last().message, QStringLiteral("解绑后，该用户将不能再使用手机端控制设备"));
    EXPECT_EQ(presenter->dialogs.last().buttons.value(0), QStringLiteral("取消"));
    presenter->press(int(presenter->dialogs.size()) - 1, 0); // "取消" only closes
    EXPECT_TRUE(presenter->dialogs.isEmpty());
    EXPECT_FALSE(page->viewModel().unbindCommand().executing().value());
    settle(300);
    ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
    KODeviceMenuViewModel vm;
    EXPECT_EQ(run(vm.getSwitchmsgCommand(), {kOven}).toList().size(), 5) << "the oven is still bound";
    // Rows open their pages.
    page->didSelectRow(page->tableView(), KTIndexPath(2, 0));
    settle(600);
    EXPECT_TRUE(qobject_cast<KODeviceAboutController*>(nav->topViewController()));
    nav->popViewController(false);
    settle(100);
    presenter->dialogs.clear();
    page->unbindButton()->click();
    presenter->press(int(presenter->dialogs.size()) - 1, 1);
    ASSERT_TRUE(until([&] { return presenter->rootRebuilds == 1; }));
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
}

// Every page a person leaves with its edge pan or its back arrow also leaves on Escape, the
// mouse's back button and Alt+Left, as the app's tabs hold them (the app's navigation stack with
// its arrow): the page before is in view and under the pointer again. A page whose way out is its
// own leaves by it ("取消" on the search).
TEST_F(DevicePages, EveryPageWithAWayBackLeavesOnTheBackKeys) {
    auto* root = new KTViewController;
    root->view()->setObjectName(QStringLiteral("pageBefore"));
    auto* stack = new KONavigationController(root);
    window->setRootViewController(stack);
    settle(100);
    struct Case {
        const char* name;
        std::function<KTViewController*()> make;
        bool leaves;
    };
    const Case cases[] = {
        {"device menu", [] { return new KODeviceMenuController; }, true},
        {"device information", [] { return new KODeviceAboutController; }, true},
        {"rename", [] { return new KODeviceEditNameController; }, true},
        {"reminders", [] { return new KODeviceRemindController; }, true},
        {"sharing", [] { return new KODeviceShareController; }, true},
        {"feedback", [] { return new KODeviceFeedBackController; }, true},
        {"message centre", [] { return new KOMessageCenterController; }, true},
        {"device reminders",
         [] {
             auto* page = new KOMessageListsController;
             page->setMessageType(MessageTypeDevice);
             return page;
         },
         true},
        {"account", [] { return new KOInfosEditController; }, true},
        {"linked accounts", [] { return new KOInfosAssociatedController; }, true},
        {"favourites", [] { return new KOCollectController; }, true},
        {"recipe detail, pushed",
         [] {
             auto* page = new KOMenuDetailController;
             page->setCookId(QStringLiteral("1"));
             return page;
         },
         true},
        {"settings", [] { return new KOAppSetupController; }, true},
        {"language", [] { return new KOAppLanguageViewController; }, true},
        {"help and feedback", [] { return new KOHelpAndFeedBackViewController; }, true},
        {"nickname", [] { return new KOInfosEditNameController; }, true},
        {"forgotten password", [] { return new KOForgetPwdVC; }, true},
        {"change password", [] { return new KOChangePwdVC; }, true},
        {"recipe search", [] { return new KORecipeSearchController; }, true},
    };
    for (const Case& c : cases) {
        for (KTTestSupport::BackKey key : KTTestSupport::AllBackKeys) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << KTTestSupport::backKeyName(key));
            QPointer<KTViewController> page = c.make();
            stack->pushViewController(page, true);
            settle(KTNavigationController::SlideDuration + 300);
            ASSERT_EQ(stack->topViewController(), page);
            // A page that loads holds the window under its spinner until the cloud has answered.
            ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return !window->modalLayer(); }));
            const QPoint at = window->rect().center();
            QWidget* under = window->childAt(at);
            ASSERT_TRUE(under && page->view()->isAncestorOf(under)) << "the page is in view";
            KTTestSupport::pressBackKey(window.get(), key, at);
            settle(KTNavigationController::SlideDuration + 300);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QWidget* now = window->childAt(at);
            if (c.leaves) {
                EXPECT_TRUE(page.isNull());
                EXPECT_EQ(stack->topViewController(), root);
                EXPECT_TRUE(now && (now == root->view() || root->view()->isAncestorOf(now)))
                    << "what lies there: "
                    << (now ? now->objectName().toStdString() : std::string("nothing"));
            } else {
                ASSERT_TRUE(page);
                EXPECT_EQ(stack->topViewController(), page);
                stack->popToRootViewController(false);
                settle(100);
            }
        }
    }
}

// A successful unbind from the menu says "解绑成功" over the page for the toast's 1.5 s on the
// app's clock; only then is the root rebuilt, which takes the window's overlays with it. The page
// meanwhile starts nothing more for the oven it no longer has.
TEST_F(DevicePages, MenuPageUnbindShowsItsSuccessOverThePageBeforeTheRootIsRebuilt) {
    auto* page = push(new KODeviceMenuController);
    page->unbindButton()->click();
    ASSERT_EQ(presenter->dialogs.size(), 1);
    presenter->press(0, 1);
    // The cloud answers on its own time; the app's clock stands still meanwhile.
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::userInfo()->deviceModel(); }));
    QCoreApplication::processEvents();
    const auto toast = [&]() -> KOProgressHUD* {
        for (KOProgressHUD* hud : window->findChildren<KOProgressHUD*>())
            if (hud->isVisible() && hud->label()->text() == KOLocalized(QStringLiteral("解绑成功")))
                return hud;
        return nullptr;
    };
    // The toast lets presses through to the page: whether it is on top is read off the window's
    // picture, its dark card drawn over the white page.
    const auto toastOnTop = [&]() {
        KOProgressHUD* hud = toast();
        if (!hud || !hud->bezelView())
            return false;
        const QPoint corner = hud->bezelView()->mapTo(window.get(), QPoint(3, 3));
        const QColor drawn = window->grab(QRect(corner, QSize(1, 1))).toImage().pixelColor(0, 0);
        return drawn.red() < 80 && drawn.green() < 80 && drawn.blue() < 80;
    };
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    for (int elapsed = 0; elapsed < 1450; elapsed += 50) {
        SCOPED_TRACE(elapsed);
        ASSERT_TRUE(toast()) << "the toast has gone";
        // Once it has faded in.
        if (elapsed >= 300) {
            EXPECT_TRUE(toastOnTop()) << "the toast is not on top where it is drawn";
        }
        ASSERT_EQ(presenter->rootRebuilds, 0) << "the root is rebuilt before the toast is read";
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_TRUE(page->view()->isVisible());
        clock->advance(50);
        QCoreApplication::processEvents();
    }
    // The page takes no second unbind and opens nothing while the toast shows.
    page->unbindButton()->click();
    EXPECT_TRUE(presenter->dialogs.isEmpty());
    page->didSelectRow(page->tableView(), KTIndexPath(2, 0));
    settle(50);
    EXPECT_EQ(nav->topViewController(), page);
    settle(100);
    EXPECT_EQ(presenter->rootRebuilds, 1) << "the root is rebuilt once the toast has been read";
    EXPECT_FALSE(KOUserInfo::userInfo()->isUnbindingDevice()) << "the oven's own word is left unheard";
}

TEST_F(DevicePages, FeedbackPageEnablesSubmitAndSends) {
    auto* page = push(new KODeviceFeedBackController);
    KOBarButton* submit = page->baseNavigationRightItem();
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(submit->currentTitleColor(), QColor(0xAF, 0xB3, 0xC1));
    page->textView()->setText(QStringLiteral("a"));
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(submit->currentTitleColor(), QColor(0xFF, 0x3F, 0x00));
    page->textView()->setText(QString());
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(submit->currentTitleColor(), QColor(0xAF, 0xB3, 0xC1));
    // How the box wraps what is typed, at the box's width on screen: Latin text between words,
    // Chinese between any two characters, a word longer than a line inside it.
    const auto lines = [&](const QString& text) {
        page->textView()->setText(text);
        const QTextBlock block = page->textView()->document()->firstBlock();
        page->textView()->document()->documentLayout()->blockBoundingRect(block);
        QStringList out;
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            out << text.mid(line.textStart(), line.textLength());
        }
        return out;
    };
    for (const QString& text :
         {QStringLiteral("The oven heats up slowly during preheating and the fan gets loud while it runs, "
                         "then the door gets hot"),
          QStringLiteral("El horno se calienta lentamente durante el precalentamiento y el ventilador hace "
                         "ruido mientras funciona")}) {
        SCOPED_TRACE(text.toStdString());
        const QStringList shown = lines(text);
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.join(QString()), text);
        for (int i = 0; i + 1 < shown.size(); ++i)
            EXPECT_TRUE(shown[i].endsWith(QLatin1Char(' ')))
                << "line " << i << " ends inside a word: \"" << shown[i].toStdString() << "|"
                << shown[i + 1].toStdString() << "\"";
    }
    {
        // Chinese fills each line to the width of the box before it breaks.
        const QStringList shown = lines(QString(60, QChar(0x95E8)));
        ASSERT_GE(shown.size(), 2);
        const QFontMetrics metrics(page->textView()->font());
        const int width = page->textView()->viewport()->width();
        EXPECT_GT(metrics.horizontalAdvance(shown.first()),
                  width - 2 * metrics.horizontalAdvance(QChar(0x95E8)));
    }
    {
        // A word longer than the line breaks inside it, after the short word before it.
        const QStringList shown = lines(QStringLiteral("ab ") + QString(120, QLatin1Char('x')));
        ASSERT_GE(shown.size(), 3);
        EXPECT_EQ(shown[0], QStringLiteral("ab "));
        EXPECT_GT(shown[1].size(), 10);
    }
    page->textView()->setText(QString(250, QChar(0x95E8)));
    EXPECT_EQ(page->textView()->text().size(), 200);
    page->submit();
    ASSERT_TRUE(until([&] { return nav->topViewController() == base; }));
}

// A reminder switch stands out of its white row whether it is on (orange) or off (the grey track):
// the track beside the knob, where no knob lies, is never the row's white.
TEST(RemindSwitchLook, OnAndOffShowOnTheWhiteRow) {
    QWidget row;
    row.setStyleSheet(QStringLiteral("background: white;"));
    row.resize(120, 60);
    RemindSwitch toggle(&row);
    toggle.move(40, 17);
    for (const auto& [on, colour] :
         {std::pair{false, QColor(0xD8, 0xDB, 0xE5)}, std::pair{true, QColor(0xFF, 0x3F, 0x00)}}) {
        SCOPED_TRACE(on ? "on" : "off");
        toggle.setChecked(on);
        const QImage shot = row.grab().toImage();
        // Beside the knob: right of it when off, left of it when on, on the track's middle line.
        const QPoint track(toggle.x() + (on ? 6 : toggle.width() - 6), toggle.y() + toggle.height() / 2);
        EXPECT_EQ(shot.pixelColor(track).rgb(), colour.rgb());
        EXPECT_NE(shot.pixelColor(track).rgb(), QColor(Qt::white).rgb());
    }
}

TEST_F(DevicePages, SharePageFetchesRefreshesAndThrottlesTaps) {
    auto* page = new KODeviceShareController;
    KOUserInfo::userInfo()->deviceModel()->setCustom_device_name(QStringLiteral("智能烤箱"));
    push(page);
    // The name the cloud gave the oven is the app's default name, in the app's language.
    EXPECT_EQ(page->deviceNameTextField()->text(), QStringLiteral("智能烤箱"));
    for (const auto& [language, name] :
         {std::pair{"zh_TW", "智慧烤箱"}, std::pair{"en_US", "Smart oven"}, std::pair{"es_US", "Mi horno"}}) {
        KTLocalization::setLanguage(QString::fromLatin1(language));
        KODeviceShareController other;
        other.view();
        EXPECT_EQ(other.deviceNameTextField()->text(), QString::fromUtf8(name)) << language;
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    ASSERT_TRUE(until([&] { return !page->codeImage().isNull(); }));
    EXPECT_TRUE(page->isCountingDown());
    EXPECT_EQ(page->time(), 60);
    const QImage first = page->codeImage();

    // A tap fetches; a second within 5 s does not.
    page->clickCodeView();
    EXPECT_FALSE(page->isCountingDown()) << "the fetch stops the countdown";
    // The clock stands still meanwhile, so the next tap is surely within 5 s.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isCountingDown(); }));
    page->clickCodeView();
    EXPECT_TRUE(page->isCountingDown()) << "a tap within 5 s does nothing";

    // Sixty ticks later the page fetches by itself.
    clock->advance(59'000);
    EXPECT_TRUE(page->isCountingDown());
    clock->advance(1'000);
    EXPECT_FALSE(page->isCountingDown());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isCountingDown(); }));
    // More than 5 s after the last fetching tap, a tap fetches again.
    clock->advance(1'000);
    page->clickCodeView();
    EXPECT_FALSE(page->isCountingDown());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isCountingDown(); }));

    EXPECT_NE(page->codeImage(), first) << "every fetch brings a new code";

    // "完成" on the name as shown (the default name in its English form) changes nothing.
    page->changeDeviceName();
    EXPECT_FALSE(page->menuViewModel().renameCommand().executing().value());
    settle(300);
    EXPECT_EQ(KOUserInfo::userInfo()->deviceModel()->custom_device_name(), QStringLiteral("智能烤箱"));
    KODeviceMenuViewModel vm;
    const KRVDeviceInfoRspPtr stored =
        run(vm.getmydeviceversionCommand(), {kOven}).value<KRVDeviceInfoRspPtr>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->custom_device_name, QStringLiteral("智能烤箱"));

    // An edited name is saved.
    page->deviceNameTextField()->setText(QStringLiteral("客厅烤箱"));
    page->changeDeviceName();
    ASSERT_TRUE(until([&] {
        return KOUserInfo::userInfo()->deviceModel()->custom_device_name() == QStringLiteral("客厅烤箱");
    }));

    // The page's toasts (the saved name, the length limit) are read beside the code and its caption
    // ("点击二维码手动刷新"), not over either.
    QWidget* window = page->view()->window();
    ASSERT_TRUE(page->timeLabel()->isVisible());
    const QRect code = QRect(page->codeView()->mapTo(window, QPoint(0, 0)), page->codeView()->size()) |
                       QRect(page->timeLabel()->mapTo(window, QPoint(0, 0)), page->timeLabel()->size());
    const auto toastsOverTheCode = [&](const QString& text) {
        QStringList found;
        bool shown = false;
        for (KOProgressHUD* hud : window->findChildren<KOProgressHUD*>()) {
            if (!hud->isVisible() || !hud->label() || hud->label()->text() != text)
                continue;
            shown = true;
            const QRect panel(hud->mapTo(window, hud->bezelFrame().topLeft()), hud->bezelFrame().size());
            if (panel.intersects(code))
                found << text;
        }
        return shown ? found : QStringList{QStringLiteral("no toast ") + text};
    };
    EXPECT_EQ(toastsOverTheCode(KOLocalized(QStringLiteral("烤箱修改名称成功"))), QStringList());
    page->deviceNameTextField()->setText(QString());
    QTest::keyClicks(page->deviceNameTextField(), QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(toastsOverTheCode(KOLocalized(QStringLiteral("限制16个字符"))), QStringList());
}

// The name fields of the sharing and rename pages: the clear button is there while the name is
// being edited, and not before.
TEST_F(DevicePages, NameFieldsShowTheirClearButtonOnlyWhileEditing) {
    const QList<std::pair<const char*, std::function<KTTextField*()>>> cases{
        {"share", [this] { return push(new KODeviceShareController)->deviceNameTextField(); }},
        {"rename",
         [this] {
             auto* page = new KODeviceEditNameController;
             page->setNickName(QStringLiteral("智能烤箱"));
             return push(page)->nickNameTextF();
         }},
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto& [name, open] : cases) {
        KTTextField* field = open();
        ASSERT_FALSE(field->text().isEmpty()) << name;
        ASSERT_TRUE(field->isVisible()) << name;
        // Where the platform puts the button: at the field's right end.
        const QPoint end = field->mapTo(window.get(), QPoint(field->width() - 14, field->height() / 2));
        if (field->hasFocus())
            field->clearFocus();
        settle(100);
        EXPECT_EQ(window->childAt(end), field) << name << ": nothing but the field before editing";
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, field->height() / 2));
        settle(100);
        ASSERT_TRUE(field->hasFocus()) << name;
        QWidget* under = window->childAt(end);
        ASSERT_NE(under, field) << name << ": a clear button while editing";
        ASSERT_TRUE(under && under->parentWidget() == field && under->isVisible()) << name;
        QTest::mouseClick(under, Qt::LeftButton);
        EXPECT_TRUE(field->text().isEmpty()) << name << ": the button clears the name";
        nav->popToRootViewController(false);
        settle(300);
    }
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

TEST_F(DevicePages, ManualPageKeepsAPdfFromAnyHostAndLoadsPagesDirectly) {
    FreshFolders folders;
    QString server = KOServerEnvironment::currentServer(); // ".../app"
    const QString pdf = server + QStringLiteral("/static/KO-A2-Manual.pdf?rev=2");
    const QString local = KODeviceSpecificationsController::localPath(pdf);
    EXPECT_TRUE(local.startsWith(KTPaths::temporary()));
    EXPECT_NE(local, KODeviceSpecificationsController::localPath(server +
                                                                 QStringLiteral("/static/KO-A2-Manual.pdf")))
        << "another address, another copy";

    auto open = [&](const QString& address) {
        // No web engine: the page tells what it would show through shownUrl().
        auto* page = new KODeviceSpecificationsController(KOInfoWebVC::WebViewMaker{});
        page->setUrl(address);
        return push(page);
    };
    // First visit: downloaded, kept, shown from the copy.
    auto* page = open(pdf);
    EXPECT_EQ(page->baseNavigationLeftItem()->currentTitle(), KOLocalized(QStringLiteral("智能烤箱_说明书")));
    ASSERT_TRUE(until([&] { return !page->isDownloading(); }));
    EXPECT_EQ(page->shownUrl(), QUrl::fromLocalFile(local));
    QFile copy(local);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("%PDF-"));
    EXPECT_TRUE(QDir(KTPaths::temporary()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty())
        << "the download itself is not left behind";
    nav->popViewController(false);
    settle(100);

    // Second visit: shown from the copy at once, nothing fetched.
    page = open(pdf);
    EXPECT_FALSE(page->isDownloading());
    EXPECT_EQ(page->shownUrl(), QUrl::fromLocalFile(local));
    nav->popViewController(false);
    settle(100);

    // A PDF that is not there: nothing kept, and the page says so.
    const QString missing = server + QStringLiteral("/static/missing.pdf");
    page = open(missing);
    // Waited for with the clock still, so the failure's tip cannot have gone before it is read.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isDownloading(); }));
    EXPECT_FALSE(QFileInfo::exists(KODeviceSpecificationsController::localPath(missing)));
    EXPECT_TRUE(page->shownUrl().isEmpty());
    EXPECT_TRUE(hudTexts(page->view()).contains(QStringLiteral("加载失败")));
    nav->popViewController(false);
    settle(100);

    // A web page goes to the web view as it is.
    page = open(server + QStringLiteral("/static/manual.html"));
    EXPECT_FALSE(page->isDownloading());
    EXPECT_EQ(page->shownUrl(), QUrl(server + QStringLiteral("/static/manual.html")));
    nav->popViewController(false);
    settle(100);

    // A PDF on another host is kept too, fetched with nothing of the session.
    ManualHost elsewhere;
    ASSERT_TRUE(elsewhere.server.isListening());
    const QString foreign = elsewhere.url(QStringLiteral("/manuals/KO-A2/Manual.PDF"));
    const QString foreignCopy = KODeviceSpecificationsController::localPath(foreign);
    ASSERT_FALSE(KOUserInfo::userInfo()->token().isEmpty()) << "a session whose headers could leak";
    page = open(foreign);
    ASSERT_TRUE(until([&] { return !page->isDownloading(); }));
    EXPECT_EQ(page->shownUrl(), QUrl::fromLocalFile(foreignCopy));
    QFile foreignFile(foreignCopy);
    ASSERT_TRUE(foreignFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(foreignFile.readAll().startsWith("%PDF-"));
    ASSERT_EQ(elsewhere.requests.size(), 1);
    EXPECT_EQ(elsewhere.requests[0].value(0), QStringLiteral("GET /manuals/KO-A2/Manual.PDF HTTP/1.1"));
    for (const QString& line : elsewhere.requests[0].mid(1)) {
        const QString name = line.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        for (const char* sessionHeader : {"token", "platform", "channel", "version", "lang", "cookie"})
            EXPECT_NE(name, QLatin1String(sessionHeader)) << line.toStdString();
    }
    EXPECT_TRUE(QDir(KTPaths::temporary()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty())
        << "the download itself is not left behind";
    nav->popViewController(false);
    settle(100);
    page = open(foreign);
    EXPECT_FALSE(page->isDownloading());
    EXPECT_EQ(page->shownUrl(), QUrl::fromLocalFile(foreignCopy));
    EXPECT_EQ(elsewhere.requests.size(), 1) << "the second visit shows the copy";
    nav->popViewController(false);
    settle(100);
    // One that is not there, and one whose host never answers: nothing kept, and the page says
    // so (the latter after the minute a download may take).
    struct Failing {
        const char* path;
        int waitMs;
    } failing[] = {{"/missing/Manual.pdf", 0}, {"/silent/Manual.pdf", 60000}};
    for (const Failing& f : failing) {
        SCOPED_TRACE(f.path);
        const QString address = elsewhere.url(QString::fromLatin1(f.path));
        page = open(address);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return elsewhere.requests.size() == 2; }));
        clock->advance(f.waitMs);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isDownloading(); }));
        EXPECT_FALSE(QFileInfo::exists(KODeviceSpecificationsController::localPath(address)));
        EXPECT_TRUE(page->shownUrl().isEmpty());
        EXPECT_TRUE(hudTexts(page->view()).contains(QStringLiteral("加载失败")));
        EXPECT_TRUE(
            QDir(KTPaths::temporary()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty());
        nav->popViewController(false);
        settle(100);
        elsewhere.requests.removeLast();
    }

    // A long download that keeps receiving is not cut off; a minute without progress ends it,
    // also once some of it has come.
    auto downloaded = [&]() -> qint64 {
        const QFileInfoList files =
            QDir(KTPaths::temporary()).entryInfoList({QStringLiteral("download-*")}, QDir::Files);
        return files.isEmpty() ? -1 : files.first().size();
    };
    for (const bool endsWell : {true, false}) {
        SCOPED_TRACE(endsWell ? "the rest comes" : "the rest never comes");
        const QString trickle =
            elsewhere.url(QStringLiteral("/trickle/%1/Manual.pdf").arg(endsWell ? "whole" : "cut"));
        const QString copy = KODeviceSpecificationsController::localPath(trickle);
        page = open(trickle);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return downloaded() > 0; }));
        clock->advance(40000);
        const qint64 firstPart = downloaded();
        elsewhere.sendMore();
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return downloaded() > firstPart; }));
        clock->advance(40000);
        EXPECT_TRUE(page->isDownloading()) << "80 s in, 40 s since the last part came";
        if (endsWell) {
            elsewhere.sendMore();
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isDownloading(); }));
            EXPECT_EQ(page->shownUrl(), QUrl::fromLocalFile(copy));
            EXPECT_EQ(QFileInfo(copy).size(), ManualHost::trickleBody().size());
        } else {
            clock->advance(19000);
            EXPECT_TRUE(page->isDownloading()) << "59 s since the last part came";
            clock->advance(1000);
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isDownloading(); }));
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_TRUE(page->shownUrl().isEmpty());
            EXPECT_TRUE(hudTexts(page->view()).contains(QStringLiteral("加载失败")));
        }
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return downloaded() == -1; }))
            << "the download itself is not left behind";
        nav->popViewController(false);
        settle(100);
    }

    // A page closed before its download ends: the copy is kept all the same, for the next visit.
    // A visit while that download still runs joins it: the manual is fetched once.
    const QString slow = elsewhere.url(QStringLiteral("/held/Manual.pdf"));
    const qsizetype asked = elsewhere.requests.size();
    page = open(slow);
    ASSERT_TRUE(until([&] { return elsewhere.held.size() == 1; }));
    QPointer<KODeviceSpecificationsController> closed(page);
    nav->popViewController(false);
    settle(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed) << "the page has gone";
    page = open(slow);
    EXPECT_TRUE(page->isDownloading());
    KTTestSupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(elsewhere.requests.size(), asked + 1) << "the manual was fetched again";
    elsewhere.release();
    ASSERT_TRUE(until([&] { return !page->isDownloading(); }));
    EXPECT_EQ(page->shownUrl(), QUrl::fromLocalFile(KODeviceSpecificationsController::localPath(slow)));
    EXPECT_FALSE(hudTexts(page->view()).contains(QStringLiteral("加载失败")));
    nav->popViewController(false);
    settle(100);
    EXPECT_TRUE(until([&] { return QFileInfo::exists(KODeviceSpecificationsController::localPath(slow)); }));
    EXPECT_TRUE(until([&] {
        return QDir(KTPaths::temporary()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty();
    }));
}

// The pictures of the manual's place below the bar: whether it shows the oven's PDF (a white page
// whose title and steps are dark lines of text near its top) and whether a spinner shows there.
struct ManualOnScreen {
    static QRect place(KODeviceSpecificationsController* page) {
        const QPoint top = page->view()->mapTo(page->view()->window(), QPoint(0, page->barHeight()));
        return QRect(top, QSize(page->view()->width(), page->view()->height() - page->barHeight()));
    }
    // Dark text in the top 120 points of the place, where no spinner is drawn, as the screen shows
    // it (not drawn afresh for the look).
    static bool pdfDrawn(KODeviceSpecificationsController* page) {
        const QRect top = place(page);
        QWidget* window = page->view()->window();
        const QImage shot = window->screen()
                                ->grabWindow(window->winId(), top.x(), top.y(), top.width(), 120)
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        int dark = 0, white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                dark += c.red() < 90 && c.green() < 90 && c.blue() < 90;
                white += c == QColor(Qt::white);
            }
        return dark > 40 && white > shot.width() * 60;
    }
    // A spinner visible and on top in the middle of the place.
    static bool spinnerShown(KODeviceSpecificationsController* page) {
        QWidget* window = page->view()->window();
        QWidget* under = window->childAt(place(page).center());
        for (QWidget* w = under; w; w = w->parentWidget())
            if (auto* hud = qobject_cast<KOProgressHUD*>(w))
                return hud->isVisible() && hud->mode() == KOProgressHUD::ModeIndeterminate;
        return false;
    }
};

// The oven's PDF manual is drawn within a second of the app's clock once its copy is here, on the
// first visit (downloaded) and on the next (the kept copy); until it is drawn the page shows its
// spinner over the manual's place, and the bar's back button stays within reach.
TEST_F(DevicePages, ManualPageDrawsAPdfWithinASecondWithItsSpinnerUntilThen) {
    FreshFolders folders;
    const QString pdf = KOServerEnvironment::currentServer() + QStringLiteral("/static/KO-A2-Manual.pdf");
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the kept copy" : "downloaded");
        EXPECT_EQ(QFileInfo::exists(KODeviceSpecificationsController::localPath(pdf)), kept);
        auto* page = new KODeviceSpecificationsController;
        page->setUrl(pdf);
        nav->pushViewController(page, false);
        // At once, before anything is drawn.
        EXPECT_TRUE(ManualOnScreen::spinnerShown(page)) << "no spinner while the manual loads";
        EXPECT_FALSE(ManualOnScreen::pdfDrawn(page));
        QAbstractButton* back = page->baseNavigationLeftItem();
        EXPECT_EQ(window->childAt(back->mapTo(window.get(), back->rect().center())), back)
            << "the spinner keeps the back button away";
        if (!kept) {
            // The cloud answers on its own time; the app's clock stands still meanwhile.
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isDownloading(); }));
        }
        int ms = 0;
        for (; ms <= 1000 && !ManualOnScreen::pdfDrawn(page); ms += 50) {
            clock->advance(50);
            QCoreApplication::processEvents();
        }
        EXPECT_LE(ms, 1000) << "the manual is not drawn within a second";
        EXPECT_TRUE(ManualOnScreen::pdfDrawn(page));
        // The spinner goes with the turn after the frame that drew the manual.
        QCoreApplication::processEvents();
        EXPECT_FALSE(ManualOnScreen::spinnerShown(page)) << "the spinner stays over the drawn manual";
        nav->popViewController(false);
        settle(100);
    }
}

// A web view that loads nothing by itself: the case says when its page has loaded or failed.
class HeldWebView : public KOWebView {
public:
    using KOWebView::KOWebView;
    void load(const QUrl& url) override { loads.append(url); }
    QString documentTitle() const override { return QString(); }
    void runJavaScript(const QString&) override {}
    QList<QUrl> loads;
};

// A manual that is a web page shows the spinner over its place while the cloud takes its time,
// however long, and until the page has loaded or failed to; the back button stays within reach.
TEST_F(DevicePages, ManualPageShowsItsSpinnerUntilAWebManualHasLoaded) {
    const QString address = KOServerEnvironment::currentServer() + QStringLiteral("/static/manual.html");
    for (const bool loads : {true, false}) {
        SCOPED_TRACE(loads ? "the page loads" : "the page fails");
        QPointer<HeldWebView> web;
        auto* page = new KODeviceSpecificationsController([&web](QWidget* parent) -> KOWebView* {
            web = new HeldWebView(parent);
            return web;
        });
        page->setUrl(address);
        push(page);
        ASSERT_TRUE(web);
        ASSERT_EQ(web->loads, QList<QUrl>{QUrl(address)});
        for (int waited = 0; waited < 15000; waited += 1000) {
            SCOPED_TRACE(waited);
            EXPECT_TRUE(ManualOnScreen::spinnerShown(page)) << "the page shows no loading look";
            settle(1000);
        }
        QAbstractButton* back = page->baseNavigationLeftItem();
        EXPECT_EQ(window->childAt(back->mapTo(window.get(), back->rect().center())), back);
        emit web->loadProgress(100);
        if (loads)
            emit web->loadSucceeded();
        else
            emit web->loadFailed(QStringLiteral("net::ERR_TIMED_OUT"));
        settle(500);
        EXPECT_FALSE(ManualOnScreen::spinnerShown(page));
        const QPoint middle = ManualOnScreen::place(page).center();
        if (!loads) {
            // Not the engine's own error page: the page says so in its language, in its look,
            // and "重试" loads the manual again under the spinner.
            ASSERT_TRUE(page->failureView());
            QWidget* under = window->childAt(middle);
            EXPECT_TRUE(under && page->failureView()->isAncestorOf(under))
                << (under ? under->objectName().toStdString() : std::string("nothing"));
            EXPECT_FALSE(web->isVisible());
            auto* blank =
                qobject_cast<KOBlankView*>(KOView::viewWithTag(page->failureView(), KOView::kBlankViewTag));
            ASSERT_TRUE(blank);
            EXPECT_EQ(blank->titleLabel()->text(), QStringLiteral("说明书加载失败"));
            KTButton* retry = page->retryButton();
            ASSERT_TRUE(retry);
            const QPoint onRetry = retry->mapTo(window.get(), retry->rect().center());
            EXPECT_EQ(window->childAt(onRetry), retry);
            EXPECT_EQ(retry->title(), QStringLiteral("重试"));
            QTest::mouseClick(retry, Qt::LeftButton);
            settle(100);
            EXPECT_EQ(web->loads.size(), 2);
            EXPECT_TRUE(ManualOnScreen::spinnerShown(page));
            EXPECT_FALSE(page->failureView()->isVisible());
            emit web->loadProgress(100);
            emit web->loadSucceeded();
            settle(500);
            EXPECT_FALSE(ManualOnScreen::spinnerShown(page));
        }
        QWidget* under = window->childAt(middle);
        EXPECT_TRUE(under == web || web->isAncestorOf(under)) << "the manual's place is not the web view's";
        nav->popViewController(false);
        settle(100);
    }
}

TEST(DeviceManual, PdfAddressesAndWhatIsKept) {
    EXPECT_TRUE(
        KODeviceSpecificationsController::isPdfAddress(QStringLiteral("https://a.example/x/Manual.PDF")));
    EXPECT_TRUE(
        KODeviceSpecificationsController::isPdfAddress(QStringLiteral("https://a.example/m.pdf?v=1")));
    EXPECT_FALSE(
        KODeviceSpecificationsController::isPdfAddress(QStringLiteral("https://a.example/pdf/index.html")));
    EXPECT_FALSE(KODeviceSpecificationsController::isPdfAddress(QString()));

    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("in.pdf"));
    const QString htmlFile = dir.filePath(QStringLiteral("in.html"));
    {
        QFile f(pdfFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n...");
        QFile h(htmlFile);
        ASSERT_TRUE(h.open(QIODevice::WriteOnly));
        h.write("<html>not found</html>");
    }
    struct Case {
        QString file;
        int status;
        bool kept;
    } cases[] = {{pdfFile, 200, true}, {htmlFile, 200, false}, {pdfFile, 404, false}, {pdfFile, 206, false}};
    for (const Case& c : cases) {
        const QString target = dir.filePath(QStringLiteral("kept/out.pdf"));
        QFile::remove(target);
        EXPECT_EQ(KODeviceSpecificationsController::storeDownloadedPdf(c.file, c.status, target), c.kept)
            << c.file.toStdString() << c.status;
        EXPECT_EQ(QFileInfo::exists(target), c.kept);
    }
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
    // A number of its own: another test's code for a shared one would still block a new code.
    const QString phone = QStringLiteral("13911113333");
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
    feedFrame(frameWithCode(QStringLiteral("{\"deviceId\":\"%1\",\"key\":\"%2\"}").arg(kOven, kOvenKey)));
    settle(500);
    ASSERT_TRUE(bindingPage());
    const bool bound = KTTestSupport::waitUntil(
        *clock, [&] { return bindingPage()->completeBtn()->isVisibleTo(bindingPage()->view()); });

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

// Every page that waits on the cloud, opened with a slide over a page of another colour while the
// cloud takes the connection and does not answer: the page is whole on the screen the whole time
// (what the window shows is what the widgets draw now, not pixels left from the page before), the
// program stays live, and the page takes the answer when it comes.
class CloudPagesWaiting : public DevicePages {
protected:
    void SetUp() override {
        DevicePages::SetUp();
        // Red, so that anything left of it on the screen shows.
        base->view()->setAutoFillBackground(true);
        QPalette red = base->view()->palette();
        red.setColor(QPalette::Window, Qt::red);
        base->view()->setPalette(red);
        settle(100);
    }
    void TearDown() override {
        TestbedCloud::resume();
        DevicePages::TearDown();
    }
    // What the screen holds at the window's place, and what the window's widgets draw now.
    QImage onScreen() const {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage drawnNow() const { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The places where the screen differs from what the widgets draw, but for what changes by
    // itself between the two pictures: a spinner turns, and a caret blinks on its own timer (the
    // widgets may already draw its next phase while the screen still shows this one).
    int stalePixels(const QImage& screen, const QImage& drawn) const {
        if (screen.size() != drawn.size())
            return screen.width() * screen.height();
        QRegion changing;
        for (KOProgressHUD* hud : window->findChildren<KOProgressHUD*>())
            if (hud->isVisible())
                changing += QRect(hud->mapTo(window.get(), QPoint(0, 0)), hud->size());
        QWidget* typing = QApplication::focusWidget();
        if (typing && typing->isVisible() && typing->testAttribute(Qt::WA_InputMethodEnabled)) {
            const QRect caret = typing->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            if (caret.isValid())
                changing +=
                    QRect(typing->mapTo(window.get(), caret.topLeft()), caret.size()).adjusted(-2, -2, 2, 2);
        }
        int stale = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                stale += screen.pixel(x, y) != drawn.pixel(x, y) && !changing.contains(QPoint(x, y));
        return stale;
    }
    // A spinner turns on the page, or over the window while the page is in front.
    bool showsItsLoadingLook(KTViewController* page) const {
        for (KOProgressHUD* hud : window->findChildren<KOProgressHUD*>())
            if (hud->isVisible() && hud->mode() == KOProgressHUD::ModeIndeterminate &&
                (hud->parentWidget() == window.get() || page->view()->isAncestorOf(hud)))
                return true;
        return false;
    }
    static int redPixels(const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixel(x, y) == qRgb(255, 0, 0);
        return red;
    }
};

TEST_F(CloudPagesWaiting, EveryPageIsWholeOnScreenWhileTheCloudDoesNotAnswer) {
    // spinner: the page has nothing to show until the cloud answers, and shows its spinner
    // meanwhile; the others show what they have (their rows, the account's own record, the search
    // field) while they ask.
    struct Case {
        const char* name;
        bool spinner;
        std::function<KTViewController*()> make;
    };
    const Case cases[] = {
        {"device information", true, [] { return new KODeviceAboutController; }},
        {"sharing", true, [] { return new KODeviceShareController; }},
        {"reminders", true, [] { return new KODeviceRemindController; }},
        {"message centre", false, [] { return new KOMessageCenterController; }},
        {"recipe search", false, [] { return new KORecipeSearchController; }},
        {"recipe detail", true,
         [] {
             auto* page = new KOMenuDetailController;
             page->setCookId(QStringLiteral("1"));
             return page;
         }},
        {"account", false, [] { return new KOInfosEditController; }},
        {"device reminders", true,
         [] {
             auto* page = new KOMessageListsController;
             page->setMessageType(MessageTypeDevice);
             return page;
         }},
        {"system notices", true,
         [] {
             auto* page = new KOMessageListsController;
             page->setMessageType(MessageTypeSystem);
             return page;
         }},
        {"recipes", true, [] { return new KOMenuHomeViewController; }},
        {"favourites", true, [] { return new KOCollectController; }},
        {"linked accounts", true, [] { return new KOInfosAssociatedController; }},
        {"manual", true,
         [] {
             auto* page = new KODeviceSpecificationsController;
             page->setUrl(KOServerEnvironment::currentServer() + QStringLiteral("/static/KO-A2-Manual.pdf"));
             return page;
         }},
    };
    // The manual is fetched, not found kept from before.
    FreshFolders folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestbedCloud::pause());
        KTViewController* page = c.make();
        nav->pushViewController(page, true);
        // The slide runs to its end on the clock; the cloud still says nothing.
        settle(KTNavigationController::SlideDuration + 300);
        ASSERT_EQ(nav->topViewController(), page);
        EXPECT_EQ(page->view()->geometry(), nav->view()->rect().intersected(page->view()->geometry()));
        EXPECT_EQ(page->view()->mapTo(window.get(), QPoint(0, 0)).x(), 0);
        // The program goes on meanwhile: a zero timer fires.
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(fired);
        QImage screen = onScreen();
        EXPECT_EQ(redPixels(screen), 0) << "the page before shows through";
        EXPECT_EQ(stalePixels(screen, drawnNow()), 0);
        // While its request waits: a connection the cloud had open before it stopped answering
        // may still bring the answer, and a page that has it waits no more.
        if (c.spinner && !KPNetworkModule::shareModule()->runningRequestIDs().isEmpty()) {
            EXPECT_TRUE(showsItsLoadingLook(page)) << "the page shows no loading look while it waits";
        }

        // The answer comes; the page is whole still. The cloud takes its own time to answer once
        // it runs again (a page may ask twice in a row), and the list fades in on the clock after.
        ASSERT_TRUE(TestbedCloud::resume());
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(KTTestSupport::waitUntil(
                *clock, [] { return KPNetworkModule::shareModule()->runningRequestIDs().isEmpty(); }));
            settle(1500);
        }
        screen = onScreen();
        EXPECT_EQ(redPixels(screen), 0);
        EXPECT_EQ(stalePixels(screen, drawnNow()), 0);
        nav->popToRootViewController(false);
        // The page goes as the program's loop lets it go, and what it still asked meanwhile (the
        // next rows, once its list had faded in) ends before the cloud stops again: kept alive
        // by this loop, which deletes nothing of itself, a page no longer shown would take that
        // answer while the next page waits, and its tip would take the next page's spinner away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(KTTestSupport::waitUntil(
            *clock, [] { return KPNetworkModule::shareModule()->runningRequestIDs().isEmpty(); }));
        settle(100);
    }
}

// The offer to read the switches again after a failed read is always within reach, also under
// the mask that keeps the switches away while notifications are refused: a press on it meets it,
// and so do Tab and Space; either reads again, with the spinner, and the answer shows.
TEST_F(DevicePages, RemindPageRetryIsReachableByPressAndKeyboardWithOrWithoutTheMask) {
    for (const bool denied : {true, false}) {
        for (const bool keyboard : {false, true}) {
            SCOPED_TRACE(testing::Message() << "denied " << denied << " keyboard " << keyboard);
            notifications->denied = denied;
            const QString server = KPNetworkConfigure::shareInstance()->generalServer();
            KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:1/app"));
            auto* page = push(new KODeviceRemindController);
            ASSERT_TRUE(until([&] { return page->isReadFailed(); }));
            KPNetworkConfigure::shareInstance()->setGeneralServer(server);
            settle(2000); // the failure's tip goes
            EXPECT_EQ(page->maskView()->isVisible(), denied);
            QPushButton* retry = page->readRetryBtn();
            ASSERT_TRUE(retry->isVisible());
            const QPoint point = retry->mapTo(window.get(), retry->rect().center());
            QWidget* under = window->childAt(point);
            EXPECT_TRUE(under == retry || retry->isAncestorOf(under))
                << (under ? under->objectName().toStdString() : std::string("nothing"));
            if (keyboard) {
                QApplication::setActiveWindow(window.get());
                page->baseNavigationLeftItem()->setFocus(Qt::TabFocusReason);
                for (int i = 0; i < 40 && QApplication::focusWidget() != retry; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), retry);
                QTest::keyClick(retry, Qt::Key_Space);
            } else {
                QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window.get(), point));
            }
            // Read again: the spinner shows while it waits, and the values come.
            EXPECT_TRUE(page->viewModel().getSwitchmsgCommand().executing().value());
            EXPECT_FALSE(page->view()->findChildren<KOProgressHUD*>().isEmpty());
            ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
            EXPECT_FALSE(page->isReadFailed());
            EXPECT_FALSE(retry->isVisible());
            nav->popToRootViewController(false);
            settle(100);
        }
    }
}

QList<std::pair<const char*, std::function<KTTextField*()>>> DevicePages::nameFieldPages() {
    return {
        {"rename",
         [this] {
             auto* page = new KODeviceEditNameController;
             page->setNickName(QStringLiteral("智能烤箱"));
             return push(page)->nickNameTextF();
         }},
        {"share", [this] { return push(new KODeviceShareController)->deviceNameTextField(); }},
        {"nickname",
         [this] {
             auto* page = new KOInfosEditNameController;
             page->setNickName(QStringLiteral("Ana"));
             return push(page)->nickNameTextF();
         }},
    };
}

// The clear "×" of the name fields (the oven's name on the rename and sharing pages, the user's
// nickname) by keyboard: Tab goes from the field to its "×", which shows with its ring, and
// Return or Space clears the name and gives the caret back to the field for the new one.
TEST_F(DevicePages, TheNameFieldsClearButtonIsAStopThatReturnAndSpacePress) {
    const auto cases = nameFieldPages();
    QWidget* window = nav->view()->window();
    QApplication::setActiveWindow(window);
    for (const auto& [name, open] : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(name) + (key == Qt::Key_Return ? " Return" : " Space"));
            KTTextField* field = open();
            field->setText(QStringLiteral("Kitchen"));
            field->setFocus(Qt::TabFocusReason);
            settle(100);
            ASSERT_EQ(QApplication::focusWidget(), field);
            KTTestSupport::pressKey(window, Qt::Key_Tab);
            settle(100);
            auto* clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
            ASSERT_TRUE(clear && clear->parentWidget() == field)
                << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
            EXPECT_TRUE(clear->isVisible());
            EXPECT_TRUE(KTTestSupport::isOnTop(clear));
            QWidget* ring = KTKeyboard::of(window)->focusRing();
            EXPECT_TRUE(ring->isVisible() && ring->geometry().intersects(KTTestSupport::shownRect(clear)));
            KTTestSupport::pressKey(window, key, Qt::NoModifier, false,
                                    key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            settle(100);
            EXPECT_EQ(field->text(), QString());
            EXPECT_EQ(QApplication::focusWidget(), field);
            nav->popToViewController(base, false);
            settle(100);
        }
    }
}

// Shift+Tab walks the name fields the way Tab does, reversed: from the control after the field it
// comes to the "×" (which shows while it holds the focus, with its ring), then to the field, then
// on to the control before it; Tab from there goes through the field and its "×" again. A Space
// on the "×" reached backwards clears the name and types no space into it.
TEST_F(DevicePages, ShiftTabReachesTheNameFieldsClearButtonBeforeTheField) {
    const auto cases = nameFieldPages();
    QWidget* window = nav->view()->window();
    QApplication::setActiveWindow(window);
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    const auto focusName = [] { return KTTestSupport::describe(QApplication::focusWidget()).toStdString(); };
    const auto tab = [this, window](bool forward) {
        KTTestSupport::pressKey(window, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
        settle(100);
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        KTTextField* field = open();
        field->setText(QStringLiteral("Kitchen"));
        field->setFocus(Qt::TabFocusReason);
        settle(100);
        ASSERT_EQ(QApplication::focusWidget(), field);
        tab(true);
        QPointer<QToolButton> clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_TRUE(clear && clear->parentWidget() == field) << focusName();
        tab(true);
        QWidget* after = QApplication::focusWidget();
        ASSERT_TRUE(after && after != field && !field->isAncestorOf(after)) << focusName();

        // Back: the "×", the field, the control before it.
        tab(false);
        clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_TRUE(clear && clear->parentWidget() == field) << focusName();
        EXPECT_TRUE(clear->isVisible());
        EXPECT_TRUE(KTTestSupport::isOnTop(clear));
        EXPECT_TRUE(KTTestSupport::ringMarks(ring, clear));
        tab(false);
        EXPECT_EQ(QApplication::focusWidget(), field) << focusName();
        EXPECT_EQ(field->text(), QStringLiteral("Kitchen"));
        tab(false);
        QWidget* before = QApplication::focusWidget();
        EXPECT_TRUE(before && before != field && !field->isAncestorOf(before)) << focusName();
        // And forth again.
        tab(true);
        EXPECT_EQ(QApplication::focusWidget(), field) << focusName();
        tab(true);
        clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_TRUE(clear && clear->parentWidget() == field) << focusName();
        tab(true);
        EXPECT_EQ(QApplication::focusWidget(), after) << focusName();

        // A Space on the "×" reached backwards is a press of it.
        tab(false);
        clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_TRUE(clear && clear->parentWidget() == field) << focusName();
        KTTestSupport::pressKey(window, Qt::Key_Space, Qt::NoModifier, false, QStringLiteral(" "));
        settle(100);
        EXPECT_EQ(field->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), field) << focusName();
        nav->popToViewController(base, false);
        settle(100);
    }
}

// The sharing code refreshes on a tap: Tab reaches it with its ring, and Return or Space taps it.
TEST_F(DevicePages, TheSharingCodeIsAStopThatReturnAndSpaceRefresh) {
    auto* page = push(new KODeviceShareController);
    QWidget* window = page->view()->window();
    QApplication::setActiveWindow(window);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        ASSERT_TRUE(until([&] { return !page->codeImage().isNull() && page->isCountingDown(); }));
        const QImage before = page->codeImage();
        for (int i = 0; i < 12 && QApplication::focusWidget() != page->codeView(); ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page->codeView())
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        QWidget* ring = KTKeyboard::of(window)->focusRing();
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, page->codeView()));
        KTTestSupport::pressKey(window, key, Qt::NoModifier, false,
                                key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        EXPECT_FALSE(page->isCountingDown()) << "the key fetched no new code";
        ASSERT_TRUE(until([&] { return page->isCountingDown(); }));
        EXPECT_NE(page->codeImage(), before);
        // The next tap within 5 s would be thrown away, as a finger's is.
        clock->advance(6'000);
    }
}

// Feedback sent by keyboard: once it has gone and its page has closed, the focus with its ring is
// on the help page's "意见反馈" row that opened it.
TEST_F(DevicePages, AfterFeedbackIsSentByKeyboardTheFocusIsOnTheRowThatOpenedIt) {
    auto* help = push(new KOHelpAndFeedBackViewController);
    QWidget* window = help->view()->window();
    QApplication::setActiveWindow(window);
    KTTableViewCell* row = help->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(row);
    for (int i = 0; i < 12 && QApplication::focusWidget() != row; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    settle(600);
    auto* feedback = qobject_cast<KODeviceFeedBackController*>(nav->topViewController());
    ASSERT_TRUE(feedback);
    feedback->textView()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(feedback->textView(), QStringLiteral("The fan is loud"));
    QAbstractButton* submit = feedback->baseNavigationRightItem();
    for (int i = 0; i < 12 && QApplication::focusWidget() != submit; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), submit);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return nav->topViewController() == help; }));
    settle(600);
    EXPECT_EQ(QApplication::focusWidget(), row)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, row));
}

// The banner's "×" pressed by Space or Return on the page with its switches read: as the banner
// slides away, frame by frame, the focus goes to what followed the "×", the first switch row
// ("预热完成"), with its ring; Shift+Tab from there goes to the back arrow, and the next Space
// toggles that row's switch, not the second's. So at whatever pace the screen draws the slide: each
// frame lays the growing list out again, handing its rows to other cells.
TEST_F(DevicePages, RemindBannersCloseByKeysGoesOnToTheFirstSwitchRow) {
    notifications->service = false;
    // Also where the switches' values land while the banner slides, and the list reloads once more.
    const struct {
        Qt::Key key;
        int frame;
        bool valuesLand;
    } cases[] = {{Qt::Key_Space, 16, false},  {Qt::Key_Return, 16, false}, {Qt::Key_Space, 20, false},
                 {Qt::Key_Return, 33, false}, {Qt::Key_Space, 16, true},   {Qt::Key_Return, 16, true}};
    for (const auto& [key, frame, valuesLand] : cases) {
        SCOPED_TRACE((key == Qt::Key_Space ? "Space, a frame every " : "Return, a frame every ") +
                     std::to_string(frame) + " ms" + (valuesLand ? ", values landing" : ""));
        auto* page = push(new KODeviceRemindController);
        ASSERT_TRUE(until([&] { return page->status().size() == 5; }));
        settle(500);
        KTWindow* window = static_cast<KTWindow*>(page->view()->window());
        QApplication::setActiveWindow(window);
        QWidget* close = page->closeBtn();
        ASSERT_TRUE(close->isVisible());
        QWidget* focus = nullptr;
        for (int i = 0; i < 40 && QApplication::focusWidget() != close; ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), close);
        KTTestSupport::pressKey(window, key);
        // A frame at a time, as the screen draws the slide.
        for (int t = 0; t < 600; t += frame) {
            clock->advance(frame);
            QCoreApplication::processEvents();
            if (valuesLand && t == 3 * frame) {
                ASSERT_EQ(QApplication::focusWidget(), close) << "the banner went before the values landed";
                page->tableView()->reloadData();
            }
        }
        EXPECT_FALSE(close->isVisible());
        const auto row = [&](int index) {
            return static_cast<KODeviceRemindCell*>(page->tableView()->cellForRow(KTIndexPath(0, index)));
        };
        auto* first = row(0);
        ASSERT_TRUE(first && row(1));
        EXPECT_EQ(first->titleLabel()->text(), QStringLiteral("预热完成"));
        focus = QApplication::focusWidget();
        auto* focusedRow = qobject_cast<KODeviceRemindCell*>(focus);
        EXPECT_EQ(
            (focusedRow ? focusedRow->titleLabel()->text() : KTTestSupport::describe(focus)).toStdString(),
            "预热完成");
        EXPECT_EQ(focus, static_cast<QWidget*>(first)) << KTTestSupport::describe(focus).toStdString();
        QWidget* ring = KTKeyboard::of(window)->focusRing();
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, first));
        // Space there flips the first row's switch, and only that one.
        const bool firstWas = first->switchView()->isChecked();
        const bool secondWas = row(1)->switchView()->isChecked();
        KTTestSupport::pressKey(window, Qt::Key_Space, Qt::NoModifier, false, QStringLiteral(" "));
        EXPECT_TRUE(until([&] { return row(0) && row(0)->switchView()->isChecked() != firstWas; }));
        ASSERT_TRUE(row(1));
        EXPECT_EQ(row(1)->switchView()->isChecked(), secondWas);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(row(0)))
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        KTTestSupport::pressKey(window, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(page->baseNavigationLeftItem()))
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        page->navigationController()->popViewController(false);
        settle(500);
    }
}
