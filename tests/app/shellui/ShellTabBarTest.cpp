// The tab shell: the look and floating-ball rules, tab selection, the shadow query, the bar's
// moves, the animations and the icons of each look.
#include "ShellUiFixture.h"

#include "TestTextCheck.h"
#include "cooking/KOSuspendEntrance.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenMenuController.h"
#include "shadow/KOShadowStatus.h"
#include "shadow/KRVShadowEnums.h"
#include "shell/AppDelegate.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOTabBarController.h"
#include "shell/WindowLaunch.h"
#include "widgets/KOButton.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOShellImages.h"
#include "widgets/KOZoomTransitionAnimator.h"

#include <KTCollectionView.h>
#include <KTNotificationCenter.h>
#include <KTReachability.h>

#include <QJsonObject>
#include <QLabel>

namespace {

QJsonObject shadow(int deviceStatus, int recipeMenu, int cookingStatus, int remoteControl = 0) {
    return QJsonObject{
        {"device_status", deviceStatus},
        {"control", QJsonObject{{"recipeMenu", recipeMenu}}},
        {"device", QJsonObject{{"cookingStatus", cookingStatus}, {"remoteControl", remoteControl}}}};
}

bool samePicture(const QPixmap& a, const QString& name) {
    return a.toImage() == KOShellImages::pixmapNamed(name, QSize(26, 26)).toImage();
}

} // namespace

TEST(ShellTabBarRules, LookAndBallFollowOvenTabAndNetwork) {
    struct Case {
        const char* name;
        QJsonObject oven;
        bool recordOffLink;
        int tab;
        int network;
        KOTabBarDecision expected;
    };
    const Case cases[] = {
        {"offline oven", shadow(0, 3, 3, 0), false, 2, 2, {true, false}},
        {"no device status", shadow(0, 0, 0, 0), false, 0, 2, {true, false}},
        {"online idle", shadow(1, 0, 0, 0), false, 2, 2, {true, false}},
        {"menu 12 counts as idle", shadow(1, 12, 3, 0), false, 0, 2, {true, false}},
        {"timeout is dark on any tab", shadow(1, 5, 12, 0), false, 0, 2, {false, false}},
        {"timeout on the modes tab", shadow(1, 5, 12, 0), false, 1, 0, {false, false}},
        {"cooking on the oven tab", shadow(1, 5, 3, 0), false, 2, 2, {false, false}},
        {"cooking on the oven tab, mobile data", shadow(1, 5, 4, 0), false, 2, 1, {false, false}},
        {"cooking on the oven tab, no network", shadow(1, 5, 3, 0), false, 2, 0, {true, false}},
        {"cooking on the oven tab, unknown network", shadow(1, 5, 3, 0), false, 2, -1, {true, false}},
        {"cooking elsewhere shows the ball", shadow(1, 5, 3, 0), false, 0, 2, {true, true}},
        {"preheating elsewhere shows the ball", shadow(1, 5, 2, 0), false, 3, 2, {true, true}},
        // A recipe holding its programme until the food is in is the oven at work.
        {"waiting for food on the oven tab", shadow(1, 10, 10, 0), false, 2, 2, {false, false}},
        {"waiting for food elsewhere shows the ball", shadow(1, 10, 10, 0), false, 0, 2, {true, true}},
        // The oven's record says it left the link; its last shadow still reads as cooking.
        {"record off the link, oven tab", shadow(1, 5, 3, 0), true, 2, 2, {true, false}},
        {"record off the link, recipes tab", shadow(1, 5, 3, 0), true, 0, 2, {true, false}},
        {"record off the link at timeout", shadow(1, 5, 12, 0), true, 1, 2, {true, false}},
    };
    for (const Case& c : cases) {
        KOControlViewModel oven;
        oven.updateSmartOvenShadow(c.oven);
        EXPECT_EQ(KOTabBarController::decide(oven, c.recordOffLink, c.tab, c.network), c.expected) << c.name;
    }
}

