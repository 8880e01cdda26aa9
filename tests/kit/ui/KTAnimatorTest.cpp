#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTAnimator.h"
#include "KTBoxView.h"
#include "KTView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <cstddef>
#include <new>

namespace {

class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
};

TEST_F(AnimatorFixture, CompletionRunsExactlyOnceAlsoWhenReplacedStoppedOrOrphaned) {
    QWidget w;
    w.setGeometry(0, 0, 100, 100);
    QList<bool> first, second;
    KTAnimator::geometry(&w, QRect(0, 0, 200, 100), 300, KTTiming::linear(),
                         [&](bool f) { first.append(f); });
    clock->advance(150);
    EXPECT_NEAR(w.width(), 150, 2);
    // Same widget, same quantity: the first stops where it is.
    KTAnimator::geometry(&w, QRect(0, 0, 50, 100), 300, KTTiming::linear(),
                         [&](bool f) { second.append(f); });
    EXPECT_EQ(first, QList<bool>{false});
    clock->advance(1000);
    EXPECT_EQ(first, QList<bool>{false});
    EXPECT_EQ(second, QList<bool>{true});
    EXPECT_EQ(w.width(), 50);

    // Another quantity of the same widget runs alongside.
    int alphaDone = 0, geometryDone = 0;
    KTAnimator::alpha(&w, 0.2, 200, {}, [&](bool) { ++alphaDone; });
    auto handle = KTAnimator::geometry(&w, QRect(0, 0, 80, 80), 200, {}, [&](bool) { ++geometryDone; });
    handle.stop();
    handle.stop();
    handle.finish();
    clock->advance(300);
    EXPECT_EQ(alphaDone, 1);
    EXPECT_EQ(geometryDone, 1);
    EXPECT_DOUBLE_EQ(KTView::alpha(&w), 0.2);

    // The owner goes away mid-way: completion once, with false, and no step on the dead widget.
    auto* doomed = new QWidget;
    QList<bool> doomedDone;
    KTAnimator::alpha(doomed, 0, 300, {}, [&](bool f) { doomedDone.append(f); });
    clock->advance(50);
    delete doomed;
    clock->advance(500);
    EXPECT_EQ(doomedDone, QList<bool>{false});
    EXPECT_EQ(KTAnimator::runningCount(), 0);
}

TEST_F(AnimatorFixture, ZeroDurationAndDelay) {
    double v = -1;
    int done = 0;
    KTAnimator::value(
        nullptr, {}, 0, 10, 0, {}, [&](double x) { v = x; }, [&](bool f) { done += f ? 1 : 100; });
    EXPECT_EQ(v, 10);
    EXPECT_EQ(done, 1);

    v = -1;
    KTAnimator::value(
        nullptr, {}, 0, 10, 100, KTTiming::linear(), [&](double x) { v = x; }, {}, 200);
    clock->advance(160);
    EXPECT_EQ(v, -1);
    clock->advance(100);
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 10);
    clock->advance(200);
    EXPECT_EQ(v, 10);
}

TEST(Timing, CurvesStartAndEndInPlaceAndSpringsOvershootOnlyWhenUnderdamped) {
    for (auto t : {KTTiming::linear(), KTTiming::easeIn(), KTTiming::easeOut(), KTTiming::easeInOut(),
                   KTTiming::spring(0.5, 0), KTTiming::spring(1.0, 0), KTTiming::spring(0.7, 5)}) {
        SCOPED_TRACE(int(t.curve));
        EXPECT_NEAR(t.value(0, 500), 0, 1e-9);
        EXPECT_NEAR(t.value(1, 500), 1, 1e-9);
    }
    EXPECT_LT(KTTiming::easeIn().value(0.5), 0.5);
    EXPECT_GT(KTTiming::easeOut().value(0.5), 0.5);
    double maxUnder = 0, maxCritical = 0;
    for (int i = 0; i <= 100; ++i) {
        maxUnder = std::max(maxUnder, KTTiming::spring(0.3).value(i / 100.0, 600));
        maxCritical = std::max(maxCritical, KTTiming::spring(1.0).value(i / 100.0, 600));
    }
    EXPECT_GT(maxUnder, 1.05);
    EXPECT_LE(maxCritical, 1.0 + 1e-9);
    // An initial velocity pushes the start forward.
    EXPECT_GT(KTTiming::spring(1.0, 10).value(0.05, 600), KTTiming::spring(1.0, 0).value(0.05, 600));
}

