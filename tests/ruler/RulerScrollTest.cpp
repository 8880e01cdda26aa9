/*
 * Drives a ruler through drags, flings and raw mouse events and checks where the scale comes to
 * rest, which values the callbacks report and when the haptic tick fires. A manual clock replaces
 * the scheduler, so an animation or fling moves on when a test calls advance(). Touches go to the
 * mask surface, whose offset the scale follows; linesIn() turns the scale's offset into a line
 * number. Many tests call updateRuler() first, which puts the ruler back on its default value and
 * mutes the tick until a touch is taken through hitTest().
 */
#include <gtest/gtest.h>

#include <QTest>

#include "KTManualScheduler.h"
#include "KTView.h"
#include "WDDividingRulerView.h"
#include "WDHapticFeedback.h"
#include "WDScrollSurface.h"

namespace {

// Records the feedback the ruler asks for. The device model and the force touch flag are fixed at
// construction, because the ruler chooses its kind of feedback by what the device reports.
class CountingHaptics : public WDHapticFeedback {
public:
    explicit CountingHaptics(QString model, bool forceTouch = false)
        : m_model(std::move(model)), m_force(forceTouch) {}
    QString deviceModel() const override { return m_model; }
    bool isForceTouchAvailable() const override { return m_force; }
    void selectionChanged() override { ++selections; }
    void playSystemSound(int id) override { sounds.push_back(id); }
    int selections = 0;
    std::vector<int> sounds;

private:
    QString m_model;
    bool m_force;
};

// Pitch 19 (line 1, gap 18) on a 375-wide ruler: 0 ... 100 in steps of 1, every value selectable.
class RulerScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock and the haptics are in place before the first updateRuler(), so nothing that
        // call starts can reach the real ones.
        clock = KTManualScheduler::installNew();
        haptics = std::make_shared<CountingHaptics>(QStringLiteral("iPhone10,3"));
        WDHapticFeedback::install(haptics);
        ruler.resize(375, 160);
        auto& s = ruler.settings();
        s.minValue = 0;
        s.maxValue = 100;
        s.unitValue = 1;
        s.minRealValue = 0;
        s.maxRealValue = 100;
        s.defaultValue = 0;
        s.dividingRulerDidScrollBlock = [this](double v, QPointF) {
            scrolled.push_back(v);
            return QString::number(v);
        };
        s.dividingRulerDidEndScrollingBlock = [this](double v) {
            ended.push_back(v);
            return QString::number(v);
        };
        ruler.updateRuler();
        // Building the scale reports the default value through both callbacks; clearing leaves
        // just what the test itself causes.
        scrolled.clear();
        ended.clear();
    }
    void TearDown() override {
        // Both were installed through static calls and would otherwise still be in place for the
        // next test.
        WDHapticFeedback::install(nullptr);
        KTScheduler::install(nullptr);
    }
    WDScrollSurface* surface() { return ruler.maskScrollView(); }
    // The scale's position in lines under the indicator.
    double linesIn() { return (ruler.collectionView()->contentOffset() + ruler.contentInset()) / 19.0; }
    // Drags the surface so that the indicator moves by `points` along the scale, in steps of one
    // point, without lifting the finger.
    void dragBy(double points) {
        // The content follows the finger, so moving on to higher values means dragging towards
        // smaller x.
        const double dir = points > 0 ? -1 : 1;
        double left = std::abs(points);
        while (left > 0) {
            // The last step is whatever is left: 9.5 * 19 = 180.5 points make 180 whole steps and
            // one of 0.5. Single points keep a drag from jumping over a line, which the tick
            // counts rely on.
            const double step = qMin(1.0, left);
            m_fingerX += dir * step;
            left -= step;
            surface()->moveDrag(m_fingerX);
        }
    }
    void press() {
        // Goes through hitTest() first, as a real touch would, since that is what enables the
        // tick; beginDrag() alone would leave it muted. The finger position may later run far
        // outside the widget, because moveDrag() is called directly.
        ruler.hitTest(QPoint(187, 90));
        m_fingerX = 300;
        surface()->beginDrag(m_fingerX);
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<CountingHaptics> haptics;
    WDDividingRulerView ruler;
    std::vector<double> scrolled, ended;
    double m_fingerX = 0;
};

