// The tab bar's hold on the floating cooking ball across a rebuild of the tab shell (a language
// change builds the new tab bar before the old one goes), and the real ball across every rebuild
// of the screens.
#include "../cooking/CookingTestSupport.h"
#include "../shellui/ShellUiFixture.h"

#include "cooking/KOCookingView.h"
#include "cooking/KOSuspendEntrance.h"
#include "devicelink/KRVMqttMsgService.h"
#include "devicelink/NotificationName.h"
#include "oven/KOControlViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KOLoginUtil.h"
#include "shadow/KRVShadowData.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOTabBarController.h"
#include "widgets/KONavigationController.h"
#include "widgets/KPAlertView.h"

#include <KTButton.h>
#include <KTLabel.h>
#include <KTNotificationCenter.h>

#include <QTest>
#include <functional>

namespace {

KTViewController* shellLifetimeOvenPage(KOTabBarController* tabs) {
    auto* nav = qobject_cast<KTNavigationController*>(tabs->viewControllers().value(TabIndexOven));
    return nav ? nav->rootViewController() : nullptr;
}

} // namespace

class ShellTabBarLifetime : public ShellUiTest {};

TEST_F(ShellTabBarLifetime, ALanguageChangeKeepsTheFloatingBallWorking) {
    signIn();
    launch();
    auto* first = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(first);
    ASSERT_TRUE(shellLifetimeOvenPage(first));
    EXPECT_EQ(ball->snapVc(), shellLifetimeOvenPage(first));

    // The new tab bar is built first, then the old one goes.
    auto* second = new KOTabBarController;
    second->view();
    KTViewController* secondOven = shellLifetimeOvenPage(second);
    ASSERT_TRUE(secondOven);
    EXPECT_EQ(ball->snapVc(), secondOven);
    QPointer<KOTabBarController> old = first;
    AppDelegate::shared()->window()->setRootViewController(second); // the old root goes later
    flush();
    ASSERT_FALSE(old);
    EXPECT_EQ(ball->snapVc(), secondOven) << "the old tab bar let go of the new bar's page";
    EXPECT_EQ(ball->cookingTimerStops, 0) << "the old tab bar stopped the ball's clock";

    // The bar the ball belongs to does let go of it when it goes.
    AppDelegate::shared()->window()->setRootViewController(nullptr);
    flush();
    EXPECT_EQ(ball->snapVc(), nullptr);
    EXPECT_EQ(ball->cookingTimerStops, 1);
}

namespace {

// A shadow as the oven reports it (device_status 1: on the link), one tick of its clock on.
QJsonObject rebuildShadow(const QJsonObject& device, QJsonObject control, int deviceStatus, int tick) {
    control.insert(QStringLiteral("updateTimeNow"), tick);
    return ovenShadow(device, control, deviceStatus);
}

} // namespace

// The screens thrown away and built again under the real floating ball, whatever the oven does
// and whatever lies open over the pages: nothing of the old ball or its list is used afterwards,
// and the ball the user meets is a live one on the window.
class ShellRebuildBall : public ShellUiTest {
protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        entrance = std::make_shared<KOSuspendEntrance>();
        KOFloatBall::install(entrance);
        ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    }
    void TearDown() override {
        KOFloatBall::install(ball);
        entrance.reset();
        ShellUiTest::TearDown();
    }

    KOTabBarController* tabs() const { return qobject_cast<KOTabBarController*>(root()); }
    // The oven's next report, its clock one tick on, and the pages' clocks run for a while.
    void report(const QJsonObject& shadow, int seconds = 3) {
        gateway->setSmartOvenShadow(shadow);
        for (int i = 0; i < seconds; ++i) {
            clock->advance(1000);
            flush();
        }
    }

    void crossEveryStateWith(const char* rebuildName, const std::function<void()>& rebuild);
    static void rebuildScreen() { LaunchHelper::share()->updateRootViewController(); }

    std::shared_ptr<KOSuspendEntrance> entrance;
};