TEST_F(AnimatorFixture, AlphaBelowOneKeepsChildrenWorkingAndOpaqueDropsTheEffect) {
    QWidget parent;
    auto* child = new QLabel(QStringLiteral("child"), &parent);
    parent.resize(100, 40);
    parent.show();
    KTView::setAlpha(&parent, 0.5);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(parent.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(parent.grab().isNull());
    KTView::setAlpha(&parent, 1.0);
    EXPECT_EQ(parent.graphicsEffect(), nullptr);
}

// A widget at alpha 0 with an opaque filling inside (a list waiting for its data) leaves its place
// on the screen to what lies under it: the picture there is the window's, not what was on the
// screen before; a press there still reaches it; once it shows again it covers its place.
TEST_F(AnimatorFixture, AnInvisibleWidgetLeavesItsPlaceToWhatLiesUnderAndStillTakesPresses) {
    auto filled = [](QWidget* w, QColor colour) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    QWidget window;
    window.resize(80, 80);
    filled(&window, Qt::green);
    auto* before = new QWidget(&window); // what the screen held before, e.g. the page before
    before->setGeometry(window.rect());
    filled(before, Qt::red);
    auto* list = new QWidget(&window);
    list->setGeometry(10, 10, 60, 60);
    auto* filling = new QWidget(list);
    filling->setGeometry(list->rect());
    filled(filling, Qt::blue);
    KTView::setAlpha(list, 0.0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    auto screenAt = [&](QPoint p) {
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        return shot.pixelColor(p * shot.devicePixelRatio());
    };
    ASSERT_EQ(screenAt(QPoint(40, 40)), QColor(Qt::red));

    before->hide();
    QApplication::processEvents();
    EXPECT_EQ(screenAt(QPoint(40, 40)), QColor(Qt::green));
    EXPECT_EQ(screenAt(QPoint(5, 5)), QColor(Qt::green));
    EXPECT_EQ(window.childAt(40, 40), filling);

    KTView::setAlpha(list, 1.0);
    QApplication::processEvents();
    EXPECT_EQ(screenAt(QPoint(40, 40)), QColor(Qt::blue));
    EXPECT_EQ(window.childAt(40, 40), filling);
    EXPECT_TRUE(list->mask().isEmpty());
    EXPECT_FALSE(list->testAttribute(Qt::WA_MouseNoMask));

    KTView::setAlpha(list, 0.0);
    QApplication::processEvents();
    EXPECT_EQ(screenAt(QPoint(40, 40)), QColor(Qt::green));
    EXPECT_EQ(window.childAt(40, 40), filling);

    // A shape the widget gives itself meanwhile (rounded corners after a resize) stays its own.
    const QRegion shape(0, 0, 30, 30);
    list->setMask(shape);
    KTView::setAlpha(list, 1.0);
    EXPECT_EQ(list->mask(), shape);
    EXPECT_EQ(window.childAt(20, 20), filling);
    EXPECT_EQ(window.childAt(60, 60), nullptr); // the window itself
}

TEST_F(AnimatorFixture, TransformAndColourInterpolate) {
    QWidget w;
    KTAnimator::transform(&w, QTransform::fromScale(3, 3), 100, KTTiming::linear());
    KTAnimator::backgroundColor(&w, QColor(255, 0, 0), 100, KTTiming::linear());
    clock->advance(48);
    const QTransform mid = KTView::transform(&w);
    EXPECT_GT(mid.m11(), 1.5);
    EXPECT_LT(mid.m11(), 2.5);
    clock->advance(100);
    EXPECT_EQ(KTView::transform(&w), QTransform::fromScale(3, 3));
    EXPECT_EQ(KTView::backgroundColor(&w), QColor(255, 0, 0));
}

TEST_F(AnimatorFixture, ABoxPaintsTheViewsBackgroundColourInsideItsCorners) {
    KTBoxView box;
    box.resize(60, 40);
    box.setCornerRadius(12);
    KTAnimator::backgroundColor(&box, QColor(255, 0, 0), 100, KTTiming::linear());
    clock->advance(120);
    EXPECT_EQ(box.backgroundColor(), QColor(255, 0, 0));
    EXPECT_FALSE(box.autoFillBackground()); // the box fills it, not Qt's square fill
    const QImage picture = box.grab().toImage();
    const qreal dpr = picture.devicePixelRatio();
    EXPECT_EQ(picture.pixelColor(QPoint(30, 20) * dpr), QColor(255, 0, 0));
    EXPECT_NE(picture.pixelColor(QPoint(0, 0)), QColor(255, 0, 0));

    QWidget plain;
    KTView::setBackgroundColor(&plain, QColor(0, 0, 255));
    EXPECT_TRUE(plain.autoFillBackground());
    EXPECT_EQ(KTView::backgroundColor(&plain), QColor(0, 0, 255));
}

TEST_F(AnimatorFixture, DisplayLinkTicksEveryFrameUntilStoppedOrGone) {
    int ticks = 0;
    qint64 total = 0;
    auto* link = new KTDisplayLink([&](qint64, qint64 since) {
        ++ticks;
        total += since;
    });
    link->start();
    clock->advance(160);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(total, 160);
    link->stop();
    clock->advance(160);
    EXPECT_EQ(ticks, 10);
    link->start();
    clock->advance(32);
    EXPECT_EQ(ticks, 12);
    delete link;
    clock->advance(160);
    EXPECT_EQ(ticks, 12);
}

TEST(AnimatorClock, AClockMadeWhereAGoneOneLivedGetsFramesOfItsOwn) {
    // Each test's clock may be made where the previous one lived. Both are made in one buffer
    // here, so the new clock has the gone one's address for certain.
    alignas(KTManualScheduler) std::byte storage[sizeof(KTManualScheduler)];
    const auto destroyInPlace = [](KTManualScheduler* s) { s->~KTManualScheduler(); };
    // Whatever fails, no scheduler in the buffer outlives this test.
    struct Uninstall {
        ~Uninstall() { KTScheduler::install(nullptr); }
    } uninstall;

    KTScheduler::install(std::shared_ptr<KTManualScheduler>(new (storage) KTManualScheduler, destroyInPlace));
    // Left running when its clock goes, as a test that ends mid-animation leaves it.
    KTDisplayLink left([](qint64, qint64) {});
    left.start();
    KTScheduler::install(nullptr);

    auto* clock = new (storage) KTManualScheduler;
    KTScheduler::install(std::shared_ptr<KTManualScheduler>(clock, destroyInPlace));
    QList<double> values;
    bool finished = false;
    KTAnimator::value(
        nullptr, {}, 0, 100, 160, KTTiming::linear(), [&](double v) { values.append(v); },
        [&](bool f) { finished = f; });
    clock->advance(80);
    ASSERT_EQ(values.size(), 5);
    EXPECT_NEAR(values.first(), 10, 1e-9);
    EXPECT_NEAR(values.last(), 50, 1e-9);
    clock->advance(80);
    EXPECT_EQ(values.size(), 10);
    EXPECT_EQ(values.last(), 100);
    EXPECT_TRUE(finished);
    left.stop();
}

} // namespace