TEST_F(RulerScrollTest, GeometryOfTheStart) {
    EXPECT_DOUBLE_EQ(ruler.linePitch(), 19);
    // (375 - 1) / 2 = 187 is the space that brings a line of width 1 to the middle. The scale
    // therefore runs from -187 to 1900 - 187 = 1713, while the surface covers the same way as 0 to
    // 1900.
    EXPECT_DOUBLE_EQ(ruler.contentInset(), 187);
    EXPECT_DOUBLE_EQ(ruler.getMinOffset(), -187);
    EXPECT_DOUBLE_EQ(ruler.getMaxOffset(), 100 * 19 - 187);
    EXPECT_DOUBLE_EQ(surface()->maximumOffset(), 100 * 19);
    EXPECT_DOUBLE_EQ(linesIn(), 0);
}

TEST_F(RulerScrollTest, ReleaseSnapsToTheNearestLine) {
    struct SnapCase {
        double pastLine7;
        double settlesOn;
    };
    for (const SnapCase c : {SnapCase{9, 7}, SnapCase{10, 8}}) {
        SCOPED_TRACE(c.pastLine7);
        ruler.updateRuler();
        ended.clear();
        press();
        dragBy(7 * 19 + c.pastLine7);
        surface()->endDrag(); // the finger rested: no fling, settle now
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_DOUBLE_EQ(ended.back(), c.settlesOn);
        // The value and the index are final as soon as the finger lifts; the animation that brings
        // the scale there has yet to run on the clock.
        EXPECT_DOUBLE_EQ(ruler.selectedIndex(), c.settlesOn);
        clock->advance(400);
        EXPECT_NEAR(linesIn(), c.settlesOn, 1e-9);
        EXPECT_EQ(ended.size(), 1u); // the settle animation does not settle again
        EXPECT_DOUBLE_EQ(scrolled.back(), c.settlesOn);
    }
}

TEST_F(RulerScrollTest, EachLineTicksOnceAsItCrosses) {
    ruler.updateRuler();
    press();
    dragBy(9.5 * 19);
    const int before = haptics->selections;
    // From 9.5 to 12.5. hasPlayCount() then holds the line that ticked last, not a number of
    // ticks.
    dragBy(3 * 19); // across 10, 11 and 12
    EXPECT_EQ(haptics->selections - before, 3);
    EXPECT_EQ(ruler.hasPlayCount(), 12);
    dragBy(-1.9 * 19); // back over 12 (already ticked) to 11
    EXPECT_EQ(haptics->selections - before, 4);
    EXPECT_EQ(ruler.hasPlayCount(), 11);
}

TEST_F(RulerScrollTest, ProgrammaticMovesBeforeATouchGiveNoTick) {
    ruler.updateRuler();
    EXPECT_TRUE(ruler.isIgoreStep());
    for (int i = 1; i <= 5; ++i)
        ruler.updateScrollerViewContentOffset(QPointF(i * 19 - 187, 0));
    EXPECT_EQ(haptics->selections, 0);
    // This point is not on the scale's middle, yet a touch there is enough to enable the tick.
    ruler.hitTest(QPoint(10, 10));
    EXPECT_FALSE(ruler.isIgoreStep());
    ruler.updateScrollerViewContentOffset(QPointF(6 * 19 - 187, 0));
    EXPECT_EQ(haptics->selections, 1);
}

TEST_F(RulerScrollTest, DevicesWithoutSelectionFeedback) {
    // With this model and force touch the ruler plays a system sound in place of the selection
    // feedback. With no model name and no force touch it does neither.
    auto noModel = std::make_shared<CountingHaptics>(QStringLiteral("iPhone8,1"), true);
    WDHapticFeedback::install(noModel);
    ruler.deviceShockAction();
    EXPECT_EQ(noModel->selections, 0);
    EXPECT_EQ(noModel->sounds, std::vector<int>{1519});
    auto desktop = std::make_shared<CountingHaptics>(QString(), false);
    WDHapticFeedback::install(desktop);
    ruler.deviceShockAction();
    EXPECT_EQ(desktop->selections, 0);
    EXPECT_TRUE(desktop->sounds.empty());
}

TEST_F(RulerScrollTest, WithoutSnappingValuesKeepTheirFraction) {
    ruler.settings().isShouldAdsorption = false;
    ruler.updateRuler();
    ended.clear();
    press();
    dragBy(12.4 * 19);
    // Compared again after the clock has run, to show that no settle animation moved the scale
    // after the release.
    const double offsetBefore = ruler.collectionView()->contentOffset();
    surface()->endDrag();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(ended.back(), 12.4, 1e-9);
    EXPECT_NEAR(ruler.selectedIndex(), 12.4, 1e-9);
    clock->advance(400);
    EXPECT_DOUBLE_EQ(ruler.collectionView()->contentOffset(), offsetBefore);
}