TEST(ShellTabBarRules, ShadowNumbersReadAsIntegersWithMissingAsZero) {
    // Remote control 2 (preheat disabled) keeps the oven's values; 1 would clear them.
    KOControlViewModel a;
    a.updateSmartOvenShadow(shadow(1, 5, 3, 2));
    EXPECT_EQ(a.device_status_value.value(), 1);
    EXPECT_EQ(a.recipeMenuValue.value(), 5);
    EXPECT_EQ(a.recipeCookingStatusValue.value(), 3);
    EXPECT_EQ(a.remoteControlValue.value(), 2);
    KOControlViewModel b;
    b.updateSmartOvenShadow(QJsonObject{{"device_status", 1}});
    EXPECT_EQ(b.device_status_value.value(), 1);
    EXPECT_EQ(b.recipeMenuValue.value(), 0);
    EXPECT_TRUE(KOShadowStatus::isShowWaiting(b.recipeMenuValue.value(), b.recipeCookingStatusValue.value()));
    EXPECT_FALSE(KOShadowStatus::isCookingStatus(12, 3));
    EXPECT_TRUE(KOShadowStatus::isCookingStatus(5, 4));
}

class ShellTabBar : public ShellUiTest {
protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        signIn();
        launch();
        tabs = qobject_cast<KOTabBarController*>(root());
        ASSERT_TRUE(tabs);
        ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    }
    void setShadow(const QJsonObject& s) { gateway->setSmartOvenShadow(s); }
    KTNavigationController* tab(int i) {
        return qobject_cast<KTNavigationController*>(tabs->viewControllers()[i]);
    }
    KOTabBarController* tabs = nullptr;
};

