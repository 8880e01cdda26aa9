/*
 * Checks the minimum interval between accepted button events, first on KOButton and then on
 * KTButton. A manual scheduler takes the place of real time, so a test steps through the interval
 * with clock->advance instead of sleeping. Signal handlers count deliveries in taps and downs, and
 * the tests compare those counts with isIgnoreEvent() before and after the interval ends.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "KTButton.h"
#include "KTManualScheduler.h"
#include "widgets/KOButton.h"

class ButtonGuardTest : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    // Uninstalls the manual scheduler so that later tests do not inherit this one's clock.
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KOButton> button() {
        auto b = std::make_shared<KOButton>(QStringLiteral("开始"));
        b->resize(100, 40);
        QObject::connect(b.get(), &KOButton::touchUpInside, [this] { ++taps; });
        return b;
    }
    std::shared_ptr<KTManualScheduler> clock;
    int taps = 0;
    int downs = 0;
};

TEST_F(ButtonGuardTest, HalfSecondGuardDropsATapAtPointThreeAndPassesOneAtPointSix) {
    auto b = button();
    b->setEventTimeInterval(0.5);
    b->click();
    clock->advance(300);
    b->click();
    EXPECT_EQ(taps, 1);
    clock->advance(300); // 0.6 s after the first
    // Were the dropped tap at 0.3 s to restart the interval, it would run to 0.8 s and this tap
    // would be lost too.
    b->click();
    EXPECT_EQ(taps, 2);
    clock->advance(400); // 0.4 s after the second accepted one: still ignoring
    b->click();
    EXPECT_EQ(taps, 2);
}

TEST_F(ButtonGuardTest, DefaultIntervalPassesEverythingAndNegativeDoesNotLockTheButton) {
    auto b = button();
    for (int i = 0; i < 3; ++i)
        b->click();
    EXPECT_EQ(taps, 3);
    EXPECT_FALSE(b->isIgnoreEvent());
    b->setEventTimeInterval(-1);
    b->click();
    b->click();
    EXPECT_EQ(taps, 5);
    EXPECT_FALSE(b->isIgnoreEvent());
    // The negative value reads back as given, not clamped to zero.
    EXPECT_EQ(b->property("UIControl_eventTimeInterval").toDouble(), -1.0);
}

TEST_F(ButtonGuardTest, OnePressSendingTwoActionsDeliversOnlyTheFirst) {
    auto b = button();
    QObject::connect(b.get(), &KOButton::touchDown, [this] { ++downs; });
    b->setEventTimeInterval(0.5);
    b->show();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(taps, 0);         // touch-up fell inside the interval opened by touch-down
    b->setEventTimeInterval(5); // changing it does not move the pending clear
    // 500 ms is enough because the clear was set up under the 0.5 s interval; the new 5 s would
    // still be running here.
    clock->advance(500);
    EXPECT_FALSE(b->isIgnoreEvent());
}

TEST_F(ButtonGuardTest, TheAppsDrawnButtonsSendThroughTheSameGuard) {
    KTButton b(QStringLiteral("确定"));
    b.resize(100, 40);
    QObject::connect(&b, &KTButton::touchUpInside, [this] { ++taps; });
    // The connection is kept so that the test can later drop the touch-down listener alone.
    const auto downConnection = QObject::connect(&b, &KTButton::touchDown, [this] { ++downs; });
    b.setEventTimeInterval(0.5);
    EXPECT_EQ(b.property("UIControl_eventTimeInterval").toDouble(), 0.5);
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(taps, 0); // the touch-up fell inside the interval opened by touch-down
    EXPECT_TRUE(b.isIgnoreEvent());
    clock->advance(500);
    EXPECT_FALSE(b.isIgnoreEvent());
    b.click(); // a press and a release: touch-down again opens the interval
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(taps, 0);
    clock->advance(500);
    QObject::disconnect(downConnection); // with nobody listening, touch-down sends nothing
    b.click();
    // With touch-down silent, the first release gets through and opens the interval; this second
    // one falls inside it.
    b.click();
    EXPECT_EQ(taps, 1);
    clock->advance(600);
    b.click();
    EXPECT_EQ(taps, 2);
}
