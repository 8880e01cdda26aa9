/*
 * Keeps a stack of pages and moves between them, by call or by a swipe from the screen's edge.
 * Push, pop and setViewControllers() change m_stack first and, when another page comes to the top,
 * call transition(), which reaches finishTransition() at once or when the animator completes its
 * context. A swipe runs through beginInteractivePop(), updateInteractivePop() and
 * endInteractivePop(), and leaves m_stack alone until the page has slid away. m_transitioning is
 * the lock they share: while it is set, stack changes wait in m_queue until runQueue() takes them
 * up. Pages that leave the stack are deleted by this controller.
 */
#include "KTNavigationController.h"

#include "KTAnimatedTransitioning.h"
#include "KTAnimator.h"
#include "KTNavigationBar.h"
#include "KTNavigationItem.h"
#include "KTScreenEdgePanGestureRecognizer.h"
#include "KTTabBarController.h"
#include "KTView.h"

#include <QApplication>
#include <algorithm>

namespace {

// While a page moves in or out, presses on the pages go nowhere, as on the phone: a quick second
// tap on what opened a page would otherwise reach the half-shown page under the finger. Only
// presses are held back, so a press made before the move still ends in its own release.
class TransitionTouchGuard : public QObject {
public:
    static constexpr const char* kName = "transitionTouchGuard";

    // The owner is the parent, so a controller destroyed in mid-move takes its guard along. The
    // filter sits on the application because presses go straight to the widgets inside the pages,
    // where a filter on the area alone would not see them.
    TransitionTouchGuard(QWidget* area, QObject* owner) : QObject(owner), m_area(area) {
        setObjectName(QLatin1String(kName));
        qApp->installEventFilter(this);
    }
    // Ends the guard the owner holds, if any.
    static void end(QObject* owner) {
        // The guard is deleted at once, not later, so that presses work again as soon as the move
        // is over. With no guard there is nothing to find, and deleting null does nothing, so this
        // may be called twice.
        delete owner->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }
    ~TransitionTouchGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::TouchBegin)
            return false;
        if (!watched->isWidgetType() || !m_area)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Returning true swallows the press. Widgets outside the area, such as those of another
        // window, still get theirs.
        return widget == m_area || m_area->isAncestorOf(widget);
    }

private:
    QPointer<QWidget> m_area;
};

// The standard slide: the new page comes in from the right while the old one moves a third of
// the way out to the left; a pop runs it backwards.
class SlideAnimator : public KTAnimatedTransitioning {
public:
    qint64 transitionDuration(const KTTransitionContext&) const override {
        return KTNavigationController::SlideDuration;
    }
    // Both pages move at the same time, with the same duration and timing. With a container 390
    // wide, a push brings the new page from x = 390 to 0 while the old one goes from 0 to -130.
    void animateTransition(const std::shared_ptr<KTTransitionContext>& ctx) override {
        QWidget* from = ctx->fromView();
        QWidget* to = ctx->toView();
        const bool push = ctx->operation() == KTTransitionContext::OperationPush;
        const int w = ctx->containerView()->width();
        const QRect toFinal = ctx->finalFrame(ctx->toViewController());
        const QRect fromStart = from->geometry();
        ctx->addToViewToContainer();
        // The callback holds the context weakly: transition() arranges for it to live until it is
        // complete, and if it is gone by then there is nothing left to report.
        std::weak_ptr<KTTransitionContext> weak = ctx;
        auto done = [weak](bool) {
            if (auto c = weak.lock())
                c->completeTransition(!c->transitionWasCancelled());
        };
        const qint64 d = transitionDuration(*ctx);
        const auto timing = KTTiming::easeOut();
        if (push) {
            to->setGeometry(toFinal.translated(w, 0));
            to->raise();
            KTAnimator::geometry(from, fromStart.translated(-w / 3, 0), d, timing);
            // Only one of the two animations carries the callback, so that the context is
            // completed once.
            KTAnimator::geometry(to, toFinal, d, timing, done);
        } else {
            to->setGeometry(toFinal.translated(-w / 3, 0));
            // On a pop the returning page lies under the leaving one and is uncovered by it.
            to->stackUnder(from);
            KTAnimator::geometry(to, toFinal, d, timing);
            KTAnimator::geometry(from, fromStart.translated(w, 0), d, timing, done);
        }
    }
};

} // namespace

