#include "cooking/KOCookingView.h"
#include "cooking/KOEmitterCircleProgress.h"
#include "cooking/KONormalProgressView.h"

#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "widgets/KOColor.h"

#include "TestPaintCounter.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <functional>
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

// Emitted particles, keyed by where they were born (no two share a place), for following one
// particle from one moment to the next.
QMap<QPair<double, double>, KOParticleEmitter::Particle>
byOrigin(const QList<KOParticleEmitter::Particle>& particles) {
    QMap<QPair<double, double>, KOParticleEmitter::Particle> out;
    for (const KOParticleEmitter::Particle& p : particles)
        out.insert({p.origin.x(), p.origin.y()}, p);
    return out;
}

TEST_F(CookingRingsTest, TheEmitterBearsEightyParticlesASecondForThreeSecondsEach) {
    const double R = 128;
    const KOParticleEmitter emitter(R, clock->now());
    const qint64 start = clock->now();

    // Every particle born in the first second is still alive: 80 a second, the first at once.
    EXPECT_EQ(emitter.particlesAt(start + 1000).size(), 81);
    // At steady state the count is the birth rate times the life (3.0 ± 0.1 s).
    for (qint64 at : {10000, 20000, 60000}) {
        const qsizetype count = emitter.particlesAt(start + at).size();
        EXPECT_GE(count, 232) << at;
        EXPECT_LE(count, 248) << at;
    }

    const QList<KOParticleEmitter::Particle> now = emitter.particlesAt(start + 20000);
    double speeds = 0, slowest = 100, fastest = 0;
    // How far from straight left the headings reach, downwards and upwards.
    double widestDown = 0, widestUp = 0;
    int quadrants[4] = {0, 0, 0, 0};
    for (const KOParticleEmitter::Particle& p : now) {
        // Born on the circle's outline, and flying in a straight line since.
        EXPECT_NEAR(std::hypot(p.origin.x(), p.origin.y()), R, 1e-9);
        EXPECT_NEAR(p.position.x(), p.origin.x() + p.velocity.x() * p.age, 1e-9);
        EXPECT_NEAR(p.position.y(), p.origin.y() + p.velocity.y() * p.age, 1e-9);
        // 20 ± 20 points a second, to the left in a cone a quarter of pi wide: an eighth either way.
        const double speed = std::hypot(p.velocity.x(), p.velocity.y());
        EXPECT_LE(speed, 40 + 1e-9);
        speeds += speed;
        slowest = qMin(slowest, speed);
        fastest = qMax(fastest, speed);
        if (speed > 0.5) {
            const double heading = std::atan2(p.velocity.y(), p.velocity.x());
            EXPECT_GE(std::abs(heading), 7 * M_PI / 8 - 1e-9) << heading;
            double& widest = heading > 0 ? widestDown : widestUp;
            widest = qMax(widest, M_PI - std::abs(heading));
        }
        EXPECT_GE(p.age, 0);
        EXPECT_LT(p.age, p.lifetime);
        EXPECT_GE(p.lifetime, 2.9 - 1e-9);
        EXPECT_LE(p.lifetime, 3.1 + 1e-9);
        // Scale 0.25 ± 0.2 losing 0.1 a second, alpha 1 ± 0.2 losing 0.35 a second, within 0 and 1.
        EXPECT_LE(p.scale, qMax(0.0, 0.45 - 0.1 * p.age) + 1e-9);
        EXPECT_GE(p.scale, qMax(0.0, 0.05 - 0.1 * p.age) - 1e-9);
        EXPECT_LE(p.alpha, qMin(1.0, 1.2 - 0.35 * p.age) + 1e-9);
        EXPECT_GE(p.alpha, qMax(0.0, 0.8 - 0.35 * p.age) - 1e-9);
        ++quadrants[(p.origin.x() >= 0 ? 0 : 1) + (p.origin.y() >= 0 ? 0 : 2)];
    }
    EXPECT_NEAR(speeds / now.size(), 20, 2.5);
    EXPECT_LT(slowest, 3);
    EXPECT_GT(fastest, 37);
    // The cone is filled to both its edges.
    EXPECT_GT(widestDown, M_PI / 8 - 0.02);
    EXPECT_GT(widestUp, M_PI / 8 - 0.02);
    // From all round the outline.
    for (int q : quadrants)
        EXPECT_GT(q, now.size() / 8);

    // Half a second on, each particle has flown on, shrunk by 0.05 and faded by 0.175.
    const auto before = byOrigin(now);
    const auto after = byOrigin(emitter.particlesAt(start + 20500));
    int followed = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            continue;
        const KOParticleEmitter::Particle& was = before.value(it.key());
        const KOParticleEmitter::Particle& is = it.value();
        ++followed;
        EXPECT_NEAR(is.age - was.age, 0.5, 1e-9);
        EXPECT_NEAR(is.position.x() - was.position.x(), was.velocity.x() * 0.5, 1e-9);
        if (is.scale > 0) {
            EXPECT_NEAR(was.scale - is.scale, 0.05, 1e-9);
        }
        if (was.alpha < 1 && is.alpha > 0) {
            EXPECT_NEAR(was.alpha - is.alpha, 0.175, 1e-9);
        }
    }
    EXPECT_GT(followed, 180);

    // The same start and seed give the same particles; another seed others.
    const KOParticleEmitter again(R, start);
    EXPECT_EQ(byOrigin(again.particlesAt(start + 20000)).keys(), before.keys());
    const KOParticleEmitter other(R, start, KOParticleEmitter::Cell(), 7);
    EXPECT_NE(byOrigin(other.particlesAt(start + 20000)).keys(), before.keys());
}

