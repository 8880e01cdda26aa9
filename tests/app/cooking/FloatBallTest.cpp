#include "CookingTestSupport.h"

#include "cooking/KOSelfClosingPage.h"
#include "cooking/KOSuspendEntrance.h"
#include "shell/ComponentLaunch.h"

#include "KTBlurView.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTNavigationController.h"
#include "KTTabBarController.h"
#include "KTUserDefaults.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

const QString kFrameKey = QString::fromLatin1(kSEFloatingBallFrameKey);

// A page over the tabs that closes itself, as the recipe page does.
class SelfClosingPage : public KTViewController, public KOSelfClosingPage {
public:
    void backWithAnimate(bool animated) override { closes.append(animated); }
    QList<bool> closes;
};

class FloatBallTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        KTUserDefaults::standard().removeObject(kFrameKey);
        window = std::make_unique<KTWindow>();
        window->makeKey();
        ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    }
    void TearDown() override {
        entrance.reset();
        window.reset();
        KTScheduler::install(nullptr);
    }
    KOSuspendEntrance& makeEntrance() {
        entrance = std::make_unique<KOSuspendEntrance>();
        entrance->setSelectedTabBarIndex(0);
        return *entrance;
    }
    void feed(const QJsonObject& device, const QJsonObject& control) {
        entrance->updateSmartOvenShadow(ovenShadow(device, control));
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KTWindow> window;
    std::unique_ptr<KOSuspendEntrance> entrance;
};

TEST_F(FloatBallTest, TheBallStartsAtTheRightEdgeAndDocksWhereReleased) {
    KOFloatBallView ball;
    EXPECT_EQ(ball.geometry(), QRect(315, 535, 60, 60));
    EXPECT_FALSE(ball.isAtLeft());
    EXPECT_EQ(ball.corners(), unsigned(KORectCornerTopLeft | KORectCornerBottomLeft));
    EXPECT_EQ(ball.backImageView()->imageName(), QStringLiteral("common_bg_small_right"));
    EXPECT_EQ(ball.backImageView()->x(), -1);

    // Dragged into the top-left corner: held on screen while dragged, glides under the status bar.
    ball.panBegan();
    EXPECT_FALSE(ball.backImageView()->isVisibleTo(&ball));
    ball.panChanged(QPointF(-500, -900));
    EXPECT_EQ(ball.geometry().topLeft(), QPoint(0, 0));
    ball.panEnded();
    clock->advance(200);
    EXPECT_EQ(ball.geometry(), QRect(0, 44, 60, 60));
    EXPECT_TRUE(ball.isAtLeft());
    EXPECT_EQ(ball.backImageView()->imageName(), QStringLiteral("common_bg_small_left"));
    EXPECT_EQ(ball.effectView()->corners(), unsigned(KORectCornerTopRight | KORectCornerBottomRight));
    EXPECT_EQ(KTUserDefaults::standard().string(kFrameKey), QStringLiteral("{{0, 44}, {60, 60}}"));

    // Dragged past the bottom; a centre exactly in the middle counts as right.
    ball.panBegan();
    ball.panChanged(QPointF(157.5, 2000));
    EXPECT_EQ(ball.geometry().bottom() + 1, 812);
    ball.panEnded();
    clock->advance(200);
    EXPECT_EQ(ball.geometry(), QRect(315, 812 - 60 - 34, 60, 60));

    // The next ball starts where this one docked; nonsense text gives the default place.
    KOFloatBallView next;
    EXPECT_EQ(next.geometry(), QRect(315, 718, 60, 60));
    KTUserDefaults::standard().setObject(kFrameKey, QStringLiteral("nonsense"));
    KOFloatBallView fallback;
    EXPECT_EQ(fallback.geometry(), QRect(315, 535, 60, 60));
}

