// The navigation controller's back button and tab-bar rules, the zoom pages, and the base page
// with its own bar.
#include "ShellUiFixture.h"

#include "oven/KOErrorDetailViewController.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOMineBaseController.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOZoomTransitionAnimating.h"

#include <KTFont.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QTest>

namespace {

// A page taking part in the zoom transition.
class ZoomPage : public KTViewController, public KOZoomTransitionAnimating {
public:
    QWidget* transitionSourceView() override { return view(); }
    QRectF transitionSourceViewFrameInCornerView(QWidget*) override { return QRectF(20, 200, 100, 100); }
    QColor transitionSourceMaskColor() override { return Qt::white; }
};

// Whether a press at the foot of the screen, where the tab bar sits when shown, reaches page.
testing::AssertionResult pageIsAtTheFoot(QWidget* window, KTViewController* page) {
    const QPoint foot(KTPhoneProfile::current().width / 2, KTPhoneProfile::current().height - 10);
    QWidget* atFoot = window->childAt(foot);
    if (!atFoot)
        return testing::AssertionFailure() << "nothing at the foot";
    if (atFoot == page->view() || page->view()->isAncestorOf(atFoot))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at the foot: " << atFoot->metaObject()->className();
}

} // namespace

class ShellNavigation : public ShellUiTest {
protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        KOPageFactory::registerClass(QStringLiteral("KOQuilOvenMenuController"), [] { return new ZoomPage; });
        KOPageFactory::registerClass(QStringLiteral("KOQuilOvenFunController"), [] { return new ZoomPage; });
        signIn();
        launch();
        tabs = qobject_cast<KOTabBarController*>(root());
        ASSERT_TRUE(tabs);
    }
    void TearDown() override {
        KOPageFactory::unregisterClass(QStringLiteral("KOQuilOvenMenuController"));
        KOPageFactory::unregisterClass(QStringLiteral("KOQuilOvenFunController"));
        ShellUiTest::TearDown();
    }
    KONavigationController* tab(int i) {
        return qobject_cast<KONavigationController*>(tabs->viewControllers()[i]);
    }
    void settle() { clock->advance(800); }
    // The fault page, hearing an oven whose fault stays (it would close itself otherwise).
    KTViewController* faultPage() {
        KTViewController* page = KOPageFactory::create(QStringLiteral("KOErrorDetailViewController"));
        if (auto* fault = qobject_cast<KOErrorDetailViewController*>(page))
            fault->setShadowSource(faultShadow.signal());
        return page;
    }
    KOTabBarController* tabs = nullptr;
    KTObservable<KRVShadowSnapshot> faultShadow{
        KRVShadowSnapshot(QJsonObject{{"device_status", 1}, {"device", QJsonObject{{"error", 196}}}})};
};

TEST_F(ShellNavigation, PushedPagesGetABackButtonAndHideTheBarButZoomPagesDoNot) {
    KONavigationController* nav = tab(TabIndexRecipes);
    tabs->selectIndexByUser(TabIndexRecipes);
    KTViewController* rootPage = nav->rootViewController();
    EXPECT_EQ(rootPage->navigationItem()->leftBarWidget(), nullptr);
    EXPECT_FALSE(rootPage->hidesBottomBarWhenPushed());

    KTViewController* page = KOPageFactory::create(QStringLiteral("KORecipeDetail"));
    nav->pushViewController(page, true);
    settle();
    ASSERT_TRUE(page->navigationItem()->leftBarWidget());
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->isTabBarHidden());

    auto* back = qobject_cast<QAbstractButton*>(page->navigationItem()->leftBarWidget());
    ASSERT_TRUE(back);
    back->click();
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_FALSE(tabs->isTabBarHidden());

    auto* zoom = new ZoomPage;
    nav->pushViewController(zoom, false);
    EXPECT_FALSE(zoom->hidesBottomBarWhenPushed());
}

TEST_F(ShellNavigation, ModeDetailSlidesTheBarAwayAndBackInAThirdOfASecond) {
    tabs->selectIndexByUser(TabIndexModes);
    KONavigationController* nav = tab(TabIndexModes);
    KTViewController* detail = KOPageFactory::create(QStringLiteral("KOQuilOvenFunController"));
    nav->pushViewController(detail, true);
    EXPECT_FALSE(detail->hidesBottomBarWhenPushed());
    clock->advance(200);
    EXPECT_TRUE(nav->isTabBarIsShow()); // still sliding
    clock->advance(200);
    EXPECT_FALSE(nav->isTabBarIsShow());
    EXPECT_EQ(tabs->tabBar()->geometry(), tabs->tabBarHiddenFrame());

    // A fault page above it keeps the bar away.
    KTViewController* fault = faultPage();
    nav->pushViewController(fault, true);
    settle();
    EXPECT_FALSE(fault->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->isTabBarHidden());
    nav->popViewController(true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());

    nav->popViewController(true);
    clock->advance(400);
    settle();
    EXPECT_TRUE(nav->isTabBarIsShow());
    EXPECT_EQ(tabs->tabBar()->geometry(), tabs->tabBarShownFrame());
}