// Counts the particles a grab of a 276-point ring shows clearly (dots of 1.5 points or more at
// half alpha or more, inside the band's inner edge, at an angle from the top, in degrees, that
// inSight accepts) and how many of them are lit in the particle colour, whose green (0x55) stands
// above the glows' (0x1c and 0x16 at half alpha).
void countLitParticles(const KOEmitterCircleProgress& ring, const QImage& image, qint64 now,
                       const std::function<bool(double)>& inSight, int& shown, int& lit) {
    const QPointF centre(138, 138);
    for (const KOParticleEmitter::Particle& p : ring.emitter().particlesAt(now)) {
        const double r = std::hypot(p.position.x(), p.position.y());
        if (p.scale < 0.15 || p.alpha < 0.5 || r > 112 || r < 10)
            continue;
        if (!inSight(std::atan2(p.position.x(), -p.position.y()) * 180 / M_PI))
            continue;
        ++shown;
        const QPoint place = (centre + p.position).toPoint();
        int green = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                green = qMax(green, qGreen(image.pixel(place + QPoint(dx, dy))));
        lit += green >= 20 ? 1 : 0;
    }
}

// The ring shows its particles in the particle colour inside the revealed sector, and nothing
// outside it.
TEST_F(CookingRingsTest, TheRingShowsItsParticlesOnlyInsideTheSector) {
    KOEmitterCircleProgress ring(QRectF(0, 0, 276, 276), KOCookingView::workingRingConfig());
    ring.setProgress(0.25, false, 0);
    // Particles fly from the band's outer edge.
    EXPECT_DOUBLE_EQ(ring.emitter().radius(), 128);
    const QPointF centre(138, 138);
    int lit = 0, shown = 0, stray = 0;
    // Several moments, for enough particles that stand clear inside the band.
    for (int moment = 0; moment < 8; ++moment) {
        clock->advance(moment == 0 ? 5000 : 700);
        const QImage image = ring.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        countLitParticles(
            ring, image, clock->now(), [](double at) { return at >= 5 && at <= 85; }, shown, lit);
        // Inside the band and outside the quarter shown, all is the card's black.
        for (int y = 0; y < 276; ++y)
            for (int x = 0; x < 276; ++x) {
                const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
                const double at = std::atan2(d.x(), -d.y()) * 180 / M_PI;
                if (std::hypot(d.x(), d.y()) < 110 && (at < -2 || at > 92))
                    stray += image.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
            }
    }
    EXPECT_GE(shown, 3);
    EXPECT_EQ(lit, shown);
    EXPECT_EQ(stray, 0);
}

// A gradient ring shows the whole ring under its sweep: the glows on either side of the band
// and the particles in the particle colour all round.
TEST_F(CookingRingsTest, TheGradientRingShowsItsGlowsAndParticlesAllRound) {
    KOEmitterCircleProgress ring(QRectF(0, 0, 276, 276), KOCookingView::keepWarmRingConfig());
    EXPECT_DOUBLE_EQ(ring.emitter().radius(), 128);
    const QPointF centre(138, 138);
    int lit = 0, shown = 0;
    for (int moment = 0; moment < 4; ++moment) {
        clock->advance(moment == 0 ? 5000 : 700);
        const QImage image = ring.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        countLitParticles(
            ring, image, clock->now(), [](double) { return true; }, shown, lit);
        // The inner glow just inside the band (its inner edge at 116) and the outer glow just
        // beyond it (128), in their reds, at each quarter.
        for (const QPoint& way : {QPoint(0, -1), QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0)}) {
            for (int r : {113, 130}) {
                const QRgb pixel = image.pixel((centre + QPointF(way) * r).toPoint());
                EXPECT_GT(qRed(pixel), 40) << way.x() << "," << way.y() << " at " << r;
                EXPECT_LT(qGreen(pixel), 20) << way.x() << "," << way.y() << " at " << r;
            }
        }
    }
    EXPECT_GE(shown, 10);
    EXPECT_EQ(lit, shown);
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

    // A paused spin stands still; the particles under it fly on, on the same clock.
    sweep->rotateLayer()->pause();
    const double angle = sweep->rotateLayer()->angle();
    QApplication::processEvents();
    EXPECT_LE(ringPaintsInOneSecond(clock, sweep), 21);
    EXPECT_EQ(sweep->rotateLayer()->angle(), angle);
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
