/*
 * Runs page transitions step by step on the manual clock: a zoom between two pages of a navigation
 * stack, and a card that grows into a presented page and shrinks back. Small test pages supply the
 * source frames and write callbacks into a shared journal, so their order can be compared as a
 * list. ZoomNavigation and CardListPage keep the animators they hand out, which lets a test reach
 * the context and cancel halfway. After the end, effects, helper views and appearance states must
 * be back in order.
 */
#include <QLabel>
#include <QMouseEvent>

#include "KTBlurView.h"
#include "KTBoxView.h"
#include "KTNavigationController.h"
#include "KTPresentationController.h"
#include "KTView.h"
#include "OverlayFixture.h"
#include "widgets/KOCardModalTranstionAnimator.h"
#include "widgets/KOCardPresentTranstionAnimating.h"
#include "widgets/KOView.h"
#include "widgets/KOZoomTransitionAnimator.h"

namespace {

// A page of the zoom: its source view is a fresh copy placed at sourceFrame.
class ZoomPage : public KTViewController, public KOZoomTransitionAnimating, public KOZoomTransitionDelegate {
public:
    ZoomPage(QString name, QStringList* journal, QRectF sourceFrame, std::optional<double> radius)
        : m_name(std::move(name)), m_journal(journal), m_frame(sourceFrame), m_radius(radius) {}
    QWidget* transitionSourceView() override {
        if (ownSource)
            return ownSource;
        // Built anew on each call and without a parent, so the animator has to place it and later
        // remove it. lastSource watches it without owning it and turns null once it is deleted.
        auto* v = new KTBoxView;
        v->setBackgroundColor(QColor(0xFF, 0x7A, 0x2F));
        lastSource = v;
        return v;
    }
    QRectF transitionSourceViewFrameInCornerView(QWidget*) override { return m_frame; }
    QColor transitionSourceMaskColor() override { return QColor(0xF7, 0xF7, 0xF7); }
    std::optional<double> transitionSourceViewCornerRadius() override { return m_radius; }
    std::optional<double> transitionSourceViewScaleProgress() override { return scaleProgress; }
    void zoomTransitionAnimatorWillBeginTransition(KOZoomTransitionAnimator*, bool flag) override {
        m_journal->append(QStringLiteral("will %1 %2").arg(m_name).arg(flag));
    }
    // The flag is logged as 1 for a completed transition and 0 for a cancelled one, as the pop
    // test expects.
    void zoomTransitionAnimatorDidCompleteTransition(KOZoomTransitionAnimator*, bool flag) override {
        m_journal->append(QStringLiteral("did %1 %2").arg(m_name).arg(flag));
    }
    // Left empty, the page reports no scale of its own; the pop test sets 0.8 to act as a back
    // gesture that has already shrunk the page.
    std::optional<double> scaleProgress;
    QPointer<QWidget> lastSource;
    // When set, the page answers with a view of its own instead of a copy.
    QPointer<QWidget> ownSource;

protected:
    void loadView() override {
        auto* root = new QWidget;
        auto* content = new QLabel(m_name, root);
        content->setGeometry(0, 0, 375, 700);
        setView(root);
    }

private:
    QString m_name;
    QStringList* m_journal;
    QRectF m_frame;
    std::optional<double> m_radius;
};

class ZoomNavigation : public KTNavigationController {
public:
    using KTNavigationController::KTNavigationController;
    // Kept here so that the animator and its context can still be used after the push or pop call
    // has returned.
    std::shared_ptr<KOZoomTransitionAnimator> last;

protected:
    std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForOperation(Operation op, KTViewController* from, KTViewController* to) override {
        last = KOZoomTransitionAnimator::animatorForOperation(op == OperationPush, from, to);
        return last;
    }
};

class ZoomTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        list = new ZoomPage(QStringLiteral("list"), &journal, QRectF(20, 120, 160, 200), 12.0);
        detail = new ZoomPage(QStringLiteral("detail"), &journal, QRectF(0, 0, 375, 768), std::nullopt);
        nav = new ZoomNavigation(list);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        clock->advance(0);
    }
    QStringList journal;
    ZoomPage* list = nullptr;
    ZoomPage* detail = nullptr;
    ZoomNavigation* nav = nullptr;
};

