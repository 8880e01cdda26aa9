#include "CookingTestSupport.h"

#include "cooking/KOSelfClosingPage.h"
#include "cooking/KOSuspendEntrance.h"
#include "messages/KOMessageListsController.h"
#include "mine/KOCameraCaptureView.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineViewController.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilOvenMenuController.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KORecipeSearchController.h"
#include "shadow/KOControlViewModel.h"
#include "shell/ComponentLaunch.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOMenuSearchNavigationBar.h"

#include "settingsheets/KOPopupSettingView.h"
#include "widgets/KOBarButton.h"
#include "widgets/KOModalOverlay.h"
#include "widgets/KONavigationController.h"
#include "widgets/KPAlertView.h"
#include "widgets/KrvOptionAlert.h"

#include "TestDimming.h"
#include "TestKeyboardWalk.h"
#include "TestRequestSender.h"
#include "TestShownText.h"

#include "KTBlurView.h"
#include "KTCollectionView.h"
#include "KTImageView.h"
#include "KTKeyboard.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTNativePane.h"
#include "KTNavigationController.h"
#include "KTPhoneProfile.h"
#include "KTTabBarController.h"
#include "KTTableView.h"
#include "KTUserDefaults.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkResponse.h>
#include <KPNetworkURLRequest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtMath>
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
    // Four tabs of plain pages as the window's root, the first one selected.
    QList<KTViewController*> showPlainTabs(KTTabBarController* tabs) {
        QList<KTViewController*> navs;
        for (int i = 0; i < 4; ++i)
            navs.append(new KTNavigationController(new KTViewController));
        tabs->setViewControllers(navs);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        return navs;
    }
    void feed(const QJsonObject& device, const QJsonObject& control) {
        entrance->updateSmartOvenShadow(ovenShadow(device, control));
    }

    // Four plain tabs on screen and active, the oven cooking with its ball over them; the tabs'
    // pages in navs.
    KOSuspendEntrance& cookingBallOverPlainTabs(QList<KTViewController*>* navs = nullptr) {
        auto* tabs = new KTTabBarController;
        const QList<KTViewController*> made = showPlainTabs(tabs);
        if (navs)
            *navs = made;
        window->show();
        QApplication::setActiveWindow(window.get());
        clock->advance(1000);
        KOSuspendEntrance& e = makeEntrance();
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
        return e;
    }
    // root on the window, shown and active, and the oven cooking with its ball over it.
    KOSuspendEntrance& cookingBallOver(KTViewController* root) {
        window->setRootViewController(root);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        KOSuspendEntrance& e = makeEntrance();
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
        return e;
    }
    // Tab to ball, then Return on it, and the list's opening time; whether Tab reached the ball.
    bool openListByKeys(const KOFloatBallView* ball) {
        for (int i = 0; i < 20 && QApplication::focusWidget() != ball; ++i)
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
        if (QApplication::focusWidget() != ball)
            return false;
        KTTestSupport::pressKey(window.get(), Qt::Key_Return);
        clock->advance(300);
        return true;
    }
    // Four plain tabs on screen, the oven cooking with its ball over them, and a row of the first
    // page right under the ball, as the reminders' card lies on the phone; nullptr without a ball.
    QPushButton* cookingBallOverARow() {
        QList<KTViewController*> navs;
        KOSuspendEntrance& e = cookingBallOverPlainTabs(&navs);
        if (!e.isBallShown())
            return nullptr;
        QWidget* page = navs[0]->view();
        const QRect ball = e.floatingBall()->geometry();
        const QPoint at = page->mapFrom(window.get(), ball.topLeft());
        auto* under = new QPushButton(QStringLiteral("under"), page);
        under->setGeometry(at.x() - 100, at.y(), ball.width() + 100, ball.height());
        under->setFocusPolicy(Qt::StrongFocus);
        under->show();
        clock->advance(100);
        return under;
    }

    // A white page on the window, on screen: what the user meets where they look is what the
    // window shows.
    KTViewController* showWhitePage() {
        auto* page = new KTViewController;
        KTView::setBackgroundColor(page->view(), Qt::white);
        window->setRootViewController(page);
        window->show();
        QApplication::processEvents();
        return page;
    }
    // The widget under a point of the window, and whether it is part of (or is) a given widget.
    bool hitBelongsTo(const QPoint& at, const QWidget* owner) const {
        QWidget* hit = window->childAt(at);
        return hit && (hit == owner || owner->isAncestorOf(hit));
    }

    static bool isOrIsIn(const QWidget* hit, const QWidget* owner) {
        return hit && (hit == owner || owner->isAncestorOf(hit));
    }
    // A finger on the window: the press goes to the deepest widget under the point and the
    // release to the same widget, as the windowing system delivers them.
    void tap(const QPoint& at) {
        QWidget* receiver = window->childAt(at);
        if (!receiver)
            receiver = window.get();
        const QPointF local = receiver->mapFrom(window.get(), QPointF(at));
        for (const auto& [type, buttons] :
             {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
              std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent ev(type, local, receiver->mapToGlobal(local), Qt::LeftButton, buttons,
                           Qt::NoModifier);
            QApplication::sendEvent(receiver, &ev);
        }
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
    showWhitePage();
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
    EXPECT_TRUE(hitBelongsTo(ball->geometry().center(), ball)) << "the ball is what a finger meets again";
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
    const QList<KTViewController*> navs = showPlainTabs(tabs);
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

// In every state of the oven in which the ball shows, a tap on it opens its list, whose item stays
// under the finger through the next report and takes the user to the oven tab. The ball shows as
// the app decides it: the report goes to the ball, then the tab bar's rule shows or hides it, as
// the tab bar does with every report. Where the ball does not show, no tap can reach it.
TEST_F(FloatBallTest, TheBallsTapOpensItsListInEveryStateItShowsIn) {
    const struct {
        const char* name;
        QJsonObject before; // a state the oven went through first, or none
        QJsonObject device;
        QJsonObject control;
        bool shows;
    } cases[] = {
        {"preheating",
         {},
         {{"cookingStatus", 1}, {"ovenTemperature", 100}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 20}},
         true},
        {"preheating (the second code)",
         {},
         {{"cookingStatus", 9}, {"ovenTemperature", 100}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"preheatBeginTemp", 20}},
         true},
        {"preheated, waiting for the food",
         {},
         {{"cookingStatus", 2}, {"ovenTemperature", 180}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}},
         true},
        {"cooking", {}, {{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}, true},
        {"cooking (the second code)",
         {},
         {{"cookingStatus", 4}},
         {{"recipeMenu", 8}, {"upPipeTime", 600}},
         true},
        {"keeping warm", {}, {{"cookingStatus", 3}}, {{"recipeMenu", 4}, {"updateTimeNow", 1}}, true},
        {"the set time is over, still cooking", {}, {{"cookingStatus", 7}}, {{"recipeMenu", 8}}, true},
        {"complete after a cook",
         ovenShadow({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}),
         {{"cookingStatus", 5}},
         {{"recipeMenu", 8}},
         true},
        {"a recipe waiting for the food",
         {},
         {{"cookingStatus", 10}, {"ovenTemperature", 25}},
         {{"recipeMenu", 10}, {"recipeId", "R1"}},
         true},
        {"idle", {}, {{"cookingStatus", 0}, {"ovenStatus", 0}}, {{"recipeMenu", 0}}, false},
        {"stopped",
         ovenShadow({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}),
         {{"cookingStatus", 6}, {"ovenStatus", 0}},
         {{"recipeMenu", 8}},
         false},
        {"timed out", {}, {{"cookingStatus", 12}}, {{"recipeMenu", 10}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tabs = new KTTabBarController;
        const QList<KTViewController*> navs = showPlainTabs(tabs);
        window->show();
        QApplication::setActiveWindow(window.get());
        clock->advance(1000);
        KOSuspendEntrance& e = makeEntrance();
        e.setSnapVc(qobject_cast<KTNavigationController*>(navs[2])->viewControllers().first());
        const auto report = [&](const QJsonObject& shadow) {
            e.updateSmartOvenShadow(shadow);
            KOControlViewModel bar;
            bar.updateSmartOvenShadow(shadow);
            if (KOTabBarController::decide(bar, false, tabs->selectedIndex(), 2).showBall)
                e.ko_showFloatBall();
            else
                e.ko_dimissFloatBall();
            clock->advance(300);
            QApplication::processEvents();
        };
        if (!c.before.isEmpty())
            report(c.before);
        const QJsonObject shadow = ovenShadow(c.device, c.control);
        report(shadow);
        KOFloatBallView* ball = e.floatingBall();
        const QPoint onBall = ball->geometry().center();
        if (!c.shows) {
            EXPECT_FALSE(e.isBallShown());
            EXPECT_FALSE(hitBelongsTo(onBall, ball));
        } else {
            ASSERT_TRUE(e.isBallShown());
            ASSERT_TRUE(hitBelongsTo(onBall, ball));
            tap(onBall);
            clock->advance(300);
            KOFloatItemView* item = e.floatingList()->itemView();
            ASSERT_TRUE(e.floatingList()->isOnScreen());
            const QPoint onItem = item->mapTo(window.get(), item->rect().center());
            EXPECT_TRUE(hitBelongsTo(onItem, item));
            // The oven reports again while the list is open: it stays.
            report(shadow);
            EXPECT_TRUE(e.floatingList()->isOnScreen());
            ASSERT_TRUE(hitBelongsTo(onItem, item));
            e.floatingList()->touchEndedAt(item->geometry().center());
            clock->advance(400);
            EXPECT_EQ(tabs->selectedIndex(), 2);
            EXPECT_FALSE(e.isBallShown());
            EXPECT_FALSE(e.floatingList()->isOnScreen());
        }
        entrance.reset();
        window->setRootViewController(nullptr);
        clock->advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// By keyboard: while the list is open Tab reaches its item (and nothing under the frost), and
// Return chooses it as a tap does.
TEST_F(FloatBallTest, TheBallAndItsListsItemAreReachedByTabAndChosenByReturn) {
    auto* tabs = new KTTabBarController;
    const QList<KTViewController*> navs = showPlainTabs(tabs);
    auto* under = new QPushButton(QStringLiteral("under"), navs[0]->view());
    under->setGeometry(20, 300, 200, 44);
    under->setFocusPolicy(Qt::StrongFocus);
    under->show();
    window->show();
    QApplication::setActiveWindow(window.get());
    clock->advance(1000);

    KOSuspendEntrance& e = makeEntrance();
    e.setSnapVc(qobject_cast<KTNavigationController*>(navs[2])->viewControllers().first());
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    ASSERT_TRUE(e.isBallShown());
    const QRect ball = e.floatingBall()->geometry();
    // The ball itself is a stop of the Tab cycle, and Return taps it as a finger does.
    const KTTestSupport::TabWalk page = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(page.faults.isEmpty()) << page.faults.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(page.visited.contains(e.floatingBall()));
    while (QApplication::focusWidget() != e.floatingBall())
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    clock->advance(300);
    KOFloatItemView* item = e.floatingList()->itemView();
    ASSERT_EQ(window->frontLayer(), e.floatingList());
    // Where the person looks: just below the ball, against the edge it sits on.
    EXPECT_EQ(item->mapTo(window.get(), QPoint()).y(), ball.y() + ball.height() + 15);
    EXPECT_EQ(item->mapTo(window.get(), QPoint()).x() + item->width(), window->width());

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.visited.contains(item));
    EXPECT_FALSE(walk.visited.contains(under));
    while (QApplication::focusWidget() != item && walk.visited.contains(item))
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_FALSE(e.floatingList()->isOnScreen());
}

// Escape closes the list the ball opened, and the keyboard goes back to the ball, ring and all,
// though the ball is still fading back in as the list goes and a row of the page lies under it.
TEST_F(FloatBallTest, EscapeOnTheBallsListGivesTheFocusBackToTheBall) {
    QPushButton* under = cookingBallOverARow();
    ASSERT_TRUE(under);
    KOSuspendEntrance& e = *entrance;
    KOFloatBallView* ball = e.floatingBall();
    ASSERT_TRUE(openListByKeys(ball));
    ASSERT_EQ(window->frontLayer(), e.floatingList());

    KTTestSupport::pressKey(window.get(), Qt::Key_Escape);
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    // While the list fades out the focus waits on it; once it is gone, on the ball again.
    for (int step = 0; step < 8; ++step) {
        clock->advance(50);
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), under) << step;
    }
    EXPECT_FALSE(e.floatingList()->isOnScreen());
    EXPECT_EQ(QApplication::focusWidget(), ball)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    ASSERT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().intersects(ball->geometry()));
    EXPECT_FALSE(ring->geometry().contains(under->mapTo(window.get(), QPoint(10, under->height() / 2))));
    // The next Return opens the list again, as it did the first time.
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    clock->advance(300);
    EXPECT_EQ(window->frontLayer(), e.floatingList());
}