TEST_F(RulerScrollTest, PastTheEndsReportsStayInRange) {
    for (bool bounces : {false, true}) {
        SCOPED_TRACE(bounces);
        ruler.settings().bounces = bounces;
        ruler.updateRuler();
        scrolled.clear();
        press();
        dragBy(99 * 19);
        const int ticks = haptics->selections;
        dragBy(60);
        if (bounces)
            EXPECT_GT(ruler.collectionView()->contentOffset(), ruler.getMaxOffset());
        else
            EXPECT_DOUBLE_EQ(ruler.collectionView()->contentOffset(), ruler.getMaxOffset());
        EXPECT_LE(*std::max_element(scrolled.begin(), scrolled.end()), 100.0);
        EXPECT_DOUBLE_EQ(scrolled.back(), 100);
        EXPECT_LE(haptics->selections - ticks, 1); // line 100 itself, nothing beyond
        surface()->endDrag();
        clock->advance(1000); // the rubber band pulls back and the ruler settles on the last line
        EXPECT_NEAR(linesIn(), 100, 1e-9);
        EXPECT_DOUBLE_EQ(ended.back(), 100);
    }
}

TEST_F(RulerScrollTest, AFlingSettlesOnceWhenItStops) {
    ruler.updateRuler();
    ended.clear();
    press();
    for (int i = 0; i < 5; ++i) {
        // Time has to pass between the moves for the release to have a speed: 20 points every 10
        // units of the clock. dragBy() moves without advancing the clock, so its releases do not
        // fling.
        clock->advance(10);
        m_fingerX -= 20;
        surface()->moveDrag(m_fingerX);
    }
    surface()->endDrag();
    // A fling reports nothing on release; the end callback waits until the coasting has stopped
    // and the ruler has settled on a line.
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(surface()->isDecelerating());
    const double atRelease = linesIn();
    clock->advance(5000);
    EXPECT_GT(linesIn(), atRelease + 5);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(linesIn(), std::round(linesIn()), 1e-9);
    EXPECT_DOUBLE_EQ(ended.back(), std::round(linesIn()));
}

TEST_F(RulerScrollTest, ARulerAsGoodAsTransparentTakesNoTouches) {
    ruler.settings().fullViewSlide = true;
    ruler.updateRuler();
    QWidget host;
    host.resize(375, 200);
    // Borrows the fixture's ruler as a child. It has to be detached before host goes out of scope,
    // because a QWidget deletes its children and the ruler is a member, not a heap object.
    ruler.setParent(&host);
    host.show();
    // The limit itself is excluded: alpha 0.02 still takes touches, 0.01 does not. A disabled
    // ruler refuses them at full alpha too.
    const struct {
        const char* name;
        double alpha;
        bool enabled;
        bool answers;
    } cases[] = {
        {"opaque", 1.0, true, true},         {"half", 0.5, true, true},   {"faint", 0.02, true, true},
        {"at the limit", 0.01, true, false}, {"clear", 0.0, true, false}, {"disabled", 1.0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ruler.updateRuler(); // ticks off until a touch reaches the ruler
        KTView::setAlpha(&ruler, c.alpha);
        ruler.setEnabled(c.enabled);
        EXPECT_EQ(ruler.hitTest(QPoint(187, 90)), c.answers ? surface() : nullptr);
        EXPECT_EQ(ruler.isIgoreStep(), !c.answers) << "only a touch the ruler takes enables the tick";

        // A drag straight on the surface moves the scale only when the ruler takes touches.
        const double start = linesIn();
        QTest::mousePress(surface(), Qt::LeftButton, {}, QPoint(300, 30));
        // Built by hand so that the event carries the left button as held. It goes 38 points to
        // the left, which is two lines.
        QMouseEvent move(QEvent::MouseMove, QPointF(300 - 19 * 2, 30),
                         surface()->mapToGlobal(QPointF(300 - 19 * 2, 30)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(surface(), &move);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, QPoint(300 - 19 * 2, 30));
        clock->advance(400);
        if (c.answers)
            EXPECT_NEAR(linesIn(), start + 2, 1e-9);
        else
            EXPECT_DOUBLE_EQ(linesIn(), start);
    }
    ruler.setParent(nullptr);
}

TEST_F(RulerScrollTest, FullViewSlideDragsFromTheLabel) {
    ruler.show();
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        // The press at y 30 lands on the ruler itself, not on the surface. With the flag on it is
        // passed on as a drag of 57 points, three lines; with it off nothing moves.
        ruler.settings().fullViewSlide = full;
        ruler.updateRuler();
        const double start = linesIn();
        QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(300, 30));
        QTest::mouseMove(&ruler, QPoint(300 - 19 * 3, 30));
        QMouseEvent move(QEvent::MouseMove, QPointF(300 - 19 * 3, 30), QPointF(), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&ruler, &move);
        QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(300 - 19 * 3, 30));
        clock->advance(400);
        if (full)
            EXPECT_NEAR(linesIn(), start + 3, 1e-9);
        else
            EXPECT_DOUBLE_EQ(linesIn(), start);
    }
}

