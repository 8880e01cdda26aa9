/*
 * Presents pages over the fixture's navigation and checks the order of their appearance calls,
 * which controller counts as the presenter, and that dismissed pages are destroyed. The recording
 * pages write into one shared journal, so the order between two pages is checked as well, and a
 * test clears it before a phase it wants to see alone. Animated steps end only when the test moves
 * the clock or, with a custom animator, completes the transition context itself.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTAnimatedTransitioning.h"
#include "KTNavigationController.h"
#include "KTTransitionContext.h"
#include "KTWindow.h"

namespace {

using ModalFixture = NavigationFixture;

TEST_F(ModalFixture, FullScreenPresentAndDismissLifecycle) {
    auto* m = new RecordingPage(QStringLiteral("M"), &journal);
    bool presented = false;
    root->presentViewController(m, true, [&] { presented = true; });
    // The call itself loads M and sends the "will" half to both pages; the "did" half and the
    // completion wait for the clock.
    EXPECT_EQ(journal, QStringList({"M:viewDidLoad", "M:viewWillAppear", "A:viewWillDisappear"}));
    EXPECT_FALSE(presented);
    clock->advance(1000);
    EXPECT_TRUE(presented);
    EXPECT_EQ(journal, QStringList({"M:viewDidLoad", "M:viewWillAppear", "A:viewWillDisappear",
                                    "M:viewDidAppear", "A:viewDidDisappear"}));
    // Presented from the outermost container.
    EXPECT_EQ(m->presentingViewController(), nav);
    EXPECT_EQ(nav->presentedViewController(), m);
    EXPECT_EQ(m->view()->geometry(), QRect(QPoint(0, 0), window->size()));

    journal.clear();
    // The raw pointer m would dangle after the dismissal, so the guard is what tells whether the
    // page was deleted.
    QPointer<KTViewController> guard(m);
    bool dismissed = false;
    m->dismissViewController(true, [&] { dismissed = true; });
    clock->advance(1000);
    EXPECT_TRUE(dismissed);
    // M is told first on the way out, as it was on the way in.
    EXPECT_EQ(journal, QStringList({"M:viewWillDisappear", "A:viewWillAppear", "M:viewDidDisappear",
                                    "A:viewDidAppear"}));
    // The page is deleted through the event loop, so pending deletions must run before the guard
    // is read.
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ModalFixture, CardLeavesThePageBelowAloneAndSitsUnderOverlays) {
    auto* overlay = new QWidget;
    window->addOverlay(overlay);
    auto* m = new RecordingPage(QStringLiteral("M"), &journal);
    m->setModalPresentationStyle(KTModalPresentationCard);
    root->presentViewController(m, false);
    // A gets no calls under a card, and without animation both halves for M arrive within the
    // call.
    EXPECT_EQ(journal, QStringList({"M:viewDidLoad", "M:viewWillAppear", "M:viewDidAppear"}));
    EXPECT_GT(m->view()->geometry().top(), 0);
    // The overlay was added before M was presented, so it does not owe its place on top to the
    // order of adding.
    EXPECT_EQ(window->childAt(200, 400), overlay);
    overlay->hide();
    EXPECT_EQ(window->childAt(200, 400), m->view());
    // Five pixels down is above the card's top edge, where the dimming widget takes the hit.
    EXPECT_EQ(window->childAt(200, 5)->objectName(), QStringLiteral("kt_modalDim"));

    // A page inside a presented navigation dismisses the whole presentation.
    journal.clear();
    auto* inner = new RecordingPage(QStringLiteral("I"), &journal);
    auto* modalNav = new KTNavigationController(inner);
    m->presentViewController(modalNav, false);
    // M is itself presented and so becomes the presenter, whereas root's request went up to the
    // navigation around it.
    EXPECT_EQ(modalNav->presentingViewController(), m);
    inner->dismissViewController(false);
    EXPECT_EQ(m->presentedViewController(), nullptr);
    EXPECT_EQ(callsOf(journal, "I").last(), QStringLiteral("viewDidDisappear"));
    // Only the topmost presentation goes: M, one level down, stays on screen.
    EXPECT_EQ(m->appearanceState(), KTViewController::Appeared);
}

// Serves as delegate and animator at once. Its animation moves nothing and only keeps the context,
// so the test can look at the state in mid-transition and choose when it ends.
class Delegate : public KTViewControllerTransitioningDelegate, public KTAnimatedTransitioning {
public:
    std::shared_ptr<KTTransitionContext> ctx;
    int presentedAsked = 0, dismissedAsked = 0;
    // Both hooks hand this out as the animator, so it has to be set before the page is presented.
    std::shared_ptr<KTAnimatedTransitioning> self;
    std::shared_ptr<KTAnimatedTransitioning> animationControllerForPresented(KTViewController*,
                                                                             KTViewController*) override {
        ++presentedAsked;
        return self;
    }
    std::shared_ptr<KTAnimatedTransitioning> animationControllerForDismissed(KTViewController*) override {
        ++dismissedAsked;
        return self;
    }
    qint64 transitionDuration(const KTTransitionContext&) const override { return 300; }
    void animateTransition(const std::shared_ptr<KTTransitionContext>& c) override {
        // A dismissal replaces the context of the presentation before it, so ctx is the latest
        // transition.
        ctx = c;
        // On dismissal the page below is still in place, so there is no view to add.
        if (c->operation() == KTTransitionContext::OperationPresent)
            c->addToViewToContainer();
    }
};

TEST_F(ModalFixture, CustomTransitionHookDrivesPresentAndDismiss) {
    auto delegate = std::make_shared<Delegate>();
    delegate->self = std::shared_ptr<KTAnimatedTransitioning>(delegate, delegate.get());
    auto* m = new RecordingPage(QStringLiteral("M"), &journal);
    m->setModalPresentationStyle(KTModalPresentationCustom);
    m->setTransitioningDelegate(delegate.get());
    root->presentViewController(m, true);
    // Set without moving the clock: the animator is called within presentViewController. The lines
    // below dereference it, hence the assertion.
    ASSERT_TRUE(delegate->ctx);
    EXPECT_EQ(delegate->presentedAsked, 1);
    EXPECT_EQ(delegate->ctx->operation(), KTTransitionContext::OperationPresent);
    EXPECT_EQ(delegate->ctx->finalFrame(m), QRect(QPoint(0, 0), window->size()));
    EXPECT_TRUE(m->isBeingPresented());
    // Custom presentations leave the page below on screen.
    delegate->ctx->completeTransition(true);
    EXPECT_FALSE(m->isBeingPresented());
    EXPECT_EQ(root->appearanceState(), KTViewController::Appeared);
    EXPECT_EQ(m->appearanceState(), KTViewController::Appeared);

    m->dismissViewController(true);
    EXPECT_EQ(delegate->dismissedAsked, 1);
    EXPECT_EQ(delegate->ctx->operation(), KTTransitionContext::OperationDismiss);
    EXPECT_EQ(delegate->ctx->fromViewController(), m);
    // The dismissal stays half done until the context is completed, whatever duration the animator
    // reports.
    EXPECT_EQ(m->appearanceState(), KTViewController::Disappearing);
    delegate->ctx->completeTransition(true);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ModalFixture, ReplacingTheRootTakesItsPresentationsAlong) {
    auto* m = new RecordingPage(QStringLiteral("M"), &journal);
    root->presentViewController(m, false);
    QPointer<KTViewController> guard(m);
    // A's own disappearance was journalled while M was presented; clearing here leaves just the
    // calls caused by the new root.
    journal.clear();
    window->setRootViewController(new RecordingPage(QStringLiteral("R"), &journal));
    EXPECT_EQ(callsOf(journal, "M"), QStringList({"viewWillDisappear", "viewDidDisappear"}));
    // A stayed covered by M to the end: it never comes back on screen.
    EXPECT_TRUE(callsOf(journal, "A").isEmpty());
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    // The guard covers the page alone; this looks for the container widget that could stay behind
    // in the window.
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("kt_modalContainer")).size(), 0);
}

} // namespace
