// The oven tab end to end: the launched app, signed in by a text-message code, binds the
// simulated oven by its QR text, starts a bake from the modes tab and follows it on the oven
// tab; changes go out from the cook-setting panel; a fault and the stop come back from
// the simulator. Every step checks what the broker carried and what the page shows.
#include "OvenTabTestbed.h"
#include "TestCamera.h"

#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceBindLoadingViewController.h"
#include "binding/KODeviceMenuModel.h"
#include "binding/KODeviceQrText.h"
#include "binding/KODeviceScanViewController.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "cooking/KOCookingView.h"
#include "cooking/KOSuspendEntrance.h"
#include "devicelink/KRVMqttMsgService.h"
#include "media/KOMpvPlayer.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilOvenMenuController.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOControlLiveStream.h"
#include "oven/KOControlViewController.h"
#include "oven/KOErrorDetailViewController.h"
#include "oven/KOStatusView.h"
#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "oven/KOWaitingView.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "shadow/KOControlViewModel.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOActivityIndicatorView.h"
#include "widgets/KOButton.h"
#include "widgets/KOPickerWheel.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/RQDynamicNumberView.h"

#include <KPNetworkModule.h>
#include <KPNetworkRequest.h>
#include <KTAnimator.h>
#include <KTButton.h>
#include <KTImageView.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <TestSupport.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWheelEvent>

using KTTestSupport::waitUntil;

namespace {

// Every REST call the app sends, as "<method> <address>" with its parameters; it has no say in
// whether the call goes out.
class OvenTabRequestLog : public VNRequestInterceptorProtocol {
public:
    struct Call {
        QString method;
        QString address;
        QJsonObject params;
    };
    std::optional<bool> needRequestWithRequest(KPNetworkRequest* request) override {
        QMutexLocker lock(&s_mutex);
        s_calls.append({request->requestMethodName(), request->baseURL() + request->requestURL(),
                        request->normalParams()});
        return std::nullopt;
    }
    static QList<Call> calls() {
        QMutexLocker lock(&s_mutex);
        return s_calls;
    }
    static void clear() {
        QMutexLocker lock(&s_mutex);
        s_calls.clear();
    }

private:
    static inline QMutex s_mutex;
    static inline QList<Call> s_calls;
};

// The test camera's picture bars, a third of the way down the picture: x as a share of the
// picture's width, and the colour there (as the player test samples them).
struct OvenTabCameraBar {
    double x;
    const char* name;
    bool red, green, blue;
};
const OvenTabCameraBar kOvenTabCameraBars[] = {
    {200.0 / 640, "magenta", true, false, true}, {280.0 / 640, "blue", false, false, true},
    {360.0 / 640, "yellow", true, true, false},  {440.0 / 640, "green", false, true, false},
    {40.0 / 640, "black", false, false, false},
};

bool ovenTabChannelMatches(int value, bool on) {
    return on ? value > 170 : value < 90;
}

// Whether the player page paints the camera's 640 x 360 picture, fitted to the page's width and
// centred in it; why not in *why.
bool ovenTabShowsCameraPicture(QWidget* playerView, QString* why) {
    const QImage shot = playerView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = shot.devicePixelRatio();
    const double width = shot.width() / dpr;
    const double height = shot.height() / dpr;
    const double pictureHeight = width * 360 / 640;
    const double top = (height - pictureHeight) / 2;
    QStringList wrong;
    for (const OvenTabCameraBar& bar : kOvenTabCameraBars) {
        const QColor c = shot.pixelColor(int(width * bar.x * dpr), int((top + pictureHeight / 3) * dpr));
        if (!(ovenTabChannelMatches(c.red(), bar.red) && ovenTabChannelMatches(c.green(), bar.green) &&
              ovenTabChannelMatches(c.blue(), bar.blue)))
            wrong << QStringLiteral("%1 %2").arg(QString::fromLatin1(bar.name), c.name());
    }
    *why = QStringLiteral("%1 x %2: %3").arg(width).arg(height).arg(wrong.join(QStringLiteral(", ")));
    return wrong.isEmpty();
}

// A tap on a title of the oven tab's title bar.
void ovenTabTapTitle(KOCategoryTitleView* bar, int index) {
    const QPointF at = bar->cellRect(index).center();
    const QPointF global = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

// Runs its function when it goes out of scope, also when the test has stopped on a failure.
class OvenTabAtExit {
public:
    explicit OvenTabAtExit(std::function<void()> f) : m_f(std::move(f)) {}
    ~OvenTabAtExit() { m_f(); }
    OvenTabAtExit(const OvenTabAtExit&) = delete;
    OvenTabAtExit& operator=(const OvenTabAtExit&) = delete;

private:
    std::function<void()> m_f;
};

qint64 ovenTabPointTemp(const QVariantMap& point) {
    return point.value(QStringLiteral("temp")).toString().toLongLong();
}

TEST_F(OvenTabTestbed, BakeFromTheModesTabFollowedOnTheOvenTab) {
    // Signed in by a text-message code (the fixture); bind by the text of the oven's QR code.
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindOven(&tabs, &page));
    auto* ovenNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexOven]);
    // The oven is idle: the ready card with its preheat button.
    ASSERT_TRUE(
        until([&] { return page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！"); }));
    EXPECT_TRUE(page->waitingView()->isVisible());

    // Bake from the modes tab.
    KOQuilOvenFunViewModel catalogue;
    KOQuilOvenFunController* modePage = nullptr;
    ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, &catalogue, "180", &modePage));
    const QJsonObject start = desired(ActionTypeStart).first();
    EXPECT_EQ(start.value("recipeMenu").toInt(), 8);
    EXPECT_EQ(start.value("upPipeTemp").toInt(), 180);

    // The oven tab: the card goes, the cooking card shows the preheat, then the cooking.
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(1);
    }));
    EXPECT_FALSE(page->waitingView()->isVisible());
    EXPECT_EQ(page->controlViewModel()->recipeMenuValue.value(), std::optional<qint64>(8));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(2);
    }));
    simulator(QStringLiteral("food load"));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3);
    }));
    EXPECT_FALSE(page->waitingView()->isVisible());
    EXPECT_FALSE(page->categoryView()->isHidden());
    EXPECT_EQ(page->barStyle(), KOControlViewController::BarStyleBlack);

    // The temperature from the cook-setting panel.
    person->clear();
    page->cookSetting()->showCookSettingView(CookingViewButtonTagCookSettings);
    ASSERT_TRUE(page->cookSetting()->isPanelOnWindow());
    const auto rows = page->cookSetting()->cookSettingControl()->dataSource();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[1]->settingTitle, QStringLiteral("烘焙温度"));
    page->cookSetting()->cookSettingControl()->didSelectRow(1);
    ASSERT_TRUE(until([&] { return page->cookSetting()->modifyCookStatusView() != nullptr; }));
    KOModifyCookStatusView* sheet = page->cookSetting()->modifyCookStatusView();
    ASSERT_TRUE(sheet->setPickView()->selectValue(QStringLiteral("200")));
    sheet->okBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeModify).isEmpty(); }));
    const QJsonObject temperature = desired(ActionTypeModify).first();
    EXPECT_EQ(temperature.value("optType").toInt(), CookingOptTypeTemperature);
    EXPECT_EQ(temperature.value("upPipeTemp").toVariant().toInt(), 200);
    ASSERT_TRUE(until([&] {
        return page->cookingView()->viewModel()->pipeTempValue.value() == std::optional<qint64>(200);
    }));

    // The time from the cook-setting panel.
    person->clear();
    page->cookSetting()->showCookSettingView(CookingViewButtonTagCookSettings);
    page->cookSetting()->cookSettingControl()->didSelectRow(2);
    ASSERT_TRUE(until([&] { return page->cookSetting()->modifyCookStatusView() != nullptr; }));
    sheet = page->cookSetting()->modifyCookStatusView();
    ASSERT_TRUE(sheet->setPickView()->selectValue(QStringLiteral("2400")));
    sheet->okBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeModify).isEmpty(); }));
    const QJsonObject time = desired(ActionTypeModify).first();
    EXPECT_EQ(time.value("optType").toInt(), CookingOptTypeTime);
    EXPECT_EQ(time.value("upPipeTime").toVariant().toInt(), 2400);
    EXPECT_EQ(time.value("probeEnable").toInt(), 0);

    // A fault: the banner and the fault card; the banner opens the fault page with the code.
    simulator(QStringLiteral("fault 195"));
    ASSERT_TRUE(until([&] { return page->view()->findChild<KOStatusHud*>() != nullptr; }));
    EXPECT_EQ(page->waitingView()->topLabel()->text(), QStringLiteral("烤箱故障"));
    EXPECT_TRUE(page->waitingView()->isVisible());
    page->view()->findChild<KOStatusHud*>()->optionClick();
    ASSERT_TRUE(until([&] { return ovenNav->viewControllers().size() == 2; }));
    auto* detail = qobject_cast<KOErrorDetailViewController*>(ovenNav->viewControllers().last());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->code(), 195);
    // Cleared on the oven: the fault page closes itself and the banner goes.
    simulator(QStringLiteral("fault clear"));
    ASSERT_TRUE(until([&] { return ovenNav->viewControllers().size() == 1; }));
    ASSERT_TRUE(until([&] {
        const auto huds = page->view()->findChildren<KOStatusHud*>();
        return huds.isEmpty();
    }));
    EXPECT_EQ(page->waitingView()->topLabel()->text(), QStringLiteral("准备烹饪！"));

    // Stop: a new programme, then Done from the cook page.
    person->clear();
    modePage->commitBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    ASSERT_TRUE(until([&] { return !page->waitingView()->isVisible(); }));
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStop).isEmpty(); }));
    EXPECT_EQ(desired(ActionTypeStop).first().value("optType").toInt(), CookingOptTypeFinish);
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
    EXPECT_EQ(page->waitingView()->topLabel()->text(), QStringLiteral("准备烹饪！"));
    EXPECT_EQ(page->selectedIndex(), 0);

    // Preheat from the ready card. The door is open on the oven: the card's preheat asks to close
    // it and sends nothing.
    person->clear();
    simulator(QStringLiteral("food remove"));
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->loadedFoodValue.value() == std::optional<qint64>(0); }));
    simulator(QStringLiteral("door open"));
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->doorValue.value() == std::optional<qint64>(1); }));
    page->waitingView()->ovenPreheatBtn()->click();
    KOStatusAlert* doorAlert = KTWindow::keyWindow()->overlayOfType<KOStatusAlert>();
    ASSERT_TRUE(doorAlert);
    EXPECT_EQ(doorAlert->titleLabel()->text(), QStringLiteral("箱门未关闭，请先关闭箱门"));
    KOStatusAlert::dismissStatusAlert();
    EXPECT_TRUE(page->preHeatSheet() == nullptr);
    // Closed again: bake at 200 from the two sheets reaches the oven, which starts preheating.
    simulator(QStringLiteral("door close"));
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->doorValue.value() == std::optional<qint64>(0); }));
    page->waitingView()->ovenPreheatBtn()->click();
    ASSERT_TRUE(page->preHeatSheet());
    page->preHeatSheet()->didSelectItem(0);
    ASSERT_TRUE(until([&] { return page->tempView() && page->tempView()->isVisible(); }));
    page->tempView()->viewModel()->updateCurrentValue(QStringLiteral("200"));
    page->tempView()->commitBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    QJsonObject preheat = desired(ActionTypeStart).first();
    EXPECT_EQ(preheat.take("userMemberId").toString(), KOUserInfo::userInfo()->member_id());
    preheat.remove("userMemberNickname");
    preheat.remove("hotWindEnable");
    EXPECT_EQ(preheat, (QJsonObject{{"recipeMenu", 8},
                                    {"preheatEnable", 1},
                                    {"downPipeEnable", 1},
                                    {"upPipeEnable", 0},
                                    {"upPipeTime", 0},
                                    {"upPipeTemp", 200}}));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(1);
    }));
    EXPECT_FALSE(page->isWaitPreheatReply());
    EXPECT_FALSE(page->waitingView()->isVisible());
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
}