// Counts what a transition may leave behind: visible blur and box views directly in the container.
// Hidden ones are not counted, since they may only be waiting for deletion.
int leftovers(QWidget* container) {
    int n = 0;
    for (QWidget* w : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && (qobject_cast<KTBlurView*>(w) || qobject_cast<KTBoxView*>(w)))
            ++n;
    return n;
}

} // namespace

TEST_F(ZoomTest, PushGrowsOutOfTheSourceAndCompletesInTime) {
    nav->pushViewController(detail, true);
    ASSERT_NE(nav->last, nullptr);
    EXPECT_TRUE(nav->last->goingForward());
    EXPECT_EQ(nav->last->transitionDuration(*nav->last->transitionContext()), 300);
    // The page being left is told first, then the one arriving, and the did callbacks keep that
    // order. A pop turns the roles round.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("will list 1"), QStringLiteral("will detail 1")}));
    QWidget* page = detail->view();
    // Starts on the source: drawn scaled down onto it, clipped with the source's corners.
    const QTransform start = KOView::transform(page);
    // For a page 375 wide this is about 0.427. The page is still fully transparent, so at the
    // start it is the source view that is seen.
    EXPECT_NEAR(start.m11(), 160.0 / page->width(), 1e-6);
    EXPECT_NEAR(KTView::alpha(page), 0.0, 1e-9);
    QPointer<QWidget> source = list->lastSource;
    ASSERT_FALSE(source.isNull());
    EXPECT_EQ(source->geometry(), QRect(20, 120, 160, 200));

    clock->advance(150);
    EXPECT_GT(KTView::alpha(page), 0.0);
    EXPECT_DOUBLE_EQ(KOView::transform(source).dy(), 0.0); // high on the page: grows in place
    // At 290 ms the push is not over, although the stack already names the new page as its top;
    // 310 ms is past the 300 ms duration.
    clock->advance(140);
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_TRUE(nav->isTransitioning());
    clock->advance(20);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(journal.mid(2), (QStringList{QStringLiteral("did list 1"), QStringLiteral("did detail 1")}));
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_TRUE(page->isVisible());
    // The source copy may be deleted at once or later by a posted event, so being gone and being
    // hidden both count as cleaned up.
    EXPECT_TRUE(source.isNull() || source->isHidden());
    EXPECT_EQ(leftovers(page->parentWidget()), 0);
    EXPECT_EQ(detail->appearanceState(), KTViewController::Appeared);
    EXPECT_EQ(list->appearanceState(), KTViewController::Disappeared);
}

TEST_F(ZoomTest, SourceNearTheBottomMovesUpWhileGrowing) {
    // This source spans y 740 to 800, against 120 to 320 in the test above. From there it has to
    // rise while it grows, which shows as a negative dy.
    auto* low = new ZoomPage(QStringLiteral("low"), &journal, QRectF(20, 740, 160, 60), 12.0);
    nav->setViewControllers({low}, false);
    clock->advance(0);
    nav->pushViewController(detail, true);
    QPointer<QWidget> source = low->lastSource;
    clock->advance(150);
    ASSERT_FALSE(source.isNull());
    EXPECT_LT(KOView::transform(source).dy(), 0.0);
    clock->advance(200);
    EXPECT_EQ(nav->topViewController(), detail);
}

TEST_F(ZoomTest, PopShrinksBackAndACancelledPopLeavesBothPagesAsTheyWere) {
    nav->pushViewController(detail, false);
    clock->advance(0);
    journal.clear();
    const QRect detailFrame = detail->view()->geometry();
    detail->scaleProgress = 0.8;

    nav->popViewController(true);
    ASSERT_NE(nav->last, nullptr);
    EXPECT_FALSE(nav->last->goingForward());
    // Starts from the scale the back gesture left it at.
    EXPECT_NEAR(KOView::transform(detail->view()).m11(), 0.8, 1e-9);
    clock->advance(120);
    // The cancel comes at 120 ms, and 200 ms more run past the 300 ms duration, by which time both
    // pages must have had their did callback with 0.
    nav->last->transitionContext()->cancelTransition();
    clock->advance(200);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("will detail 1"), QStringLiteral("will list 1"),
                                    QStringLiteral("did detail 0"), QStringLiteral("did list 0")}));
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->viewControllers(), (QList<KTViewController*>{list, detail}));
    EXPECT_TRUE(detail->view()->isVisible());
    EXPECT_EQ(detail->view()->geometry(), detailFrame);
    EXPECT_EQ(detail->view()->graphicsEffect(), nullptr);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(list->view()->graphicsEffect(), nullptr);
    EXPECT_EQ(detail->appearanceState(), KTViewController::Appeared);
    EXPECT_EQ(leftovers(detail->view()->parentWidget()), 0);

    // The same pop carried through.
    journal.clear();
    detail->scaleProgress.reset();
    // The popped controller is destroyed once the deferred deletions have run, so detail must not
    // be used after that; this guard is what can still be asked about it.
    QPointer<KTViewController> leaving(detail);
    nav->popViewController(true);
    clock->advance(310);
    flushDeletes();
    EXPECT_EQ(nav->viewControllers(), QList<KTViewController*>{list});
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_EQ(journal.last(), QStringLiteral("did list 1"));
    EXPECT_TRUE(leaving.isNull());
}