// Every oven state crossed with what lies open over the pages, each time rebuilt as rebuild does.
void ShellRebuildBall::crossEveryStateWith(const char* rebuildName, const std::function<void()>& rebuild) {
    struct State {
        const char* name;
        QJsonObject device, control;
        int deviceStatus = 1;
        // Whether the ball shows on 我的 in this state (unset: the tab bar's rules decide, and the
        // case only asks that a shown ball be a live one).
        std::optional<bool> shows;
    };
    const State states[] = {
        {"idle", {{"cookingStatus", 0}}, {{"recipeMenu", 8}}, 1, false},
        {"preheating",
         {{"cookingStatus", 1}, {"ovenTemperature", 100}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 20}},
         1,
         true},
        {"cooking",
         {{"cookingStatus", 3}},
         {{"recipeMenu", 8}, {"upPipeTime", 600}, {"timeNow", 100}},
         1,
         true},
        {"keep warm", {{"cookingStatus", 3}}, {{"recipeMenu", 4}}, 1, true},
        {"finished", {{"cookingStatus", 5}}, {{"recipeMenu", 8}}, 1, std::nullopt},
        {"fault",
         {{"cookingStatus", 3}, {"error", 196}},
         {{"recipeMenu", 8}, {"upPipeTime", 600}},
         1,
         std::nullopt},
        {"offline", {{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}, 0, false},
    };
    enum Open { BallOnly, ListOpen, ListOpenedBefore, DialogOpen };
    const std::pair<Open, const char*> opens[] = {{BallOnly, "list never opened"},
                                                  {ListOpen, "list open"},
                                                  {ListOpenedBefore, "list opened and closed"},
                                                  {DialogOpen, "a dialog open"}};

    signIn();
    KTWindow* window = launch();
    ASSERT_TRUE(tabs());
    int tick = 1;
    for (const State& state : states) {
        for (const auto& [open, openName] : opens) {
            SCOPED_TRACE(std::string(state.name) + ", " + openName);
            ASSERT_TRUE(tabs());
            tabs()->setSelectedIndex(TabIndexMine);
            const QJsonObject shadow = rebuildShadow(state.device, state.control, state.deviceStatus, ++tick);
            report(shadow);
            // The ball a cook brings, at its place; a press on it opens its list.
            if (open == ListOpen || open == ListOpenedBefore) {
                if (entrance->isBallShown()) {
                    KOFloatBallView* shown = entrance->floatingBall();
                    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
                    clock->advance(300);
                    EXPECT_TRUE(entrance->floatingList()->isOnScreen());
                }
                if (open == ListOpenedBefore) {
                    entrance->floatingList()->touchEndedAt(QPoint(5, 5));
                    clock->advance(300);
                }
            } else if (open == DialogOpen) {
                KPAlertView::showSmartOvenAlertWithTitle(
                    QStringLiteral("解除绑定"), false, QStringLiteral("确定解除绑定吗？"),
                    QStringLiteral("取消"), {}, QStringLiteral("确定"), {});
                clock->advance(300);
            }

            rebuild();
            // The new screen's first report comes at once, the old screen goes once the loop
            // is back, and the oven reports on while the clocks run.
            report(rebuildShadow(state.device, state.control, state.deviceStatus, ++tick));
            KPAlertView::dissmiss();
            clock->advance(300);
            // A language change keeps the window's overlays: a list open before it is still
            // open over the new screen, and closes as a tap beside its item closes it.
            if (entrance->floatingList()->isOnScreen()) {
                EXPECT_STREQ(rebuildName, "language change");
                entrance->floatingList()->touchEndedAt(QPoint(5, 5));
                clock->advance(300);
            }
            ASSERT_TRUE(tabs());
            tabs()->setSelectedIndex(TabIndexMine);
            report(rebuildShadow(state.device, state.control, state.deviceStatus, ++tick));

            if (state.shows) {
                EXPECT_EQ(entrance->isBallShown(), *state.shows);
            }
            if (!entrance->isBallShown())
                continue;
            KOFloatBallView* shown = entrance->floatingBall();
            EXPECT_EQ(shown->parentWidget(), window);
            EXPECT_TRUE(window->overlays().contains(shown));
            EXPECT_EQ(shown->geometry(), QRect(315, 535, 60, 60)) << "its place, never dragged";
            const QPoint centre = shown->geometry().center();
            QWidget* hit = window->childAt(centre);
            EXPECT_TRUE(hit && (hit == shown || shown->isAncestorOf(hit)))
                << "the ball is what a press meets";
            // Its list opens over the new screen with the clock's words and goes again.
            QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
            clock->advance(300);
            KOFloatListView* list = entrance->floatingList();
            EXPECT_TRUE(list->isOnScreen());
            EXPECT_EQ(list->parentWidget(), window);
            EXPECT_TRUE(list->itemView()->isVisible());
            EXPECT_FALSE(list->itemView()->timeLabel()->text().isEmpty());
            report(rebuildShadow(state.device, state.control, state.deviceStatus, ++tick), 2);
            list->touchEndedAt(QPoint(5, 5));
            clock->advance(300);
            EXPECT_FALSE(list->isOnScreen());
        }
    }
}