TEST_F(ShellTabBar, FourTabsOfNamedPagesWithTheOvenTabChosen) {
    const QStringList expected{"KOMenuHomeViewController", "KOQuilOvenMenuController",
                               "KOControlViewController", "KOMineViewController"};
    ASSERT_EQ(tabs->viewControllers().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(qobject_cast<KONavigationController*>(tab(i)));
        EXPECT_EQ(KOPageFactory::classNameOf(tab(i)->rootViewController()), expected[i]);
    }
    EXPECT_EQ(tab(2)->rootViewController()->view()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(KOFloatBall::shared().snapVc(), tab(2)->rootViewController());
    EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
    EXPECT_EQ(tabs->tabBarHeight(), 83);
    EXPECT_TRUE(tabs->isWhite());
    EXPECT_EQ(tabs->currentAnimation(), tabs->animations()[2]);
    EXPECT_TRUE(tabs->currentAnimation()->isLoaded());
    EXPECT_TRUE(tabs->currentAnimation()->isAnimationPlaying());
    for (int i = 0; i < 4; ++i) {
        KOTabBarItem* item = tabs->koTabBar()->items()[i];
        const QRect frame = tabs->animations()[i]->geometry();
        EXPECT_EQ(frame.size(), QSize(30, 30));
        EXPECT_EQ(frame.x() + 15, item->x() + item->width() / 2) << i;
        EXPECT_EQ(frame.top() + 15, item->geometry().top() + KOTabBarItem::kItemHeight / 2 - 6) << i;
        EXPECT_EQ(tabs->animations()[i]->isVisibleTo(tabs->koTabBar()), i == 2) << i;
        EXPECT_EQ(tabs->koTabBar()->items()[i]->iconView()->isVisibleTo(tabs->koTabBar()), i != 2) << i;
    }
    clock->advance(2000);
    EXPECT_FALSE(tabs->currentAnimation()->isAnimationPlaying());
}

TEST_F(ShellTabBar, CookingDarkensTheOvenTabAndShowsTheBallElsewhere) {
    setShadow(shadow(1, 5, 3));
    EXPECT_FALSE(tabs->isWhite());
    EXPECT_FALSE(tabs->lineView()->isVisibleTo(tabs->koTabBar()));
    EXPECT_FALSE(ball->shown);
    EXPECT_EQ(tabs->koTabBar()->backgroundColor(), QColor(Qt::black));

    tabs->selectIndexByUser(TabIndexRecipes);
    EXPECT_TRUE(tabs->isWhite());
    EXPECT_TRUE(tabs->lineView()->isVisibleTo(tabs->koTabBar()));
    EXPECT_TRUE(ball->shown);
    EXPECT_EQ(KOFloatBall::shared().selectedTabBarIndex(), TabIndexRecipes);

    // Timeout: dark on any tab, no ball, hairline kept away from the oven tab only.
    setShadow(shadow(1, 5, 12));
    EXPECT_FALSE(tabs->isWhite());
    EXPECT_TRUE(tabs->lineView()->isVisibleTo(tabs->koTabBar()));
    EXPECT_FALSE(ball->shown);
}

// The oven says it left the link mid-cook: its record goes offline while its last shadow still
// reads as cooking (an oven off the link reports nothing). The oven tab shows it disconnected, and
// the bar under it and the ball on the other tabs say the same until it is back.
TEST_F(ShellTabBar, TheOvenLeavingTheLinkMidCookGivesTheWhiteLookAndNoBallUntilItIsBack) {
    const auto barColour = [this]() {
        QWidget* bar = tabs->koTabBar();
        // Beside the items, at the bar's foot: the bar's own ground.
        return bar->grab().toImage().pixelColor(2, bar->height() - 3);
    };
    setShadow(shadow(1, 5, 3));
    ASSERT_FALSE(tabs->isWhite());
    ASSERT_EQ(barColour(), QColor(Qt::black));
    const KOOvenDeviceModelPtr record = KOUserInfo::userInfo()->workingDeviceModel();
    ASSERT_TRUE(record);

    record->setDevice_status(0);
    EXPECT_TRUE(tabs->isWhite());
    EXPECT_EQ(barColour(), QColor(Qt::white));
    EXPECT_TRUE(tabs->lineView()->isVisibleTo(tabs->koTabBar()));
    tabs->selectIndexByUser(TabIndexRecipes);
    EXPECT_FALSE(ball->shown) << "no ball leads to an oven the tab shows disconnected";
    // A report still on its way when the oven left changes nothing.
    setShadow(shadow(1, 5, 3));
    EXPECT_FALSE(ball->shown);
    EXPECT_TRUE(tabs->isWhite());
    tabs->selectIndexByUser(TabIndexOven);
    EXPECT_TRUE(tabs->isWhite());
    EXPECT_EQ(barColour(), QColor(Qt::white));

    // Back on the link: the look and the ball follow the shadow again.
    record->setDevice_status(1);
    EXPECT_FALSE(tabs->isWhite());
    EXPECT_EQ(barColour(), QColor(Qt::black));
    tabs->selectIndexByUser(TabIndexModes);
    EXPECT_TRUE(ball->shown);
    record->setDevice_status(2);
    EXPECT_FALSE(ball->shown);
    EXPECT_TRUE(tabs->isWhite());
}

// What changes while the oven cooks, as the bar under the oven tab and the ball's open list on the
// recipes tab meet it: a unit switch changes neither; the oven off the link, a fault (the oven
// stops), remote control switched off and the end of the cook give the white bar, close the list
// and take the ball away. The list is the real one, over the app's window.
TEST_F(ShellTabBar, InterruptionsWhileCookingOnTheOvenTabsBarAndTheBallsOpenList) {
    auto entrance = std::make_shared<KOSuspendEntrance>();
    KOFloatBall::install(entrance);
    entrance->setSnapVc(tab(TabIndexOven)->rootViewController());
    const auto barColour = [this]() {
        QWidget* bar = tabs->koTabBar();
        return bar->grab().toImage().pixelColor(2, bar->height() - 3);
    };
    const auto cooking = [](QJsonObject device = {}) {
        device.insert("cookingStatus", CookingStatusCooking);
        return QJsonObject{{"device_status", 1},
                           {"control", QJsonObject{{"recipeMenu", 8}, {"upPipeTime", 600}}},
                           {"device", device}};
    };
    enum Interruption { UnitSwitch, OffTheLink, Fault, RemoteOff, CookEnd };
    const struct {
        const char* name;
        Interruption what;
        QJsonObject after; // the oven's report after it, when it reports
        bool stillCooking;
    } cases[] = {
        {"unit switch", UnitSwitch, cooking({{"tempUnit", 1}}), true},
        {"off the link", OffTheLink, QJsonObject(), false},
        {"fault", Fault, shadow(1, 8, CookingStatusIdle), false},
        {"remote control off", RemoteOff, cooking({{"remoteControl", 1}}), false},
        {"cook end", CookEnd, shadow(1, 8, CookingStatusQuit), false},
    };
    const KOOvenDeviceModelPtr record = KOUserInfo::userInfo()->workingDeviceModel();
    ASSERT_TRUE(record);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record->setDevice_status(1);
        tabs->selectIndexByUser(TabIndexRecipes);
        setShadow(cooking());
        ASSERT_TRUE(entrance->isBallShown());
        entrance->floatingBall()->handleTap();
        clock->advance(300);
        ASSERT_TRUE(entrance->floatingList()->isOnScreen());

        if (c.what == OffTheLink) {
            record->setDevice_status(0);
        } else {
            QJsonObject report = c.after;
            if (c.what == Fault)
                report.insert("device", QJsonObject{{"cookingStatus", 0}, {"error", 196}});
            setShadow(report);
        }
        clock->advance(300);
        flush();
        EXPECT_EQ(entrance->floatingList()->isOnScreen(), c.stillCooking) << "the list";
        EXPECT_EQ(entrance->floatingList()->isVisible(), c.stillCooking) << "the list";
        if (c.stillCooking) {
            // Choosing its item leads to the oven tab, which still cooks.
            entrance->didSelectItem(entrance->floatingList(), entrance->floatingList()->itemView());
            flush();
            EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
        } else {
            EXPECT_FALSE(entrance->isBallShown()) << "the ball";
            tabs->selectIndexByUser(TabIndexOven);
        }
        // The bar under the oven tab.
        EXPECT_EQ(tabs->isWhite(), !c.stillCooking);
        EXPECT_EQ(barColour(), c.stillCooking ? QColor(Qt::black) : QColor(Qt::white));
        entrance->ko_dimissFloatBall();
        clock->advance(300);
    }
    record->setDevice_status(1);
    KOFloatBall::install(ball);
}