// The state of a swipe, from its first movement until the pages have settled. Whether
// m_interactive is set tells the other methods that a swipe is going on.
struct KTNavigationController::Interactive {
    QPointer<KTViewController> from;
    QPointer<KTViewController> to;
    // Both frames are the pages' resting places. Each step is computed from them and not from the
    // current geometry, so rounding does not add up over a long drag.
    QRect fromFrame;
    QRect toFrame;
    double progress = 0;
};

KTNavigationController::KTNavigationController(KTViewController* root, QObject* parent)
    : KTViewController(parent) {
    // The root joins without a transition. Its view is not loaded here; loadView() or the first
    // transition asks for it.
    if (root) {
        adopt(root);
        m_stack.append(root);
    }
}

KTNavigationController::~KTNavigationController() = default;

QList<KTViewController*> KTNavigationController::viewControllers() const {
    return m_stack;
}
KTViewController* KTNavigationController::topViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}
KTViewController* KTNavigationController::rootViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.first();
}

// Climbs from this controller to the nearest one that presents a page, then follows the chain of
// presented pages to its end. With nothing presented by this controller or above it, the chain
// starts at the top of the stack. Null is returned when the stack is empty and nothing is
// presented.
KTViewController* KTNavigationController::visibleViewController() const {
    KTViewController* top = topViewController();
    // Pages present from the outermost container (the tab bar holding this stack), so a page
    // presented there lies over this stack too: it is the one in view, not the stack's top.
    for (const KTViewController* p = this; p; p = p->parentViewController())
        if (p->presentedViewController()) {
            top = p->presentedViewController();
            break;
        }
    if (!top)
        return nullptr;
    while (top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

QList<KTViewController*> KTNavigationController::childViewControllersForAppearance() const {
    // During a swipe two pages are in view at once, so both are named. Either may have been
    // deleted meanwhile.
    if (m_interactive) {
        QList<KTViewController*> both;
        if (m_interactive->from)
            both.append(m_interactive->from);
        if (m_interactive->to)
            both.append(m_interactive->to);
        return both;
    }
    KTViewController* top = topViewController();
    return top ? QList<KTViewController*>{top} : QList<KTViewController*>{};
}

void KTNavigationController::loadView() {
    KTViewController::loadView();
    QWidget* v = view();
    m_host = new QWidget(v);
    m_host->setObjectName(QStringLiteral("kt_navigationHost"));
    m_bar = new KTNavigationBar(v);
    connect(m_bar, &KTNavigationBar::backRequested, this, [this] { popViewController(true); });

    m_edgePan = new KTScreenEdgePanGestureRecognizer(v);
    // A swipe needs a page to go back to, a top page that permits it, and a stack fully in view
    // and at rest. A page presented over the top one blocks it.
    m_edgePan->setShouldBegin([this](KTGestureRecognizer*) {
        KTViewController* top = topViewController();
        return !m_transitioning && m_stack.size() > 1 && top && top->isBackSwipeEnabled() &&
               appearanceState() == Appeared && !top->presentedViewController();
    });
    m_edgePan->setAction([this](KTGestureRecognizer* g) {
        auto* pan = static_cast<KTPanGestureRecognizer*>(g);
        // The lower bound of 1 keeps the divisions below from dividing by zero before the host has
        // a width.
        const double w = std::max(1, m_host->width());
        switch (g->state()) {
        case KTGestureRecognizer::StateBegan:
            beginInteractivePop();
            break;
        case KTGestureRecognizer::StateChanged:
            updateInteractivePop(std::clamp(pan->translation().x() / w, 0.0, 1.0));
            break;
        case KTGestureRecognizer::StateEnded: {
            const double p = std::clamp(pan->translation().x() / w, 0.0, 1.0);
            const double vx = pan->velocity().x();
            // The pop goes through when the page was dragged past half the width, or let go while
            // moving right at more than 600. On a host 390 wide, a drag of 200 gives 0.51 and
            // finishes; a slow one of 100 gives 0.26 and springs back.
            endInteractivePop(p > 0.5 || vx > 600, vx);
            break;
        }
        case KTGestureRecognizer::StateCancelled:
            endInteractivePop(false, 0);
            break;
        default:
            break;
        }
    });

    // Asking a page for its view loads it, so covered pages without a view are skipped and load
    // when they are first shown.
    for (KTViewController* vc : std::as_const(m_stack)) {
        if (vc != topViewController() && !vc->isViewLoaded())
            continue;
        vc->view()->setParent(m_host);
        vc->view()->setVisible(vc == topViewController());
    }
    updateNavigationBar();
}

void KTNavigationController::viewDidLayoutSubviews() {
    if (!m_host)
        return;
    m_host->setGeometry(view()->rect());
    m_bar->setGeometry(0, 0, view()->width(), KTNavigationBar::preferredHeight());
    // While pages move, their geometry belongs to the animation. finishTransition() places the
    // shown page by the host's size at that time.
    if (!m_transitioning)
        if (KTViewController* top = topViewController())
            top->view()->setGeometry(frameForViewController(top));
}

QRect KTNavigationController::frameForViewController(const KTViewController* vc) const {
    if (!m_host)
        return {};
    QRect r = m_host->rect();
    // setTop() moves the upper edge and keeps the lower one: a host 844 high with a bar of 88
    // leaves a page 756 high. A page without the bar gets the whole host.
    if (!m_barHidden && vc && !vc->prefersNavigationBarHidden())
        r.setTop(KTNavigationBar::preferredHeight());
    return r;
}

// Brings the bar in line with the top of the stack. It does nothing before loadView() has made the
// bar, and loadView() calls it at its end, so settings made earlier are not lost.
void KTNavigationController::updateNavigationBar() {
    if (!m_bar)
        return;
    KTViewController* top = topViewController();
    const bool shown = top && !m_barHidden && !top->prefersNavigationBarHidden();
    m_bar->setItem(top ? top->navigationItem() : nullptr, m_stack.size() > 1);
    m_bar->setVisible(shown);
    m_bar->raise();
    if (top && !m_transitioning && top->isViewLoaded())
        top->view()->setGeometry(frameForViewController(top));
}

void KTNavigationController::setNavigationBarHidden(bool hidden) {
    m_barHidden = hidden;
    updateNavigationBar();
}

std::shared_ptr<KTAnimatedTransitioning>
KTNavigationController::animationControllerForOperation(Operation, KTViewController*, KTViewController*) {
    // Null makes transition() use the standard slide.
    return nullptr;
}

void KTNavigationController::adopt(KTViewController* vc) {
    // A page has one parent at a time, so it is taken out of another container before it joins
    // this one.
    if (vc->parentViewController() && vc->parentViewController() != this)
        vc->removeFromParentViewController();
    addChildViewController(vc);
    // Views load when their page is first shown, not when it joins the stack.
    if (m_host && vc->isViewLoaded()) {
        vc->view()->setParent(m_host);
        vc->view()->hide();
    }
}

// Runs the operation at once when no page is moving, otherwise keeps it for runQueue(). A queued
// operation must look at the stack when it runs, not when it is queued, since those before it may
// change it.
void KTNavigationController::enqueue(std::function<void()> op) {
    if (!m_transitioning) {
        op();
        return;
    }
    m_queue.push_back(std::move(op));
}

// An operation that starts an animation sets m_transitioning and ends the loop; the end of that
// animation calls this again for the rest. Each operation leaves the queue before it runs, because
// an unanimated one finishes within op() and comes back in here.
void KTNavigationController::runQueue() {
    while (!m_transitioning && !m_queue.empty()) {
        auto op = std::move(m_queue.front());
        m_queue.pop_front();
        op();
    }
}

void KTNavigationController::pushViewController(KTViewController* vc, bool animated) {
    if (!vc || vc == this)
        return;
    // The page may be deleted while the push waits its turn, and the push is then dropped. A page
    // already on the stack is not pushed a second time.
    QPointer<KTViewController> guard(vc);
    enqueue([this, guard, animated] {
        if (!guard || m_stack.contains(guard))
            return;
        KTViewController* from = topViewController();
        adopt(guard);
        // The stack must hold the page before transition() runs, which reads the bar, the back
        // button and the tab bar's state from it.
        m_stack.append(guard);
        transition(from, guard, OperationPush, animated, {});
    });
}

KTViewController* KTNavigationController::popViewController(bool animated) {
    if (m_transitioning) {
        enqueue([this, animated] { popViewController(animated); });
        // A pop that has to wait returns null, as the page it will remove is not yet known.
        return nullptr;
    }
    if (m_stack.size() < 2)
        return nullptr;
    KTViewController* from = m_stack.takeLast();
    transition(from, m_stack.last(), OperationPop, animated, {from});
    // finishTransition() hands the page to deleteLater(). After an unanimated pop that has already
    // happened, so the caller may use the pointer only until control returns to the event loop.
    return from;
}

QList<KTViewController*> KTNavigationController::popToViewController(KTViewController* vc, bool animated) {
    if (m_transitioning) {
        QPointer<KTViewController> guard(vc);
        enqueue([this, guard, animated] {
            if (guard)
                popToViewController(guard, animated);
        });
        return {};
    }
    const int index = int(m_stack.indexOf(vc));
    // Covers a page that is not on the stack, null included, and one that is already on top.
    if (index < 0 || index == m_stack.size() - 1)
        return {};
    // With A, B, C, D on the stack and B asked for, C and D leave, and the move shown is from D to
    // B. C is not seen.
    QList<KTViewController*> leaving = m_stack.mid(index + 1);
    KTViewController* from = m_stack.last();
    m_stack = m_stack.mid(0, index + 1);
    transition(from, vc, OperationPop, animated, leaving);
    return leaving;
}

QList<KTViewController*> KTNavigationController::popToViewControllerOfClass(const char* className,
                                                                            bool animated) {
    // The search starts at the top, so of several pages of the class the nearest is taken. When
    // that is the top page itself, nothing is popped.
    for (int i = int(m_stack.size()) - 1; i >= 0; --i)
        if (m_stack[i]->inherits(className))
            return popToViewController(m_stack[i], animated);
    return {};
}

QList<KTViewController*> KTNavigationController::popToRootViewController(bool animated) {
    if (m_stack.isEmpty() && !m_transitioning)
        return {};
    if (m_transitioning) {
        // The root is looked up when the operation runs, since one queued before it may replace
        // the whole stack.
        enqueue([this, animated] { popToRootViewController(animated); });
        return {};
    }
    return popToViewController(m_stack.first(), animated);
}

void KTNavigationController::setViewControllers(const QList<KTViewController*>& vcs, bool animated) {
    QList<QPointer<KTViewController>> guarded;
    for (KTViewController* vc : vcs)
        guarded.append(vc);
    enqueue([this, guarded, animated] {
        // Deleted pages and repeats drop out here, so each remaining page stands once, at its
        // first place in the list.
        QList<KTViewController*> next;
        for (const auto& g : guarded)
            if (g && !next.contains(g))
                next.append(g);
        KTViewController* from = topViewController();
        const QList<KTViewController*> old = m_stack;
        QList<KTViewController*> leaving;
        for (KTViewController* vc : old)
            if (!next.contains(vc))
                leaving.append(vc);
        for (KTViewController* vc : std::as_const(next))
            if (!old.contains(vc))
                adopt(vc);
        m_stack = next;
        KTViewController* to = topViewController();
        if (from == to || !to) {
            for (KTViewController* vc : std::as_const(leaving)) {
                // This holds only when the new stack is empty: otherwise this branch means that
                // the top page stayed, and then it is not among those leaving. No transition
                // follows that would tell the page it has disappeared, so it is told here.
                if (vc == from && isVisible()) {
                    vc->beginAppearanceTransition(false, false);
                    vc->endAppearanceTransition();
                }
                vc->removeFromParentViewController();
                if (vc->isViewLoaded())
                    vc->view()->hide();
                vc->deleteLater();
            }
            for (KTViewController* vc : std::as_const(m_stack))
                if (vc != to && vc->isViewLoaded())
                    vc->view()->hide();
            updateNavigationBar();
            syncTabBar(false);
            return;
        }
        // The direction depends on whether the new top was already on the stack. From A, B, C, the
        // list A, B moves like a pop, while A, D moves like a push with B and C leaving.
        const Operation op = old.contains(to) ? OperationPop : OperationPush;
        transition(from, to, op, animated, leaving);
    });
}

bool KTNavigationController::hidesTabBar(const KTViewController* leaving) const {
    // One such page anywhere on the stack keeps the tab bar away, also from pages pushed above it.
    // During a swipe the outgoing page is still on the stack, so it is passed as leaving to be
    // left out.
    return std::any_of(m_stack.cbegin(), m_stack.cend(), [leaving](const KTViewController* vc) {
        return vc != leaving && vc->hidesBottomBarWhenPushed();
    });
}

void KTNavigationController::syncTabBar(bool animated, KTViewController* leaving) {
    KTTabBarController* tab = tabBarController();
    // A stack on a tab that is not selected must not change the tab bar under another one.
    if (!tab || tab->selectedViewController() != this)
        return;
    tab->setTabBarHiddenForNavigation(this, hidesTabBar(leaving), animated);
}

// Moves from one top page to another after m_stack has been changed. Preparation is the same for
// all moves; one that is not animated, has no page to leave or is out of sight then finishes
// within this call, and the others finish from the context's completion handler.
void KTNavigationController::transition(KTViewController* from, KTViewController* to, Operation op,
                                        bool animated, QList<KTViewController*> leaving) {
    view(); // the page host must exist
    // Set before the page hooks run, so that a push or pop made from one of them is queued and
    // does not start inside this move.
    m_transitioning = true;
    const bool visible = isVisible();
    QWidget* toView = to->view();
    if (toView->parentWidget() != m_host)
        toView->setParent(m_host);
    toView->setGeometry(frameForViewController(to));

    // The bar follows the new stack first, so that what the page hook does to it has the last
    // word (a page may keep the bar away although the stack would show it).
    syncTabBar(animated && visible);
    willShowViewController(to, animated);
    updateNavigationBar();

    // Pages that leave without ever being on top (pop-to skips them) disappear silently.
    for (KTViewController* vc : std::as_const(leaving))
        if (vc != from && vc->isViewLoaded())
            vc->view()->hide();

    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    if (!animated || !from || !visible) {
        finishTransition(from, to, op, animated, true, leaving);
        return;
    }

    new TransitionTouchGuard(view(), this);
    auto ctx = std::make_shared<KTTransitionContext>(op == OperationPush ? KTTransitionContext::OperationPush
                                                                         : KTTransitionContext::OperationPop,
                                                     from, to, m_host, true);
    ctx->setInitialFrame(from, from->view()->geometry());
    ctx->setFinalFrame(to, frameForViewController(to));
    std::shared_ptr<KTAnimatedTransitioning> animator = animationControllerForOperation(op, from, to);
    if (animator)
        toView->hide();
    else
        animator = std::make_shared<SlideAnimator>();
    // Pages may be deleted while the animation runs, so the handler keeps guarded pointers and
    // passes on those still alive.
    QPointer<KTViewController> fromPtr(from), toPtr(to);
    QList<QPointer<KTViewController>> leavingPtrs;
    for (KTViewController* vc : std::as_const(leaving))
        leavingPtrs.append(vc);
    QPointer<KTNavigationController> self(this);
    // The handler also holds the animator, which has no other owner here once this method returns.
    ctx->setCompletionHandler([self, fromPtr, toPtr, op, leavingPtrs, animator](bool completed) {
        animator->animationEnded(completed);
        if (!self)
            return;
        QList<KTViewController*> leavingNow;
        for (const auto& p : leavingPtrs)
            if (p)
                leavingNow.append(p);
        self->finishTransition(fromPtr, toPtr, op, true, completed, leavingNow);
    });
    // The local pointer goes out of scope while the animation is still running, so the context is
    // made to hold itself until it is complete.
    ctx->retainUntilComplete(ctx);
    animator->animateTransition(ctx);
}

// Ends a move in either outcome. Completed, it shows the new page and disposes of those leaving;
// not completed, it puts the stack and the old page back and disposes of a page that was being
// pushed. Both ways release the lock and then run the queue.
void KTNavigationController::finishTransition(KTViewController* from, KTViewController* to, Operation op,
                                              bool animated, bool completed,
                                              const QList<KTViewController*>& leaving) {
    const bool visible = isVisible();
    if (!completed) {
        // The animator gave up: the stack goes back to what it was.
        if (op == OperationPush) {
            m_stack.removeAll(to);
        } else {
            // The leaving pages are in stack order, so appending them restores the old stack: A, B
            // with C, D leaving becomes A, B, C, D again.
            for (KTViewController* vc : leaving)
                if (!m_stack.contains(vc))
                    m_stack.append(vc);
        }
        if (visible) {
            // Both pages were already told of the move, so each is turned round: the new one
            // disappears and the old one appears again.
            if (to)
                to->beginAppearanceTransition(false, animated);
            if (from)
                from->beginAppearanceTransition(true, animated);
            if (to)
                to->endAppearanceTransition();
            if (from)
                from->endAppearanceTransition();
        }
        if (to && to->isViewLoaded())
            to->view()->hide();
        if (from && from->isViewLoaded()) {
            from->view()->setParent(m_host);
            from->view()->setGeometry(frameForViewController(from));
            // A custom animator may have stopped halfway through a fade or a transform, which
            // would otherwise stay on the page.
            KTView::setAlpha(from->view(), 1);
            KTView::setTransform(from->view(), {});
            from->view()->show();
        }
        if (op == OperationPush && to) {
            to->removeFromParentViewController();
            to->deleteLater();
        }
        // The lock is released before updateNavigationBar(), which places the top page only when
        // nothing moves, and before runQueue(), which does nothing while it is set.
        m_transitioning = false;
        TransitionTouchGuard::end(this);
        updateNavigationBar();
        syncTabBar(false);
        runQueue();
        return;
    }

    if (from && from->isViewLoaded() && from != to)
        from->view()->hide();
    if (to) {
        QWidget* v = to->view();
        // An animator may have moved the view into a widget of its own. setParent() hides the
        // view, so show() comes last.
        if (v->parentWidget() != m_host)
            v->setParent(m_host);
        v->setGeometry(frameForViewController(to));
        KTView::setAlpha(v, 1);
        KTView::setTransform(v, {});
        v->show();
    }
    if (visible) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
    for (KTViewController* vc : leaving) {
        if (!vc)
            continue;
        if (vc->isViewLoaded()) {
            vc->view()->hide();
            KTView::setAlpha(vc->view(), 1);
        }
        vc->removeFromParentViewController();
        // Deletion waits for the event loop, because callers such as popViewController() still
        // return these pages.
        vc->deleteLater();
    }
    m_transitioning = false;
    TransitionTouchGuard::end(this);
    updateNavigationBar();
    // The slide moves the pages by copying their pixels where nothing covers them, and the page
    // shown was just asked to paint itself: the tab bar that came back over them meanwhile is
    // painted afresh on top. Without a slide, or on a tab out of sight, the bar is left to the
    // ordinary painting.
    KTTabBarController* tab = tabBarController();
    if (tab && animated && tab->selectedViewController() == this && isViewLoaded() && view()->isVisible())
        tab->paintTabBarOnTop();
    // The lock is already off, so a push made by this hook or by a receiver of the signal starts
    // at once. The queue then waits for that move to end.
    didShowViewControllerHook(to, animated);
    emit didShowViewController(to);
    runQueue();
}

// Sets up both pages for the drag. The outgoing page stays on m_stack, so that a swipe let go too
// early has nothing to restore there.
void KTNavigationController::beginInteractivePop() {
    if (m_transitioning || m_stack.size() < 2)
        return;
    m_transitioning = true;
    m_interactive = std::make_unique<Interactive>();
    m_interactive->from = m_stack.last();
    m_interactive->to = m_stack.at(m_stack.size() - 2);
    KTViewController* from = m_interactive->from;
    KTViewController* to = m_interactive->to;
    m_interactive->fromFrame = from->view()->geometry();
    m_interactive->toFrame = frameForViewController(to);
    QWidget* toView = to->view();
    toView->setParent(m_host);
    // The page below starts a third of the width to the left, where the standard pop starts it
    // too.
    toView->setGeometry(m_interactive->toFrame.translated(-m_host->width() / 3, 0));
    toView->show();
    toView->stackUnder(from->view());
    syncTabBar(true, from);
    willShowViewController(to, true);
    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);
}

void KTNavigationController::updateInteractivePop(double progress) {
    if (!m_interactive || !m_interactive->from || !m_interactive->to)
        return;
    m_interactive->progress = progress;
    const int w = m_host->width();
    // On a host 390 wide, half way through, the outgoing page stands at 195 and the one below at
    // -65. At progress 1 they reach 390 and 0.
    m_interactive->from->view()->setGeometry(m_interactive->fromFrame.translated(qRound(progress * w), 0));
    m_interactive->to->view()->setGeometry(
        m_interactive->toFrame.translated(qRound(-(1.0 - progress) * w / 3), 0));
}

void KTNavigationController::endInteractivePop(bool finish, double velocity) {
    if (!m_interactive)
        return;
    Q_UNUSED(velocity);
    const double start = m_interactive->progress;
    const double target = finish ? 1.0 : 0.0;
    // The time left is in proportion to the way left: let go at 0.6, a finishing swipe takes 40
    // percent of SlideDuration. The added 1 keeps the duration above zero when the page is already
    // at its target.
    const qint64 duration = qint64(SlideDuration * std::abs(target - start)) + 1;
    // The pages settle into place on their own: a press now would land on a page still moving.
    new TransitionTouchGuard(view(), this);
    QPointer<KTNavigationController> self(this);
    KTAnimator::value(
        m_host, "interactivePop", start, target, duration, KTTiming::easeOut(),
        [self](double p) {
            if (self)
                self->updateInteractivePop(p);
        },
        [self, finish](bool) {
            if (!self)
                return;
            TransitionTouchGuard::end(self);
            if (!self->m_interactive)
                return;
            QPointer<KTViewController> from = self->m_interactive->from;
            QPointer<KTViewController> to = self->m_interactive->to;
            const QRect fromFrame = self->m_interactive->fromFrame;
            // The pages and the frame are copied out first. From here on
            // childViewControllersForAppearance() goes by the stack again, and the methods called
            // below see no swipe.
            self->m_interactive.reset();
            if (finish && from && to) {
                self->m_stack.removeAll(from);
                // The appearance changes begun in beginInteractivePop() are ended there, as for an
                // animated pop.
                self->finishTransition(from, to, OperationPop, true, true, {from.data()});
                return;
            }
            // Let go too early: the page stays, the one below disappears again.
            if (to)
                to->beginAppearanceTransition(false, true);
            if (from)
                from->beginAppearanceTransition(true, true);
            if (to) {
                to->endAppearanceTransition();
                to->view()->hide();
            }
            if (from) {
                from->endAppearanceTransition();
                from->view()->setGeometry(fromFrame);
            }
            // The outgoing page stays after all, so it counts again in whether the tab bar is
            // hidden.
            self->syncTabBar(true);
            self->m_transitioning = false;
            self->runQueue();
        });
}