TEST_F(ShellRebuildBall, UnbindThenBind) {
    crossEveryStateWith("unbind then bind", [this] {
        KOUserInfo::userInfo()->setDeviceModel(nullptr);
        rebuildScreen();
        flush();
        KOUserInfo::userInfo()->setDeviceModel(oven(QStringLiteral("oven-1")));
        rebuildScreen();
    });
}

TEST_F(ShellRebuildBall, SignOutThenSignIn) {
    crossEveryStateWith("sign-out then sign-in", [this] {
        KOUserInfo::userInfo()->clearInfoCompletion();
        rebuildScreen();
        flush();
        signIn();
        rebuildScreen();
    });
}

TEST_F(ShellRebuildBall, AnotherAccount) {
    crossEveryStateWith("another account", [this] {
        KOUserInfo::userInfo()->clearInfoCompletion();
        rebuildScreen();
        flush();
        signIn(true, QStringLiteral("43"));
        rebuildScreen();
    });
}

TEST_F(ShellRebuildBall, SessionEndedFromAnotherPhone) {
    crossEveryStateWith("session ended from another phone", [this] {
        // The old screen is swept with whatever it showed, and the sign-in page gets the notice.
        KOUserInfo::userInfo()->clearInfoCompletion();
        rebuildScreen();
        KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("提示"), false, QStringLiteral("登录已失效"),
                                                 {}, {}, QStringLiteral("确定"), {});
        flush();
        KPAlertView::dissmiss();
        flush();
        signIn();
        rebuildScreen();
    });
}

TEST_F(ShellRebuildBall, LanguageChange) {
    crossEveryStateWith("language change", [] { LaunchHelper::share()->updateAPPLanguage(); });
}

// The oven off the link while it cooks, then the screens rebuilt for another language: the new
// oven tab says the oven is disconnected, as the old one did, and nothing on it reaches a control
// that would send to an oven that cannot hear it. The oven's reports and its word that it left
// the link reach the app's own device gateway, as they come from the broker.
class ShellRebuildOfflineOven : public ShellRebuildBall {
protected:
    void SetUp() override {
        ShellRebuildBall::SetUp();
        KOShellGateway::install(std::make_shared<KOMqttShellGateway>());
        // The gateway lets the oven's reports in once the version check is done.
        KRVMqttMsgService::share();
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
    }
    void TearDown() override {
        KRVMqttMsgService::share()->disConnectMQTTService();
        KRVMqttMsgService::share()->resetReceiveGateForTesting();
        KRVShadowData::shared().cleanData();
        KOShellGateway::install(gateway);
        ShellRebuildBall::TearDown();
    }

    // One message of the broker on topic, taken up by the gateway on the main loop.
    void receive(const QString& topic, const QJsonObject& document) {
        const QVariantMap msg{
            {"topic", topic},
            {"string", QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact))}};
        KTNotificationCenter::defaultCenter().post(
            NotificationName::rawValue(NotificationName::MQTT_didReceiveMessage), nullptr, {{"msg", msg}});
        flush();
    }
    void ovenReports(const QJsonObject& device, const QJsonObject& control) {
        QJsonObject d{{"ovenStatus", 1}, {"remoteControl", 0}, {"tempUnit", 0}, {"door", 0}};
        for (auto it = device.begin(); it != device.end(); ++it)
            d.insert(it.key(), it.value());
        receive(QStringLiteral("$krv/iot/oven-1/shadow/sub/reported"),
                QJsonObject{
                    {"state", QJsonObject{{"reported", QJsonObject{{"device", d}, {"control", control}}}}},
                    {"version", ++m_version}});
    }
    // The oven's word on its link, and the record of the current oven that the device link's
    // start-up keeps in step with it.
    void ovenLink(bool online) {
        receive(QStringLiteral("$krv/iot/42/oven-1/biz/event"),
                QJsonObject{{"eventType", "onlineType"}, {"body", QJsonObject{{"online", online}}}});
        KOUserInfo::userInfo()->workingDeviceModel()->setDevice_status(online ? 1 : 0);
        flush();
    }

    KOControlViewController* ovenPage() const {
        return qobject_cast<KOControlViewController*>(shellLifetimeOvenPage(tabs()));
    }