// Numbers 30 below the large lines leave a strip of the scale that the surface does not cover.
// A touch there is the ruler's like any other: with fullViewSlide it drags the surface (and
// settles), without it the scale moves alone, and a ruler that takes no touches answers nothing.
TEST_F(RulerScrollTest, ADragOnTheScaleBelowTheSurfaceIsAnsweredByTheRuler) {
    QWidget host;
    host.resize(375, 200);
    ruler.setParent(&host);
    ruler.settings().scaleTextLargeLineSpace = 30;
    host.show();
    WDScrollSurface* scale = ruler.collectionView();
    // QRect::bottom() is the last row inside the surface, so + 1 is the first row below it and + 5
    // goes well into the strip. Subtracting the scale's y turns the ruler's coordinate into the
    // scale's own.
    const int stripY = surface()->geometry().bottom() + 1 + 5 - scale->y();
    ASSERT_LT(stripY, scale->height());
    // Fills in the buttons as Qt does for real input: a move has no causing button but the left
    // one held, and a release no longer has it held.
    const auto send = [](QWidget* target, QEvent::Type type, double x, int y) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), button, held, {});
        QApplication::sendEvent(target, &event);
    };
    // When the scale moves alone it still travels the three lines, but no end of scrolling is
    // reported, hence 0 settles.
    const struct {
        const char* name;
        bool fullViewSlide;
        double alpha;
        double moves;
        size_t settles;
    } cases[] = {
        {"whole view slides", true, 1.0, 3, 1},
        {"scale alone", false, 1.0, 3, 0},
        {"as good as transparent, whole view", true, 0.01, 0, 0},
        {"as good as transparent, scale alone", false, 0.01, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ruler.settings().fullViewSlide = c.fullViewSlide;
        ruler.updateRuler();
        KTView::setAlpha(&ruler, c.alpha);
        ended.clear();
        const double start = linesIn();
        send(scale, QEvent::MouseButtonPress, 300, stripY);
        send(scale, QEvent::MouseMove, 300 - 19 * 3, stripY);
        send(scale, QEvent::MouseButtonRelease, 300 - 19 * 3, stripY);
        clock->advance(400);
        EXPECT_NEAR(linesIn(), start + c.moves, 1e-9);
        EXPECT_EQ(ended.size(), c.settles);
        if (c.settles > 0) {
            // After three lines the surface stands at 57 and the scale at 57 - 187 = -130. The
            // check is left out for a scale that moved alone, since the surface did not go with
            // it.
            EXPECT_DOUBLE_EQ(scale->contentOffset(), surface()->contentOffset() + ruler.getMinOffset())
                << "the scale stays in line with the surface";
        }
    }

    // A quick second press comes as a double click: on a ruler that takes no touches it drags
    // nothing either, on the surface or on the strip.
    for (const bool onSurface : {true, false}) {
        SCOPED_TRACE(onSurface ? "surface" : "strip");
        ruler.settings().fullViewSlide = false;
        ruler.updateRuler();
        KTView::setAlpha(&ruler, 0);
        QWidget* target = onSurface ? static_cast<QWidget*>(surface()) : scale;
        const int y = onSurface ? 30 : stripY;
        const double start = linesIn();
        send(target, QEvent::MouseButtonPress, 300, y);
        send(target, QEvent::MouseButtonRelease, 300, y);
        // Qt sends this event in place of the second press, and QWidget's default handler treats
        // it as a press. Refusing just the plain press would therefore let the following move drag
        // the scale.
        send(target, QEvent::MouseButtonDblClick, 300, y);
        send(target, QEvent::MouseMove, 300 - 19 * 2, y);
        send(target, QEvent::MouseButtonRelease, 300 - 19 * 2, y);
        clock->advance(400);
        EXPECT_DOUBLE_EQ(linesIn(), start);
    }
    // Detaches the ruler before host is destroyed, which would otherwise delete the fixture's
    // member.
    ruler.setParent(nullptr);
}

} // namespace