TEST_F(ShellTabBar, LosingTheNetworkWhileCookingForcesTheWhiteLook) {
    setShadow(shadow(1, 5, 3));
    ASSERT_FALSE(tabs->isWhite());
    ComponentLaunch::shareLaunch()->setNetworkStatus(0);
    KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr,
                                               {{"status", 0}});
    EXPECT_TRUE(tabs->isWhite());
    EXPECT_TRUE(tabs->lineView()->isVisibleTo(tabs->koTabBar()));
    EXPECT_FALSE(ball->shown);

    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr,
                                               {{"status", 2}});
    EXPECT_FALSE(tabs->isWhite());
}

// While the app is inactive or in the background the shared monitor is stopped: a network lost
// meanwhile reaches neither the tab bar nor the published status until the next activation.
TEST_F(ShellTabBar, NetworkChangesWhileTheAppIsAwayWaitForTheNextActivation) {
    KTReachability& monitor = KTReachability::shared();
    monitor.setStatusForTesting(KTReachability::StatusViaWiFi);
    AppDelegate* delegate = AppDelegate::shared();
    delegate->applicationDidBecomeActive();
    QApplication::processEvents();
    clock->advance(0);
    setShadow(shadow(1, 5, 3));
    ASSERT_FALSE(tabs->isWhite());

    for (const auto away :
         {&AppDelegate::applicationWillResignActive, &AppDelegate::applicationDidEnterBackground}) {
        (delegate->*away)();
        monitor.setStatusForTesting(KTReachability::StatusNotReachable);
        EXPECT_FALSE(tabs->isWhite());
        EXPECT_EQ(ComponentLaunch::shareLaunch()->networkStatusValue(), 2);
        EXPECT_EQ(monitor.status(), KTReachability::StatusViaWiFi);

        // The next start reports what changed while away, then every change.
        delegate->applicationDidBecomeActive();
        QApplication::processEvents();
        clock->advance(0);
        EXPECT_TRUE(tabs->isWhite());
        EXPECT_EQ(ComponentLaunch::shareLaunch()->networkStatusValue(), 0);
        monitor.setStatusForTesting(KTReachability::StatusViaWiFi);
        EXPECT_FALSE(tabs->isWhite());
        EXPECT_EQ(ComponentLaunch::shareLaunch()->networkStatusValue(), 2);
    }
}