// The plate is black to its edge, cut to its outline: round while dragged, a half-pill docked.
TEST_F(FloatBallTest, ThePlateIsBlackAndCutToItsOutline) {
    KOFloatingBallEffectView plate;
    plate.resize(60, 60);
    const auto alphaAt = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); };
    for (unsigned corners :
         {unsigned(KORectCornerAll), unsigned(KORectCornerTopLeft | KORectCornerBottomLeft)}) {
        SCOPED_TRACE(corners);
        plate.updateMaskCorners(corners);
        const QImage image = plate.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Black and opaque in the middle and one pixel inside each flat or curved edge.
        for (const QPoint& at :
             {QPoint(30, 30), QPoint(30, 1), QPoint(1, 30), QPoint(58, 30), QPoint(30, 58)})
            EXPECT_EQ(image.pixel(at), qRgba(0, 0, 0, 255)) << at.x() << "," << at.y();
        // The curved corners are cut away; a flat side keeps its corners.
        EXPECT_EQ(alphaAt(image, 1, 1), 0);
        EXPECT_EQ(alphaAt(image, 1, 58), 0);
        EXPECT_EQ(alphaAt(image, 58, 1), corners == KORectCornerAll ? 0 : 255);
        EXPECT_EQ(alphaAt(image, 58, 58), corners == KORectCornerAll ? 0 : 255);
    }
}

TEST_F(FloatBallTest, TheListCoversThePageWithAProminentBlur) {
    KOFloatListView list;
    auto* blur = qobject_cast<KTBlurView*>(list.effectView());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->style(), KTBlurView::StyleProminent);
    EXPECT_DOUBLE_EQ(KTView::alpha(blur), 0.97);
}

TEST_F(FloatBallTest, TheListItemGoesBesideTheBall) {
    const QSize screen(375, 812);
    const QMargins safe(0, 44, 0, 34);
    struct Case {
        QRect ball;
        QPoint item;
    };
    const Case cases[] = {
        {QRect(300, 200, 60, 60), QPoint(375 - 178, 275)},
        {QRect(0, 760, 60, 50), QPoint(0, 685)},
        {QRect(0, 80, 60, 50), QPoint(0, 145)},
        {QRect(187, 80, 60, 50), QPoint(0, 145)},
        // Below the ball but past the safe area: the item stands just above it.
        {QRect(0, 700, 60, 40), QPoint(0, 812 - 34 - 60 - 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KOFloatListView::itemTarget(c.ball, screen, safe, 178), c.item) << c.ball.y();
}

TEST_F(FloatBallTest, ChoosingTheItemOrTappingBesideIt) {
    KOFloatListView list;
    list.resize(375, 812);
    int selected = 0;
    int hidden = 0;
    list.didSelectItem = [&selected](KOFloatListView*, KOFloatItemView*) { ++selected; };
    list.floatingListWillHide = [&hidden](KOFloatListView*) { ++hidden; };
    list.showAtRect(QRect(300, 200, 60, 60), true);
    clock->advance(200);
    EXPECT_EQ(list.itemView()->geometry(), QRect(197, 275, 178, 60));
    EXPECT_EQ(list.itemView()->corners(), unsigned(KORectCornerTopLeft | KORectCornerBottomLeft));
    list.touchEndedAt(QPoint(250, 300));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(list.isOnScreen()) << "still fading";
    clock->advance(250);
    EXPECT_FALSE(list.isOnScreen());

    list.showAtRect(QRect(300, 200, 60, 60), true);
    clock->advance(200);
    list.touchEndedAt(QPoint(20, 20));
    EXPECT_EQ(selected, 1);
    clock->advance(300);
    EXPECT_EQ(list.itemView()->x(), 375 + 30);
    EXPECT_TRUE(list.isHidden());
}

TEST_F(FloatBallTest, TheBallStaysAwayFromTheOvenTabItsListAndADeadNetwork) {
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    EXPECT_TRUE(e.isBallShown());
    EXPECT_EQ(e.floatingBall()->parentWidget(), window.get());

    e.ko_dimissFloatBall();
    e.setSelectedTabBarIndex(2);
    e.ko_showFloatBall();
    EXPECT_FALSE(e.isBallShown());

    e.setSelectedTabBarIndex(1);
    ComponentLaunch::shareLaunch()->setNetworkStatus(0);
    e.ko_showFloatBall();
    EXPECT_FALSE(e.isBallShown());
    ComponentLaunch::shareLaunch()->setNetworkStatus(-1);
    e.ko_showFloatBall();
    EXPECT_FALSE(e.isBallShown());

    ComponentLaunch::shareLaunch()->setNetworkStatus(1);
    e.ko_showFloatBall();
    ASSERT_TRUE(e.isBallShown());
    // A tap opens the list; while it is open the ball is faded and not shown again.
    e.floatingBall()->handleTap();
    EXPECT_TRUE(e.floatingList()->isOnScreen());
    clock->advance(300);
    EXPECT_DOUBLE_EQ(KTView::alpha(e.floatingBall()), 0.0);

    // An empty shadow hides the ball and closes the list, gone once it has faded.
    e.updateSmartOvenShadow(QJsonObject{});
    EXPECT_FALSE(e.isBallShown());
    clock->advance(250);
    EXPECT_FALSE(e.floatingList()->isOnScreen());

    // A rebuild of the whole screen takes the overlays; the next cooking report brings a new ball.
    window->removeAllOverlays();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 4}});
    EXPECT_TRUE(e.isBallShown());
    EXPECT_EQ(e.floatingBall()->parentWidget(), window.get());
}