// The list opened by Return shows the ring on its item at once, as every layer opened by the
// keyboard does: the next Return chooses it.
TEST_F(FloatBallTest, TheListOpenedByReturnHasTheRingOnItsItemAtOnce) {
    QPushButton* under = cookingBallOverARow();
    ASSERT_TRUE(under);
    KOSuspendEntrance& e = *entrance;
    KOFloatBallView* ball = e.floatingBall();
    ASSERT_TRUE(openListByKeys(ball));
    QApplication::processEvents();
    ASSERT_EQ(window->frontLayer(), e.floatingList());
    KOFloatItemView* item = e.floatingList()->itemView();
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    EXPECT_EQ(QApplication::focusWidget(), item)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(KTTestSupport::ringMarks(ring, item));
}

// The ball's list opened by keyboard closes by other ways than its own keys, and the ball goes
// or is built again meanwhile: once the ball is back, the focus is on it again with its ring (not
// on the row of the page under it), and at no step on something hidden or covered.
TEST_F(FloatBallTest, TheFocusComesBackToTheBallAfterItsListClosesUnderAReport) {
    ASSERT_TRUE(cookingBallOverARow());
    KOSuspendEntrance& e = *entrance;
    const auto cooking = [this](int now) {
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", now}});
    };
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    const auto nothingHiddenHasTheFocus = [&](const std::string& step) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != window.get() && focus != window->frontLayer()) {
            EXPECT_TRUE(focus->isVisible() && KTTestSupport::isOnTop(focus))
                << step << ": " << KTTestSupport::describe(focus).toStdString();
        }
    };
    const auto frames = [&](int ms, const std::string& step) {
        for (int t = 0; t < ms; t += 50) {
            clock->advance(50);
            QApplication::processEvents();
            nothingHiddenHasTheFocus(step);
        }
    };
    struct Route {
        const char* name;
        std::function<void()> close;
    } routes[] = {
        {"an empty report takes the ball and the list away, the next report brings the ball back",
         [&] {
             e.updateSmartOvenShadow(QJsonObject{});
             frames(400, "no ball");
             cooking(2);
         }},
        {"Escape, then a report that hides the ball and shows it at once",
         [&] {
             KTTestSupport::pressKey(window.get(), Qt::Key_Escape);
             frames(400, "list fading");
             e.ko_dimissFloatBall();
             e.ko_showFloatBall();
         }},
        {"the screens rebuilt under the open list, the next report brings a new ball",
         [&] {
             window->removeAllOverlays();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             frames(100, "no overlays");
             cooking(3);
         }},
    };
    for (const Route& route : routes) {
        for (int i = 0; i < 20 && QApplication::focusWidget() != e.floatingBall(); ++i)
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), e.floatingBall()) << route.name;
        KTTestSupport::pressKey(window.get(), Qt::Key_Return);
        clock->advance(300);
        ASSERT_EQ(window->frontLayer(), e.floatingList()) << route.name;

        route.close();
        frames(400, route.name);
        ASSERT_TRUE(e.isBallShown()) << route.name;
        KOFloatBallView* ball = e.floatingBall();
        EXPECT_EQ(window->frontLayer(), nullptr) << route.name;
        EXPECT_EQ(QApplication::focusWidget(), ball)
            << route.name << ": " << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, ball)) << route.name;
    }
}