// The fault page hides the tab bar only while it shows: left by its back arrow, or closing
// itself when the oven's fault clears, it gives the oven tab its bar back, in place, in front
// and painted where the person looks for it.
TEST_F(OvenTabTestbed, TheTabBarComesBackWhenTheFaultPageCloses) {
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    auto* ovenNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexOven]);
    KOQuilOvenFunViewModel catalogue;
    ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, &catalogue, "190"));
    tabs->selectIndexByUser(TabIndexOven);
    // The programme runs: the oven preheats.
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->recipeCookingStatusValue.value().value_or(0) != 0; }));
    QWidget* bar = tabs->tabBar();
    ASSERT_TRUE(bar);
    QWidget* window = tabs->view()->window();

    // The bar as the person meets it: shown where it belongs, the widget under a tap on it, and
    // what the window paints there is the bar's own picture.
    auto barIsBack = [&]() -> ::testing::AssertionResult {
        if (tabs->isTabBarHidden() || !bar->isVisible())
            return ::testing::AssertionFailure() << "the bar is hidden";
        if (bar->geometry() != tabs->tabBarShownFrame())
            return ::testing::AssertionFailure() << "the bar is not in place";
        const QPoint center = bar->mapTo(window, bar->rect().center());
        QWidget* hit = window->childAt(center);
        if (hit != bar && !bar->isAncestorOf(hit))
            return ::testing::AssertionFailure()
                   << "a tap on the bar lands on " << (hit ? hit->metaObject()->className() : "nothing");
        // The screen's picture of the window: what was last put on it, not a fresh rendering.
        const QRect onWindow(bar->mapTo(window, QPoint(0, 0)), bar->size());
        const QImage shown =
            window->screen()
                ->grabWindow(window->winId(), onWindow.x(), onWindow.y(), onWindow.width(), onWindow.height())
                .toImage();
        const QImage own = bar->grab().toImage();
        if (shown.convertToFormat(QImage::Format_RGB32) != own.convertToFormat(QImage::Format_RGB32))
            return ::testing::AssertionFailure() << "the window paints something else over the bar";
        return ::testing::AssertionSuccess();
    };
    auto openFaultPage = [&]() -> KOErrorDetailViewController* {
        KOStatusHud* banner = nullptr;
        if (!until([&] { return (banner = page->view()->findChild<KOStatusHud*>()) != nullptr; }))
            return nullptr;
        banner->optionClick();
        if (!until([&] { return ovenNav->viewControllers().size() == 2; }))
            return nullptr;
        auto* detail = qobject_cast<KOErrorDetailViewController*>(ovenNav->topViewController());
        if (!detail ||
            !until([&] { return tabs->isTabBarHidden() && !KTAnimator::isAnimating(bar, "geometry"); }))
            return nullptr;
        return detail;
    };

    // Left by its back arrow.
    simulator(QStringLiteral("fault 195"));
    KOErrorDetailViewController* detail = openFaultPage();
    ASSERT_TRUE(detail);
    detail->backButton()->click();
    ASSERT_TRUE(until([&] { return ovenNav->viewControllers().size() == 1; }));
    EXPECT_TRUE(until([&] { return bool(barIsBack()); })) << barIsBack().message();

    // Closing itself as the fault clears.
    detail = openFaultPage();
    ASSERT_TRUE(detail);
    simulator(QStringLiteral("fault clear"));
    ASSERT_TRUE(until([&] { return ovenNav->viewControllers().size() == 1; }));
    EXPECT_TRUE(until([&] { return bool(barIsBack()); })) << barIsBack().message();
}