// A closed list still covers the window while it fades: until the fade has ended it counts as on
// screen, and a cooking report meanwhile neither lifts the ball over it nor shows it at once.
TEST_F(FloatBallTest, TheBallComesBackOnlyOnceTheListHasFaded) {
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    ASSERT_TRUE(e.isBallShown());
    KOFloatBallView* ball = e.floatingBall();
    KOFloatListView* list = e.floatingList();
    const auto ballUnderList = [&] {
        return window->children().indexOf(ball) < window->children().indexOf(list);
    };
    ball->handleTap();
    clock->advance(300);
    ASSERT_TRUE(list->isOnScreen());
    ASSERT_TRUE(ballUnderList());

    list->touchEndedAt(QPoint(20, 20)); // beside the item: the list closes
    clock->advance(100);
    EXPECT_TRUE(list->isOnScreen());
    const double fadingIn = KTView::alpha(ball);
    EXPECT_LT(fadingIn, 1.0);
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 2}});
    EXPECT_DOUBLE_EQ(KTView::alpha(ball), fadingIn) << "the ball goes on fading in under the list";
    EXPECT_TRUE(ballUnderList());
    clock->advance(140);
    EXPECT_TRUE(list->isOnScreen());
    EXPECT_FALSE(list->isHidden());

    clock->advance(10); // the fade's 0.25 s
    EXPECT_FALSE(list->isOnScreen());
    EXPECT_TRUE(list->isHidden());
    EXPECT_DOUBLE_EQ(KTView::alpha(list), 1.0);
    e.ko_showFloatBall();
    EXPECT_TRUE(e.isBallShown());
    EXPECT_DOUBLE_EQ(KTView::alpha(ball), 1.0);
    EXPECT_FALSE(ballUnderList());
}