TEST_F(ShellTabBar, NoShadowDismissesTheBallAndKeepsTheLook) {
    setShadow(shadow(1, 5, 3));
    tabs->selectIndexByUser(TabIndexMine);
    ASSERT_TRUE(ball->shown);
    tabs->updateSmartOvenShadow(QJsonObject());
    EXPECT_FALSE(ball->shown);
    EXPECT_TRUE(tabs->isWhite());
}

TEST_F(ShellTabBar, TappingTheChosenTabReplaysItsAnimationAndKeepsItsPages) {
    tab(2)->pushViewController(KOPageFactory::create(QStringLiteral("SomePage")), false);
    KOTabAnimationView* oven = tabs->animations()[2];
    const int plays = oven->playCount();
    tabs->selectIndexByUser(TabIndexOven);
    EXPECT_FALSE(tabs->shouldSelectViewController(tab(2)));
    EXPECT_EQ(oven->playCount(), plays + 2);
    EXPECT_EQ(tab(2)->viewControllers().size(), 2);
}

TEST_F(ShellTabBar, ChoosingTheOvenTabQueriesTheShadowOnlyWhileCookingUnderRemoteControl) {
    struct Case {
        const char* name;
        QJsonObject shadow;
        int queries;
    };
    const Case cases[] = {
        {"cooking", shadow(1, 5, 3, 0), 1},
        {"cooking, remote control disabled", shadow(1, 5, 4, 1), 0},
        {"idle", shadow(1, 0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        gateway = std::make_shared<TestShellGateway>();
        KOShellGateway::install(gateway);
        tabs->setSelectedIndex(TabIndexRecipes);
        setShadow(c.shadow);
        tabs->updateSmartOvenShadow(c.shadow);
        tabs->selectIndexByUser(TabIndexOven);
        EXPECT_EQ(gateway->synShadowInfoCount, c.queries) << c.name;
        EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
    }
}

TEST_F(ShellTabBar, ModesTabWithItsDetailOpenHidesTheBarAtOnceAndOtherTabsShowIt) {
    tabs->selectIndexByUser(TabIndexModes);
    tab(1)->pushViewController(KOPageFactory::create(QStringLiteral("KOQuilOvenFunController")), false);
    clock->advance(400);
    tabs->selectIndexByUser(TabIndexRecipes);
    EXPECT_FALSE(tabs->isTabBarHidden());
    tabs->selectIndexByUser(TabIndexModes);
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(tabs->tabBar()->geometry(), tabs->tabBarHiddenFrame());
    tabs->selectIndexByUser(TabIndexOven);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(tabs->tabBar()->geometry(), tabs->tabBarShownFrame());
}

// The modes tab's title as the user reads it, in a language whose title is longer than the
// Chinese one, through what lays the tab out again: the tabs built anew by a change of language
// (on the personal tab, whose pages end above the bar), the way from there to the modes tab, and
// a mode started from it, which hands the app over to the oven tab.
TEST_F(ShellTabBar, TheModesTitleIsWholeAfterALanguageChangeAndAHandOver) {
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("es_US"));
    LaunchHelper::share()->updateAPPLanguage();
    clock->advance(WindowLaunch::LanguagePopDelayMs + KTNavigationController::SlideDuration + 50);
    flush();
    tabs = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->selectedIndex(), TabIndexMine);
    const auto showModes = [&] {
        tabs->selectIndexByUser(TabIndexModes);
        clock->advance(1000);
        flush();
    };
    showModes();
    auto* menu = qobject_cast<KOQuilOvenMenuController*>(tab(TabIndexModes)->rootViewController());
    ASSERT_TRUE(menu);
    const auto* bar = menu->view()->findChild<KOMenuSearchNavigationBar*>();
    ASSERT_TRUE(bar);
    const QLabel* title = bar->titleLab();
    EXPECT_EQ(title->text(), QStringLiteral("Modos de cocción"));
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(KTTestSupport::cutOf(title), "") << "coming from the personal tab";

    // Roast opened from its tile and started: without a report from the oven the start hands the
    // app over to the oven tab and takes the mode's page away.
    const auto modes = menu->viewModel()->modelArr();
    int item = -1;
    for (int i = 0; i < modes.size(); ++i)
        if (modes.at(i)->modeId() == QStringLiteral("9"))
            item = i;
    ASSERT_GE(item, 0);
    menu->didSelectItem(menu->collectionView(), KTIndexPath(0, item));
    clock->advance(1);
    clock->advance(KOZoomTransitionAnimator::kDurationMs + 50);
    flush();
    auto* page = qobject_cast<KOQuilOvenFunController*>(tab(TabIndexModes)->topViewController());
    ASSERT_TRUE(page);
    page->commitBtn()->click();
    clock->advance(1000);
    flush();
    ASSERT_EQ(tabs->selectedIndex(), TabIndexOven);
    ASSERT_EQ(tab(TabIndexModes)->topViewController(), menu);

    showModes();
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(KTTestSupport::cutOf(title), "") << "after the hand-over";
    tabs->selectIndexByUser(TabIndexMine);
    clock->advance(1000);
    showModes();
    EXPECT_EQ(KTTestSupport::cutOf(title), "") << "from the personal tab once more";
}