TEST_F(OvenTabTestbed, StatusCurvesRiseAndTheCameraPlaysDuringABakeAndLeavingTheTabEndsTheStream) {
    // The oven's camera: started when the oven is asked to stream, as the oven starts its own.
    TestCamera camera;
    QFile::remove(cameraAddressFile());
    KPNetworkModule::registerRequestInterceptor<OvenTabRequestLog>();
    OvenTabRequestLog::clear();
    const OvenTabAtExit restore([this] {
        QFile::remove(cameraAddressFile());
        KPNetworkModule::unregisterRequestInterceptor<OvenTabRequestLog>();
        simulatorSpeed(200);
    });

    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    const auto ovenReport = [gateway] { return gateway->smartOvenShadow().value(); };
    KOQuilOvenFunViewModel catalogue;
    ASSERT_NO_FATAL_FAILURE(preheatFromCool(tabs, page, &catalogue));
    ASSERT_LT(ovenReport().shadow().device().ovenTemperature(), 160);

    // The status page by its title: 1 s later it asks the oven for the lists and draws them.
    KOStatusView* status = page->statusView();
    KOStatusViewModel* statusModel = status->viewModel();
    KOTemperatureBezierPathView* chart = status->chart();
    person->clear();
    ovenTabTapTitle(page->categoryView(), 1);
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_TRUE(status->isShowStatusView());
    EXPECT_TRUE(chart->ovenTempsArray().isEmpty());
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return !desired(ActionTypeTempList).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !chart->ovenTempsArray().isEmpty(); }));
    const int seededPoints = int(chart->ovenTempsArray().size());
    const qint64 seededTemp = ovenTabPointTemp(chart->ovenTempsArray().last());
    EXPECT_EQ(chart->ovenTempsArray().first().value(QStringLiteral("timeNow")).toLongLong(), 0);
    // Each second of the app's clock extends the curve with the oven's latest reading: two new
    // readings, each a degree or more above the last, make the curve longer and its end higher.
    qint64 latest = statusModel->ovenTemperatureValue.value().value_or(0);
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick);
        ASSERT_TRUE(
            waitUntil([&] { return statusModel->ovenTemperatureValue.value().value_or(0) > latest; }));
        latest = statusModel->ovenTemperatureValue.value().value_or(0);
        clock->advance(1000);
        const QVariantMap end = chart->ovenTempsArray().last();
        EXPECT_EQ(ovenTabPointTemp(end), latest);
        EXPECT_EQ(end.value(QStringLiteral("timeNow")).toLongLong(),
                  statusModel->timeNow.value().value_or(-1));
        EXPECT_EQ(chart->timeNow(), statusModel->timeNow.value().value_or(-1));
    }
    EXPECT_GT(chart->ovenTempsArray().size(), seededPoints);
    EXPECT_GT(ovenTabPointTemp(chart->ovenTempsArray().last()), seededTemp);
    EXPECT_TRUE(status->ovenTempLabel()->text().startsWith(QString::number(latest)))
        << status->ovenTempLabel()->text().toStdString();
    chart->redrawNow();
    EXPECT_TRUE(chart->drawn().ovenLineVisible);
    const QList<QPointF> drawnPoints = chart->pointFromDataArray(chart->ovenTempsArray(), false);
    ASSERT_GE(drawnPoints.size(), 2);
    EXPECT_LT(drawnPoints.last().y(), drawnPoints.first().y()); // higher on the screen
    EXPECT_GT(drawnPoints.last().x(), drawnPoints.first().x());

    // The camera page by its title: the play address from the cloud, the public address to the
    // oven, the stream address back from the oven, and the picture.
    KOControlLiveStream* live = page->liveStream();
    KOVideoView* video = page->videoView();
    person->clear();
    OvenTabRequestLog::clear();
    ovenTabTapTitle(page->categoryView(), 2);
    EXPECT_EQ(page->selectedIndex(), 2);
    EXPECT_FALSE(status->isShowStatusView());
    ASSERT_TRUE(waitUntil([&] { return !desiredWith(QStringLiteral("pullLiveIp")).isEmpty(); }));
    QString why;
    ASSERT_TRUE(startCamera(camera, &why)) << why.toStdString();
    QList<OvenTabRequestLog::Call> playUrlCalls;
    for (const OvenTabRequestLog::Call& call : OvenTabRequestLog::calls())
        if (call.address.endsWith(QStringLiteral("/v1.0/scene/app/qvs/rtmp-play-url")))
            playUrlCalls << call;
    ASSERT_EQ(playUrlCalls.size(), 1);
    EXPECT_EQ(playUrlCalls.first().method, QStringLiteral("GET"));
    EXPECT_EQ(playUrlCalls.first().params.value(QStringLiteral("did")).toString(),
              QString::fromLatin1(kOvenTabDid));
    // The public address is the phone's as the cloud saw it: the loopback here.
    const QJsonObject ask = desiredWith(QStringLiteral("pullLiveIp")).first();
    EXPECT_EQ(ask.value(QStringLiteral("pullLiveIp")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ask.value(QStringLiteral("optType")), QJsonValue(int(CookingOptTypeLiveVideo)));
    ASSERT_TRUE(waitUntil([&] {
        return page->controlViewModel()->pullLiveUrlValue.value() == std::optional<QString>(camera.url());
    }));
    // Waiting on nginx, ffmpeg and the decoder: real processes (the player's own reconnection
    // runs on the app's clock, hence until).
    const auto playing = [&] {
        KOVeskPlayerController* player = video->playerVc();
        return player && player->player() && player->player()->status() == KOLivePlayerStatusPlaying &&
               player->thumbImageView()->isHidden();
    };
    ASSERT_TRUE(until(playing)) << "status "
                                << (video->playerVc() && video->playerVc()->player()
                                        ? int(video->playerVc()->player()->status())
                                        : -1)
                                << " away " << (video->playerVc() && video->playerVc()->isDisapper())
                                << " cores " << KOMpvPlayer::liveCoreCount()
                                << "; publisher: " << camera.publisherLog().toStdString();
    EXPECT_EQ(video->videoPullUrl(), camera.url());
    EXPECT_TRUE(video->isPlaying());
    EXPECT_TRUE(live->isLiveConnecting());
    EXPECT_FALSE(live->isWaitDeviceReply());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 1);
    // This person is registered as the viewer, and the oven reports them.
    const KOUserInfo* user = KOUserInfo::userInfo();
    const QString viewer = user->member_id() + QLatin1Char('$') +
                           (user->nick_name().isEmpty() ? user->phone() : user->nick_name());
    ASSERT_FALSE(user->member_id().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !desiredWith(QStringLiteral("pullLiveUser")).isEmpty(); }));
    EXPECT_EQ(
        desiredWith(QStringLiteral("pullLiveUser")).first().value(QStringLiteral("pullLiveUser")).toString(),
        viewer);
    ASSERT_TRUE(waitUntil([&] {
        return page->controlViewModel()->pullLiveUserValue.value() == std::optional<QString>(viewer);
    }));
    // A decoded picture reaches the page: the test picture's bars where they belong.
    QString picture;
    EXPECT_TRUE(waitUntil([&] { return ovenTabShowsCameraPicture(video->playerVc()->view(), &picture); }))
        << picture.toStdString();

    // Leaving the oven tab: the stream closes 1.0 s later, and 10.0 s after that the oven is told
    // that nobody watches.
    const auto viewerClears = [&] {
        QList<QJsonObject> out;
        for (const QJsonObject& c : desiredWith(QStringLiteral("pullLiveUser")))
            if (c.value(QStringLiteral("pullLiveUser")) == QJsonValue(QString()))
                out << c;
        return out;
    };
    tabs->setSelectedIndex(TabIndexModes);
    EXPECT_TRUE(live->isDelayedClosePending());
    // The heating oven goes on reporting, once a second, that it works: the page takes in the
    // next report before the second is up, and the close still goes.
    const qint64 phaseSeconds = ovenReport().shadow().control().timeNow();
    ASSERT_TRUE(waitUntil([&] { return ovenReport().shadow().control().timeNow() != phaseSeconds; }));
    ASSERT_EQ(tabs->selectedIndex(), TabIndexModes);
    EXPECT_TRUE(live->isDelayedClosePending());
    clock->advance(999);
    EXPECT_TRUE(live->isDelayedClosePending());
    EXPECT_TRUE(live->isLiveConnecting());
    EXPECT_FALSE(live->isViewerClearPending());
    clock->advance(1);
    EXPECT_FALSE(live->isDelayedClosePending());
    EXPECT_FALSE(live->isLiveConnecting());
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_TRUE(live->isViewerClearPending());
    clock->advance(9999);
    EXPECT_TRUE(live->isViewerClearPending());
    EXPECT_TRUE(viewerClears().isEmpty());
    clock->advance(1);
    EXPECT_FALSE(live->isViewerClearPending());
    ASSERT_TRUE(waitUntil([&] { return !viewerClears().isEmpty(); }));
    EXPECT_EQ(viewerClears().size(), 1);
    ASSERT_TRUE(waitUntil([&] {
        return page->controlViewModel()->pullLiveUserValue.value() == std::optional<QString>(QString());
    }));
    EXPECT_TRUE(page->funViewModel()->pullLiveIp().isEmpty());
    EXPECT_TRUE(page->funViewModel()->videoPullUrl().isEmpty());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_FALSE(video->isPlaying());

    // Back by the floating ball's item, which brings the cook page to the front first: no camera
    // opens behind it and the oven hears nothing of a viewer (it had the camera page's player
    // open the stream again, and this user registered, with nothing on screen).
    person->clear();
    {
        KOSuspendEntrance entrance;
        entrance.setSnapVc(page);
        entrance.setSelectedTabBarIndex(TabIndexModes);
        entrance.didSelectItem(entrance.floatingList(), entrance.floatingList()->itemView());
    }
    ASSERT_EQ(tabs->selectedIndex(), TabIndexOven);
    EXPECT_FALSE(until(
        [&] { return KOMpvPlayer::liveCoreCount() > 0 || !desiredWith("pullLiveUser").isEmpty(); }, 8000))
        << "a camera stream or a viewer behind the cook page";
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_TRUE(desiredWith(QStringLiteral("pullLiveUser")).isEmpty());
    EXPECT_EQ(page->controlViewModel()->pullLiveUserValue.value(), std::optional<QString>(QString()));

    // The bake ends, at the suite's usual time factor.
    simulatorSpeed(200);
    person->clear();
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStop).isEmpty(); }));
    // The modes tab is in front: the card is up on the oven tab, which is not shown.
    ASSERT_TRUE(until([&] { return !page->waitingView()->isHidden(); }));
}

} // namespace

