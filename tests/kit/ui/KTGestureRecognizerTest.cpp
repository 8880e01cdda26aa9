/*
 * Checks when tap, pan, long-press and edge-pan recognisers fire, and which states they report, by
 * playing touches on nested widgets. A Finger sends the touches in root coordinates, and each
 * recogniser answers through its handler, which records into locals that the test then compares.
 * Time is driven by the fixture's manual scheduler, so pauses and holds depend on advance() and
 * not on real waiting.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTLongPressGestureRecognizer.h"
#include "KTPanGestureRecognizer.h"
#include "KTScreenEdgePanGestureRecognizer.h"
#include "KTTapGestureRecognizer.h"

#include <QPushButton>

namespace {

// In root coordinates inner covers 50 to 250 both ways and the button 60 to 160 across and 60 to
// 100 down. A touch at (150, 200) therefore hits inner alone, while (80, 80) and (100, 80) hit the
// button.
class GestureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        root.resize(375, 600);
        inner = new QWidget(&root);
        inner->setGeometry(50, 50, 200, 200);
        button = new QPushButton(QStringLiteral("b"), inner);
        button->setGeometry(10, 10, 100, 40);
        root.show();
    }
    // Removes the manual scheduler so that it does not stay installed for the next test.
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget root;
    QWidget* inner = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(GestureFixture, FiveTapRecogniserFiresOnceOnTheFifthTap) {
    int fired = 0;
    auto* tap = new KTTapGestureRecognizer(inner, [&](KTGestureRecognizer* g) {
        EXPECT_EQ(g->state(), KTGestureRecognizer::StateRecognized);
        ++fired;
    });
    tap->setNumberOfTapsRequired(5);
    Finger finger(&root);
    for (int i = 1; i <= 4; ++i) {
        finger.tap({150, 200});
        clock->advance(100);
    }
    EXPECT_EQ(fired, 0);
    finger.tap({150, 200});
    EXPECT_EQ(fired, 1);
    // A sixth tap starts a new row.
    clock->advance(100);
    // It counts as the first of a new row, so nothing fires; a count that ran on past five without
    // starting over could fire here again.
    finger.tap({150, 200});
    EXPECT_EQ(fired, 1);

    // A pause longer than the tap interval starts the count again.
    clock->advance(1000);
    // Three taps, a pause, then four make seven in all, but only the last four belong together.
    // The fifth of that row fires.
    for (int i = 0; i < 3; ++i) {
        finger.tap({150, 200});
        clock->advance(100);
    }
    clock->advance(1000);
    for (int i = 0; i < 4; ++i) {
        finger.tap({150, 200});
        clock->advance(100);
    }
    EXPECT_EQ(fired, 1);
    finger.tap({150, 200});
    EXPECT_EQ(fired, 2);
}

TEST_F(GestureFixture, TapsOnChildWidgetsCountAndSingleTapReportsLocation) {
    QPointF where;
    auto* tap = new KTTapGestureRecognizer(&root, [&](KTGestureRecognizer* g) { where = g->location(); });
    Q_UNUSED(tap);
    Finger finger(&root);
    finger.tap({100, 80}); // on the button inside inner
    // The location is in the coordinates of the widget that holds the recogniser, here root;
    // within the button the same point would be (40, 20).
    EXPECT_EQ(where, QPointF(100, 80));
    // A press that wanders off is no tap.
    where = {};
    finger.drag({20, 400}, {120, 400});
    // where was cleared before the drag, so a null point shows that the handler did not run.
    EXPECT_EQ(where, QPointF());
}

TEST_F(GestureFixture, PanReportsStatesTranslationAndTakesThePressFromTheButton) {
    QList<KTGestureRecognizer::State> states;
    QPointF last;
    auto* pan = new KTPanGestureRecognizer(inner, [&](KTGestureRecognizer* g) {
        states.append(g->state());
        last = static_cast<KTPanGestureRecognizer*>(g)->translation();
    });
    Q_UNUSED(pan);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Finger finger(&root);
    finger.drag({80, 80}, {80, 180}, 5, clock.get());
    ASSERT_GE(states.size(), 3);
    EXPECT_EQ(states.first(), KTGestureRecognizer::StateBegan);
    EXPECT_EQ(states.last(), KTGestureRecognizer::StateEnded);
    // The full 100 points are reported, including the distance covered before the pan was
    // recognised.
    EXPECT_EQ(last, QPointF(0, 100));
    EXPECT_EQ(clicks, 0);
    // Besides not clicking, the button must have let go of the press it received first, or it
    // would stay drawn as held down.
    EXPECT_FALSE(button->isDown());

    // A plain click still reaches the button.
    finger.tap({80, 80});
    EXPECT_EQ(clicks, 1);
}

TEST_F(GestureFixture, LongPressBeginsAfterTheHoldAndFailsWhenMoved) {
    QList<KTGestureRecognizer::State> states;
    new KTLongPressGestureRecognizer(inner, [&](KTGestureRecognizer* g) { states.append(g->state()); });
    Finger finger(&root);
    finger.press({150, 200});
    // The checks at 400 and 600 bracket the hold time, so they pass for any default between the
    // two.
    clock->advance(400);
    EXPECT_TRUE(states.isEmpty());
    clock->advance(200);
    EXPECT_EQ(states, QList<KTGestureRecognizer::State>{KTGestureRecognizer::StateBegan});
    // Once the press has begun, moving no longer cancels it: these 10 points are reported as a
    // change.
    finger.move({160, 200});
    finger.release({160, 200});
    EXPECT_EQ(states, (QList<KTGestureRecognizer::State>{KTGestureRecognizer::StateBegan,
                                                         KTGestureRecognizer::StateChanged,
                                                         KTGestureRecognizer::StateEnded}));
    states.clear();
    finger.press({150, 200});
    // Moving 40 points before the hold is over fails the gesture for good, so the 1000 that follow
    // bring no late start.
    finger.move({190, 200});
    clock->advance(1000);
    finger.release({190, 200});
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(GestureFixture, EdgePanStartsOnlyAtItsEdgeAndAwayFromIt) {
    int began = 0;
    auto* edge = new KTScreenEdgePanGestureRecognizer(
        &root, [&](KTGestureRecognizer* g) { began += g->state() == KTGestureRecognizer::StateBegan; });
    Finger finger(&root);
    struct Case {
        QPoint from, to;
        int expected;
    };
    // One recogniser plays all the cases, so each drag, whether it began or failed, must leave it
    // ready for the next. The third case travels 10 points across but 100 down, and the last
    // starts 5 points from the right side of the 375 wide root.
    const Case cases[] = {
        {{5, 300}, {200, 310}, 1},   // from the edge, rightwards
        {{60, 300}, {260, 300}, 0},  // not from the edge
        {{5, 300}, {15, 400}, 0},    // mostly vertical
        {{370, 300}, {200, 300}, 0}, // the other edge
    };
    for (const auto& c : cases) {
        began = 0;
        finger.drag(c.from, c.to);
        EXPECT_EQ(began, c.expected) << c.from.x() << "," << c.from.y();
    }
    // Changing the edge takes effect on the existing recogniser: the drag that counted 0 in the
    // last case now counts 1, until disabling brings it back to 0.
    edge->edge = KTScreenEdgePanGestureRecognizer::EdgeRight;
    began = 0;
    finger.drag({370, 300}, {200, 300});
    EXPECT_EQ(began, 1);
    edge->setEnabled(false);
    began = 0;
    finger.drag({370, 300}, {200, 300});
    EXPECT_EQ(began, 0);
}

} // namespace