// The ring of the ball and of its list's item follows the black plate each draws (round while the
// ball floats, a half pill docked at a side, the item's capsule flat at the window's edge): no
// stroke of it lies in the corners the plate leaves empty.
TEST_F(FloatBallTest, TheRingsOfTheBallAndItsItemFollowTheirPlates) {
    KOSuspendEntrance& e = cookingBallOverPlainTabs();
    ASSERT_TRUE(e.isBallShown());
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    // Ring strokes over control that are neither on its plate nor on its smoothed edge.
    const auto offPlate = [&](QWidget* control, int* on) {
        auto* plate = control->findChild<KOFloatingBallEffectView*>();
        EXPECT_TRUE(plate);
        if (!plate)
            return -1;
        const QImage ink = KTTestSupport::inkOf(plate);
        const QImage drawn = KTTestSupport::inkOf(ring);
        const QPoint plateAt = plate->mapTo(window.get(), QPoint());
        int off = 0;
        *on = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                if (qAlpha(drawn.pixel(x, y)) <= 128)
                    continue;
                const QPoint local = ring->pos() + QPoint(x, y) - plateAt;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = ink.rect().contains(local + QPoint(dx, dy)) &&
                               qAlpha(ink.pixel(local + QPoint(dx, dy))) > 0;
                (near ? *on : off)++;
            }
        return off;
    };
    KOFloatBallView* ball = e.floatingBall();
    for (const bool docked : {true, false}) {
        SCOPED_TRACE(docked ? "docked" : "floating");
        if (!docked)
            ball->panBegan(); // held by the finger it is round
        for (int i = 0; i < 20 && QApplication::focusWidget() != ball; ++i)
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ball);
        QApplication::processEvents();
        ASSERT_TRUE(ring->isVisible());
        int on = 0;
        EXPECT_EQ(offPlate(ball, &on), 0);
        EXPECT_GT(on, 100);
        if (!docked)
            ball->panEnded();
    }
    clock->advance(1000);
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    clock->advance(300);
    KOFloatItemView* item = e.floatingList()->itemView();
    ASSERT_EQ(window->frontLayer(), e.floatingList());
    for (int i = 0; i < 20 && QApplication::focusWidget() != item; ++i)
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), item);
    ASSERT_TRUE(ring->isVisible());
    int on = 0;
    EXPECT_EQ(offPlate(item, &on), 0);
    EXPECT_GT(on, 100);
}

// Docked, the ball's plate and its list item's capsule lie flat along the window's edge: their
// ring shows whole, a little in from the edge on either side, rather than running off the window.
TEST_F(FloatBallTest, TheRingsOfTheDockedBallAndItsItemShowWholeInsideTheWindow) {
    KOSuspendEntrance& e = cookingBallOverPlainTabs();
    ASSERT_TRUE(e.isBallShown());
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    const QRect inside = window->rect().adjusted(2, 2, -2, -2);
    const auto ringOn = [&](QWidget* control) {
        for (int i = 0; i < 20 && QApplication::focusWidget() != control; ++i)
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
        QApplication::processEvents();
        return QApplication::focusWidget() == control && ring->isVisible() &&
               ring->geometry().intersects(control->geometry());
    };
    KOFloatBallView* ball = e.floatingBall();
    for (const Qt::Key side : {Qt::Key_Right, Qt::Key_Left}) {
        SCOPED_TRACE(side == Qt::Key_Right ? "at the right edge" : "at the left edge");
        ASSERT_TRUE(ringOn(ball));
        // The arrows dock the ball at a side as a drag's release does.
        KTTestSupport::pressKey(window.get(), side);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_EQ(ball->isAtLeft(), side == Qt::Key_Left);
        ASSERT_TRUE(ringOn(ball));
        EXPECT_TRUE(inside.contains(ring->geometry()))
            << "ring at " << ring->x() << "," << ring->y() << " " << ring->width() << "x" << ring->height();
        EXPECT_TRUE(ball->geometry().contains(ring->geometry()));
    }
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    clock->advance(300);
    KOFloatItemView* item = e.floatingList()->itemView();
    ASSERT_EQ(window->frontLayer(), e.floatingList());
    ASSERT_TRUE(ringOn(item));
    EXPECT_TRUE(inside.contains(ring->geometry()))
        << "ring at " << ring->x() << "," << ring->y() << " " << ring->width() << "x" << ring->height();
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

// The frost of the open list is a picture of the page: the ball fades out beneath it, so the
// frost shows the page where the ball lay, not a blurred ball.
TEST_F(FloatBallTest, TheOpenListsFrostShowsThePageWithoutTheBall) {
    showWhitePage();
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    KOFloatBallView* ball = e.floatingBall();
    ASSERT_TRUE(e.isBallShown());
    const QPoint centre = ball->geometry().center();
    ASSERT_TRUE(hitBelongsTo(centre, ball));

    ball->handleTap();
    clock->advance(300);
    QApplication::processEvents();
    ASSERT_TRUE(hitBelongsTo(centre, e.floatingList()));
    ASSERT_FALSE(e.floatingList()->itemView()->geometry().contains(centre));
    const QImage shown = window->grab().toImage();
    // The frost over plain white is the same light tint at the ball's place as beside it.
    const QColor atBall = shown.pixelColor(centre);
    const QColor beside = shown.pixelColor(QPoint(100, centre.y()));
    EXPECT_LE(std::abs(atBall.lightness() - beside.lightness()), 3)
        << "at the ball " << atBall.name().toStdString() << ", beside it " << beside.name().toStdString();
    EXPECT_DOUBLE_EQ(KTView::alpha(ball), 0.0);
}

// A modal dialog dims everything beneath it, the ball too: a cooking report that arrives while
// the dialog is up does not lift the ball above it.
TEST_F(FloatBallTest, ADialogCoversTheBallAlsoAfterTheNextCookingReport) {
    showWhitePage();
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    KOFloatBallView* ball = e.floatingBall();
    const QPoint centre = ball->geometry().center();
    ASSERT_TRUE(hitBelongsTo(centre, ball));

    KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("解除绑定"), false,
                                             QStringLiteral("确定解除绑定吗？"), QStringLiteral("取消"), {},
                                             QStringLiteral("确定"), {});
    clock->advance(300);
    auto* dialog = window->overlayOfType<KOModalOverlay>();
    ASSERT_NE(dialog, nullptr);
    const auto dialogCoversBall = [&] {
        return hitBelongsTo(centre, dialog) && !hitBelongsTo(centre, ball) &&
               window->children().indexOf(ball) < window->children().indexOf(dialog);
    };
    EXPECT_TRUE(dialogCoversBall()) << "as the dialog opens";
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 2}});
    EXPECT_TRUE(e.isBallShown());
    EXPECT_TRUE(dialogCoversBall()) << "after the next cooking report";
    // A page presented meanwhile lifts the overlays in their order: the dialog stays on top.
    window->raiseOverlays();
    EXPECT_TRUE(dialogCoversBall()) << "after the overlays were lifted";

    KPAlertView::dissmiss();
    clock->advance(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hitBelongsTo(centre, ball)) << "the dialog gone, the ball is under the finger again";
}