// Remote control is switched off on the oven during a bake and on again while the person watches
// the status page: the curves go with the remote-control card and come back with the run's history
// when the card lifts, on the page the person stayed on, and go on rising.
TEST_F(OvenTabTestbed, StatusCurvesComeBackWhenRemoteControlIsAllowedAgainDuringABake) {
    const OvenTabAtExit restore([this] { simulatorSpeed(200); });
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    const auto ovenReport = [gateway] { return gateway->smartOvenShadow().value(); };
    KOQuilOvenFunViewModel catalogue;
    ASSERT_NO_FATAL_FAILURE(preheatFromCool(tabs, page, &catalogue));

    KOStatusView* status = page->statusView();
    KOStatusViewModel* statusModel = status->viewModel();
    KOTemperatureBezierPathView* chart = status->chart();
    ovenTabTapTitle(page->categoryView(), 1);
    ASSERT_EQ(page->selectedIndex(), 1);
    ASSERT_TRUE(until([&] { return !chart->ovenTempsArray().isEmpty(); }));

    simulator(QStringLiteral("remote off"));
    ASSERT_TRUE(until([&] {
        return page->waitingView()->isVisible() &&
               page->waitingView()->topLabel()->text() == QStringLiteral("烤箱已禁止远程控制");
    }));
    EXPECT_TRUE(chart->ovenTempsArray().isEmpty()) << "nothing is counted while the oven refuses";
    const qint64 lockedAt = ovenReport().shadow().control().timeNow();
    ASSERT_TRUE(until([&] { return ovenReport().shadow().control().timeNow() >= lockedAt + 3; }));

    person->clear();
    simulator(QStringLiteral("remote on"));
    ASSERT_TRUE(until([&] { return !page->waitingView()->isVisible(); }));
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_TRUE(status->isShowStatusView());
    // The page draws the run from its start again, from the lists it asks the oven for.
    ASSERT_TRUE(until([&] { return chart->ovenTempsArray().size() >= 2; }))
        << "points: " << chart->ovenTempsArray().size();
    // The listening peer has the query too (the oven's answer may reach the app first).
    EXPECT_TRUE(until([&] { return !desired(ActionTypeTempList).isEmpty(); }));
    EXPECT_EQ(chart->ovenTempsArray().first().value(QStringLiteral("timeNow")).toLongLong(), 0);
    EXPECT_GE(chart->timeNow(), lockedAt + 3);
    // Each second of the app's clock goes on extending it with the oven's latest reading.
    const int seededPoints = int(chart->ovenTempsArray().size());
    const qint64 latest = statusModel->ovenTemperatureValue.value().value_or(0);
    ASSERT_TRUE(waitUntil([&] { return statusModel->ovenTemperatureValue.value().value_or(0) > latest; }));
    clock->advance(1000);
    EXPECT_EQ(ovenTabPointTemp(chart->ovenTempsArray().last()),
              statusModel->ovenTemperatureValue.value().value_or(-1));
    EXPECT_EQ(chart->ovenTempsArray().last().value(QStringLiteral("timeNow")).toLongLong(),
              statusModel->timeNow.value().value_or(-1));
    EXPECT_GE(chart->ovenTempsArray().size(), seededPoints);
    EXPECT_EQ(chart->timeNow(), statusModel->timeNow.value().value_or(-1));

    // On the screen: the line drawn, and the chart under the person's finger, not covered.
    chart->redrawNow();
    EXPECT_TRUE(chart->drawn().ovenLineVisible);
    QWidget* window = tabs->view()->window();
    // Just before the curve's end, the marker on the end itself being a view of its own.
    const QPointF end = chart->pointFromDataArray(chart->ovenTempsArray(), false).last();
    const QPoint onLine(qRound(end.x()) - 20, qRound(end.y()));
    const QPoint inPage = chart->mapTo(status->scrollerView()->widget(), onLine);
    status->scrollerView()->ensureVisible(inPage.x(), inPage.y());
    QWidget* hit = window->childAt(chart->mapTo(window, onLine));
    EXPECT_TRUE(hit == chart || chart->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "none");
}

TEST_F(OvenTabTestbed, TheStandInCameraFilmsTheOvensDisplayAndBindingLandsOnTheOvenTab) {
    // A machine without a camera: the scan page films the simulator's picture of the oven's
    // display (KORVEL_CAMERA), as scripts/run-app.sh sets it up.
    const QString display = s_state->filePath(QStringLiteral("qr/%1-screen.png").arg(kOvenTabDid));
    ASSERT_TRUE(QFileInfo(display).size() > 0);
    qputenv("KORVEL_CAMERA", display.toLocal8Bit());
    const OvenTabAtExit restore([] { qunsetenv("KORVEL_CAMERA"); });
    LaunchHelper::share()->updateRootViewController();
    auto* nav = qobject_cast<KTNavigationController*>(root());
    ASSERT_TRUE(nav);
    auto* start = qobject_cast<KOBindPreviewViewController*>(nav->rootViewController());
    ASSERT_TRUE(start);
    start->bindingBtn()->click();
    // The code may be read, and the binding page pushed on top of the scan page, before the first
    // look, so the scan page is looked for anywhere in the stack.
    const auto scanPage = [nav]() -> KODeviceScanViewController* {
        for (KTViewController* page : nav->viewControllers()) {
            if (auto* scan = qobject_cast<KODeviceScanViewController*>(page))
                return scan;
        }
        return nullptr;
    };
    ASSERT_TRUE(until([&] { return scanPage() != nullptr; })) << "the stand-in counts as a camera";
    EXPECT_FALSE(scanPage()->isCameraFailed());

    // The code is read from the frames; the binding page binds the oven through the cloud.
    ASSERT_TRUE(
        until([&] { return qobject_cast<KODeviceBindLoadingViewController*>(nav->topViewController()); }));
    auto* binding = qobject_cast<KODeviceBindLoadingViewController*>(nav->topViewController());
    bool keyOk = false;
    EXPECT_FALSE(KODeviceQrText::bindingKey(binding->qrCodeMessage(), &keyOk).toString().isEmpty());
    EXPECT_TRUE(keyOk);
    ASSERT_TRUE(until([&] { return binding->completeBtn()->isVisibleTo(binding->view()); }));
    EXPECT_EQ(binding->tipsLabel()->text(), QStringLiteral("绑定成功"));
    auto list = std::make_shared<KODeviceListRequest>();
    list->setUserId(KOUserInfo::userInfo()->member_id());
    const QJsonArray held = send(list).data().toArray();
    ASSERT_EQ(held.size(), 1) << "the account holds the oven in the cloud";
    EXPECT_EQ(held.first().toObject().value("did").toString(), QString::fromLatin1(kOvenTabDid));

    // "完成": the tabs, on the oven tab, which follows the oven.
    binding->completeBtn()->click();
    KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
    auto* tabs = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
    EXPECT_TRUE(tabs->view()->isVisible());
    auto* ovenNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexOven]);
    ASSERT_TRUE(ovenNav);
    auto* page = qobject_cast<KOControlViewController*>(ovenNav->rootViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(
        until([&] { return page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！"); }));
}

TEST_F(OvenTabTestbed, ABakeRunToItsEndShowsTheMinutesItCooked) {
    const OvenTabAtExit restore([this] { simulatorSpeed(200); });
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReadyOvenTab(&tabs, &page));
    // Bake with the mode's own time (at the simulator's time factor of 200, half an hour takes
    // nine seconds).
    KOQuilOvenFunViewModel catalogue;
    ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, &catalogue, "180"));
    const qint64 programme = desired(ActionTypeStart).first().value("upPipeTime").toInt();
    ASSERT_GE(programme, 60);
    ASSERT_TRUE(until([&] {
        const auto status = page->controlViewModel()->recipeCookingStatusValue.value();
        return status == std::optional<qint64>(2) || status == std::optional<qint64>(3);
    }));
    simulator(QStringLiteral("food load"));
    // The oven keeps the completion for ten of its minutes, three seconds at 200: too short to be
    // sure of on a busy machine. From the last five minutes of cooking it runs at 40, so the
    // completion stays for fifteen seconds; then it is slowed down while the card is looked at.
    ASSERT_TRUE(until([&] {
        const auto status = page->controlViewModel()->recipeCookingStatusValue.value();
        const qint64 cooked =
            KRVMqttMsgService::share()->smartOvenShadow().value().shadow().control().timeNow();
        return status == std::optional<qint64>(5) || status == std::optional<qint64>(7) ||
               (status == std::optional<qint64>(3) && cooked >= programme - 300);
    }));
    simulatorSpeed(40);
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(5);
    }));
    simulatorSpeed(1);
    const KRVShadowSnapshot reported = KRVMqttMsgService::share()->smartOvenShadow().value();
    EXPECT_EQ(reported.shadow().control().cookFinishedTime(), programme)
        << "the length of the cook, in seconds";
    ASSERT_TRUE(until([&] { return page->cookingView()->completeLabel()->isVisibleTo(page->view()); }));
    EXPECT_EQ(page->cookingView()->completeLabel()->text(),
              QStringLiteral("烹饪已完成%1分钟").arg(programme / 60));
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
}

