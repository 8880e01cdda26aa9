#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTLottieView.h"

#include <QFile>

#include "TestSupport.h"

namespace {

QByteArray pulse() {
    QFile f(KTTestSupport::sourceDir() + QStringLiteral("/resources/animations/kit_pulse.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class LottieFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        view.resize(120, 120);
        ASSERT_TRUE(view.setAnimationData(pulse(), QStringLiteral("kit_pulse")));
    }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
    KTLottieView view;
};

TEST_F(LottieFixture, PlaysOnceAtSpeedAndCompletesOnce) {
    EXPECT_EQ(view.totalFrames(), 60);
    EXPECT_NEAR(view.duration(), 2.0, 0.05);
    QList<bool> done;
    view.setSpeed(2.0);
    view.play([&](bool f) { done.append(f); });
    clock->advance(500);
    EXPECT_NEAR(view.currentProgress(), 0.5, 0.02);
    clock->advance(600);
    EXPECT_EQ(done, QList<bool>{true});
    EXPECT_FALSE(view.isPlaying());
    EXPECT_DOUBLE_EQ(view.currentProgress(), 1.0);
    // A frame is drawn: the dot's orange is in the middle.
    view.setCurrentProgress(0.5);
    const QImage frame = view.currentFrameImage();
    ASSERT_FALSE(frame.isNull());
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 120);
}

TEST_F(LottieFixture, LoopsRangesAndStops) {
    QList<bool> done;
    view.setLoops(true);
    view.playFromProgress(0.2, 0.4, [&](bool f) { done.append(f); });
    for (int i = 0; i < 30; ++i) {
        clock->advance(100);
        EXPECT_GE(view.currentProgress(), 0.2 - 1e-9);
        EXPECT_LE(view.currentProgress(), 0.4 + 1e-9);
    }
    EXPECT_TRUE(done.isEmpty());
    view.stop();
    EXPECT_EQ(done, QList<bool>{false});
    EXPECT_DOUBLE_EQ(view.currentProgress(), 0.2);

    // Backwards, and a new play replaces an unfinished one (whose completion hears false).
    view.setLoops(false);
    QList<bool> first, second;
    view.playFromProgress(1.0, 0.0, [&](bool f) { first.append(f); });
    clock->advance(500);
    EXPECT_LT(view.currentProgress(), 1.0);
    view.play([&](bool f) { second.append(f); });
    EXPECT_EQ(first, QList<bool>{false});
    clock->advance(2100);
    EXPECT_EQ(second, QList<bool>{true});
    EXPECT_FALSE(view.setAnimationNamed(QStringLiteral("no_such_animation")));
}

} // namespace