// A start from the mode page hands the person over to the oven tab and takes the mode page away
// at once: the modes tab's wish to have its bar back comes a moment later, when the oven tab is
// in front, maybe with its fault page (which hides the bar) on top. That page keeps its foot.
TEST_F(ShellNavigation, TheModesTabsBarWishWaitsWhileTheOvenTabHasTheFaultPage) {
    KTWindow* window = AppDelegate::shared()->window();
    ASSERT_TRUE(window);
    window->resize(KTPhoneProfile::current().size());
    QWidget* bar = tabs->tabBar();
    tabs->selectIndexByUser(TabIndexOven);
    KONavigationController* oven = tab(TabIndexOven);
    KTViewController* fault = faultPage();
    oven->pushViewController(fault, true);
    settle();
    ASSERT_TRUE(tabs->isTabBarHidden());

    tabs->selectIndexByUser(TabIndexModes);
    KONavigationController* modes = tab(TabIndexModes);
    modes->pushViewController(KOPageFactory::create(QStringLiteral("KOQuilOvenFunController")), true);
    settle();
    ASSERT_TRUE(tabs->isTabBarHidden());

    // The hand-over, as the mode page does it.
    tabs->setSelectedIndex(TabIndexOven);
    modes->popViewController(false);
    settle();
    EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
    EXPECT_EQ(oven->topViewController(), fault);
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(pageIsAtTheFoot(window, fault));

    // Back on the modes tab its bar is there, and the mode page still takes it away and gives it
    // back.
    tabs->selectIndexByUser(TabIndexModes);
    settle();
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
    modes->pushViewController(KOPageFactory::create(QStringLiteral("KOQuilOvenFunController")), true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarHiddenFrame());
    modes->popViewController(true);
    settle();
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
    // A page pushed on top of the modes tab's list hides the bar as any pushed page does.
    KTViewController* pushed = KOPageFactory::create(QStringLiteral("KORecipeDetail"));
    modes->pushViewController(pushed, true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
}

// The mode page's wish to slide the bar away comes a moment after it is pushed: a fault page put
// on it in the meantime (the oven reports a fault as the page opens) keeps the bar away as well,
// so the wish still holds.
TEST_F(ShellNavigation, AFaultPageOnTheModePageAtOnceStillHasTheBarSlideAway) {
    KTWindow* window = AppDelegate::shared()->window();
    ASSERT_TRUE(window);
    window->resize(KTPhoneProfile::current().size());
    QWidget* bar = tabs->tabBar();
    tabs->selectIndexByUser(TabIndexModes);
    KONavigationController* modes = tab(TabIndexModes);
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated pushes" : "pushes at once");
        KTViewController* mode = KOPageFactory::create(QStringLiteral("KOQuilOvenFunController"));
        modes->pushViewController(mode, animated);
        KTViewController* fault = faultPage();
        modes->pushViewController(fault, animated);
        settle();
        ASSERT_EQ(modes->topViewController(), fault);
        EXPECT_TRUE(tabs->isTabBarHidden());
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(pageIsAtTheFoot(window, fault));

        // Back on the mode page the bar stays away; back on the list it slides in again.
        modes->popViewController(true);
        settle();
        EXPECT_EQ(modes->topViewController(), mode);
        EXPECT_TRUE(tabs->isTabBarHidden());
        modes->popViewController(true);
        settle();
        EXPECT_FALSE(tabs->isTabBarHidden());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
    }
}

TEST_F(ShellNavigation, FaultPageOnAnotherTabHidesTheBarTheUsualWay) {
    tabs->selectIndexByUser(TabIndexRecipes);
    KONavigationController* nav = tab(TabIndexRecipes);
    nav->pushViewController(KOPageFactory::create(QStringLiteral("KORecipeDetail")), false);
    KTViewController* fault = faultPage();
    nav->pushViewController(fault, false);
    EXPECT_TRUE(fault->hidesBottomBarWhenPushed());
}

TEST_F(ShellNavigation, HidingTwiceOrShowingTwiceDoesNothing) {
    KONavigationController* nav = tab(TabIndexOven);
    nav->showTabBar();
    EXPECT_TRUE(nav->isTabBarIsShow());
    EXPECT_FALSE(tabs->isTabBarHidden());
    nav->hideTabBar();
    clock->advance(400);
    ASSERT_FALSE(nav->isTabBarIsShow());
    const QRect hidden = tabs->tabBar()->geometry();
    nav->hideTabBar();
    clock->advance(400);
    EXPECT_EQ(tabs->tabBar()->geometry(), hidden);
    EXPECT_FALSE(nav->isTabBarIsShow());
}