// An overheat ends the programme on the oven: the cooking card stops its clock and says which part
// overheated, with the oven's advice, where the user looks; once it has cooled, a mode starts
// again from the modes tab.
TEST_F(OvenTabTestbed, AnOverheatIsToldOnTheCardAndTheOvenStartsAgainOnceCleared) {
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReadyOvenTab(&tabs, &page));
    KOCookingView* cardView = page->cookingView();
    QWidget* window = tabs->view()->window();
    const auto under = [&](QWidget* w) { return window->childAt(w->mapTo(window, w->rect().center())); };
    const struct {
        const char* line;
        int ovenStatus;
        QString title;
        QString message;
    } rows[] = {
        {"overheat oven", 7, QStringLiteral("烤箱过热"),
         QStringLiteral("请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。")},
        {"overheat probe", 6, QStringLiteral("食物探针过热"),
         QStringLiteral("为避免探针损坏，烹饪已停止。请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。")},
    };
    KOQuilOvenFunViewModel catalogue;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        person->clear();
        // A start from the modes tab reaches the oven (after the first row: once the overheat
        // has cleared).
        ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, &catalogue, "180"));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->ovenStatusValue.value() == std::optional<qint64>(1) &&
                   tabs->selectedIndex() == TabIndexOven;
        }));
        simulator(QStringLiteral("food load"));
        ASSERT_TRUE(until([&] { return cardView->viewModel()->isClockRunning(); }));

        simulator(QString::fromLatin1(row.line));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->ovenStatusValue.value() ==
                       std::optional<qint64>(row.ovenStatus) &&
                   cardView->overheatTitleLabel()->isVisible();
        }));
        EXPECT_FALSE(page->waitingView()->isVisible());
        EXPECT_EQ(cardView->overheatTitleLabel()->text(), row.title);
        EXPECT_EQ(cardView->overheatMessageLabel()->text(), row.message);
        EXPECT_EQ(under(cardView->overheatTitleLabel()), cardView->overheatTitleLabel());
        EXPECT_EQ(under(cardView->overheatMessageLabel()), cardView->overheatMessageLabel());
        // Whole on the screen: the advice wraps within the card.
        EXPECT_TRUE(
            window->rect().contains(QRect(cardView->overheatMessageLabel()->mapTo(window, QPoint(0, 0)),
                                          cardView->overheatMessageLabel()->size())));
        EXPECT_GE(
            cardView->overheatMessageLabel()->height(),
            cardView->overheatMessageLabel()->heightForWidth(cardView->overheatMessageLabel()->width()));
        // Nothing counts down a programme the oven has ended, and nothing offers to set it.
        EXPECT_FALSE(cardView->viewModel()->isClockRunning());
        EXPECT_FALSE(cardView->workingMinuteNumberView()->isVisible());
        EXPECT_FALSE(cardView->cookSettingBtn()->isVisible());

        simulator(QStringLiteral("overheat clear"));
        simulator(QStringLiteral("food remove"));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->ovenStatusValue.value() == std::optional<qint64>(0) &&
                   page->controlViewModel()->loadedFoodValue.value() == std::optional<qint64>(0) &&
                   page->waitingView()->isVisible() &&
                   page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！");
        }));
        EXPECT_FALSE(cardView->overheatTitleLabel()->isVisible());
    }
    // Started again after the last overheat too.
    person->clear();
    ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, &catalogue, "190"));
    EXPECT_EQ(desired(ActionTypeStart).first().value("upPipeTemp").toInt(), 190);
}

// The oven's camera goes away while it plays: the player's stop ends the live state, so the play
// button starts the stream again once the camera is back at its address, and the picture returns.
TEST_F(OvenTabTestbed, ACameraStreamThatStopsByItselfPlaysAgainFromThePlayButton) {
    TestCamera camera;
    QFile::remove(cameraAddressFile());
    const OvenTabAtExit restore([this] {
        QFile::remove(cameraAddressFile());
        simulatorSpeed(200);
    });
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    // A long bake at the wall's pace: the camera page is the working oven's.
    simulatorSpeed(1);
    ASSERT_TRUE(KRVMqttMsgService::share()->controlSmartOven(
        QJsonObject{{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 1800}, {"recipeCookingStatus", 3}},
        ActionTypeStart));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3);
    }));

    KOControlLiveStream* live = page->liveStream();
    KOVideoView* video = page->videoView();
    ovenTabTapTitle(page->categoryView(), 2);
    ASSERT_EQ(page->selectedIndex(), 2);
    ASSERT_TRUE(waitUntil([&] { return !desiredWith(QStringLiteral("pullLiveIp")).isEmpty(); }));
    QString why;
    ASSERT_TRUE(startCamera(camera, &why)) << why.toStdString();
    const auto playing = [&] {
        KOVeskPlayerController* player = video->playerVc();
        return player && player->player() && player->player()->status() == KOLivePlayerStatusPlaying &&
               live->isLiveConnecting();
    };
    ASSERT_TRUE(until(playing)) << "publisher: " << camera.publisherLog().toStdString();
    EXPECT_EQ(video->videoPullUrl(), camera.url());

    // The camera stops: the player tries again by itself, then reports that it has stopped.
    allowWarning(QStringLiteral("[player] ffmpeg: "));
    allowWarning(QStringLiteral("[player] stream: Failed to open"));
    allowWarning(QStringLiteral("[video] ---> 因错误导致播放停止"));
    const QString url = camera.url();
    const int port = camera.port();
    camera.stop();
    ASSERT_TRUE(until([&] { return !live->isLiveConnecting(); }))
        << "status "
        << (video->playerVc() && video->playerVc()->player() ? int(video->playerVc()->player()->status())
                                                             : -1);
    EXPECT_FALSE(video->isPlaying());

    // Back at its address; the play button starts the stream again.
    ASSERT_TRUE(camera.start(QString::fromLatin1(kOvenTabDid), &why, port)) << why.toStdString();
    ASSERT_EQ(camera.url(), url);
    video->playerVc()->clickPlayButton();
    ASSERT_TRUE(until(playing)) << "publisher: " << camera.publisherLog().toStdString();
    EXPECT_TRUE(video->isPlaying());
    EXPECT_FALSE(video->playerVc()->loadingView()->isAnimating());
    QString picture;
    EXPECT_TRUE(waitUntil([&] { return ovenTabShowsCameraPicture(video->playerVc()->view(), &picture); }))
        << picture.toStdString();
}

