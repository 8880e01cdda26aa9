/*
 * Drives the HUDs that report loading, success and errors, from the call that shows one to the end
 * of its fade. KPTipsUtil puts up spinners and toasts, and KHUDHelp keeps the shared list of their
 * host views. Time comes from the manual clock, so the wait for a HUD to go is its display time in
 * milliseconds plus kFadeMs. A HUD that is hiding still counts as shown until its fade has ended,
 * but HUDForView passes over it.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "OverlayFixture.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "widgets/KHUDHelp.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/KRVHubCustomView.h"

namespace {

class TipsTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        // Both pages are children of the window, which deletes them when the base TearDown resets
        // it.
        page = new QWidget(window.get());
        page->setGeometry(window->rect());
        page->show();
        other = new QWidget(window.get());
        other->setGeometry(0, 0, 375, 300);
        other->show();
        // The list is shared by the tests of this process, so it is emptied here and again in
        // TearDown, there before the window destroys the views it names.
        KHUDHelp::share()->clear();
    }
    void TearDown() override {
        KHUDHelp::share()->clear();
        OverlayTest::TearDown();
    }
    // HUDs on a host that have not finished hiding.
    static int shown(QWidget* host) { return int(KOProgressHUD::allHUDsForView(host).size()); }
    QWidget* page = nullptr;
    QWidget* other = nullptr;
};

} // namespace

TEST_F(TipsTest, ToastClearsEverySpinnerAndHidesItselfByTime) {
    KPTipsUtil::showHUDWithMessage(QStringLiteral("加载中"), page);
    EXPECT_EQ(KHUDHelp::share()->hudViews(), QList<QWidget*>{page});
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(page);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->mode(), KOProgressHUD::ModeIndeterminate);
    EXPECT_TRUE(spinner->isUserInteractionEnabled());
    EXPECT_EQ(spinner->bezelColor(), QColor(0, 0, 0, 204));
    EXPECT_EQ(spinner->contentColor(), QColor(Qt::white));

    // Called with text only, a toast goes to the main window and hides the spinner of another view
    // as well; it adds no entry to the list itself.
    KPTipsUtil::showTips(QStringLiteral("已保存"));
    EXPECT_TRUE(spinner->isHiding());
    EXPECT_TRUE(KHUDHelp::share()->hudViews().isEmpty());
    KOProgressHUD* toast = KOProgressHUD::HUDForView(window.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->mode(), KOProgressHUD::ModeText);
    EXPECT_FALSE(toast->isUserInteractionEnabled()); // touches reach the page at once
    EXPECT_EQ(toast->label()->text(), QStringLiteral("已保存"));
    clock->advance(KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(page), 0);
    // The steps add up to 1490 ms, at which the toast must still stand, then to 1500 ms plus the
    // fade, at which it must be gone.
    clock->advance(1500 - KOProgressHUD::kFadeMs - 10);
    EXPECT_FALSE(toast->isHiding());
    clock->advance(10 + KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(window.get()), 0);

    KPTipsUtil::showTips(QString()); // an empty bezel, gone after 1.5 s all the same
    EXPECT_EQ(shown(window.get()), 1);
    clock->advance(1500 + KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(window.get()), 0);
}

// A spinner takes the presses on its page while it is up, and lets them through the moment it
// starts to hide, not after its fade.
TEST_F(TipsTest, AHidingSpinnerLetsPressesThroughAtOnce) {
    auto* button = new QPushButton(QStringLiteral("保存"), page);
    button->setGeometry(100, 400, 120, 44);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Through the window, as a finger would: the press goes to the topmost widget there.
    const auto tap = [&] {
        // A click sent to the button itself would reach it even beneath the spinner and prove
        // nothing.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window.get(), button->rect().center()));
    };
    tap();
    ASSERT_EQ(clicks, 1) << "nothing covers the button yet";

    KPTipsUtil::showHUDWithMessage(QStringLiteral("加载中"), page);
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(page);
    ASSERT_NE(spinner, nullptr);
    clock->advance(KOProgressHUD::kFadeMs);
    tap();
    EXPECT_EQ(clicks, 1) << "the spinner takes the press";

    KPTipsUtil::hideHUDWithView(page);
    ASSERT_TRUE(spinner->isHiding());
    EXPECT_FALSE(spinner->isUserInteractionEnabled());
    tap();
    EXPECT_EQ(clicks, 2) << "the fading spinner lets the press through";
    clock->advance(KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(page), 0);
}

TEST_F(TipsTest, ConfigurableToastClearsOnlyItsOwnView) {
    KPTipsUtil::showHUDWithMessage(QString(), other);
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(other);
    KOProgressHUD* configured = nullptr;
    // The block runs before showTips returns, so the HUD it captured can be checked right below.
    // It gets a HUD that is already made and may override its look.
    KPTipsUtil::showTips(QStringLiteral("烤箱工作中"), page, 2.0, 40, [&](KOProgressHUD* hud) {
        configured = hud;
        hud->setBezelColor(QColor(59, 60, 63));
    });
    ASSERT_NE(configured, nullptr);
    EXPECT_FALSE(spinner->isHiding());
    // A toast only tells: presses and keys pass to what lies beneath unless the block blocks them
    // (as the device link's reconnect card does).
    EXPECT_FALSE(configured->isUserInteractionEnabled());
    EXPECT_EQ(configured->offset(), QPointF(0, 40));
    EXPECT_EQ(configured->bezelColor(), QColor(59, 60, 63));

    // Without a view the toast goes to the main window, and there it clears nothing of the others:
    // the spinner and the first toast stay up.
    KPTipsUtil::showTips(QStringLiteral("无视图"), nullptr, 0, 0, nullptr);
    EXPECT_FALSE(spinner->isHiding());
    EXPECT_FALSE(configured->isHiding());
    KOProgressHUD* stays = KOProgressHUD::HUDForView(window.get());
    ASSERT_NE(stays, nullptr);
    EXPECT_EQ(stays->offset(), QPointF(0, 0));
    clock->advance(60000); // a delay of 0 stays until hidden
    EXPECT_EQ(shown(window.get()), 1);
    EXPECT_EQ(shown(page), 0); // the 2 s toast went by itself
    // The page left the list when its toast ended. The window is not in it although a toast is up
    // there, because that toast was shown without naming a view.
    EXPECT_EQ(KHUDHelp::share()->hudViews(), QList<QWidget*>{other});
}

TEST_F(TipsTest, HiddenByCallAndTheListFollows) {
    KPTipsUtil::showHUDWithMessage(QStringLiteral("加载中"), page);
    KPTipsUtil::hideHUDWithView(page);
    clock->advance(KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(page), 0);
    EXPECT_TRUE(KHUDHelp::share()->hudViews().isEmpty());

    // The main window named twice stands in the list twice; it leaves once neither toast is up.
    KPTipsUtil::showTips(QStringLiteral("一"), window.get(), 1.0, 0, nullptr);
    KPTipsUtil::showTips(QStringLiteral("二"), window.get(), 3.0, 0, nullptr);
    // An entry is added per call, not per view. After 1000 ms and the fade both entries remain,
    // because the window still has a HUD; once the 3 second toast has ended, both go together.
    EXPECT_EQ(KHUDHelp::share()->hudViews(), (QList<QWidget*>{window.get(), window.get()}));
    clock->advance(1000 + KOProgressHUD::kFadeMs);
    EXPECT_EQ(KHUDHelp::share()->hudViews(), (QList<QWidget*>{window.get(), window.get()}));
    clock->advance(2000);
    EXPECT_TRUE(KHUDHelp::share()->hudViews().isEmpty());

    // Without a message or a view the spinner goes to the main window with an empty label.
    KPTipsUtil::showHUD();
    ASSERT_NE(KOProgressHUD::HUDForView(window.get()), nullptr);
    EXPECT_EQ(KOProgressHUD::HUDForView(window.get())->mode(), KOProgressHUD::ModeIndeterminate);
    EXPECT_TRUE(KOProgressHUD::HUDForView(window.get())->label()->text().isEmpty());
    KPTipsUtil::hideHUD();
    clock->advance(KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(window.get()), 0);

    KPTipsUtil::showMaskHUDWithMessage(QStringLiteral("绑定中"), page);
    EXPECT_EQ(KOProgressHUD::HUDForView(page)->hudBackgroundColor(), QColor(Qt::white));
    // The third argument is a time in seconds: this spinner goes by itself after 500 ms and its
    // fade, without a hide call.
    KPTipsUtil::showHUDWithMessage(QString(), other, 0.5);
    clock->advance(500 + KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(other), 0);
    EXPECT_TRUE(KHUDHelp::share()->hudViews().isEmpty());
}

TEST_F(TipsTest, AToastFinishingLateLeavesALaterSpinnerListed) {
    KPTipsUtil::showTips(QStringLiteral("已保存"), page);
    clock->advance(500);
    // The spinner clears the toast; the toast finishes fading while the spinner is up.
    KPTipsUtil::showHUDWithMessage(QStringLiteral("加载中"), page);
    KOProgressHUD* spinner = KOProgressHUD::HUDForView(page);
    ASSERT_NE(spinner, nullptr);
    // By now 2000 ms and the fade have passed since the toast appeared, so its own display time
    // and its fade are both over. Neither may take out the entry that the spinner put there for
    // the same page.
    clock->advance(1500 + KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(page), 1);
    EXPECT_EQ(KHUDHelp::share()->hudViews(), QList<QWidget*>{page});
    // One call still clears everything: no spinner stays to block the page.
    KPTipsUtil::hideHUD();
    EXPECT_TRUE(spinner->isHiding());
    clock->advance(KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(page), 0);
    EXPECT_TRUE(KHUDHelp::share()->hudViews().isEmpty());
}

TEST_F(TipsTest, ASpinnerDoesNotKeepItsPageAlive) {
    auto* leaving = new QWidget(window.get());
    leaving->resize(375, 600);
    leaving->show();
    KPTipsUtil::showHUDWithMessage(QStringLiteral("加载中"), leaving);
    EXPECT_EQ(KHUDHelp::share()->hudViews().size(), 1);
    // Deleting the page must also drop its entry, with no call to KHUDHelp in between. The advance
    // at the end lets time run on after the page is gone, so that a timer still pending would fire
    // here.
    delete leaving;
    EXPECT_TRUE(KHUDHelp::share()->hudViews().isEmpty());
    KPTipsUtil::hideHUD(); // nothing left to hide, and no dangling view
    clock->advance(1000);
}

TEST_F(TipsTest, SuccessErrorAndMessageCodes) {
    KPTipsUtil::showHUDWithMessage(QString(), page);
    KPTipsUtil::showSuccessWithTips(QStringLiteral("已绑定"));
    KOProgressHUD* success = KOProgressHUD::HUDForView(window.get());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->mode(), KOProgressHUD::ModeCustomView);
    ASSERT_NE(success->customView(), nullptr);
    EXPECT_FALSE(success->isUserInteractionEnabled());
    // The spinner is only fading at this point, and allHUDsForView would still report it;
    // HUDForView answers with HUDs that are not hiding. For the same reason the lookup below finds
    // the error and not the success toast.
    EXPECT_TRUE(KOProgressHUD::HUDForView(page) == nullptr);

    KPTipsUtil::showErrorWithTips(QStringLiteral("失败"), 3);
    KOProgressHUD* error = KOProgressHUD::HUDForView(window.get());
    EXPECT_EQ(error->customView(), nullptr);
    clock->advance(2900);
    EXPECT_FALSE(error->isHiding());
    clock->advance(100 + KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(window.get()), 0);

    const struct {
        int code;
        const char* text;
    } codes[] = {{1, "正在加载"},   {4, "正在登录"}, {100, "连接超时"}, {101, "网络异常"},
                 {104, "下载失败"}, {5, nullptr},    {99, nullptr},     {0, nullptr}};
    // Codes without a text give an empty string. A null QString equals an empty one in Qt, so
    // either answer passes.
    for (const auto& c : codes)
        EXPECT_EQ(KPTipsUtil::messageWithType(c.code), c.text ? QString::fromUtf8(c.text) : QString())
            << c.code;
    KPTipsUtil::showNormalTips(TipMessageTypeLoading);
    EXPECT_EQ(KOProgressHUD::HUDForView(window.get())->mode(), KOProgressHUD::ModeIndeterminate);
    KPTipsUtil::showNormalTips(TipMessageTypeNetworkError);
    EXPECT_EQ(KOProgressHUD::HUDForView(window.get())->mode(), KOProgressHUD::ModeText);
}

TEST_F(TipsTest, ReconnectHudPlaysItsLoopingAnimation) {
    KRVHubCustomView* hub = nullptr;
    KPTipsUtil::showTips(QString(), page, 3, 0, [&](KOProgressHUD* hud) {
        hud->setMode(KOProgressHUD::ModeCustomView);
        hud->setMinSize(QSizeF(100, 100));
        hud->setMargin(10);
        hud->setBezelColor(QColor(0, 0, 0, 204));
        hub = new KRVHubCustomView;
        hud->setCustomView(hub);
        EXPECT_TRUE(hub->playLoopingAnimation(QStringLiteral("iot_load")));
    });
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->sizeHint(), QSize(78, 78));
    EXPECT_EQ(hub->size(), QSize(78, 78));
    // The view and two margins of 10 come to 98, so the minimum size of 100 decides the bezel.
    EXPECT_EQ(KOProgressHUD::HUDForView(page)->bezelFrame().size(), QSize(100, 100));
    EXPECT_TRUE(hub->isAnimating());
    const double first = hub->currentProgress();
    clock->advance(500);
    EXPECT_NE(hub->currentProgress(), first);
    EXPECT_FALSE(hub->currentImage().isNull());
    // The waits total 2500 ms, which stays inside the toast's 3 seconds, so the view has not been
    // taken down when it is asked again.
    clock->advance(2000); // loops
    EXPECT_TRUE(hub->isAnimating());
    KRVHubCustomView missing;
    EXPECT_FALSE(missing.playLoopingAnimation(QStringLiteral("no_such_animation")));
}

TEST_F(TipsTest, ReconnectCardsViewIsRoundedAndCutsItsAnimationAtTheCorners) {
    KPTipsUtil::showTips(QString(), page, KRVTipsReconnectHud::kSeconds, 0, &KRVTipsReconnectHud::configure);
    KOProgressHUD* hud = KOProgressHUD::HUDForView(page);
    ASSERT_NE(hud, nullptr);
    auto* hub = qobject_cast<KRVHubCustomView*>(hud->customView());
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->isAnimating());
    EXPECT_EQ(hub->size(), QSize(78, 78));
    EXPECT_EQ(KOView::cornerRadius(hub), 12);
    EXPECT_FALSE(hub->autoFillBackground()); // clear behind the animation
    // Clipped to its rounded bounds: the corners are cut away, the sides and the middle kept.
    const QRegion clip = hub->mask();
    // With a radius of 12 the first corner's arc is centred on (12, 12). The point (2, 2) is about
    // 14 from there and is cut off; (5, 5) is about 10 away and stays.
    for (const QPoint corner : {QPoint(0, 0), QPoint(77, 0), QPoint(0, 77), QPoint(77, 77), QPoint(2, 2)})
        EXPECT_FALSE(clip.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(39, 39), QPoint(39, 0), QPoint(0, 39), QPoint(77, 39), QPoint(5, 5)})
        EXPECT_TRUE(clip.contains(inside)) << inside.x() << "," << inside.y();
    // Gone after its three seconds.
    clock->advance(qint64(KRVTipsReconnectHud::kSeconds * 1000) + KOProgressHUD::kFadeMs);
    EXPECT_EQ(shown(page), 0);
}