private:
    qint64 m_version = 100;
};

TEST_F(ShellRebuildOfflineOven, ALanguageChangeWhileTheOvenIsOffTheLinkShowsItDisconnected) {
    struct State {
        const char* name;
        QJsonObject device, control;
    };
    const State states[] = {
        {"preheating",
         {{"cookingStatus", 1}, {"ovenTemperature", 100}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 20}}},
        {"waiting for food", {{"cookingStatus", 10}}, {{"recipeMenu", 8}, {"upPipeTemp", 180}}},
        {"cooking", {{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"timeNow", 100}}},
        {"keep warm", {{"cookingStatus", 3}}, {{"recipeMenu", 4}}},
        {"finished", {{"cookingStatus", 5}}, {{"recipeMenu", 8}}},
        {"fault", {{"cookingStatus", 3}, {"error", 196}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}},
        {"overheated", {{"ovenStatus", 7}, {"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}},
    };
    signIn();
    KTWindow* window = launch();
    ASSERT_TRUE(tabs());
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        LaunchHelper::share()->updateAPPLanguage();
        report(QJsonObject(), 1);
        ASSERT_TRUE(tabs());
        tabs()->setSelectedIndex(TabIndexOven);
        ovenLink(true);
        ovenReports(state.device, state.control);
        clock->advance(1000);
        flush();
        ASSERT_TRUE(ovenPage());
        ASSERT_EQ(KRVMqttMsgService::share()->smartOvenShadow().value().dict().value("control").toObject(),
                  state.control)
            << "the oven's report reached the app";
        ovenLink(false);
        ASSERT_FALSE(ovenPage()->waitingView()->isHidden()) << "the oven tab before the rebuild";
        ASSERT_EQ(ovenPage()->waitingView()->topLabel()->text(), QStringLiteral("烤箱已断开"));

        KTLocalization::setLanguage(QStringLiteral("en_US"));
        LaunchHelper::share()->updateAPPLanguage();
        for (int i = 0; i < 5; ++i) {
            clock->advance(1000);
            flush();
        }
        ASSERT_TRUE(tabs());
        tabs()->setSelectedIndex(TabIndexOven);
        flush();
        KOControlViewController* page = ovenPage();
        ASSERT_TRUE(page);
        KOWaitingView* card = page->waitingView();
        EXPECT_TRUE(card->isVisible()) << "the disconnected card";
        EXPECT_EQ(card->topLabel()->text(), KOLocalized(QStringLiteral("烤箱已断开")));
        EXPECT_NE(card->topLabel()->text(), QStringLiteral("烤箱已断开")) << "in the new language";
        EXPECT_EQ(card->bottomLabel()->text(), KOLocalized(QStringLiteral("请检查烤箱的网络连接是否正常。")));
        // What a press on the oven tab meets is the card, wherever the cooking card's controls lie.
        const QPoint middle = page->view()->mapTo(window, page->view()->rect().center());
        QWidget* hit = window->childAt(middle);
        EXPECT_TRUE(hit && (hit == card || card->isAncestorOf(hit))) << "the card is what a press meets";
        KTButton* settings = page->cookingView()->cookSettingBtn();
        const quint64 sentBefore = KRVMqttMsgService::share()->controlCount();
        if (settings->isVisible()) {
            const QPoint at = settings->mapTo(window, settings->rect().center());
            QWidget* under = window->childAt(at);
            ASSERT_TRUE(under) << "nothing under the press";
            EXPECT_FALSE(under == settings || settings->isAncestorOf(under))
                << "the cook settings under the card";
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, at));
            flush();
        }
        EXPECT_EQ(KRVMqttMsgService::share()->controlCount(), sentBefore)
            << "a command went to an oven off the link";
        // The ball of a cook the app cannot see is not offered either.
        EXPECT_FALSE(entrance->isBallShown());

        // Back on the link, the oven's own next report is what the tab shows.
        ovenLink(true);
        ovenReports(state.device, state.control);
        EXPECT_NE(ovenPage()->waitingView()->topLabel()->text(), KOLocalized(QStringLiteral("烤箱已断开")));
    }
}