// An overheat ends the bake under the camera page; the person opens the camera again on the
// cooling oven and watches until the overheat clears. The ready card then covers the camera page:
// the oven goes on reporting its stream's address, which opens no player behind the card, and ten
// seconds after the picture stopped the oven names nobody as its viewer, so that another account
// can watch.
TEST_F(OvenTabTestbed, TheCameraWatchedOnACoolingOvenLetsItsViewerGoWhenTheReadyCardCoversIt) {
    TestCamera camera;
    QFile::remove(cameraAddressFile());
    const OvenTabAtExit restore([this] {
        QFile::remove(cameraAddressFile());
        simulatorSpeed(200);
    });
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    const auto ovenNames = [gateway] {
        return gateway->smartOvenShadow().value().shadow().control().pullLiveUser();
    };
    const KOUserInfo* user = KOUserInfo::userInfo();
    ASSERT_FALSE(user->member_id().isEmpty());
    const QString viewer = user->member_id() + QLatin1Char('$') +
                           (user->nick_name().isEmpty() ? user->phone() : user->nick_name());
    // A long bake at the wall's pace.
    simulatorSpeed(1);
    ASSERT_TRUE(KRVMqttMsgService::share()->controlSmartOven(
        QJsonObject{{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 1800}, {"recipeCookingStatus", 3}},
        ActionTypeStart));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3);
    }));

    KOControlLiveStream* live = page->liveStream();
    KOVideoView* video = page->videoView();
    const auto playing = [&] {
        KOVeskPlayerController* player = video->playerVc();
        return player && player->player() && player->player()->status() == KOLivePlayerStatusPlaying &&
               live->isLiveConnecting();
    };
    ovenTabTapTitle(page->categoryView(), 2);
    ASSERT_EQ(page->selectedIndex(), 2);
    ASSERT_TRUE(waitUntil([&] { return !desiredWith(QStringLiteral("pullLiveIp")).isEmpty(); }));
    QString why;
    ASSERT_TRUE(startCamera(camera, &why)) << why.toStdString();
    ASSERT_TRUE(until([&] { return playing() && ovenNames() == viewer; }))
        << "publisher: " << camera.publisherLog().toStdString();

    // The overheat ends the bake: the cook page comes to the front with the overheat, and the
    // viewer goes ten seconds after the picture stopped.
    simulator(QStringLiteral("overheat oven"));
    ASSERT_TRUE(waitUntil([&] {
        return page->controlViewModel()->ovenStatusValue.value() == std::optional<qint64>(7) &&
               page->selectedIndex() == 0;
    }));
    EXPECT_FALSE(live->isLiveConnecting());
    clock->advance(10000);
    ASSERT_TRUE(waitUntil([&] { return ovenNames().isEmpty(); })) << ovenNames().toStdString();

    // The camera again on the cooling oven: the picture plays and the oven names this person.
    ovenTabTapTitle(page->categoryView(), 2);
    ASSERT_EQ(page->selectedIndex(), 2);
    ASSERT_TRUE(until([&] { return playing() && ovenNames() == viewer; }))
        << "publisher: " << camera.publisherLog().toStdString();

    // The overheat clears: the ready card covers the camera page and the picture stops under it.
    person->clear();
    simulator(QStringLiteral("overheat clear"));
    ASSERT_TRUE(waitUntil([&] {
        return page->waitingView()->isVisible() &&
               page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！");
    }));
    EXPECT_FALSE(live->isLiveConnecting());
    EXPECT_TRUE(live->isViewerClearPending());
    // The oven's next reports (the food put in and taken out) still carry the stream's address:
    // none opens a player behind the card.
    const auto foodInAndOut = [&] {
        const KOControlViewModel* state = page->controlViewModel();
        simulator(QStringLiteral("food load"));
        if (!waitUntil([&] { return state->loadedFoodValue.value() == std::optional<qint64>(1); }))
            return false;
        simulator(QStringLiteral("food remove"));
        return waitUntil([&] { return state->loadedFoodValue.value() == std::optional<qint64>(0); });
    };
    ASSERT_TRUE(foodInAndOut());
    EXPECT_FALSE(gateway->smartOvenShadow().value().shadow().device().pullLiveUrl().isEmpty());
    EXPECT_FALSE(live->isLiveConnecting());
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_TRUE(live->isViewerClearPending());

    // Ten seconds after the picture stopped the oven hears that nobody watches, once, and goes on
    // naming nobody.
    clock->advance(10000);
    ASSERT_TRUE(waitUntil([&] { return ovenNames().isEmpty(); })) << ovenNames().toStdString();
    ASSERT_TRUE(foodInAndOut());
    EXPECT_TRUE(ovenNames().isEmpty()) << ovenNames().toStdString();
    EXPECT_FALSE(live->isLiveConnecting());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    QList<QJsonObject> viewerCommands = desiredWith(QStringLiteral("pullLiveUser"));
    ASSERT_EQ(viewerCommands.size(), 1);
    EXPECT_EQ(viewerCommands.first().value(QStringLiteral("pullLiveUser")), QJsonValue(QString()));
}

namespace {

// Whether what a finger at the middle of w meets is w or inside it.
bool ovenTabUnderTheFinger(QWidget* w) {
    QWidget* window = w->window();
    QWidget* hit = window->childAt(w->mapTo(window, w->rect().center()));
    return hit && (hit == w || w->isAncestorOf(hit));
}

// A click at the middle of w, delivered to what the window finds there.
void ovenTabClick(QWidget* w) {
    QWidget* window = w->window();
    const QPoint at = w->mapTo(window, w->rect().center());
    QWidget* hit = window->childAt(at);
    ASSERT_TRUE(hit && (hit == w || w->isAncestorOf(hit)));
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, at));
}

// The number the wheel stands on, as the user reads it.
QString ovenTabWheelRow(const KOModeSetPickerView* picker) {
    const KOPickerWheel* wheel = picker->pickerViewLeft();
    return wheel->rows().value(wheel->selectedRow());
}

} // namespace

// A bake at 175 °C on an oven switched to Fahrenheit runs at the 347 °F the oven reports, off the
// wheel's steps of five. The temperature sheet opens on 347 and, confirmed untouched, sends 347;
// turned a step, it shows that step and sends it.
TEST_F(OvenTabTestbed, AFahrenheitSheetOpensOnTheOvensOwnTemperatureAndSendsWhatItShows) {
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReadyOvenTab(&tabs, &page));
    KOQuilOvenFunViewModel catalogue;
    ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, &catalogue, "175"));
    EXPECT_EQ(desired(ActionTypeStart).first().value("upPipeTemp").toInt(), 175);
    ASSERT_TRUE(until([&] {
        const auto status = page->controlViewModel()->recipeCookingStatusValue.value();
        return status == std::optional<qint64>(1) || status == std::optional<qint64>(2);
    }));
    simulator(QStringLiteral("food load"));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3);
    }));
    simulator(QStringLiteral("unit f"));
    KOCookingViewModel* card = page->cookingView()->viewModel();
    ASSERT_TRUE(until([&] {
        return card->pipeTempValue.value() == std::optional<qint64>(347) &&
               page->controlViewModel()->tempUnitValue.value() == std::optional<qint64>(1);
    }));
    tabs->selectIndexByUser(TabIndexOven);
    ASSERT_TRUE(until([&] { return page->cookingView()->cookSettingBtn()->isVisible(); }));

    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned a step" : "untouched");
        person->clear();
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(page->cookingView()->cookSettingBtn()));
        ASSERT_TRUE(until([&] { return page->cookSetting()->isPanelOnWindow(); }));
        const auto rows = page->cookSetting()->cookSettingControl()->dataSource();
        ASSERT_GE(rows.size(), 2);
        ASSERT_EQ(rows[1]->settingTitle, QStringLiteral("烘焙温度"));
        page->cookSetting()->cookSettingControl()->didSelectRow(1);
        ASSERT_TRUE(until([&] {
            KOModifyCookStatusView* s = page->cookSetting()->modifyCookStatusView();
            return s && s->isVisible() && !KTAnimator::isAnimating(s, "present");
        }));
        KOModifyCookStatusView* sheet = page->cookSetting()->modifyCookStatusView();
        KOModeSetPickerView* picker = sheet->setPickView();
        EXPECT_TRUE(picker->pickerViewLeftUnit()->attributedText().text().contains(QStringLiteral("°F")));
        EXPECT_EQ(ovenTabWheelRow(picker), QStringLiteral("347")) << "the oven's own temperature";
        EXPECT_TRUE(ovenTabUnderTheFinger(picker->pickerViewLeft()));
        QString shown = QStringLiteral("347");
        if (turned) {
            QWidget* wheel = picker->pickerViewLeft();
            const QPoint centre = wheel->rect().center();
            QWheelEvent turn(QPointF(centre), QPointF(wheel->mapToGlobal(centre)), QPoint(), QPoint(0, -120),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(wheel, &turn);
            ASSERT_TRUE(until([&] { return ovenTabWheelRow(picker) != QStringLiteral("347"); }));
            shown = ovenTabWheelRow(picker);
            EXPECT_TRUE(shown == QStringLiteral("345") || shown == QStringLiteral("350"))
                << shown.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(sheet->okBtn()));
        ASSERT_TRUE(until([&] { return !desiredWith(QStringLiteral("upPipeTemp")).isEmpty(); }));
        const QJsonObject sent = desiredWith(QStringLiteral("upPipeTemp")).first();
        EXPECT_EQ(sent.value("upPipeTemp").toVariant().toInt(), shown.toInt()) << "what the wheel showed";
        EXPECT_EQ(sent.value("optType").toInt(), CookingOptTypeTemperature);
        ASSERT_TRUE(until([&] {
            return !page->cookSetting()->modifyCookStatusView() &&
                   card->pipeTempValue.value() == std::optional<qint64>(shown.toInt());
        }));
        if (turned)
            break;
    }
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
}