TEST_F(FloatBallTest, TheRingsFollowTheCookingPhase) {
    KOSuspendEntrance& e = makeEntrance();
    KOFloatBallView* ball = e.floatingBall();
    KOFloatItemView* item = e.floatingList()->itemView();
    const auto visible = [](QWidget* w) { return !w->isHidden(); };

    feed({{"cookingStatus", 1}, {"ovenTemperature", 100}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 20}});
    EXPECT_TRUE(visible(ball->preHeatProgressView()));
    EXPECT_FALSE(visible(ball->workingProgressView()));
    EXPECT_FALSE(visible(ball->completeImageView()));
    EXPECT_EQ(e.floatingList()->itemType(), 1);
    EXPECT_EQ(item->timeLabel()->text(), QStringLiteral("100°"));
    clock->advance(1100);
    EXPECT_DOUBLE_EQ(ball->preHeatProgressView()->shownProgress(), 0.5);

    // Keep-warm mode: the keep-warm rings turn.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 4}, {"updateTimeNow", 1}});
    EXPECT_TRUE(visible(ball->keepWarmProgressView()));
    EXPECT_TRUE(visible(item->keepWarmProgressView()));
    EXPECT_FALSE(visible(ball->workingProgressView()));
    EXPECT_TRUE(ball->keepWarmProgressView()->rotateLayer()->hasRotation());
    EXPECT_TRUE(item->keepWarmProgressView()->rotateLayer()->hasRotation());

    // A timed bake: the cooking rings, filled by the remaining share (1.7 would be held at 1).
    feed({{"cookingStatus", 3}},
         {{"recipeMenu", 8}, {"upPipeTime", 1000}, {"timeNow", 250}, {"updateTimeNow", 2}});
    EXPECT_TRUE(visible(ball->workingProgressView()));
    EXPECT_FALSE(visible(ball->keepWarmProgressView()));
    EXPECT_FALSE(ball->keepWarmProgressView()->rotateLayer()->hasRotation());
    clock->advance(1100);
    EXPECT_NEAR(ball->workingProgressView()->progress(), 0.749, 0.002);
    e.viewModel()->progressValue = 1.7;
    EXPECT_DOUBLE_EQ(ball->workingProgressView()->progress(), 1.0);
    e.viewModel()->progressValue = -0.2;
    EXPECT_DOUBLE_EQ(item->workingProgressView()->progress(), 0.0);

    // The item grows with its text.
    const KOFloatStrDict wide{QStringLiteral("重新计算时间重新计算时间"), KOCookingViewModel::ballWordFont()};
    e.viewModel()->floatStrDict = wide;
    const double w = QFontMetricsF(wide.font).horizontalAdvance(wide.value);
    EXPECT_EQ(item->width(), qMax(178, int(std::ceil(w + 80))));
    EXPECT_EQ(item->height(), 60);

    // Complete: the done marks, the ball's visibility untouched.
    const bool before = e.isBallShown();
    feed({{"cookingStatus", 5}}, {{"recipeMenu", 8}});
    EXPECT_TRUE(visible(ball->completeImageView()));
    EXPECT_FALSE(visible(ball->workingProgressView()));
    EXPECT_EQ(e.isBallShown(), before);

    // Ended: the ball goes.
    feed({{"cookingStatus", 6}}, {{"recipeMenu", 8}});
    EXPECT_FALSE(e.isBallShown());
    clock->advance(1100);
    EXPECT_DOUBLE_EQ(ball->workingProgressView()->shownProgress(), 1.0);
}

TEST_F(FloatBallTest, ChoosingTheItemReturnsToTheOvenTab) {
    auto* tabs = new KTTabBarController;
    QList<KTViewController*> navs;
    for (int i = 0; i < 4; ++i)
        navs.append(new KTNavigationController(new KTViewController));
    tabs->setViewControllers(navs);
    window->setRootViewController(tabs);
    tabs->setSelectedIndex(0);
    auto* recipesNav = qobject_cast<KTNavigationController*>(navs[0]);
    recipesNav->pushViewController(new KTViewController, false);
    clock->advance(1000);
    ASSERT_EQ(recipesNav->viewControllers().size(), 2);

    KOSuspendEntrance& e = makeEntrance();
    KTViewController* ovenPage = qobject_cast<KTNavigationController*>(navs[2])->viewControllers().first();
    e.setSnapVc(ovenPage);
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    ASSERT_TRUE(e.isBallShown());
    e.floatingBall()->handleTap();
    clock->advance(300);
    KOFloatItemView* item = e.floatingList()->itemView();
    e.floatingList()->touchEndedAt(item->geometry().center());

    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(recipesNav->viewControllers().size(), 1);
    EXPECT_FALSE(e.isBallShown());
    EXPECT_FALSE(e.floatingList()->isOnScreen());
    // The page grows out of the item; no mask is left once it has.
    clock->advance(400);
    EXPECT_TRUE(ovenPage->view()->mask().isEmpty());
}

TEST_F(FloatBallTest, ChoosingTheItemClosesThePageOnTop) {
    auto* root = new KTViewController;
    window->setRootViewController(root);
    clock->advance(1000);

    // A page that closes itself is asked to, at once; a plain presented page is dismissed.
    auto* closing = new SelfClosingPage;
    root->presentViewController(closing, false);
    clock->advance(1000);
    KOSuspendEntrance& e = makeEntrance();
    e.didSelectItem(e.floatingList(), e.floatingList()->itemView());
    EXPECT_EQ(closing->closes, QList<bool>{false});
    EXPECT_EQ(root->presentedViewController(), closing) << "the page closes itself";

    root->dismissViewController(false);
    clock->advance(1000);
    auto* plain = new KTViewController;
    root->presentViewController(plain, false);
    clock->advance(1000);
    ASSERT_EQ(root->presentedViewController(), plain);
    e.didSelectItem(e.floatingList(), e.floatingList()->itemView());
    clock->advance(1000);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
