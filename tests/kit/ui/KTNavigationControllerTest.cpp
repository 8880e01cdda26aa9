/*
 * Drives a navigation controller through pushes, pops, stack replacements, custom transitions and
 * back swipes, and compares the lifecycle calls its pages write to a shared journal. The journal
 * keeps growing, so tests clear it before the step they want to look at. Animated steps stay open
 * until the manual clock moves on or settle() runs, which lets a test look at the middle of a
 * transition. Removed pages are deleted late, so flushDeletes() has to come before a check that
 * one is gone. The recording animator and the press counters stand in for real animations and real
 * page content.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTAnimatedTransitioning.h"
#include "KTAnimator.h"
#include "KTNavigationBar.h"
#include "KTNavigationController.h"
#include "KTTransitionContext.h"
#include "KTWindow.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <functional>

namespace {

TEST_F(NavigationFixture, PushAndPopSendLifecycleCallsInOrder) {
    // Both passes use the same stack, so the first has to end with the root alone for the second
    // to start from the same place.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        journal.clear();
        auto* b = page("B");
        nav->pushViewController(b, animated);
        if (animated) {
            // Only the "will" calls until the slide is over.
            EXPECT_EQ(journal, QStringList({"B:viewDidLoad", "A:viewWillDisappear", "B:viewWillAppear"}));
            EXPECT_TRUE(nav->isTransitioning());
            settle();
        }
        // Both "will" calls come before both "did" calls, the leaving page first in each pair. The
        // order is the same with and without animation.
        EXPECT_EQ(journal, QStringList({"B:viewDidLoad", "A:viewWillDisappear", "B:viewWillAppear",
                                        "A:viewDidDisappear", "B:viewDidAppear"}));
        EXPECT_EQ(nav->topViewController(), b);
        EXPECT_TRUE(b->view()->isVisible());
        EXPECT_FALSE(root->view()->isVisible());

        journal.clear();
        // The controller deletes the popped page itself. The guarded pointer still compares equal
        // to b right after the pop and turns null once the deletes have run.
        QPointer<KTViewController> popped = nav->popViewController(animated);
        EXPECT_EQ(popped, b);
        settle();
        // A's view was loaded before, so coming back brings no second viewDidLoad.
        EXPECT_EQ(journal, QStringList({"B:viewWillDisappear", "A:viewWillAppear", "B:viewDidDisappear",
                                        "A:viewDidAppear"}));
        flushDeletes();
        EXPECT_TRUE(popped.isNull());
        EXPECT_EQ(nav->viewControllers(), QList<KTViewController*>{root});
    }
}

TEST_F(NavigationFixture, PopToSkipsThePagesInBetween) {
    auto* b = page("B");
    auto* c = page("C");
    auto* d = page("D");
    nav->setViewControllers({root, b, c, d}, false);
    journal.clear();

    const auto gone = nav->popToViewController(b, true);
    // The result lists the removed pages from the bottom up, without the page popped to.
    EXPECT_EQ(gone, (QList<KTViewController*>{c, d}));
    settle();
    // C was never on screen and hears nothing.
    EXPECT_EQ(journal, QStringList({"B:viewDidLoad", "D:viewWillDisappear", "B:viewWillAppear",
                                    "D:viewDidDisappear", "B:viewDidAppear"}));

    journal.clear();
    // Root, B and E make three pages, the count that must still stand after the pop that finds no
    // match.
    nav->pushViewController(page("E"), false);
    nav->popToViewControllerOfClass("KTNavigationController", false); // no such page: nothing
    EXPECT_EQ(nav->viewControllers().size(), 3);
    nav->popToRootViewController(false);
    EXPECT_EQ(nav->viewControllers(), QList<KTViewController*>{root});
    EXPECT_TRUE(root->view()->isVisible());
}

TEST_F(NavigationFixture, OperationsDuringATransitionRunInOrderAfterIt) {
    auto* b = page("B");
    nav->pushViewController(b, true);
    nav->pushViewController(page("C"), true);
    nav->popViewController(true);
    // Root and B: the push of C and the pop wait for the running transition.
    EXPECT_EQ(nav->viewControllers().size(), 2);
    // One settle for each of the three animated operations, as the next starts only after the one
    // before.
    settle();
    settle();
    settle();
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->viewControllers(), (QList<KTViewController*>{root, b}));
    // C appears fully and then leaves, so the waiting push and pop were both carried out and did
    // not just cancel out.
    EXPECT_EQ(callsOf(journal, "C"), QStringList({"viewDidLoad", "viewWillAppear", "viewDidAppear",
                                                  "viewWillDisappear", "viewDidDisappear"}));
    EXPECT_EQ(b->appearanceState(), KTViewController::Appeared);
}

TEST_F(NavigationFixture, ReplacingTheStackKeepsSharedPagesAndDeletesTheRest) {
    auto* b = page("B");
    auto* c = page("C");
    nav->setViewControllers({root, b, c}, false);
    // The guard has to be taken while C is still alive; afterwards the plain pointer could not be
    // tested.
    QPointer<KTViewController> cGuard(c);
    auto* d = page("D");
    // Root is in both lists and stays, while B and C are missing from the new one and go.
    nav->setViewControllers({root, d}, false);
    flushDeletes();
    EXPECT_TRUE(cGuard.isNull());
    EXPECT_EQ(nav->topViewController(), d);
    EXPECT_EQ(d->navigationController(), nav);
    EXPECT_EQ(d->appearanceState(), KTViewController::Appeared);
}

TEST_F(NavigationFixture, BarShowsTopItemBackButtonAndPerPageHiding) {
    auto* bar = nav->navigationBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->titleText(), QStringLiteral("A"));
    EXPECT_FALSE(bar->backButton()->isVisible());
    // A visible bar takes its height from the top of the page; a hidden one leaves the page the
    // controller's whole view, as checked for B below.
    EXPECT_EQ(root->view()->geometry().top(), KTNavigationBar::preferredHeight());

    auto* b = page("B");
    b->setPrefersNavigationBarHidden(true);
    nav->pushViewController(b, false);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(b->view()->geometry(), nav->view()->rect());

    auto* c = page("C");
    // C did not ask for a hidden bar, so B's wish must not outlast B's time on top.
    nav->pushViewController(c, false);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->backButton()->isVisible());
    bar->backButton()->click();
    settle();
    EXPECT_EQ(nav->topViewController(), b);
}

// Records what a custom animator is given and finishes when told.
class RecordingAnimator : public KTAnimatedTransitioning {
public:
    // Holding the context lets the test finish or cancel the transition after animateTransition()
    // has returned.
    std::shared_ptr<KTTransitionContext> ctx;
    qint64 transitionDuration(const KTTransitionContext&) const override { return 300; }
    // Sets up the views but never completes, so the transition stays open until the test ends it
    // through ctx.
    void animateTransition(const std::shared_ptr<KTTransitionContext>& c) override {
        ctx = c;
        c->addToViewToContainer();
        snapshot = c->snapshotView(c->fromView());
    }
    void animationEnded(bool completed) override { ended.append(completed); }
    QWidget* snapshot = nullptr;
    QList<bool> ended;
};

class HookedNavigation : public KTNavigationController {
public:
    using KTNavigationController::KTNavigationController;
    std::shared_ptr<RecordingAnimator> animator = std::make_shared<RecordingAnimator>();
    QList<Operation> asked;
    QStringList shown;

protected:
    // The same animator serves every operation, so its ctx is that of the latest transition.
    std::shared_ptr<KTAnimatedTransitioning> animationControllerForOperation(Operation op, KTViewController*,
                                                                             KTViewController*) override {
        asked.append(op);
        return animator;
    }
    void willShowViewController(KTViewController* vc, bool) override { shown.append(vc->title()); }
};

TEST(NavigationHook, CustomAnimatorGetsContextAndMayCancel) {
    // This test has no fixture, so it installs the manual clock itself, before the window and
    // pages are made, and removes it at the end.
    auto clock = KTManualScheduler::installNew();
    QStringList journal;
    KTWindow window;
    auto* a = new RecordingPage(QStringLiteral("A"), &journal);
    auto* nav = new HookedNavigation(a);
    window.setRootViewController(nav);
    window.show();
    auto* b = new RecordingPage(QStringLiteral("B"), &journal);
    nav->pushViewController(b, true);

    // The context is there without moving the clock: the push calls the animator before it
    // returns.
    auto ctx = nav->animator->ctx;
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->operation(), KTTransitionContext::OperationPush);
    EXPECT_EQ(ctx->fromViewController(), a);
    EXPECT_EQ(ctx->toViewController(), b);
    EXPECT_EQ(ctx->toView()->parentWidget(), ctx->containerView());
    ASSERT_NE(nav->animator->snapshot, nullptr);
    EXPECT_EQ(nav->animator->snapshot->size(), a->view()->size());
    EXPECT_TRUE(nav->isTransitioning());
    delete nav->animator->snapshot;

    ctx->completeTransition(true);
    ctx->completeTransition(false); // a second call is ignored
    EXPECT_EQ(nav->animator->ended, QList<bool>{true});
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(nav->shown, QStringList{"B"});

    // A cancelled pop leaves the stack and the shown page as they were.
    journal.clear();
    nav->popViewController(true);
    ctx = nav->animator->ctx;
    ctx->cancelTransition();
    // Cancelling does not end the transition; it still has to be completed, here with false
    // because the context says it was cancelled.
    ctx->completeTransition(!ctx->transitionWasCancelled());
    EXPECT_EQ(nav->viewControllers(), (QList<KTViewController*>{a, b}));
    EXPECT_EQ(b->appearanceState(), KTViewController::Appeared);
    EXPECT_EQ(a->appearanceState(), KTViewController::Disappeared);
    EXPECT_TRUE(b->view()->isVisible());
    // B is told it will disappear, then that it appears again. It gets no viewDidDisappear, since
    // it never left.
    EXPECT_EQ(callsOf(journal, "B"), QStringList({"viewWillDisappear", "viewWillAppear", "viewDidAppear"}));
    // Two entries, one push and one pop: going back after the cancel asks for no further animator.
    EXPECT_EQ(nav->asked, (QList<KTNavigationController::Operation>{KTNavigationController::OperationPush,
                                                                    KTNavigationController::OperationPop}));
    KTScheduler::install(nullptr);
}

TEST_F(NavigationFixture, BackSwipeFromTheLeftEdgePopsOrSnapsBack) {
    auto* b = page("B");
    nav->pushViewController(b, false);
    journal.clear();
    Finger finger(window.get());

    // Let go slowly before half way: B stays, A disappears again.
    finger.drag({4, 400}, {120, 405}, 8, clock.get(), 100);
    settle();
    EXPECT_EQ(nav->topViewController(), b);
    // Both pages turn round: each hears the opposite "will" call before a "did" call ends the
    // swipe.
    EXPECT_EQ(journal, QStringList({"B:viewWillDisappear", "A:viewWillAppear", "A:viewWillDisappear",
                                    "B:viewWillAppear", "A:viewDidDisappear", "B:viewDidAppear"}));
    EXPECT_EQ(b->view()->geometry().left(), 0);

    // Not from the edge: nothing.
    finger.drag({100, 400}, {330, 400}, 8, clock.get());
    settle();
    EXPECT_EQ(nav->topViewController(), b);

    // Page opted out.
    b->setBackSwipeEnabled(false);
    // This drag starts at the edge and goes far across, so only the page's own setting can stop
    // it.
    finger.drag({4, 400}, {330, 400}, 8, clock.get());
    settle();
    EXPECT_EQ(nav->topViewController(), b);

    b->setBackSwipeEnabled(true);
    journal.clear();
    finger.press({4, 400});
    finger.move({60, 400});
    // The finger went down at 4, so at 200 the page should stand 196 to the right.
    finger.move({200, 400});
    // The page follows the finger.
    EXPECT_NEAR(b->view()->geometry().left(), 196, 2);
    finger.move({300, 400});
    finger.release({300, 400});
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(journal, QStringList({"B:viewWillDisappear", "A:viewWillAppear", "B:viewDidDisappear",
                                    "A:viewDidAppear"}));
}

// Counts the presses and releases that reach it.
class PressCounter : public QWidget {
public:
    explicit PressCounter(QWidget* parent) : QWidget(parent) {}
    int presses = 0;
    int releases = 0;

protected:
    // The base handler is not called, so the press stays accepted here and does not travel on to
    // the parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// The counter is a child of the page's view, so it moves and is deleted with it. Its size is read
// once and does not follow later changes of the page.
PressCounter* coverWithCounter(KTViewController* page) {
    auto* counter = new PressCounter(page->view());
    counter->setGeometry(page->view()->rect());
    counter->show();
    return counter;
}

// While the pages move, on their own or settling after a back swipe, a press on them goes
// nowhere; once they stand, whether the move finished or was called off, presses reach them
// again. Presses elsewhere (another window, an overlay on the window) and the release of a held
// press are never held back.
TEST_F(NavigationFixture, PressesOnThePagesAreHeldWhileThePagesMove) {
    const QPoint spot(187, 400);
    PressCounter* onRoot = coverWithCounter(root);
    // The moves below capture these by reference, so each start() uses the page made for its own
    // round.
    KTViewController* b = nullptr;
    PressCounter* onB = nullptr;
    Finger finger(window.get());
    // What is under the finger, taken by a tap.
    auto tapCounts = [&](PressCounter* expected) {
        // The counter on the root lives through all the rounds, so the difference is what counts,
        // not the total.
        const int before = expected->presses;
        QWidget* hit = window->childAt(spot);
        // Without this check a tap that landed on some other widget would look like a press held
        // back.
        EXPECT_TRUE(hit == expected || expected->isAncestorOf(hit));
        finger.tap(spot);
        return expected->presses - before;
    };

    struct Move {
        const char* name;
        std::function<void()> start;
        bool bStandsAfter; // B standing afterwards, else A
    };
    const Move moves[] = {
        {"animated push", [&] { nav->pushViewController(b, true); }, true},
        {"animated pop",
         [&] {
             // B is put in place without animation, so the pop is the one transition running.
             nav->pushViewController(b, false);
             nav->popViewController(true);
         },
         false},
        {"back swipe settling into the pop",
         [&] {
             nav->pushViewController(b, false);
             finger.press({4, 400});
             finger.move({60, 400});
             finger.move({200, 400});
             finger.release({200, 400});
         },
         false},
        {"back swipe let go early, settling back",
         [&] {
             nav->pushViewController(b, false);
             finger.press({4, 400});
             finger.move({40, 400});
             // The pauses make the swipe slow: 56 points in 600 ms, short and without a flick, so
             // letting go sends the page back.
             clock->advance(300);
             finger.move({60, 400});
             clock->advance(300);
             finger.release({60, 400});
         },
         true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        b = page("B");
        onB = coverWithCounter(b);
        m.start();
        // A small step, enough to have the pages moving but not to finish; the assertion on
        // isTransitioning() below depends on it.
        clock->advance(40);
        // Whichever page is under the finger as they move.
        auto* under = dynamic_cast<PressCounter*>(window->childAt(spot));
        ASSERT_TRUE(under == onB || under == onRoot);
        ASSERT_TRUE(nav->isTransitioning());
        ASSERT_TRUE(under->isVisible());
        const int releases = under->releases;
        EXPECT_EQ(tapCounts(under), 0) << "a press on a moving page";
        // The release of a press held back still reaches the widget under the finger.
        EXPECT_EQ(under->releases, releases + 1);

        // Another window and an overlay on this one take presses meanwhile.
        QWidget other;
        other.resize(100, 100);
        auto* elsewhere = new PressCounter(&other);
        elsewhere->resize(100, 100);
        other.show();
        // A finger belongs to one window, so the second window needs its own.
        Finger otherFinger(&other);
        otherFinger.tap({50, 50});
        EXPECT_EQ(elsewhere->presses, 1);
        auto* overlay = new PressCounter(nullptr);
        window->addOverlay(overlay, KTWindow::OverlayKeepGeometry);
        overlay->setGeometry(0, 0, 100, 100);
        overlay->show();
        overlay->raise();
        // The point lies inside the overlay's 100 by 100 square, with the moving pages beneath it.
        finger.tap({50, 50});
        EXPECT_EQ(overlay->presses, 1);
        window->removeOverlay(overlay);
        flushDeletes();

        settle();
        ASSERT_FALSE(nav->isTransitioning());
        EXPECT_EQ(tapCounts(m.bStandsAfter ? onB : onRoot), 1) << "a press once the pages stand";
        // Takes B away after the rounds that leave it standing, so the next one starts from the
        // root. After a pop b may already be deleted, so it is compared but not used.
        if (nav->topViewController() == b)
            nav->popViewController(false);
        settle();
        flushDeletes();
    }
}

} // namespace