// Watches the bar's paints: a frame counts as stale when the bar or one of its items is painted
// while the item of the tab in front is not the highlighted one.
class StaleBarFrames : public QObject {
public:
    StaleBarFrames(KOTabBarController* tabs) : m_tabs(tabs) {
        tabs->koTabBar()->installEventFilter(this);
        for (KOTabBarItem* item : tabs->koTabBar()->items())
            item->installEventFilter(this);
    }
    int paints = 0;
    int stale = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        const QList<KOTabBarItem*> items = m_tabs->koTabBar()->items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isItemSelected() != (i == m_tabs->selectedIndex()))
                ++stale;
        return false;
    }

private:
    KOTabBarController* m_tabs;
};

// The app's own switches (the ball's hand-over, a started cooking) go to the oven tab from a
// tab whose pushed page kept the bar away: the bar comes back already showing the oven tab.
TEST_F(ShellTabBar, ASwitchThatBringsTheBarBackShowsItWithTheNewTabHighlighted) {
    tabs->selectIndexByUser(TabIndexRecipes);
    auto* detail = new KTViewController;
    detail->setHidesBottomBarWhenPushed(true);
    tab(TabIndexRecipes)->pushViewController(detail, false);
    clock->advance(400);
    ASSERT_TRUE(tabs->isTabBarHidden());
    StaleBarFrames frames(tabs);
    tabs->setSelectedIndex(TabIndexOven);
    EXPECT_EQ(frames.stale, 0) << "frames of the oven tab under a bar that highlights the recipes";
    clock->advance(400);
    QCoreApplication::processEvents();
    EXPECT_GT(frames.paints, 0);
    EXPECT_EQ(frames.stale, 0);
    ASSERT_FALSE(tabs->isTabBarHidden());
    const QList<KOTabBarItem*> items = tabs->koTabBar()->items();
    ASSERT_GT(items.size(), int(TabIndexOven));
    // The picture of the bar: the oven item's title is in the highlighted colour, the recipes'
    // in the plain one.
    const QImage picture = tabs->koTabBar()->grab().toImage();
    auto hasColour = [&](KOTabBarItem* item, const QColor& colour) {
        const QRect place(item->mapTo(tabs->koTabBar(), QPoint(0, 0)), item->size());
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (picture.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
        return false;
    };
    KOTabBarItem* oven = items[TabIndexOven];
    KOTabBarItem* recipes = items[TabIndexRecipes];
    ASSERT_NE(oven->selectedTitleColor().rgb(), oven->unselectedTitleColor().rgb());
    EXPECT_TRUE(hasColour(oven, oven->selectedTitleColor()));
    EXPECT_FALSE(hasColour(recipes, recipes->selectedTitleColor()));
}

TEST_F(ShellTabBar, PersonalTabIsOpaqueAndTheOthersTranslucent) {
    const bool expected[] = {true, true, true, false};
    for (int i : {3, 0, 1, 3, 2}) {
        tabs->selectIndexByUser(i);
        EXPECT_EQ(tabs->isTabBarTranslucent(), expected[i]) << i;
    }
}

TEST_F(ShellTabBar, UnselectedIconsSwitchToTheirDarkVariantsAndSelectedOnesStay) {
    const QList<KOTabBarItem*> items = tabs->koTabBar()->items();
    const QStringList names = tabs->images();
    setShadow(shadow(1, 5, 3));
    ASSERT_FALSE(tabs->isWhite());
    for (int i = 0; i < 4; ++i) {
        const QString base = names[i].left(names[i].size() - 1);
        EXPECT_TRUE(samePicture(items[i]->unselectedImage(), base + QStringLiteral("w"))) << i;
        EXPECT_TRUE(samePicture(items[i]->selectedImage(), base + QStringLiteral("s"))) << i;
        EXPECT_EQ(items[i]->unselectedTitleColor(), QColor(0x48, 0x4A, 0x52));
        EXPECT_EQ(items[i]->selectedTitleColor(), QColor(0xFF, 0x3F, 0x00));
    }
    setShadow(shadow(0, 0, 0));
    ASSERT_TRUE(tabs->isWhite());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(samePicture(items[i]->unselectedImage(), names[i])) << i;
        EXPECT_EQ(items[i]->unselectedTitleColor(), QColor(0xAF, 0xB3, 0xC1));
    }
}

