// The tab bar's hold on the floating cooking ball across a rebuild of the tab shell (a language
// change builds the new tab bar before the old one goes).
#include "../shellui/ShellUiFixture.h"

#include "shell/KOTabBarController.h"
#include "widgets/KONavigationController.h"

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