TEST_F(ZoomTest, AViewThatLivesInAPageStaysInItThroughPushAndPop) {
    // A list that answers with its own tile rather than a copy.
    auto* tile = new KTBoxView(list->view()->findChild<QLabel*>());
    tile->setGeometry(20, 120, 160, 200);
    tile->show();
    list->ownSource = tile;
    QPointer<QWidget> guard(tile);
    QWidget* home = tile->parentWidget();

    // Each zoom runs its whole course; the tile is where it was after both.
    for (const bool push : {true, false}) {
        SCOPED_TRACE(push ? "push" : "pop");
        if (push)
            nav->pushViewController(detail, true);
        else
            nav->popViewController(true);
        clock->advance(0);
        clock->advance(350);
        // Pending deletions are carried out in both rounds, so a tile passed to deleteLater would
        // show up below as a null guard.
        flushDeletes();
        EXPECT_EQ(nav->topViewController(), push ? static_cast<KTViewController*>(detail) : list);
        ASSERT_FALSE(guard.isNull());
        EXPECT_EQ(tile->parentWidget(), home);
        EXPECT_EQ(tile->geometry(), QRect(20, 120, 160, 200));
        EXPECT_FALSE(tile->isHidden());
    }
    EXPECT_TRUE(tile->isVisible());
    EXPECT_EQ(leftovers(list->view()->parentWidget()), 0);
}

TEST_F(ZoomTest, OnlyTwoTakingPartGetTheZoom) {
    KTViewController plain;
    EXPECT_EQ(KOZoomTransitionAnimator::animatorForOperation(true, list, &plain), nullptr);
    EXPECT_EQ(KOZoomTransitionAnimator::animatorForOperation(false, &plain, list), nullptr);
    EXPECT_NE(KOZoomTransitionAnimator::animatorForOperation(true, list, detail), nullptr);
    // No push took place, so no navigation controller owns the page and the test has to delete it.
    delete detail;
}