// A Fahrenheit oven locked against the phone when the app starts: the mode pages show its unit
// (the values on their rows, the rows of their sheets), and refuse to start; once the oven takes
// commands again, a start carries the value its page showed.
TEST_F(OvenTabTestbed, AFahrenheitOvenLockedWhenTheAppStartsShowsFahrenheitOnTheModePages) {
    ASSERT_TRUE(simulatorObeys(QByteArray(kOvenTabDid) + " unit f"));
    ASSERT_TRUE(simulatorObeys(QByteArray(kOvenTabDid) + " remote off"));
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    ASSERT_TRUE(until(
        [&] { return page->waitingView()->topLabel()->text() == QStringLiteral("烤箱已禁止远程控制"); }));
    tabs->selectIndexByUser(TabIndexModes);
    auto* modesNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexModes]);
    ASSERT_TRUE(modesNav);
    auto* menu = qobject_cast<KOQuilOvenMenuController*>(modesNav->rootViewController());
    ASSERT_TRUE(menu);
    // Opens the mode's page from its tile, as a finger does.
    const auto openMode = [&](const QString& modeId) -> KOQuilOvenFunController* {
        const auto modes = menu->viewModel()->modelArr();
        int item = -1;
        for (int i = 0; i < modes.size(); ++i)
            if (modes.at(i)->modeId() == modeId)
                item = i;
        EXPECT_GE(item, 0);
        if (item < 0)
            return nullptr;
        const KTIndexPath ip(0, item);
        menu->collectionView()->scrollToItem(ip, KTCollectionView::ScrollPositionCenteredVertically, false);
        KTCollectionViewCell* tile = nullptr;
        EXPECT_TRUE(until([&] { return (tile = menu->collectionView()->cellForItem(ip)) != nullptr; }));
        if (!tile)
            return nullptr;
        ovenTabClick(tile);
        KOQuilOvenFunController* modePage = nullptr;
        EXPECT_TRUE(until([&] {
            modePage = qobject_cast<KOQuilOvenFunController*>(modesNav->topViewController());
            return modePage && !modesNav->isTransitioning() && modePage->view()->isVisible();
        }));
        return modePage;
    };
    // The row of the mode's temperature and what it says.
    const auto temperatureRow = [&](KOQuilOvenFunController* modePage) -> KOQuilOvenModeSetCell* {
        const auto mode = menu->viewModel()->curSelectedViewModel();
        const int section =
            int(mode->modeSet().indexOf(mode->getModeSetViewModelByType(ModeSetTypeTemperature)));
        return section < 0 ? nullptr
                           : qobject_cast<KOQuilOvenModeSetCell*>(
                                 modePage->tableView()->cellForRow(KTIndexPath(section, 0)));
    };
    // What the row's value reads, without the transparent spacers around its unit.
    const auto rowText = [](KOQuilOvenModeSetCell* cell) {
        return QTextDocumentFragment::fromHtml(cell->detailLab()->text())
            .toPlainText()
            .remove(QLatin1Char('_'));
    };

    const struct {
        const char* modeId;
        const char* shown; // the table's Fahrenheit default
    } modes[] = {{"8", "345"}, {"9", "375"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.modeId);
        KOQuilOvenFunController* modePage = openMode(QString::fromLatin1(m.modeId));
        ASSERT_TRUE(modePage);
        KOQuilOvenModeSetCell* row = temperatureRow(modePage);
        ASSERT_TRUE(row);
        // The value, where the finger meets its row.
        QWidget* window = row->window();
        QWidget* hit = window->childAt(row->detailLab()->mapTo(window, row->detailLab()->rect().center()));
        EXPECT_TRUE(hit && (hit == row || row->isAncestorOf(hit)));
        EXPECT_TRUE(row->detailLab()->isVisible());
        EXPECT_EQ(rowText(row), QString::fromLatin1(m.shown) + QStringLiteral("°F"));
        // Its sheet offers the Fahrenheit range, opened on the value the row shows.
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(row));
        ASSERT_TRUE(until([&] {
            KOPopupSettingView* sheet = modePage->popupSettingView();
            return sheet && sheet->isVisible() && ovenTabUnderTheFinger(sheet->commitBtn());
        }));
        KOModeSetPickerView* picker = modePage->popupSettingView()->pickerView();
        EXPECT_TRUE(picker->pickerViewLeftUnit()->attributedText().text().contains(QStringLiteral("°F")));
        EXPECT_EQ(picker->pickerViewLeft()->rows().first(), QStringLiteral("210"));
        EXPECT_EQ(picker->pickerViewLeft()->rows().last(), QStringLiteral("445"));
        EXPECT_EQ(ovenTabWheelRow(picker), QString::fromLatin1(m.shown));
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(modePage->popupSettingView()->commitBtn()));
        ASSERT_TRUE(until([&] { return !modePage->popupSettingView(); }));
        // The start is refused, and says why.
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(modePage->commitBtn()));
        KOStatusAlert* refusal = KTWindow::keyWindow()->overlayOfType<KOStatusAlert>();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->titleLabel()->text(), QStringLiteral("烤箱已禁止远程控制"));
        KOStatusAlert::dismissStatusAlert();
        modesNav->popViewController(false);
        ASSERT_TRUE(until([&] { return modesNav->topViewController() == menu; }));
    }
    EXPECT_TRUE(desired(ActionTypeStart).isEmpty());

    // Remote control on again: the roast page shows 375 °F still, and its start sends 375.
    simulator(QStringLiteral("remote on"));
    ASSERT_TRUE(
        until([&] { return page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！"); }));
    tabs->selectIndexByUser(TabIndexModes);
    KOQuilOvenFunController* roast = openMode(QStringLiteral("9"));
    ASSERT_TRUE(roast);
    KOQuilOvenModeSetCell* row = temperatureRow(roast);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row), QStringLiteral("375°F"));
    ASSERT_NO_FATAL_FAILURE(ovenTabClick(roast->commitBtn()));
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    const QJsonObject start = desired(ActionTypeStart).first();
    EXPECT_EQ(start.value("recipeMenu").toInt(), 9);
    EXPECT_EQ(start.value("upPipeTemp").toInt(), 375);
}

