#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTLottieView.h"
#include "TestPaintCounter.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPaintEvent>
#include <QScreen>
#include <QSet>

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

// The frame shown at frame number f of the 60, as the view holds it.
qint64 lottieFrameKey(KTLottieView& view, int f) {
    view.setCurrentProgress(f / 59.0);
    return view.currentFrameImage().cacheKey();
}

TEST_F(LottieFixture, FrameCacheDrawsEachShownFrameOnceWithinItsLimit) {
    // Room for 20 of the 60 frames at 120 x 120: every third frame is shown, each drawn once.
    view.setFrameCacheLimit(20 * 120 * 120 * 4);
    QMap<int, qint64> firstPass;
    for (int f = 0; f < 60; ++f)
        firstPass.insert(f, lottieFrameKey(view, f));
    for (int f = 0; f < 60; ++f) {
        EXPECT_EQ(firstPass.value(f), firstPass.value(f / 3 * 3)) << f;
        EXPECT_EQ(lottieFrameKey(view, f), firstPass.value(f)) << "drawn again: " << f;
    }
    EXPECT_EQ(QSet<qint64>(firstPass.cbegin(), firstPass.cend()).size(), 20);
    EXPECT_EQ(view.currentFrameImage().size(), QSize(120, 120));

    // Smaller, all 60 fit: every frame is its own, at the new size.
    view.resize(60, 60);
    EXPECT_NE(lottieFrameKey(view, 4), lottieFrameKey(view, 3));
    EXPECT_EQ(lottieFrameKey(view, 4), lottieFrameKey(view, 4));
    EXPECT_EQ(view.currentFrameImage().size(), QSize(60, 60));

    // A limit below one frame keeps only the last frame drawn, as without a cache.
    view.setFrameCacheLimit(1000);
    const qint64 first = lottieFrameKey(view, 0);
    lottieFrameKey(view, 30);
    EXPECT_NE(lottieFrameKey(view, 0), first);
}

TEST_F(LottieFixture, HeldClockNeitherAdvancesNorEndsThePlayUntilReleased) {
    QList<bool> done;
    view.setClockHeld(true);
    view.play([&](bool f) { done.append(f); });
    clock->advance(3000);
    EXPECT_TRUE(view.isPlaying());
    EXPECT_DOUBLE_EQ(view.currentProgress(), 0.0);
    EXPECT_TRUE(done.isEmpty());

    view.setClockHeld(false);
    clock->advance(1000);
    EXPECT_NEAR(view.currentProgress(), 0.5, 0.02);
    // Held midway: it stands there, then goes on to its end.
    view.setClockHeld(true);
    clock->advance(5000);
    EXPECT_NEAR(view.currentProgress(), 0.5, 0.02);
    EXPECT_TRUE(done.isEmpty());
    view.setClockHeld(false);
    clock->advance(1100);
    EXPECT_EQ(done, QList<bool>{true});
    EXPECT_FALSE(view.isPlaying());
}

TEST_F(LottieFixture, ALoopThatKeepsEveryThirdFramePaintsOnlyThose) {
    view.setFrameCacheLimit(20 * 120 * 120 * 4);
    view.setLoops(true);
    view.show();
    QApplication::processEvents();
    TestPaintCounter counter;
    view.installEventFilter(&counter);
    view.play();
    // A second in display-sized steps: 30 frames of the animation, 10 of them shown.
    for (int ms = 0; ms < 1000; ms += 8) {
        clock->advance(8);
        QApplication::processEvents();
    }
    EXPECT_GE(counter.paints, 9);
    EXPECT_LE(counter.paints, 11);
    EXPECT_NEAR(view.currentProgress(), 30 / 59.0, 0.03);
}

// The areas of the paint events of the widgets it is installed on.
class PaintedAreas : public QObject {
public:
    QList<QRect> areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            areas.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// Where two pictures first differ ("" when they are the same).
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first at %1,%2").arg(x).arg(y).toStdString();
    return {};
}

