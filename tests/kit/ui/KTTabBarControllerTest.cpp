#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTNavigationController.h"
#include "KTTabBarController.h"
#include "KTWindow.h"

#include <QSignalSpy>

namespace {

class GuardedTabs : public KTTabBarController {
public:
    int refused = -1;
    QList<int> selectedByUser;

protected:
    bool shouldSelectViewController(KTViewController* vc) override {
        return viewControllers().indexOf(vc) != refused;
    }
    void didSelectViewController(KTViewController* vc) override {
        selectedByUser.append(int(viewControllers().indexOf(vc)));
    }
};

class TabFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        a = new RecordingPage(QStringLiteral("A"), &journal);
        b = new RecordingPage(QStringLiteral("B"), &journal);
        navA = new KTNavigationController(a);
        navB = new KTNavigationController(b);
        tabs = new GuardedTabs;
        tabs->setViewControllers({navA, navB});
        bar = new QWidget;
        tabs->setTabBar(bar);
        window->setRootViewController(tabs);
        window->show();
    }
    RecordingPage *a = nullptr, *b = nullptr;
    KTNavigationController *navA = nullptr, *navB = nullptr;
    GuardedTabs* tabs = nullptr;
    QWidget* bar = nullptr;
};

TEST_F(TabFixture, SwitchingTabsSendsLifecycleCallsAndEveryAssignmentNotifies) {
    // Only the selected tab's page loads and appears.
    EXPECT_EQ(journal, QStringList({"A:viewDidLoad", "A:viewWillAppear", "A:viewDidAppear"}));
    journal.clear();
    QSignalSpy spy(tabs, &KTTabBarController::selectedIndexChanged);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(journal, QStringList({"A:viewWillDisappear", "B:viewDidLoad", "B:viewWillAppear",
                                    "A:viewDidDisappear", "B:viewDidAppear"}));
    journal.clear();
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(b->view()->isVisible());
    EXPECT_FALSE(a->view()->isVisible());
    EXPECT_EQ(b->tabBarController(), tabs);
}

TEST_F(TabFixture, UserSelectionAsksFirst) {
    tabs->refused = 1;
    tabs->selectIndexByUser(1);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    tabs->refused = -1;
    tabs->selectIndexByUser(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->selectedByUser, QList<int>{1});
}

TEST_F(TabFixture, BarSitsAtTheBottomAndSlidesAwayForPagesThatHideIt) {
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
    auto* detail = new RecordingPage(QStringLiteral("D"), &journal);
    detail->setHidesBottomBarWhenPushed(true);
    navA->pushViewController(detail, true);
    EXPECT_TRUE(tabs->isTabBarHidden());
    clock->advance(KTTabBarController::TabBarAnimationDuration + 20);
    EXPECT_EQ(bar->geometry(), tabs->tabBarHiddenFrame());
    navA->popViewController(true);
    clock->advance(KTTabBarController::TabBarAnimationDuration + 20);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());

    // Opaque bar: the pages end above it.
    tabs->setTabBarTranslucent(false);
    EXPECT_EQ(navA->view()->height(), window->height() - tabs->tabBarHeight());
    tabs->setTabBarTranslucent(true);
    EXPECT_EQ(navA->view()->height(), window->height());
}

// A navigation that keeps the bar away while its "detail" page is on top, whatever the stack says.
class BarKeepingNavigation : public KTNavigationController {
public:
    using KTNavigationController::KTNavigationController;

protected:
    void willShowViewController(KTViewController* vc, bool animated) override {
        if (auto* tab = tabBarController())
            tab->setTabBarHidden(vc->title() == QStringLiteral("detail"), animated);
    }
};

TEST_F(TabFixture, PageHooksHaveTheLastWordOnTheBarAndTheBackSwipeBringsItBack) {
    auto* list = new RecordingPage(QStringLiteral("list"), &journal);
    auto* nav = new BarKeepingNavigation(list);
    auto* detail = new RecordingPage(QStringLiteral("detail"), &journal);
    auto* fault = new RecordingPage(QStringLiteral("fault"), &journal);
    fault->setHidesBottomBarWhenPushed(true);
    tabs->setViewControllers({nav, navB});
    tabs->setSelectedIndex(0);
    nav->pushViewController(detail, true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    nav->pushViewController(fault, true);
    settle();
    // Back from the fault page: the stack would show the bar, the hook keeps it away.
    nav->popViewController(true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarHiddenFrame());

    // A plain navigation: swiping back from a page that hides the bar brings it along, and a
    // swipe let go too early puts it away again.
    tabs->setSelectedIndex(1);
    auto* page = new RecordingPage(QStringLiteral("p"), &journal);
    page->setHidesBottomBarWhenPushed(true);
    navB->pushViewController(page, false);
    EXPECT_TRUE(tabs->isTabBarHidden());
    Finger finger(window.get());
    finger.drag({4, 400}, {100, 400}, 8, clock.get(), 100);
    settle();
    EXPECT_EQ(navB->topViewController(), page);
    EXPECT_TRUE(tabs->isTabBarHidden());
    finger.drag({4, 400}, {300, 400}, 8, clock.get(), 20);
    settle();
    EXPECT_EQ(navB->topViewController(), b);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
}

} // namespace

TEST_F(WindowFixture, ATabChosenBeforeTheTabsAreSetIsTheOnlyPageMade) {
    auto* first = new RecordingPage(QStringLiteral("A"), &journal);
    auto* second = new RecordingPage(QStringLiteral("B"), &journal);
    auto* tabs = new KTTabBarController;
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), -1) << "nothing to select yet";
    tabs->setViewControllers({new KTNavigationController(first), new KTNavigationController(second)});
    window->setRootViewController(tabs);
    window->show();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(journal, QStringList({"B:viewDidLoad", "B:viewWillAppear", "B:viewDidAppear"}));
    EXPECT_FALSE(first->isViewLoaded());
}