// Continue on the finished card, pressed where the user sees it: a recipe that offers five more
// minutes says so and the card then counts those five minutes down; a bake has nothing to offer,
// continues open-ended and counts its time up from nought.
TEST_F(OvenTabTestbed, ContinueOnTheFinishedCardCooksWhatItsTitleOffers) {
    const OvenTabAtExit restore([this] { simulatorSpeed(200); });
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReadyOvenTab(&tabs, &page));
    KOCookingView* cardView = page->cookingView();
    // The recipe as its page starts it with the food in: one step whose position offers 300 s more.
    const QJsonObject opts{{"canGoOn", true},      {"cookLevel", 0},         {"cookMode", 1},
                           {"cookTime", 60},       {"goOnTime", 300},        {"hotWindEnable", false},
                           {"ovenTemp", 200},      {"preHeatEnable", false}, {"preHeatTemp", 0},
                           {"probeEnable", false}, {"probeTemp", 0},         {"rotateEnable", false}};
    const QJsonObject recipe{
        {"recipeMenu", 10},
        {"recipeCtrl",
         QJsonObject{
             {"control_steps", QJsonArray{QJsonObject{
                                   {"control_step", QJsonArray{QJsonObject{{"opts", opts}, {"position", 1}}}},
                                   {"cookId", "10001"},
                                   {"id", "10001-3"}}}},
             {"id", "10001"},
             {"lang", "zh_CN"},
             {"name", QStringLiteral("香煎牛排")}}}};
    const QJsonObject bake{{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 60}};
    const struct {
        const char* name;
        QJsonObject start;
        QString title;
        qint64 time; // the continuation's time; 0 open-ended
    } rows[] = {
        {"recipe", recipe, QStringLiteral("再加5分钟"), 300},
        {"bake", bake, QStringLiteral("继续烘焙"), 0},
    };
    simulator(QStringLiteral("food load"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A minute's cook runs through in a second and a half; the completion then holds for
        // fifteen seconds, and is slowed down as soon as the card shows it.
        simulatorSpeed(40);
        ASSERT_TRUE(KRVMqttMsgService::share()->controlSmartOven(row.start, ActionTypeStart));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(5);
        }));
        simulatorSpeed(1);
        KTButton* more = cardView->continuBtn();
        ASSERT_TRUE(until([&] { return more->isVisible() && more->title() == row.title; }))
            << more->title().toStdString();
        person->clear();
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(more));
        ASSERT_TRUE(until([&] { return !desired(ActionTypeModify).isEmpty(); }));
        const QJsonObject sent = desired(ActionTypeModify).first();
        EXPECT_EQ(sent.value("optType").toInt(-1), CookingOptTypeContinue);
        EXPECT_EQ(sent.value("upPipeTime").toInt(-1), 0) << "the oven knows what the programme offers";
        // Cooking again, the clock a second or more into the continuation: counting down from
        // 5:00, or up from 0:00.
        RQDynamicNumberView* clock = cardView->workingMinuteNumberView();
        const qint64 lo = row.time > 0 ? 400 : 1;
        const qint64 hi = row.time > 0 ? 459 : 59;
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3) &&
                   clock->isVisible() && clock->currentNumber() >= lo && clock->currentNumber() <= hi;
        })) << "the card shows "
            << clock->currentNumber();
        EXPECT_EQ(KRVMqttMsgService::share()->smartOvenShadow().value().shadow().control().upPipeTime(),
                  row.time);
        EXPECT_TRUE(ovenTabUnderTheFinger(clock));
        person->clear();
        page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
        ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
    }
}

// An overheat ends the cook, and the user opens the status page to watch the oven cool. It shows
// the oven at rest (no element glowing, no fan turning), the probe's half only with a probe in,
// and no cook settings for the cook that stopped. The three titles stay where the cook had them,
// also as the cooling oven reports. Once the oven has cooled and cooks again, all of it is back.
TEST_F(OvenTabTestbed, AnOverheatedOvensStatusPageShowsItAtRestAndOffersNothingForTheStoppedCook) {
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showReadyOvenTab(&tabs, &page));
    KOCategoryTitleView* bar = page->categoryView();
    KOCookingView* cardView = page->cookingView();
    QWidget* window = tabs->view()->window();
    const auto title = [&](int index) {
        return bar->findChild<QWidget*>(QStringLiteral("categoryTitle%1").arg(index));
    };
    const auto startCooking = [&](KOQuilOvenFunViewModel* catalogue) {
        person->clear();
        ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, catalogue, "180"));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->ovenStatusValue.value() == std::optional<qint64>(1) &&
                   tabs->selectedIndex() == TabIndexOven;
        }));
        simulator(QStringLiteral("food load"));
        ASSERT_TRUE(until([&] { return cardView->viewModel()->isClockRunning(); }));
    };
    // The status page of a cook: the elements at work, the cook settings under the finger, and
    // the three titles.
    const auto expectCookingStatusPage = [&] {
        ASSERT_EQ(bar->titles().size(), 3);
        ASSERT_TRUE(title(2));
        EXPECT_TRUE(ovenTabUnderTheFinger(title(2)));
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(title(1)));
        ASSERT_TRUE(until([&] { return page->selectedIndex() == 1 && page->statusView()->isVisible(); }));
        KOStatusView* status = page->statusView();
        ASSERT_TRUE(until([&] {
            return status->shownPictureName().startsWith(QStringLiteral("control_device_pic_updown"));
        })) << status->shownPictureName().toStdString();
        EXPECT_TRUE(ovenTabUnderTheFinger(status->cookSettingBtn()));
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(title(0)));
        ASSERT_TRUE(until([&] { return page->selectedIndex() == 0; }));
    };
    // The titles' cells in the window, as a cook shows them.
    const auto cellsInWindow = [&] {
        QList<QRect> out;
        for (int i = 0; i < bar->titles().size(); ++i)
            out << QRect(bar->mapTo(window, bar->cellRect(i).topLeft().toPoint()),
                         bar->cellRect(i).size().toSize());
        return out;
    };
    std::optional<QList<QRect>> cookingCells;
    const auto expectTitlesAsDuringTheCook = [&] {
        ASSERT_TRUE(cookingCells);
        ASSERT_EQ(bar->titles().size(), 3);
        EXPECT_EQ(cellsInWindow(), *cookingCells);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cookingCells->value(i).width(), 90) << "title " << i;
            ASSERT_TRUE(title(i));
            EXPECT_TRUE(ovenTabUnderTheFinger(title(i))) << "title " << i;
        }
    };
    const struct {
        const char* line;
        int ovenStatus;
        bool statusPageSeenCooking; // else the status page is first opened on the cooling oven
    } rows[] = {{"overheat oven", 7, false}, {"overheat probe", 6, true}};
    KOQuilOvenFunViewModel catalogue;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        ASSERT_NO_FATAL_FAILURE(startCooking(&catalogue));
        if (!cookingCells)
            cookingCells = cellsInWindow();
        if (row.statusPageSeenCooking) {
            ASSERT_NO_FATAL_FAILURE(expectCookingStatusPage());
        }

        simulator(QString::fromLatin1(row.line));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->ovenStatusValue.value() ==
                       std::optional<qint64>(row.ovenStatus) &&
                   cardView->overheatTitleLabel()->isVisible();
        }));
        // The three titles stay, 90 wide each and where they stood during the cook, under the finger.
        ASSERT_NO_FATAL_FAILURE(expectTitlesAsDuringTheCook());
        ASSERT_NO_FATAL_FAILURE(ovenTabClick(title(1)));
        KOStatusView* status = page->statusView();
        // The cooling oven's temperature has come to the page: a report made since it opened.
        ASSERT_TRUE(until([&] {
            return page->selectedIndex() == 1 && status->isVisible() &&
                   !status->ovenTempLabel()->text().isEmpty();
        }));
        EXPECT_EQ(status->shownPictureName().toStdString(), "control_device_pic_none");
        EXPECT_TRUE(status->ovenImageView()->isVisible());
        EXPECT_FALSE(status->animationView()->isVisible());
        // No probe is in: no probe half without a value.
        EXPECT_FALSE(status->probeNameLabel()->isVisible());
        EXPECT_TRUE(ovenTabUnderTheFinger(status->ovenTempLabel()));
        // Nothing to set for a cook that stopped: where the button stood, the finger meets no button.
        EXPECT_FALSE(status->cookSettingBtn()->isVisible());
        const QPoint at = status->cookSettingBtn()->mapTo(window, status->cookSettingBtn()->rect().center());
        QWidget* hit = window->childAt(at);
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(hit)) << (hit ? hit->metaObject()->className() : "");
        EXPECT_EQ(page->selectedIndex(), 1);
        // And so they stay as the cooling oven reports.
        ASSERT_NO_FATAL_FAILURE(expectTitlesAsDuringTheCook());

        simulator(QStringLiteral("overheat clear"));
        simulator(QStringLiteral("food remove"));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->ovenStatusValue.value() == std::optional<qint64>(0) &&
                   page->waitingView()->isVisible() &&
                   page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！");
        }));
    }
    // Cooking again: the status page and the camera's title are the cook's again.
    ASSERT_NO_FATAL_FAILURE(startCooking(&catalogue));
    ASSERT_NO_FATAL_FAILURE(expectCookingStatusPage());
}