// With kept frames a new frame repaints only the pixels that changed from the frame before (the
// pulse's square), and the window then shows that frame as a whole repaint would, also after the
// view changed size while playing.
TEST_F(LottieFixture, AKeptFrameRepaintsOnlyWhatChangedFromTheFrameBefore) {
    view.setFrameCacheLimit(60 * 120 * 120 * 4);
    view.setBackdropColor(QColor(20, 40, 60));
    view.setLoops(true);
    view.show();
    QApplication::processEvents();
    PaintedAreas painted;
    view.installEventFilter(&painted);
    view.play();
    const auto playFor = [&](int ms) {
        for (int t = 8; t <= ms; t += 8) {
            clock->advance(8);
            QApplication::processEvents();
            if (t % 96 == 0) {
                const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
                ASSERT_EQ(firstDifference(shown.convertToFormat(QImage::Format_RGB32),
                                          view.currentFrameImage().convertToFormat(QImage::Format_RGB32)),
                          "")
                    << view.width() << " wide, " << t << " ms";
            }
        }
    };
    // Two loops: the first draws the frames and finds what changes, the second reuses both.
    playFor(4000);
    ASSERT_GE(painted.areas.size(), 100);
    // The pulse's square grows from 36 to 104 points of the view's 120; only a frame that
    // follows one not yet kept repaints the whole view.
    int partial = 0;
    for (const QRect& area : std::as_const(painted.areas))
        partial += area.width() <= 104 && area.height() <= 104 ? 1 : 0;
    EXPECT_GE(partial, painted.areas.size() * 9 / 10);

    // A new size draws and compares its frames anew.
    view.resize(100, 100);
    QApplication::processEvents();
    playFor(2500);
}

// Over a backdrop colour the view paints opaquely what the transparent frame shows over that
// colour, pixel for pixel, kept or not.
TEST_F(LottieFixture, ABackdropFrameIsTheFrameOverThatColour) {
    const QColor backdrop(20, 40, 60);
    QWidget under;
    under.resize(120, 120);
    QPalette palette = under.palette();
    palette.setColor(QPalette::Window, backdrop);
    under.setPalette(palette);
    under.setAutoFillBackground(true);
    auto* plain = new KTLottieView(&under);
    plain->resize(120, 120);
    ASSERT_TRUE(plain->setAnimationData(pulse(), QStringLiteral("kit_pulse")));
    KTLottieView opaque;
    opaque.resize(120, 120);
    ASSERT_TRUE(opaque.setAnimationData(pulse(), QStringLiteral("kit_pulse")));
    opaque.setBackdropColor(backdrop);
    EXPECT_TRUE(opaque.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(plain->testAttribute(Qt::WA_OpaquePaintEvent));

    for (const qint64 cache : {qint64(0), qint64(20 * 120 * 120 * 4)}) {
        plain->setFrameCacheLimit(cache);
        opaque.setFrameCacheLimit(cache);
        for (const double progress : {0.0, 0.3, 0.5}) {
            plain->setCurrentProgress(progress);
            opaque.setCurrentProgress(progress);
            const QImage expected = under.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown = opaque.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(shown, expected) << cache << " " << progress;
            // The frame is not the backdrop alone, and its corner is the backdrop.
            EXPECT_NE(shown.pixelColor(60, 60), backdrop) << progress;
            EXPECT_EQ(opaque.currentFrameImage().pixelColor(0, 0), backdrop) << progress;
        }
    }
    // Without an animation the backdrop alone.
    KTLottieView empty;
    empty.resize(10, 10);
    empty.setBackdropColor(backdrop);
    EXPECT_EQ(empty.grab().toImage().pixelColor(5, 5), backdrop);
    // A see-through colour is no backdrop: the view stays transparent.
    opaque.setBackdropColor(QColor(20, 40, 60, 128));
    EXPECT_FALSE(opaque.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(opaque.backdropColor().isValid());
}

} // namespace
