#include "cooking/KOCookingView.h"
#include "cooking/KOEmitterCircleProgress.h"
#include "cooking/KONormalProgressView.h"

#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "widgets/KOColor.h"

#include "TestPaintCounter.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class CookingRingsTest : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
};

QList<QColor> six() {
    return {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
}

TEST_F(CookingRingsTest, ColourStopsFollowTheLocations) {
    const QList<double> at{0.1, 0.2, 0.3, 0.4, 0.5};
    const QColor none(Qt::black);
    EXPECT_EQ(KOProgressConfig::colorAt(six(), at, 0.05, none), QColor(Qt::red));
    // Exactly on a stop belongs to the stretch below it.
    EXPECT_EQ(KOProgressConfig::colorAt(six(), at, 0.1, none), QColor(Qt::red));
    EXPECT_EQ(KOProgressConfig::colorAt(six(), at, 0.15, none),
              KOColor::mixColorWithFirstColor(Qt::red, Qt::green, 0.5));
    EXPECT_EQ(KOProgressConfig::colorAt(six(), at, 0.5, none).rgb(), QColor(Qt::cyan).rgb());
    EXPECT_EQ(KOProgressConfig::colorAt(six(), at, 0.51, none), QColor(Qt::magenta));
    EXPECT_EQ(KOProgressConfig::colorAt(six(), at, 1.0, none), QColor(Qt::magenta));
    // A short array never reads past its end.
    EXPECT_EQ(KOProgressConfig::colorAt({Qt::red, Qt::green}, at, 0.9, none), QColor(Qt::green));
    EXPECT_EQ(KOProgressConfig::colorAt({}, at, 0.3, none), none);
}

TEST_F(CookingRingsTest, AColourRingMovesFrameByFrameOverOneSecond) {
    KONormalProgressView ring(QRectF(0, 0, 40, 40), KONormalProgressView::preheatConfig());
    ring.setProgress(0, true, 1);
    EXPECT_FALSE(ring.isColorAnimating());

    ring.setProgress(0.3, true, 1);
    EXPECT_TRUE(ring.isColorAnimating());
    clock->advance(496);
    EXPECT_NEAR(ring.shownProgress(), 0.15, 0.02);
    clock->advance(600);
    EXPECT_FALSE(ring.isColorAnimating());
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.3);
    EXPECT_EQ(ring.bandColor().rgb(), QColor(255, 219, 0).rgb());

    // A new target half-way restarts from what is shown.
    ring.setProgress(1.0, true, 1);
    clock->advance(496);
    ring.setProgress(0.4, true, 1);
    const double shown = ring.shownProgress();
    EXPECT_GT(shown, 0.6);
    clock->advance(1100);
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.4);
}

TEST_F(CookingRingsTest, PlainAndRotatingRings) {
    KONormalProgressView plain(QRectF(0, 0, 40, 40), KONormalProgressView::workingConfig());
    plain.setProgress(0.5, true, 1);
    EXPECT_DOUBLE_EQ(plain.progress(), 0.5);
    clock->advance(1100);
    EXPECT_DOUBLE_EQ(plain.shownProgress(), 0.5);
    EXPECT_EQ(plain.bandColor(), QColor(255, 93, 0));

    KONormalProgressView rotating(QRectF(0, 0, 40, 40), KONormalProgressView::keepWarmConfig());
    EXPECT_DOUBLE_EQ(rotating.progress(), 1.0);
    rotating.setProgress(0.2, true, 1);
    EXPECT_DOUBLE_EQ(rotating.progress(), 1.0);

    // A record left at its defaults draws with the fallback colours.
    KONormalProgressView bare(QRectF(0, 0, 40, 40), KOProgressConfig());
    EXPECT_EQ(bare.innerColor(), QColor(207, 128, 0));
    EXPECT_EQ(bare.bandColor(), QColor(255, 93, 0));
    EXPECT_EQ(bare.trackColor().alpha(), qRound(0.1 * 255));
    EXPECT_FALSE(bare.grab().isNull());

    // The emitter ring with duration 0 jumps.
    KOEmitterCircleProgress big(QRectF(0, 0, 276, 276), KOCookingView::workingRingConfig());
    big.setProgress(0.25, false, 0);
    EXPECT_DOUBLE_EQ(big.shownProgress(), 0.25);
    EXPECT_FALSE(big.grab().isNull());
}