// A mode page's value sheet lies inside the page, not among the window's overlays, and is as modal
// as a dialog: while it is open it covers the ball docked at the right edge (pixels and presses),
// also after the next cooking report; once it has closed the ball is back and a press opens its list.
TEST_F(FloatBallTest, AModePagesSheetCoversTheBallUntilItCloses) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("7")));
    auto* page = new KOQuilOvenFunController;
    page->setViewModel(&catalogue);
    window->setRootViewController(page);
    window->show();
    QApplication::processEvents();
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    KOFloatBallView* ball = e.floatingBall();
    ASSERT_TRUE(e.isBallShown());
    ASSERT_FALSE(ball->isAtLeft());
    const QPoint centre = ball->geometry().center();
    ASSERT_TRUE(hitBelongsTo(centre, ball));

    KTTableViewCell* row = page->tableView()->cellForRow(KTIndexPath(0, 0));
    ASSERT_TRUE(row);
    tap(row->mapTo(window.get(), row->rect().center()));
    clock->advance(600);
    QPointer<KOPopupSettingView> sheet = page->popupSettingView();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->contentView()->geometry().contains(sheet->mapFrom(window.get(), centre)));
    for (const char* moment : {"as the sheet opened", "after the next cooking report"}) {
        SCOPED_TRACE(moment);
        QApplication::processEvents();
        EXPECT_TRUE(e.isBallShown());
        EXPECT_TRUE(hitBelongsTo(centre, sheet)) << "under the finger at the ball's place";
        EXPECT_FALSE(hitBelongsTo(centre, ball));
        EXPECT_TRUE(isOrIsIn(QApplication::widgetAt(window->mapToGlobal(centre)), sheet));
        // What the eye meets there is the sheet as it draws itself.
        const QRect ballRect = ball->geometry();
        // The sheet's wheel wears the keyboard's ring, drawn over the window: leave it out of the
        // comparison, which is about the ball.
        QWidget* ring = KTKeyboard::of(window.get())->focusRing();
        const bool ringShown = ring->isVisible();
        ring->hide();
        const QImage screen = window->grab(ballRect).toImage().convertToFormat(QImage::Format_RGB32);
        ring->setVisible(ringShown);
        const QImage own =
            sheet->grab(QRect(sheet->mapFrom(window.get(), ballRect.topLeft()), ballRect.size()))
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(screen == own) << "the ball's pixels show over the sheet";
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 2}});
    }
    // A page presented meanwhile lifts the window's overlays: the sheet still covers the ball.
    window->raiseOverlays();
    EXPECT_TRUE(hitBelongsTo(centre, sheet)) << "after the overlays were lifted";

    sheet->cancel();
    clock->advance(600);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_FALSE(sheet);
    ASSERT_TRUE(hitBelongsTo(centre, ball)) << "the sheet gone, the ball is under the finger again";
    tap(centre);
    clock->advance(300);
    EXPECT_TRUE(e.floatingList()->isOnScreen());
    entrance.reset();
    window->setRootViewController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whichever comes first, the dialog or the ball, and also when the ball is made again after the
// screen was rebuilt: a page presented while the dialog is up leaves the dialog over the ball.
TEST_F(FloatBallTest, ADialogUpBeforeTheBallStillCoversItWhenAPageIsPresented) {
    KTViewController* root = showWhitePage();
    for (const bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt ? "ball made again after a rebuild" : "first ball");
        if (rebuilt) {
            window->removeAllOverlays();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            root = showWhitePage();
        }
        KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("解除绑定"), false,
                                                 QStringLiteral("确定解除绑定吗？"), QStringLiteral("取消"),
                                                 {}, QStringLiteral("确定"), {});
        clock->advance(300);
        auto* dialog = window->overlayOfType<KOModalOverlay>();
        ASSERT_NE(dialog, nullptr);
        KOSuspendEntrance& e = makeEntrance();
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
        ASSERT_TRUE(e.isBallShown());
        KOFloatBallView* ball = e.floatingBall();
        const QPoint centre = ball->geometry().center();
        const auto dialogCoversBall = [&] {
            return hitBelongsTo(centre, dialog) && !hitBelongsTo(centre, ball) &&
                   window->children().indexOf(ball) < window->children().indexOf(dialog);
        };
        EXPECT_TRUE(dialogCoversBall()) << "the ball shown under the open dialog";
        root->presentViewController(new KTViewController, false);
        QApplication::processEvents();
        EXPECT_TRUE(dialogCoversBall()) << "after a page was presented";
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 2}});
        EXPECT_TRUE(dialogCoversBall()) << "after the next cooking report";

        KPAlertView::dissmiss();
        clock->advance(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(hitBelongsTo(centre, ball)) << "the dialog gone, the ball is over the presented page";
        root->dismissViewController(false);
        clock->advance(300);
        entrance.reset();
    }
}

// The list's words for a finished countdown and a missing probe, in every language, stand whole
// on the screen beside a ball docked at the right edge, also when they come while the list is open.
TEST_F(FloatBallTest, TheListsWordsAreTranslatedAndStayOnTheScreen) {
    struct Case {
        const char* language;
        const char* done;
        const char* probe;
    };
    const Case cases[] = {
        {"zh_CN", "烹饪完成", "请插入探针"},
        {"zh_TW", "烹飪完成", "請插入探針"},
        {"en_US", "Cooking done", "Insert probe"},
        {"es_US", "Cocción terminada", "Inserte la sonda"},
    };
    showWhitePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        KOSuspendEntrance& e = makeEntrance();
        KOFloatItemView* item = e.floatingList()->itemView();
        KTLabel* label = item->timeLabel();
        const auto wholeOnScreen = [&](const char* expected) {
            SCOPED_TRACE(expected);
            EXPECT_EQ(label->text(), QString::fromUtf8(expected));
            EXPECT_TRUE(label->isVisible());
            const QRect itemRect = item->geometry();
            EXPECT_GE(itemRect.left(), 0);
            EXPECT_LE(itemRect.right(), window->width() - 1);
            const int textWidth = qCeil(QFontMetricsF(label->textFont()).horizontalAdvance(label->text()));
            EXPECT_LE(textWidth, label->width());
            EXPECT_LE(label->mapTo(window.get(), QPoint(textWidth, 0)).x(), window->width());
        };
        // A countdown closes while the list is open.
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 1}});
        ASSERT_FALSE(e.floatingBall()->isAtLeft());
        e.floatingBall()->handleTap();
        clock->advance(300);
        feed({{"cookingStatus", 7}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 2}});
        clock->advance(300);
        wholeOnScreen(c.done);
        e.floatingList()->touchEndedAt(QPoint(5, 5));
        clock->advance(300);

        // A probe programme without the probe, the list opened afterwards.
        feed({{"cookingStatus", 3}, {"probeInsert", 0}},
             {{"recipeMenu", 9}, {"probeEnable", 1}, {"probeTargetTemp", 70}, {"updateTimeNow", 3}});
        e.floatingBall()->handleTap();
        clock->advance(300);
        wholeOnScreen(c.probe);
        e.floatingList()->touchEndedAt(QPoint(5, 5));
        clock->advance(300);

        // The words change while the list is still sliding in.
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 4}});
        e.floatingBall()->handleTap();
        clock->advance(48);
        feed({{"cookingStatus", 3}, {"probeInsert", 0}},
             {{"recipeMenu", 9}, {"probeEnable", 1}, {"probeTargetTemp", 70}, {"updateTimeNow", 5}});
        clock->advance(300);
        wholeOnScreen(c.probe);
        e.floatingList()->touchEndedAt(QPoint(5, 5));
        clock->advance(300);
        entrance.reset();
    }
}