namespace {

// Acts both as the transitioning delegate and as the page that holds the card. One animator serves
// the presents from this page, while each dismissal gets a new one that takes over its present
// source, so both directions use the same card frame and the same hide and unhide calls.
class CardListPage : public KTViewController, public KOCardPresentTranstionAnimating {
public:
    explicit CardListPage(QStringList* journal) : m_journal(journal) {
        animator = std::make_shared<KOCardModalTranstionAnimator>();
        animator->setPresentSource(this);
    }
    QRect selectedCellFrameInWindow() override { return QRect(30, 200, 150, 180); }
    void hideSelectedCell() override { m_journal->append(QStringLiteral("list hide")); }
    void unHideSelectedCell() override { m_journal->append(QStringLiteral("list unhide")); }
    std::shared_ptr<KTAnimatedTransitioning> animationControllerForPresented(KTViewController* presented,
                                                                             KTViewController*) override {
        // A page without the card interface gets nullptr and so no card animator. Otherwise the
        // dismiss source is set anew for each present, because the animator outlives a single
        // detail page.
        auto* detail = dynamic_cast<KOCardPresentTranstionAnimating*>(presented);
        if (!detail)
            return nullptr;
        animator->setDismissSource(detail);
        return animator;
    }
    std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForDismissed(KTViewController* dismissed) override;
    std::shared_ptr<KOCardModalTranstionAnimator> animator;
    std::shared_ptr<KOCardModalTranstionAnimator> dismissAnimator;
    int dismissStatus = CardModalStatusDismiss;

private:
    QStringList* m_journal;
};

class CardDetailPage : public KTViewController, public KOCardPresentTranstionAnimating {
public:
    explicit CardDetailPage(QStringList* journal) : m_journal(journal) {}
    QRect selectedCellFrameInWindow() override { return {}; }
    void hideSelectedCell() override { m_journal->append(QStringLiteral("detail hide")); }
    void unHideSelectedCell() override { m_journal->append(QStringLiteral("detail unhide")); }
    QPointer<QObject> presentAnimatorOwner;

private:
    QStringList* m_journal;
};

std::shared_ptr<KTAnimatedTransitioning>
CardListPage::animationControllerForDismissed(KTViewController* dismissed) {
    // What the detail page does: a new animator for this dismissal, back onto the list's card.
    dismissAnimator = std::make_shared<KOCardModalTranstionAnimator>();
    dismissAnimator->setPresentSource(animator->presentSource());
    dismissAnimator->setDismissSource(dynamic_cast<KOCardPresentTranstionAnimating*>(dismissed));
    dismissAnimator->setModalStatus(dismissStatus);
    return dismissAnimator;
}

class CardTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        list = new CardListPage(&journal);
        window->setRootViewController(list);
        clock->advance(0);
    }
    CardDetailPage* presentDetail() {
        auto* detail = new CardDetailPage(&journal);
        // Style and delegate are set before the call that needs them: presenting asks the delegate
        // for the animator.
        detail->setModalPresentationStyle(KTModalPresentationCustom);
        detail->setTransitioningDelegate(list);
        list->presentViewController(detail, true);
        return detail;
    }
    QStringList journal;
    CardListPage* list = nullptr;
};

} // namespace

TEST_F(CardTest, PresentGrowsFromTheTappedCardToFullScreen) {
    CardDetailPage* detail = presentDetail();
    QWidget* page = detail->view();
    EXPECT_EQ(page->geometry(), QRect(30, 200, 150, 180));
    EXPECT_EQ(journal, (QStringList{QStringLiteral("list hide"), QStringLiteral("detail unhide")}));
    QWidget* container = KTPresentationController::containerOf(detail);
    ASSERT_NE(container, nullptr);
    auto* blur = container->findChild<KTBlurView*>();
    ASSERT_NE(blur, nullptr);
    clock->advance(150);
    EXPECT_GT(page->width(), 150);
    EXPECT_LT(page->width(), 375);
    clock->advance(160);
    EXPECT_EQ(page->geometry(), window->rect());
    EXPECT_EQ(page->graphicsEffect(), nullptr); // square corners
    EXPECT_NEAR(KTView::alpha(blur), 1.0, 1e-9);
    // The veil is known only by its black colour, so the box views directly in the container are
    // searched for it; at its end state it has an alpha of a tenth.
    bool veilFound = false;
    for (auto* box : container->findChildren<KTBoxView*>(QString(), Qt::FindDirectChildrenOnly))
        if (box->backgroundColor() == QColor(Qt::black)) {
            veilFound = true;
            EXPECT_NEAR(KTView::alpha(box), 0.1, 1e-9);
        }
    EXPECT_TRUE(veilFound);
    EXPECT_EQ(detail->appearanceState(), KTViewController::Appeared);
    EXPECT_EQ(list->presentedViewController(), detail);
}