// Icons are drawn when they come into sight: the oven item's icon, hidden under its animation
// while the look changes, shows the look of the moment once another tab is chosen.
TEST_F(ShellTabBar, EveryIconInSightShowsItsItemsPictureForTheLook) {
    const QList<KOTabBarItem*> items = tabs->koTabBar()->items();
    const auto check = [&](const char* when) {
        int inSight = 0;
        for (int i = 0; i < 4; ++i) {
            QLabel* icon = items[i]->iconView();
            if (!icon->isVisible())
                continue;
            ++inSight;
            const QPixmap expected =
                items[i]->isItemSelected() ? items[i]->selectedImage() : items[i]->unselectedImage();
            EXPECT_FALSE(icon->pixmap().isNull()) << when << " " << i;
            EXPECT_EQ(icon->pixmap().toImage(), expected.toImage()) << when << " " << i;
        }
        EXPECT_EQ(inSight, 3) << when;
    };
    ASSERT_FALSE(items[TabIndexOven]->iconView()->isVisible());
    check("at start");
    setShadow(shadow(1, 5, 3));
    ASSERT_FALSE(tabs->isWhite());
    check("dark");
    tabs->selectIndexByUser(TabIndexRecipes);
    ASSERT_TRUE(items[TabIndexOven]->iconView()->isVisible());
    check("recipes chosen");
    setShadow(shadow(0, 0, 0));
    check("white again");
    tabs->selectIndexByUser(TabIndexOven);
    check("oven chosen");
}

TEST_F(ShellTabBar, GoingAwayClearsTheBallsPageAndStopsItsTimer) {
    ASSERT_NE(ball->snapVc(), nullptr);
    const int stops = ball->cookingTimerStops;
    KOUserInfo::userInfo()->clearInfoCompletion();
    LaunchHelper::share()->updateRootViewController();
    flush();
    EXPECT_EQ(KOFloatBall::shared().snapVc(), nullptr);
    EXPECT_EQ(ball->cookingTimerStops, stops + 1);
}

TEST(ShellTabAnimations, EachTabAnimationDrawsItsIconAtRest) {
    auto clock = KTManualScheduler::installNew();
    for (const char* file : {"caipu.json", "moshi.json", "kaoxiang.json", "wode.json"}) {
        KOTabAnimationView view(QString::fromLatin1(file));
        ASSERT_TRUE(view.isLoaded()) << file;
        view.play();
        clock->advance(2000);
        EXPECT_FALSE(view.isAnimationPlaying());
        const QImage image = view.currentImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(opaque, 50) << file;
    }
    KTScheduler::install(nullptr);
}

TEST(ShellGatewayAdapter, RealGatewayWithoutShadowGivesNoneAndSendsNothingToObservers) {
    auto clock = KTManualScheduler::installNew();
    KOMqttShellGateway::installShared();
    KOShellGateway& gateway = KOShellGateway::shared();
    EXPECT_TRUE(gateway.smartOvenShadow().isEmpty());
    int delivered = 0;
    QObject owner;
    KTDisposable d = gateway.observeSmartOvenShadow([&](const QJsonObject&) { ++delivered; }, &owner);
    EXPECT_EQ(delivered, 0);
    d.dispose();
    KOShellGateway::install(nullptr);
    KTScheduler::install(nullptr);
}