// Dragged across the screen with the mouse at a finger's pace, the ball stays under the pointer
// all the way, and on release glides to the nearer edge as a half-pill.
TEST_F(FloatBallTest, TheBallFollowsTheFingerAndDocksWhenLetGo) {
    showWhitePage();
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    KOFloatBallView* ball = e.floatingBall();
    ASSERT_EQ(ball->geometry(), QRect(315, 535, 60, 60));
    QWindow* screenWindow = window->windowHandle();
    ASSERT_NE(screenWindow, nullptr);

    struct Drag {
        QPoint from, to;
        QRect docked;
        unsigned corners;
    };
    const Drag drags[] = {
        {QPoint(340, 560), QPoint(60, 460), QRect(0, 435, 60, 60),
         unsigned(KORectCornerTopRight | KORectCornerBottomRight)},
        {QPoint(30, 460), QPoint(340, 300), QRect(315, 275, 60, 60),
         unsigned(KORectCornerTopLeft | KORectCornerBottomLeft)},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.to.x());
        ASSERT_TRUE(hitBelongsTo(d.from, ball));
        const QPoint grip = d.from - ball->geometry().center();
        QTest::mousePress(screenWindow, Qt::LeftButton, {}, d.from);
        // A slow start, a pixel at a time, short of a drag: once the drag starts the ball makes
        // up those pixels too, to the last one.
        for (int px = 1; px <= 3; ++px) {
            QTest::mouseMove(screenWindow, d.from + QPoint(0, px));
            clock->advance(16);
        }
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = d.from + (d.to - d.from) * i / steps;
            QTest::mouseMove(screenWindow, at);
            clock->advance(16);
            // The ball is under the pointer at every step, round while it moves.
            EXPECT_EQ(ball->geometry().center() + grip, at) << "step " << i;
            EXPECT_EQ(ball->effectView()->corners(), unsigned(KORectCornerAll)) << "step " << i;
        }
        QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, d.to);
        clock->advance(200);
        EXPECT_EQ(ball->geometry(), d.docked);
        EXPECT_EQ(ball->effectView()->corners(), d.corners);
        EXPECT_TRUE(ball->backImageView()->isVisibleTo(ball));
        EXPECT_EQ(KTUserDefaults::standard().string(kFrameKey), KOFloatBallView::frameText(d.docked));
        EXPECT_TRUE(hitBelongsTo(d.docked.center(), ball));
        EXPECT_FALSE(e.floatingList()->isOnScreen()) << "a drag is no tap";
    }
}

} // namespace

using KTTestSupport::findShown;
using KTTestSupport::rowOf;