TEST_F(ShellNavigation, ZoomPagesUseTheZoomAnimatorBothWays) {
    tabs->selectIndexByUser(TabIndexModes);
    KONavigationController* nav = tab(TabIndexModes);
    KTViewController* detail = KOPageFactory::create(QStringLiteral("KOQuilOvenFunController"));
    nav->pushViewController(detail, true);
    EXPECT_TRUE(nav->isTransitioning());
    settle();
    EXPECT_EQ(nav->topViewController(), detail);
    nav->popViewController(true);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(ShellNavigation, BasePageBarButtons) {
    auto* page = new KOMineBaseController;
    tab(TabIndexMine)->pushViewController(page, false);
    tabs->selectIndexByUser(TabIndexMine);
    EXPECT_TRUE(page->prefersNavigationBarHidden());
    EXPECT_EQ(page->baseNavigationBar()->height(), KTPhoneProfile::current().statusBarHeight + 55);
    const QString title = QStringLiteral("一个很长的设备信息页面标题");
    page->setBaseNavLeftTitle(title);
    EXPECT_EQ(page->baseNavigationLeftItem()->width(),
              QFontMetrics(KTFont::medium(24)).horizontalAdvance(title) + 50);
    page->setBaseNavRightTitle(QStringLiteral("保存"));
    EXPECT_EQ(page->baseNavigationRightItem()->width(), 100);
    EXPECT_EQ(page->baseNavigationRightItem()->currentTitleColor(), QColor(0xFF, 0x3F, 0x00));
    page->baseNavigationRightItem()->setEnabled(false);
    EXPECT_EQ(page->baseNavigationRightItem()->currentTitleColor(), QColor(229, 229, 229));

    page->baseNavigationLeftItem()->click();
    settle();
    EXPECT_EQ(tab(TabIndexMine)->viewControllers().size(), 1);
}

namespace {

// A pushed page with one switch the keyboard can reach, as the reminder page has.
class SwitchPage : public KOMineBaseController {
public:
    QCheckBox* toggle = nullptr;

protected:
    void viewDidLoad() override {
        KOMineBaseController::viewDidLoad();
        toggle = new QCheckBox(view());
        toggle->setObjectName(QStringLiteral("pageSwitch"));
        toggle->setGeometry(300, 200, 41, 25);
    }
};

} // namespace

// Two pages deep on the personal-centre tab the bar is away: the keyboard never reaches it, and
// a tab shown by any other way brings its own bar state with it, so no tab is left without its
// bar and the pushed pages never have it drawn over their foot.
TEST_F(ShellNavigation, AHiddenBarTakesNoFocusAndEveryTabShowsWithItsOwnBarState) {
    KTWindow* window = AppDelegate::shared()->window();
    ASSERT_TRUE(window);
    window->resize(KTPhoneProfile::current().size());
    QApplication::setActiveWindow(window);
    tabs->selectIndexByUser(TabIndexMine);
    KONavigationController* mine = tab(TabIndexMine);
    mine->pushViewController(new KOMineBaseController, true);
    settle();
    auto* page = new SwitchPage;
    mine->pushViewController(page, true);
    settle();
    ASSERT_TRUE(page->toggle && page->toggle->isVisible());
    QWidget* bar = tabs->tabBar();
    ASSERT_TRUE(tabs->isTabBarHidden());

    // Round the whole page more than once from its switch.
    page->toggle->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 30; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << i;
        EXPECT_TRUE(focus->isVisible()) << i << " " << focus->metaObject()->className();
        EXPECT_FALSE(bar->isAncestorOf(focus)) << i << " " << focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(tabs->selectedIndex(), TabIndexMine);

    // A page's foot is the page, not the bar.
    const QPoint foot(KTPhoneProfile::current().width / 2, KTPhoneProfile::current().height - 10);
    auto atFoot = [&]() { return window->childAt(foot); };
    ASSERT_TRUE(atFoot());
    EXPECT_TRUE(page->view()->isAncestorOf(atFoot()) || atFoot() == page->view());

    // Other tabs, however they are chosen, show with their bar and every item under its point.
    struct Case {
        int index;
        bool byUser;
    };
    for (const Case& c : {Case{TabIndexModes, false}, Case{TabIndexRecipes, true}, Case{TabIndexOven, false},
                          Case{TabIndexModes, true}}) {
        if (c.byUser)
            tabs->selectIndexByUser(c.index);
        else
            tabs->setSelectedIndex(c.index);
        settle();
        EXPECT_FALSE(tabs->isTabBarHidden()) << c.index;
        EXPECT_TRUE(bar->isVisible()) << c.index;
        EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame()) << c.index;
        const QList<KOTabBarItem*> items = tabs->koTabBar()->items();
        for (KOTabBarItem* item : items) {
            // Where the item's title is (its icon may carry the tab's animation above it).
            QWidget* under =
                window->childAt(item->mapTo(window, QPoint(item->width() / 2, item->height() - 10)));
            EXPECT_TRUE(under == item || item->isAncestorOf(under)) << c.index;
        }
    }

    // Back on the personal centre the pushed page is shown whole again.
    tabs->selectIndexByUser(TabIndexMine);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(atFoot());
    EXPECT_TRUE(page->view()->isAncestorOf(atFoot()) || atFoot() == page->view());
}