TEST_F(CookingRingsTest, TheSpinTurnsOnceEveryEightSecondsAndFreezes) {
    KONormalProgressView ring(QRectF(0, 0, 40, 40), KONormalProgressView::keepWarmConfig());
    KOSpinLayer* spin = ring.rotateLayer();
    spin->addRotation();
    clock->advance(2000);
    spin->addRotation(); // a second add leaves the running spin alone
    EXPECT_NEAR(spin->angle(), 90, 0.5);
    spin->pause();
    clock->advance(3000);
    EXPECT_NEAR(spin->angle(), 90, 0.5);
    spin->resume();
    clock->advance(2000);
    EXPECT_NEAR(spin->angle(), 180, 0.5);
    spin->removeRotation();
    EXPECT_FALSE(spin->hasRotation());
    EXPECT_EQ(spin->angle(), 0);
}

TEST_F(CookingRingsTest, TheCardsRingsFitThePhone) {
    KOCookingView card;
    EXPECT_EQ(card.preHeatProgressView()->width(), 276);
    EXPECT_DOUBLE_EQ(KOCookingView::preheatRingConfig().progressCircleRadius, 128);
    EXPECT_DOUBLE_EQ(KOCookingView::preheatRingConfig().needleCircleRadius, 138);
    EXPECT_DOUBLE_EQ(card.preHeatProgressView()->inset(), 10);

    const KTPhoneProfile saved = KTPhoneProfile::current();
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone414());
    EXPECT_NEAR(KOCookingView::ringSize(), 304.704, 1e-3);
    EXPECT_DOUBLE_EQ(KOCookingView::preheatRingConfig().progressCircleRadius, 142.5);
    EXPECT_DOUBLE_EQ(KOCookingView::preheatRingConfig().needleCircleRadius, 152.5);
    KTPhoneProfile::setCurrent(saved);

    // Needles hide only on a needle ring.
    card.preHeatProgressView()->updateHiddenNeedleStatus(false);
    EXPECT_FALSE(card.preHeatProgressView()->isNeedleShown());
    card.keepWarmProgressView()->updateHiddenNeedleStatus(false);
    EXPECT_TRUE(card.keepWarmProgressView()->isNeedleShown());
}

// Runs a second of the manual clock in display-sized steps, letting the rings paint in between.
int ringPaintsInOneSecond(std::shared_ptr<KTManualScheduler>& clock, QWidget* ring) {
    TestPaintCounter counter;
    ring->installEventFilter(&counter);
    for (int ms = 0; ms < 1000; ms += 8) {
        clock->advance(8);
        QApplication::processEvents();
    }
    ring->removeEventFilter(&counter);
    return counter.paints;
}

TEST_F(CookingRingsTest, RingsPaintOnTheirOwnFrameClockAndNotWhileHidden) {
    QWidget window;
    window.resize(300, 300);
    auto* particles =
        new KOEmitterCircleProgress(QRectF(0, 0, 276, 276), KOCookingView::preheatRingConfig(), &window);
    auto* sweep =
        new KOEmitterCircleProgress(QRectF(0, 0, 276, 276), KOCookingView::keepWarmRingConfig(), &window);
    sweep->hide();
    window.show();
    QApplication::processEvents();

    // The specks drift at 15 frames a second, however often the band and its colours move in
    // between (a colour ring moves over one second).
    particles->setProgress(0.5, true, 1.5);
    const int specks = ringPaintsInOneSecond(clock, particles);
    EXPECT_GE(specks, 10);
    EXPECT_LE(specks, 16);
    EXPECT_NEAR(particles->shownProgress(), 0.5, 0.01);

    // The sweep turns at 20 frames a second.
    particles->hide();
    sweep->show();
    sweep->rotateLayer()->addRotation(8000);
    QApplication::processEvents();
    const int turns = ringPaintsInOneSecond(clock, sweep);
    EXPECT_GE(turns, 15);
    EXPECT_LE(turns, 21);
    EXPECT_EQ(ringPaintsInOneSecond(clock, particles), 0);

    // A paused spin paints nothing more.
    sweep->rotateLayer()->pause();
    QApplication::processEvents();
    EXPECT_EQ(ringPaintsInOneSecond(clock, sweep), 0);
}