// The modal layers of the account page dim the ball with the page: the sign-out confirmation, the
// avatar's option sheet ("更改头像") and the camera view its "拍照" opens over the whole window. Their
// pixels are the layer's over the ball, and a press where the ball is reaches the layer, also after
// the next cooking report.
TEST_F(FloatBallTest, TheAccountPagesLayersDimAndCoverTheBall) {
    struct Layer {
        const char* name;
        // Opens the layer over the account page; returns it.
        std::function<QWidget*(KTViewController* page)> open;
    };
    // A press on a row of the page, and the dialog it opens once its card has grown in.
    const auto dialogOfRow = [this](KTViewController* page, const char* title,
                                    const char* shows) -> QWidget* {
        QWidget* row = rowOf(findShown(page->view(), QString::fromUtf8(title)));
        if (!row)
            return nullptr;
        tap(row->mapTo(window.get(), row->rect().center()));
        for (int t = 0; t < 600; t += 16) {
            clock->advance(16);
            QApplication::processEvents();
        }
        auto* dialog = window->overlayOfType<KOModalOverlay>();
        return dialog && findShown(dialog, QString::fromUtf8(shows)) ? dialog : nullptr;
    };
    const Layer layers[] = {
        {"sign-out confirmation",
         [&](KTViewController* page) { return dialogOfRow(page, "退出登录", "是否确定退出登录？"); }},
        {"avatar options", [&](KTViewController* page) { return dialogOfRow(page, "头像", "更改头像"); }},
        {"camera view",
         [this](KTViewController* page) -> QWidget* {
             KOCameraCaptureView* view = KOCameraCaptureView::present(page->view(), [](const QImage&) {});
             clock->advance(300);
             QApplication::processEvents();
             return view;
         }},
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        auto* page = new KOInfosEditController;
        window->setRootViewController(new KONavigationController(page));
        window->show();
        QApplication::processEvents();
        KOSuspendEntrance& e = makeEntrance();
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
        clock->advance(1000);
        QApplication::processEvents();
        KOFloatBallView* ball = e.floatingBall();
        ASSERT_TRUE(e.isBallShown());
        const QRect ballRect = ball->geometry();
        const QImage bright = window->grab(ballRect).toImage().convertToFormat(QImage::Format_RGB32);

        QPointer<QWidget> shown = layer.open(page);
        ASSERT_TRUE(shown);
        for (const char* moment : {"as the layer opened", "after the next cooking report"}) {
            SCOPED_TRACE(moment);
            EXPECT_TRUE(e.isBallShown());
            EXPECT_EQ(ball->geometry(), ballRect) << "the ball stays put under the layer";
            const QPoint centre = ballRect.center();
            EXPECT_TRUE(hitBelongsTo(centre, shown));
            EXPECT_TRUE(isOrIsIn(QApplication::widgetAt(window->mapToGlobal(centre)), shown));
            const QImage dimmed = window->grab(ballRect).toImage().convertToFormat(QImage::Format_RGB32);
            // Whatever showed light there (the ring, the page beside the plate) is darker now.
            const auto [lit, notDimmed] = KTTestSupport::dimmingOf(bright, dimmed);
            EXPECT_GT(lit, 0);
            EXPECT_EQ(notDimmed, 0) << "of " << lit << " lit pixels";
            feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 2}});
            clock->advance(1000);
            QApplication::processEvents();
        }
        KPAlertView::dissmiss();
        KrvOptionAlert::dismiss();
        if (auto* camera = qobject_cast<KOCameraCaptureView*>(shown.data()))
            camera->finish(QImage());
        clock->advance(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(hitBelongsTo(ballRect.center(), ball))
            << "the layer gone, the ball is under the finger again";
        entrance.reset();
        window->setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {
// The system message list over 我的, loaded with one page of messages through the page's own load
// path, so its "编辑" shows as it does for the user.
class MessageListServed {
public:
    MessageListServed() {
        KPNetworkConfigure* configure = KPNetworkConfigure::shareInstance();
        m_msgKeys = configure->respondeMsgKeys();
        m_dataKeys = configure->respondeDataKeys();
        configure->setRespondeMsgKeys({QStringLiteral("msg")});
        configure->setRespondeDataKeys({QStringLiteral("data")});
    }
    ~MessageListServed() {
        KPNetworkConfigure::shareInstance()->setRespondeMsgKeys(m_msgKeys);
        KPNetworkConfigure::shareInstance()->setRespondeDataKeys(m_dataKeys);
    }
    KOMessageListsController* open(KTNavigationController* nav, KTManualScheduler& clock) {
        auto* list = new KOMessageListsController(&server);
        list->setMessageType(MessageTypeSystem);
        nav->pushViewController(list, false);
        clock.advance(400);
        QApplication::processEvents();
        QJsonArray records;
        for (int i = 0; i < 10; ++i)
            records.append(QJsonObject{{"id", QString::number(100 - i)},
                                       {"type", "1"},
                                       {"content", QStringLiteral("消息%1").arg(i)},
                                       {"created_time", QStringLiteral("2024-01-01 12:%1:00").arg(50 - i)}});
        const QJsonObject reply{{"code", 0}, {"msg", "ok"}, {"data", records}, {"total", 10}};
        while (server.waitingCount() > 0)
            server.answer(KPNetworkResponse(1, KPNetworkURLRequest(),
                                            QJsonDocument(reply).toJson(QJsonDocument::Compact), 200,
                                            QString()));
        clock.advance(400);
        QApplication::processEvents();
        return list;
    }
    TestRequestSender server;

private:
    QStringList m_msgKeys;
    QStringList m_dataKeys;
};
} // namespace

// The ball starts at its first place, goes where the user drags it with the mouse, glides to the
// nearer edge at the height where it was let go, and stays there on every page, as time passes
// and reports come, and after a restart, which reads the place the user gave it. On the message
// list the ball lies where it was left: "编辑" is what a press on the button meets.
TEST_F(FloatBallTest, TheBallStaysWhereTheUserPutsItOnEveryPageAndAcrossARestart) {
    auto* tabs = new KTTabBarController;
    auto* mineNav = new KONavigationController(new KOMineViewController);
    tabs->setViewControllers({new KONavigationController(new KOQuilOvenMenuController), mineNav});
    tabs->setSelectedIndex(1);
    window->setRootViewController(tabs);
    window->show();
    QApplication::processEvents();
    MessageListServed messages;
    int tick = 1;
    const auto cooking = [&] {
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", ++tick}});
    };
    // Time passes on the page with the oven reporting: whatever the ball does by itself, it does now.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            clock->advance(1000);
            cooking();
            QApplication::processEvents();
        }
    };
    const auto editIsPressable = [&](KOMessageListsController* list) {
        KOBarButton* edit = list->baseNavigationRightItem();
        ASSERT_TRUE(edit->isVisible());
        EXPECT_EQ(edit->text(), QStringLiteral("编辑"));
        const QPoint at = edit->mapTo(window.get(), edit->rect().center());
        EXPECT_EQ(window->childAt(at), edit);
        EXPECT_EQ(QApplication::widgetAt(window->mapToGlobal(at)), edit);
    };

    KOSuspendEntrance* e = &makeEntrance();
    cooking();
    ASSERT_TRUE(e->isBallShown());
    KOFloatBallView* ball = e->floatingBall();
    settle();
    EXPECT_EQ(ball->geometry(), QRect(315, 535, 60, 60)) << "the first place, on 我的";
    KOMessageListsController* list = messages.open(mineNav, *clock);
    settle();
    EXPECT_EQ(ball->geometry(), QRect(315, 535, 60, 60)) << "the first place, on the message list";
    editIsPressable(list);
    mineNav->popViewController(false);
    settle();

    // The user drags it with the mouse to the left side at height 420 and lets go.
    QWindow* screenWindow = window->windowHandle();
    ASSERT_NE(screenWindow, nullptr);
    const QPoint from(345, 565);
    const QPoint to(40, 420);
    ASSERT_TRUE(hitBelongsTo(from, ball));
    QTest::mousePress(screenWindow, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(screenWindow, from + (to - from) * i / 10);
        clock->advance(16);
    }
    QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, to);
    clock->advance(200);
    const QRect docked(0, 390, 60, 60);
    EXPECT_EQ(ball->geometry(), docked);
    EXPECT_EQ(KTUserDefaults::standard().string(kFrameKey), QStringLiteral("{{0, 390}, {60, 60}}"));

    // On 我的, a pushed page and back, the other tab, with time passing on each.
    settle();
    EXPECT_EQ(ball->geometry(), docked) << "on 我的";
    list = messages.open(mineNav, *clock);
    settle();
    EXPECT_EQ(ball->geometry(), docked) << "on the message list";
    editIsPressable(list);
    mineNav->popViewController(false);
    settle();
    EXPECT_EQ(ball->geometry(), docked) << "back on 我的";
    tabs->setSelectedIndex(0);
    e->setSelectedTabBarIndex(1);
    settle();
    EXPECT_EQ(ball->geometry(), docked) << "on the modes tab";
    EXPECT_TRUE(hitBelongsTo(docked.center(), ball));
    EXPECT_EQ(KTUserDefaults::standard().string(kFrameKey), QStringLiteral("{{0, 390}, {60, 60}}"));

    // A restart: a new entrance and ball, which start where the user left the last.
    entrance.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tabs->setSelectedIndex(1);
    e = &makeEntrance();
    cooking();
    ASSERT_TRUE(e->isBallShown());
    ball = e->floatingBall();
    EXPECT_EQ(ball->geometry(), docked) << "after the restart";
    settle();
    EXPECT_EQ(ball->geometry(), docked) << "after the restart, time passing";
    EXPECT_TRUE(hitBelongsTo(docked.center(), ball));
}

// The ball floats over the pages without being a layer in front: with the ball left over the
// message list's "编辑" during a cook, Tab still reaches "编辑" and Return switches the list to
// editing, while a finger on that place meets the ball.
TEST_F(FloatBallTest, AControlUnderTheBallIsStillReachedByTabAndPressedByReturn) {
    auto* tabs = new KTTabBarController;
    auto* mineNav = new KONavigationController(new KOMineViewController);
    tabs->setViewControllers({new KONavigationController(new KOQuilOvenMenuController), mineNav});
    tabs->setSelectedIndex(1);
    window->setRootViewController(tabs);
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    MessageListServed messages;
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    ASSERT_TRUE(e.isBallShown());
    KOMessageListsController* list = messages.open(mineNav, *clock);
    KOBarButton* edit = list->baseNavigationRightItem();
    ASSERT_TRUE(edit->isVisible());
    const QPoint editAt = edit->mapTo(window.get(), edit->rect().center());

    // The user drags the ball onto "编辑" and lets go there.
    KOFloatBallView* ball = e.floatingBall();
    ball->panBegan();
    ball->panChanged(QPointF(editAt) - QRectF(ball->geometry()).center());
    ball->panEnded();
    clock->advance(200);
    ASSERT_TRUE(hitBelongsTo(editAt, ball)) << "the ball lies over 编辑";

    for (int i = 0; i < 60 && QApplication::focusWidget() != edit; ++i)
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    clock->advance(400);
    QApplication::processEvents();
    EXPECT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("完成")));
    EXPECT_FALSE(e.floatingList()->isOnScreen()) << "Return pressed 编辑, not the ball";
    EXPECT_TRUE(hitBelongsTo(editAt, ball)) << "and the ball stayed where the user left it";
}

