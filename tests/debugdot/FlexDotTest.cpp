/*
 * Checks a floating debug dot that fades and tucks itself into a window edge when left alone, and
 * the debug page with its log buffer. The dot's tests run on a hand-driven scheduler, so its
 * three-second delay is stepped through exactly. They reach the dot through its button, through
 * direct pan calls and through its snapping functions. The page's tests use the process-wide log
 * buffer and user defaults, so what they write there is shared with other tests.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "KTLog.h"
#include "KTManualScheduler.h"
#include "KTUserDefaults.h"
#include "QWDebugExplorerPage.h"
#include "QWDebugLogBuffer.h"
#include "QWFlexDotView.h"

namespace {

// Doubles, so that the expected points can be computed from them without casts.
constexpr double W = 375, H = 812;

class FlexDotTest : public ::testing::Test {
protected:
    // The scheduler goes in before the dot is made, because the dot's first fade is timed from its
    // creation.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window.resize(int(W), int(H));
        dot = new QWFlexDotView(QRect(0, 200, 60, 60), &window, [this](QWidget*) { ++explorerOpened; });
    }
    void TearDown() override {
        // Deleted while the manual scheduler is still installed and the window still exists.
        delete dot;
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget window;
    QWFlexDotView* dot = nullptr;
    int explorerOpened = 0;
};

TEST_F(FlexDotTest, FadesAndTucksThreeSecondsAfterCreation) {
    // The rectangle starts at (0, 200) and is 60 wide and high, so its centre is (30, 230).
    EXPECT_EQ(dot->center(), QPointF(30, 230));
    EXPECT_DOUBLE_EQ(dot->alpha(), 1.0);
    clock->advance(2999);
    EXPECT_DOUBLE_EQ(dot->alpha(), 1.0);
    // The step runs at exactly 3000 ms. Tucking puts the centre on the edge, which leaves half of
    // the dot outside the window.
    clock->advance(1);
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.3);
    EXPECT_EQ(dot->center(), QPointF(0, 230));
    clock->advance(1000); // the picture has arrived as well
    // center() already gave the final place above; the geometry gets there by animation and is
    // checked after it.
    EXPECT_EQ(QRectF(dot->geometry()).center(), QPointF(0, 230));
}

TEST_F(FlexDotTest, TapBringsATuckedDotBackAndFadesAgain) {
    clock->advance(4000);
    ASSERT_EQ(dot->center(), QPointF(0, 230));
    // A real click on the button, so the path from button to callback is covered as well. The dot
    // comes back at 0.8, not at the 1.0 it was created with.
    QTest::mouseClick(dot->cBtn(), Qt::LeftButton);
    EXPECT_EQ(explorerOpened, 1);
    EXPECT_EQ(dot->center(), QPointF(30, 230));
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.8);
    clock->advance(3000);
    EXPECT_EQ(dot->center(), QPointF(0, 230));
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.3);
}

TEST_F(FlexDotTest, EarlierFadeStepsStayScheduled) {
    clock->advance(4000);
    // This tap comes at 4000 and plans its step for 7000; the next comes at 6000 and plans one for
    // 9000. At 7000 the first step tucks the dot only a second after the second tap, because a tap
    // does not cancel earlier steps.
    dot->cBtnClicked();
    clock->advance(2000);
    dot->cBtnClicked(); // back out at 0.8, centre 30
    EXPECT_EQ(dot->pendingFadeSteps(), 2);
    clock->advance(1000); // the first tap's step runs now
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.3);
    EXPECT_EQ(dot->center(), QPointF(0, 230));
}

TEST_F(FlexDotTest, SnapPointsOnRelease) {
    struct SnapCase {
        QPointF release, snapped, tucked;
    };
    // Half the dot is 30, so a clamped centre stays at least 30 from the border. (10, 807) snaps
    // to (30, 782), and as a corner it tucks sideways to (0, 782), not down. (200, 400) lies right
    // of the middle at 187.5 and goes to x 345.
    const SnapCase cases[] = {
        {{10, 10}, {30, 30}, {0, 30}},                     // left edge, clamped; corner tucks sideways
        {{W - 10, H - 10}, {W - 30, H - 30}, {W, H - 30}}, // right edge, clamped
        {{150, 50}, {150, 30}, {150, 0}},                  // top edge
        {{150, H - 50}, {150, H - 30}, {150, H}},          // bottom edge
        {{10, H - 5}, {30, H - 30}, {0, H - 30}},          // bottom-left corner
        {{W - 50, 10}, {W - 30, 10}, {W, 10}},             // right half at the border: no clamp
        {{200, 400}, {W - 30, 400}, {W, 400}},             // right edge
        {{W - 10, 5}, {W - 30, 30}, {W, 30}},              // top-right corner
    };
    for (const auto& c : cases) {
        // All cases share the same two checks; the trace puts the release point into a failure
        // message.
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.release.x()).arg(c.release.y()).toStdString());
        EXPECT_EQ(QWFlexDotView::snapPoint(c.release, {60, 60}, {W, H}), c.snapped);
        EXPECT_EQ(QWFlexDotView::tuckPoint(c.snapped, {60, 60}, {W, H}), c.tucked);
    }
}

TEST_F(FlexDotTest, DragMovesSnapsAndFades) {
    dot->locationChange(QWFlexDotView::PanStateBegan, {30, 230});
    // Beginning a drag drops the fade planned at creation, so the dot cannot tuck itself away
    // under the finger.
    EXPECT_EQ(dot->pendingFadeSteps(), 0);
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.8);
    dot->locationChange(QWFlexDotView::PanStateChanged, {200, 400});
    EXPECT_EQ(dot->center(), QPointF(200, 400));
    // Ending the drag snaps to the nearer side and plans a new fade, which the next three seconds
    // bring about.
    dot->locationChange(QWFlexDotView::PanStateEnded, {200, 400});
    EXPECT_EQ(dot->center(), QPointF(W - 30, 400));
    clock->advance(3000);
    EXPECT_EQ(dot->center(), QPointF(W, 400));
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.3);
}

TEST_F(FlexDotTest, CancelledDragStaysBrightWithoutFade) {
    dot->locationChange(QWFlexDotView::PanStateBegan, {30, 230});
    dot->locationChange(QWFlexDotView::PanStateChanged, {100, 300});
    // Unlike an end, a cancel neither snaps the dot nor plans a fade, so it stays where it was
    // even after ten seconds.
    dot->locationChange(QWFlexDotView::PanStateCancelled, {100, 300});
    clock->advance(10000);
    EXPECT_EQ(dot->center(), QPointF(100, 300));
    EXPECT_DOUBLE_EQ(dot->alpha(), 0.8);
}

TEST_F(FlexDotTest, MouseDragIsAPanNotATap) {
    window.show();
    QPushButton* b = dot->cBtn();
    // Events carry the finger's place in the window; the button maps it as it moves along.
    auto send = [&](QEvent::Type type, QPointF inWindow, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF global = window.mapToGlobal(inWindow);
        QMouseEvent e(type, b->mapFromGlobal(global), global, button, buttons, {});
        QApplication::sendEvent(b, &e);
    };
    send(QEvent::MouseButtonPress, {30, 230}, Qt::LeftButton, Qt::LeftButton);
    // The press was on the dot's centre, so the centre lands exactly where the finger goes.
    send(QEvent::MouseMove, {60, 260}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dot->center(), QPointF(60, 260));
    send(QEvent::MouseMove, {100, 300}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {100, 300}, Qt::LeftButton, Qt::NoButton);
    // The release that ends a drag must not count as a click on the button.
    EXPECT_EQ(explorerOpened, 0);
    EXPECT_EQ(dot->center(), QPointF(30, 300)); // left half, away from top and bottom
    // A plain click after the drag still opens the explorer, so the drag leaves nothing behind
    // that blocks taps.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(explorerOpened, 1);
}

TEST(DebugDotColour, ComponentsFromAHalfUp) {
    // Fifty draws, since a single colour could meet the bound by chance.
    for (int i = 0; i < 50; ++i) {
        const QColor c = QWFlexDotView::randomDotColor();
        EXPECT_GE(c.redF(), 0.5f);
        EXPECT_GE(c.greenF(), 0.5f);
        EXPECT_GE(c.blueF(), 0.5f);
    }
}

// The page keeps what reaches Qt's handler from Qt and the libraries too, masked as the logger's
// own lines are.
TEST(DebugExplorerPage, KeepsLinesWrittenPastTheLoggerMasked) {
    QWDebugLogBuffer::install();
    // The buffer is shared by the process; lines from earlier tests would upset the count of two.
    QWDebugLogBuffer::clear();
    // The number is written with spaces, yet the mask must find it whole: the 11 it reports counts
    // the digits alone. noquote keeps Qt from adding quotes, which would break the endsWith check.
    qWarning().noquote() << QStringLiteral("Failed to open https://cdn.example/live/138 0013 8000.m3u8");
    KTLog::warning(QStringLiteral("mine"), QStringLiteral("手机号13800138000"));
    const QStringList kept = QWDebugLogBuffer::lines();
    // Stops the test here, because the lines are read by index next.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral("https://cdn.example/live/***(11).m3u8")))
        << kept[0].toStdString();
    EXPECT_TRUE(kept[1].endsWith(QStringLiteral("[mine] 手机号***(11)"))) << kept[1].toStdString();
}

TEST(DebugExplorerPage, ShowsLogSettingsAndEnvironmentWithoutSecrets) {
    QWDebugLogBuffer::install();
    KTLog::warning(QStringLiteral("test"), QStringLiteral("a line for the page"));
    // One setting whose value must stay off the page and one that must appear, so a page that
    // simply showed no settings would fail too.
    KTUserDefaults::standard().setObject(QStringLiteral("token"), QStringLiteral("abcdef123456"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    QWidget window;
    window.resize(375, 812);
    auto* page = QWDebugExplorerPage::showOver(&window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QWDebugExplorerPage::showOver(&window), page); // one page at a time
    EXPECT_TRUE(page->logText().contains(QStringLiteral("a line for the page")));
    EXPECT_TRUE(page->settingsText().contains(QStringLiteral("KOLanguage = en_US")));
    EXPECT_FALSE(page->settingsText().contains(QStringLiteral("abcdef123456")));
    EXPECT_TRUE(page->environmentText().contains(QStringLiteral("phone =")));
    // The defaults outlive the test, so the token is taken out again.
    KTUserDefaults::standard().removeObject(QStringLiteral("token"));
}

} // namespace