// The largest difference of any channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 255;
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            most = std::max(
                {most, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                 std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
    return most;
}

// A band that moved frame by frame (its layers brought up to date a wedge at a time) ends up
// drawn as a ring that was given its value at once, whatever the stretch it moved over.
TEST_F(CookingRingsTest, ABandMovedFrameByFrameLooksLikeOneDrawnAtItsValue) {
    struct Move {
        KOProgressConfig config;
        double from, to;
    };
    const QList<Move> moves{{KOCookingView::workingRingConfig(), 0.0, 0.3},
                            {KOCookingView::workingRingConfig(), 0.7, 0.55},
                            {KOCookingView::workingRingConfig(), 0.12, 0.9},
                            {KOCookingView::preheatRingConfig(), 0.05, 0.35}};
    for (const Move& move : moves) {
        SCOPED_TRACE(move.to);
        QWidget window;
        window.resize(560, 280);
        auto* moved = new KOEmitterCircleProgress(QRectF(0, 0, 276, 276), move.config, &window);
        auto* direct = new KOEmitterCircleProgress(QRectF(280, 0, 276, 276), move.config, &window);
        window.show();
        moved->setProgress(move.from, false, 0);
        clock->advance(1100);
        moved->grab();
        moved->setProgress(move.to, true, 1.5);
        for (int ms = 0; ms < 1600; ms += 16) {
            clock->advance(16);
            moved->grab();
        }
        ASSERT_DOUBLE_EQ(moved->shownProgress(), move.to);

        direct->setProgress(move.to, false, 0);
        // A colour ring takes a second to arrive whatever it is asked.
        clock->advance(1100);
        ASSERT_DOUBLE_EQ(direct->shownProgress(), move.to);
        // Both at the same moment, so the specks stand in the same places.
        EXPECT_LE(largestDifference(moved->grab().toImage(), direct->grab().toImage()), 2);
    }
}

// A frame of the specks or of the sweep repaints only the part that moves; what the window shows
// after many frames is the ring painted whole at that moment.
TEST_F(CookingRingsTest, FramesThatRepaintPartOfTheRingLeaveNothingBehind) {
    // The specks' frames come every 67 ms, the sweep's every 50: the clock stops on a frame, so
    // the last frame painted shows the moment the whole ring is painted at.
    const QList<QPair<KOProgressConfig, int>> rings{{KOCookingView::workingRingConfig(), 67},
                                                    {KOCookingView::keepWarmRingConfig(), 50}};
    for (const auto& [config, frameMs] : rings) {
        SCOPED_TRACE(config.isShowNeedle ? "specks" : "sweep");
        QWidget window;
        window.resize(276, 276);
        auto* ring = new KOEmitterCircleProgress(QRectF(0, 0, 276, 276), config, &window);
        window.show();
        ring->setProgress(0.6, false, 0);
        QApplication::processEvents();
        if (!config.isShowNeedle)
            ring->rotateLayer()->addRotation(8000);
        for (int frame = 0; frame < 60; ++frame) {
            clock->advance(frameMs);
            QApplication::processEvents();
        }
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        ASSERT_EQ(shown.size(), QSize(276, 276));
        EXPECT_LE(largestDifference(shown, ring->grab().toImage()), 2);
    }
}

} // namespace