// Back from the message centre by Escape, the focus is on the row of 我的 that opened it, not on
// the ball floating over the page.
TEST_F(FloatBallTest, EscapeFromTheMessageCentreGivesTheFocusBackToItsRowNotTheBall) {
    for (const char* language : {"en", "zh_CN"}) {
        SCOPED_TRACE(language);
        KTLocalization::setLanguage(QString::fromLatin1(language));
        auto* mine = new KOMineViewController;
        auto* nav = new KONavigationController(mine);
        KOSuspendEntrance& e = cookingBallOver(nav);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_TRUE(e.isBallShown());
        QWidget* row = rowOf(findShown(mine->view(), KOLocalized(QStringLiteral("消息中心"))));
        ASSERT_TRUE(row);
        for (int i = 0; i < 40 && QApplication::focusWidget() != row; ++i)
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), row)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        KTTestSupport::pressKey(window.get(), Qt::Key_Return);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_NE(nav->topViewController(), mine);
        // On the message centre the person tabs on to the ball, and leaves by Escape from there.
        KOFloatBallView* ball = e.floatingBall();
        for (int i = 0; i < 40 && QApplication::focusWidget() != ball; ++i)
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ball);
        KTTestSupport::pressKey(window.get(), Qt::Key_Escape);
        for (int i = 0; i < 4; ++i) {
            clock->advance(400);
            QApplication::processEvents();
        }
        ASSERT_EQ(nav->topViewController(), mine);
        QWidget* again = rowOf(findShown(mine->view(), KOLocalized(QStringLiteral("消息中心"))));
        EXPECT_EQ(QApplication::focusWidget(), again)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        QWidget* ring = KTKeyboard::of(window.get())->focusRing();
        EXPECT_TRUE(KTTestSupport::ringMarks(ring, again));
        entrance.reset();
    }
}

// The keyboard's counterpart of the drag: on the focused ball Up and Down move it along its edge
// by 60, a held key stepping on as a drag would and stopping at the same limits; Left and Right
// dock it on that side. Each move glides as a release does and is stored, so a restart finds the
// ball where the keys left it.
TEST_F(FloatBallTest, TheFocusedBallMovesByTheArrowsAndKeepsThePlace) {
    auto* tabs = new KTTabBarController;
    showPlainTabs(tabs);
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    KOSuspendEntrance* e = &makeEntrance();
    const auto cooking = [&] { feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}}); };
    cooking();
    ASSERT_TRUE(e->isBallShown());
    KOFloatBallView* ball = e->floatingBall();
    ASSERT_EQ(ball->geometry(), QRect(315, 535, 60, 60));
    for (int i = 0; i < 20 && QApplication::focusWidget() != ball; ++i)
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ball);

    const QMargins safe = KTPhoneProfile::current().safeArea;
    const int top = safe.top();
    const int bottom = window->height() - 60 - safe.bottom();
    struct Step {
        const char* what;
        Qt::Key key;
        int presses; // the first a press, the others a held key's repeats, 30 ms apart after 60 ms
        QRect docked;
    };
    const Step steps[] = {
        {"Up once", Qt::Key_Up, 1, QRect(315, 475, 60, 60)},
        {"Down held three steps", Qt::Key_Down, 3, QRect(315, 655, 60, 60)},
        {"Down held past the bottom limit", Qt::Key_Down, 8, QRect(315, bottom, 60, 60)},
        {"Left docks on the left side", Qt::Key_Left, 1, QRect(0, bottom, 60, 60)},
        {"Up held past the top limit", Qt::Key_Up, 30, QRect(0, top, 60, 60)},
        {"Down twice on the left", Qt::Key_Down, 2, QRect(0, top + 120, 60, 60)},
        {"Right docks on the right side", Qt::Key_Right, 1, QRect(315, top + 120, 60, 60)},
        {"Left again", Qt::Key_Left, 1, QRect(0, top + 120, 60, 60)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QRect before = ball->geometry();
        for (int i = 0; i < s.presses; ++i) {
            KTTestSupport::pressKey(window.get(), s.key, Qt::NoModifier, i > 0);
            clock->advance(i == 0 ? 60 : 30);
            // It glides as a released drag does, not in one jump.
            if (i == 0) {
                EXPECT_NE(ball->geometry(), before) << "moving";
                if (s.presses == 1) {
                    EXPECT_NE(ball->geometry(), s.docked) << "mid-glide";
                }
            }
        }
        clock->advance(300);
        EXPECT_EQ(ball->geometry(), s.docked);
        EXPECT_EQ(KTUserDefaults::standard().string(kFrameKey), KOFloatBallView::frameText(s.docked));
        EXPECT_EQ(QApplication::focusWidget(), ball) << "the ball keeps the keyboard";
        EXPECT_TRUE(hitBelongsTo(s.docked.center(), ball));
    }

    // A restart: the new ball starts where the keys left the last.
    entrance.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    e = &makeEntrance();
    cooking();
    ASSERT_TRUE(e->isBallShown());
    EXPECT_EQ(e->floatingBall()->geometry(), QRect(0, top + 120, 60, 60));
}

// Over a web document (a native pane with its own window above the app's pixels) the pane is cut
// to the ball's own outline, not its square: beside the curve the document shows, under the
// plate it does not. Round while dragged, a half-pill once docked on either side.
TEST_F(FloatBallTest, APaneUnderTheBallIsCutToTheBallsOutline) {
    KTViewController* page = showWhitePage();
    auto* pane = new KTNativePane(page->view(), KTNativePane::Embedding::Always);
    pane->setGeometry(page->view()->rect());
    pane->show();
    QApplication::processEvents();
    ASSERT_EQ(pane->shownRegion(), QRegion(pane->rect()));
    KOSuspendEntrance& e = makeEntrance();
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"upPipeTime", 600}});
    ASSERT_TRUE(e.isBallShown());
    KOFloatBallView* ball = e.floatingBall();
    const auto check = [&](const char* what, bool roundLeft, bool roundRight) {
        SCOPED_TRACE(what);
        QApplication::processEvents();
        const QRect b = ball->geometry();
        const QRegion shown = pane->shownRegion().translated(pane->mapTo(window.get(), QPoint()));
        EXPECT_FALSE(shown.contains(b.center())) << "under the plate";
        // Points 3 px in from each corner: beside the curve where that side is round, on the
        // plate where it is straight.
        const QPoint corners[] = {b.topLeft() + QPoint(3, 3), b.bottomLeft() + QPoint(3, -3),
                                  b.topRight() + QPoint(-3, 3), b.bottomRight() + QPoint(-3, -3)};
        for (int i = 0; i < 4; ++i) {
            const bool round = i < 2 ? roundLeft : roundRight;
            EXPECT_EQ(shown.contains(corners[i]), round) << "corner " << i;
        }
        // Just outside the ball the document shows all round.
        EXPECT_TRUE(shown.contains(QPoint(b.left() - 2, b.center().y())) || b.left() == 0);
        EXPECT_TRUE(shown.contains(QPoint(b.center().x(), b.top() - 2)));
    };
    check("docked on the right", true, false);
    ball->panBegan();
    ball->panChanged(QPointF(-150, -100));
    check("dragged", true, true);
    ball->panChanged(QPointF(-150, 0));
    ball->panEnded();
    clock->advance(300);
    ASSERT_EQ(ball->x(), 0);
    check("docked on the left", false, true);
}