TEST_F(CardTest, DismissShrinksOntoTheCardThenFadesAndShowsTheCardAgain) {
    // Status 2 must run just as CardModalStatusDismiss does, with the same steps and times.
    for (const int status : {int(CardModalStatusDismiss), 2}) {
        SCOPED_TRACE(status);
        list->dismissStatus = status;
        CardDetailPage* detail = presentDetail();
        clock->advance(310);
        journal.clear();
        QPointer<CardDetailPage> guard(detail);
        QWidget* page = detail->view();
        QPointer<QWidget> container = KTPresentationController::containerOf(detail);
        detail->dismissViewController(true);
        EXPECT_EQ(journal, QStringList{QStringLiteral("detail hide")});
        // The dismissal has two stages: 300 ms to shrink to the card's size, then 100 ms to fade.
        // The list's card is shown again at the change from one to the other, not before.
        clock->advance(290);
        EXPECT_EQ(journal, QStringList{QStringLiteral("detail hide")}); // the card stays hidden
        clock->advance(10);
        EXPECT_EQ(journal, (QStringList{QStringLiteral("detail hide"), QStringLiteral("list unhide")}));
        EXPECT_EQ(page->width(), 150);
        EXPECT_EQ(page->height(), 180);
        EXPECT_EQ(page->y(), 200);
        // Size and y match the card, but the page ends centred across the window and not at the
        // card's x of 30. In a window 375 wide that is 112.5, which a whole number cannot hold,
        // hence the tolerance of 1.
        EXPECT_NEAR(page->x() + page->width() / 2.0, window->width() / 2.0, 1.0);
        ASSERT_FALSE(container.isNull());
        // While the page fades, presses already pass through the container, although the page is
        // still alive.
        EXPECT_TRUE(container->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_FALSE(guard.isNull());
        clock->advance(100);
        flushDeletes();
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(list->presentedViewController(), nullptr);
    }
}

TEST_F(CardTest, CancelledPresentLeavesTheListAsItWas) {
    CardDetailPage* detail = presentDetail();
    QPointer<CardDetailPage> guard(detail);
    clock->advance(100);
    list->animator->transitionContext()->cancelTransition();
    clock->advance(250);
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(list->presentedViewController(), nullptr);
    EXPECT_EQ(list->appearanceState(), KTViewController::Appeared);
}

TEST_F(ZoomTest, AViewFindsThePageThatHostsIt) {
    nav->pushViewController(detail, false);
    clock->advance(0);
    auto* label = detail->view()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The label is nested below the page's root view, so its page is found through its parents; a
    // widget outside of a page gives null.
    EXPECT_EQ(KOView::viewController(label), detail);
    EXPECT_EQ(KOView::viewController(list->view()), list);
    QWidget loose;
    EXPECT_EQ(KOView::viewController(&loose), nullptr);
}

namespace {

// One finger on the window: the press goes to the deepest widget under the point, the moves
// and the release to the one that took it.
void edgeDrag(QWidget* window, QPoint from, QPoint to, KTManualScheduler* clock) {
    // Looked up once at the press and then kept. childAt gives null where no child lies, and then
    // the window itself takes the events.
    QWidget* receiver = window->childAt(from);
    if (!receiver)
        receiver = window;
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        // Mapped afresh for each event, because the receiver may itself move with the page during
        // the drag while the finger's path is given in window coordinates.
        const QPointF local = receiver->mapFrom(window, QPointF(pos));
        QMouseEvent e(type, local, receiver->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(receiver, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i) {
        clock->advance(40);
        // Multiplying before dividing keeps the rounding from adding up: dividing first would turn
        // 85 / 8 into 11, and the eighth step from 5 would end at 93 and not at 90.
        send(QEvent::MouseMove, from + (to - from) * i / 8, Qt::LeftButton);
    }
    clock->advance(200); // slow at the end: no fling
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

TEST_F(ZoomTest, ABackSwipeLetGoEarlyLeavesBothPagesAsTheyWere) {
    nav->pushViewController(detail, false);
    clock->advance(0);
    journal.clear();
    const QRect detailFrame = detail->view()->geometry();
    // The finger travels 85 points, less than half of a 375 wide window, so the pop is taken back;
    // the later swipe covers 295 points and is past half.
    edgeDrag(window.get(), QPoint(5, 400), QPoint(90, 400), clock.get());
    clock->advance(1000);
    EXPECT_EQ(nav->viewControllers(), (QList<KTViewController*>{list, detail}));
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_TRUE(detail->view()->isVisible());
    EXPECT_EQ(detail->view()->geometry(), detailFrame);
    EXPECT_EQ(detail->view()->graphicsEffect(), nullptr);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(detail->appearanceState(), KTViewController::Appeared);
    EXPECT_EQ(list->appearanceState(), KTViewController::Disappeared);
    EXPECT_EQ(leftovers(detail->view()->parentWidget()), 0);

    // Carried past half the width, the same swipe pops.
    edgeDrag(window.get(), QPoint(5, 400), QPoint(300, 400), clock.get());
    clock->advance(1000);
    EXPECT_EQ(nav->viewControllers(), QList<KTViewController*>{list});
    EXPECT_TRUE(list->view()->isVisible());
}