// The search page's dimmed backdrop is modal: it covers the ball as a dialog's does, while the
// search field keeps the keys. Once the search is left, the ball is on top again.
TEST_F(FloatBallTest, TheSearchPagesBackdropCoversTheBall) {
    TestRequestSender sender;
    auto* tab = new KOMenuHomeViewController(&sender);
    auto* nav = new KONavigationController(tab);
    KOSuspendEntrance& e = cookingBallOver(nav);
    ASSERT_TRUE(e.isBallShown());
    const QPoint ballAt = e.floatingBall()->geometry().center();
    const auto underBall = [&] { return QApplication::widgetAt(window->mapToGlobal(ballAt)); };
    ASSERT_TRUE(isOrIsIn(underBall(), e.floatingBall()));

    tab->textFieldBeginEditingCallBack();
    auto* search = qobject_cast<KORecipeSearchController*>(nav->topViewController());
    ASSERT_TRUE(search);
    clock->advance(1000);
    QApplication::processEvents();
    EXPECT_TRUE(isOrIsIn(underBall(), search->view())) << KTTestSupport::describe(underBall()).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), search->searchBar()->textField());

    search->searchBar()->cancelBtn()->click();
    clock->advance(1000);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(nav->topViewController(), tab);
    EXPECT_TRUE(isOrIsIn(underBall(), e.floatingBall()))
        << KTTestSupport::describe(underBall()).toStdString();
    KTUserDefaults::standard().removeObject(KORecipeSearchController::historyKey());
    // The pages cancel their requests with the sender as they go: they go before it.
    entrance.reset();
    window.reset();
}

namespace {
// A recipe's page as its load answers it: three weights and two doneness grades, one programme each.
QJsonObject recipeAnswer() {
    QJsonArray programmes;
    int n = 0;
    for (const char* weight : {"300", "500", "800"})
        for (const char* grade : {"3", "5"}) {
            const QString code = QString::fromUtf8(
                QJsonDocument(
                    QJsonArray{QJsonObject{
                        {"position", 1},
                        {"opts", QJsonObject{{"cookTime", 1200}, {"ovenTemp", 200}, {"cookMode", 1}}}}})
                    .toJson(QJsonDocument::Compact));
            programmes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(n++)},
                                          {"weight", weight},
                                          {"fireGrade", grade},
                                          {"fireGradeSort", grade},
                                          {"code", code},
                                          {"control_step", code},
                                          {"hasProbe", "0"}});
        }
    QJsonArray steps;
    for (int i = 1; i <= 4; ++i)
        steps.append(QJsonObject{{"position", i}, {"content", QStringLiteral("第%1步").arg(i)}});
    const QJsonObject data{
        {"id", "10001"},
        {"name", "蜜汁烤鸡翅"},
        {"lang", "zh_CN"},
        {"cook_time", "1200"},
        {"prepare_time", "900"},
        {"food_weight", "2"},
        {"favorite", "0"},
        {"description", "好吃"},
        {"setings",
         QJsonArray{
             QJsonObject{{"fieldName", "weight"},
                         {"paramName", "食材重量"},
                         {"value", QJsonArray{QJsonObject{{"value", "300"}, {"unit", "g"}},
                                              QJsonObject{{"value", "500"}, {"unit", "g"}},
                                              QJsonObject{{"value", "800"}, {"unit", "g"}}}}},
             QJsonObject{{"fieldName", "fireGrade"},
                         {"paramName", "熟度"},
                         {"value", QJsonArray{QJsonObject{{"value", "5"}}, QJsonObject{{"value", "3"}}}}}}},
        {"control_steps", programmes},
        {"cook_step", steps},
        {"food_material", QJsonArray{QJsonObject{{"note", "鸡翅中"}, {"title", "500g"}}}},
        {"container_info", QJsonArray{QJsonObject{{"name", "烤盘"}}}}};
    return QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", data}};
}
} // namespace

// On the recipe page the ball lies over the rows of the recipe's choices, which run on under it: Tab to the
// ball rings its plate whole, centred on it, wherever the page has scrolled and on either side, as on any
// other page. Only the ball's own layer has letters beside it.
TEST_F(FloatBallTest, TheBallsRingIsWholeOnTheRecipePage) {
    QList<KTViewController*> navs;
    KOSuspendEntrance& e = cookingBallOverPlainTabs(&navs);
    ASSERT_TRUE(e.isBallShown());
    TestRequestSender sender;
    QPointer<KOMenuDetailController> card = new KOMenuDetailController(&sender);
    card->setCookId(QStringLiteral("10001"));
    navs[0]->presentViewController(card, true);
    ASSERT_TRUE(sender.answer(KPNetworkResponse(1, KPNetworkURLRequest(),
                                                QJsonDocument(recipeAnswer()).toJson(QJsonDocument::Compact),
                                                200, QString())));
    clock->advance(1000);
    QApplication::processEvents();
    KOFloatBallView* ball = e.floatingBall();
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    // A row of the recipe's choices, which the keyboard walks part by part, lies partly under the
    // ball: the row is no neighbour of the ball's.
    const auto rowUnderBall = [&] {
        for (QWidget* w : card->view()->findChildren<QWidget*>())
            if (w->isVisible() && w->inherits("KOMenuDetailSettingCell") &&
                QRect(w->mapTo(window.get(), QPoint()), w->size()).intersects(ball->geometry()))
                return true;
        return false;
    };
    const auto tabToBall = [&] {
        for (int i = 0; i < 30; ++i) {
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
            clock->advance(400);
            QApplication::processEvents();
            if (QApplication::focusWidget() == ball)
                return true;
        }
        return false;
    };
    struct Case {
        const char* name;
        std::function<bool()> reach;
    };
    const Case cases[] = {
        {"the first Tab round", tabToBall},
        {"the next round, the page scrolled", tabToBall},
        {"docked on the left by the arrow",
         [&] {
             KTTestSupport::pressKey(window.get(), Qt::Key_Left);
             clock->advance(1000);
             QApplication::processEvents();
             return ball->isAtLeft() && QApplication::focusWidget() == ball;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.reach());
        ASSERT_TRUE(rowUnderBall());
        ASSERT_TRUE(ring->isVisible());
        EXPECT_TRUE(KTTestSupport::ringMarks(ring, ball));
        const QRectF plate = ball->focusOutline().rect.translated(ball->pos());
        const QRectF around(ring->geometry());
        EXPECT_TRUE(around.contains(plate))
            << "ring " << ring->x() << "," << ring->y() << " " << ring->width() << "x" << ring->height()
            << ", ball " << ball->x() << "," << ball->y() << " " << ball->width() << "x" << ball->height();
        EXPECT_LE(std::abs(around.center().x() - plate.center().x()), 1.0);
        EXPECT_LE(std::abs(around.center().y() - plate.center().y()), 1.0);
        EXPECT_TRUE(hitBelongsTo(ball->geometry().center(), ball));
    }
    card->presentingViewController()->dismissViewController(false);
    clock->advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The page cancels its requests with the sender as it goes: it goes before it.
    entrance.reset();
    window.reset();
}
