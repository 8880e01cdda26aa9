/*
 * Stacks modal pages over a window and takes them off again, each page in a container widget of
 * its own. A static registry maps a presented controller to its container, dim and host; present
 * adds the entry, and forget drops it and tears the container down. Both directions build a
 * KTTransitionContext, open the appearance calls, then hand over to an animator or complete at
 * once. The context's completion handler closes the appearance calls and updates the links between
 * the controllers. A custom animator must therefore end in completeTransition, or the page stays
 * marked as being presented or dismissed.
 */
#include "KTPresentationController.h"

#include "KTAnimatedTransitioning.h"
#include "KTAnimator.h"
#include "KTPhoneProfile.h"
#include "KTTransitionContext.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Weak pointers, because Qt deletes these widgets along with their parents; dim stays null for
// every style but the card.
struct Presentation {
    QPointer<QWidget> container;
    QPointer<QWidget> dim;
    QPointer<QWidget> host;
};

// Keys are raw pointers and layoutContainers dereferences them, so an entry has to be removed
// through forget before its controller is destroyed.
QHash<const KTViewController*, Presentation>& registry() {
    static QHash<const KTViewController*, Presentation> r;
    return r;
}

// With a 44-point status bar, a 375x812 container gives a card at y 54 that is 758 high and so
// reaches the bottom edge.
QRect cardFrame(const QRect& container) {
    const int top = KTPhoneProfile::current().statusBarHeight + 10;
    return QRect(0, top, container.width(), container.height() - top);
}

QRect finalFrameFor(const KTViewController* vc, const QRect& container) {
    return vc->modalPresentationStyle() == KTModalPresentationCard ? cardFrame(container) : container;
}

// The default animation: the page rises from the bottom edge (and sinks back), the card's dim
// fades with it.
class DefaultModalAnimator : public KTAnimatedTransitioning {
public:
    explicit DefaultModalAnimator(bool presenting) : m_presenting(presenting) {}
    qint64 transitionDuration(const KTTransitionContext&) const override {
        return KTPresentationController::DefaultDuration;
    }
    void animateTransition(const std::shared_ptr<KTTransitionContext>& ctx) override {
        QWidget* container = ctx->containerView();
        // Only direct children are searched, so a widget inside the page cannot be mistaken for
        // the dim. A full-screen page's container has no dim and the fades below are skipped.
        QWidget* dim = container ? container->findChild<QWidget*>(QStringLiteral("kt_modalDim"),
                                                                  Qt::FindDirectChildrenOnly)
                                 : nullptr;
        const qint64 d = transitionDuration(*ctx);
        std::weak_ptr<KTTransitionContext> weak = ctx;
        // The callback holds the context weakly and does nothing if it is gone when the animation
        // ends. A cancelled transition is reported as not completed, which sends the handlers
        // below down their undo branch.
        auto done = [weak](bool) {
            if (auto c = weak.lock())
                c->completeTransition(!c->transitionWasCancelled());
        };
        if (m_presenting) {
            ctx->addToViewToContainer();
            QWidget* v = ctx->toView();
            const QRect final = ctx->finalFrame(ctx->toViewController());
            // Starts with the top edge on the container's bottom edge: a card whose top is 54 in
            // an 812-high container moves down by 758 and begins at 812.
            v->setGeometry(final.translated(0, container->height() - final.top()));
            if (dim) {
                KTView::setAlpha(dim, 0);
                KTAnimator::alpha(dim, KTPresentationController::CardDimAlpha, d, KTTiming::easeOut());
            }
            // The completion hangs on the page's movement and not on the dim's fade, so it is
            // reported once and also works when there is no dim.
            KTAnimator::geometry(v, final, d, KTTiming::easeOut(), done);
        } else {
            QWidget* v = ctx->fromView();
            if (dim)
                KTAnimator::alpha(dim, 0, d, KTTiming::easeIn());
            // The distance is taken from where the page is now, so it sinks just out of view from
            // whatever position it has.
            KTAnimator::geometry(v, v->geometry().translated(0, container->height() - v->geometry().top()), d,
                                 KTTiming::easeIn(), done);
        }
    }

private:
    bool m_presenting;
};

// Card pages get rounded top corners through a mask that follows their size.
class CardCornerMask : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            auto* w = static_cast<QWidget*>(o);
            const double r = 12;
            QPainterPath path;
            // The rounded shape is 12 taller than the widget, so its lower corners fall below the
            // bottom edge and only the top two are cut off.
            path.addRoundedRect(QRectF(0, 0, w->width(), w->height() + r), r, r);
            w->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        // The event is only observed; the view still has to handle its own resize.
        return false;
    }
};

// A controller without a parent is its own root. vc must not be null.
KTViewController* rootOf(KTViewController* vc) {
    KTViewController* top = vc;
    while (top->parentViewController())
        top = top->parentViewController();
    return top;
}

} // namespace

// Gives nullptr both for a controller that is not registered and for one whose container has
// already been destroyed.
QWidget* KTPresentationController::containerOf(const KTViewController* vc) {
    auto it = registry().constFind(vc);
    return it == registry().constEnd() ? nullptr : it->container.data();
}

void KTPresentationController::present(KTViewController* presenting, KTViewController* vc, bool animated,
                                       std::function<void()> completion) {
    // A refused call changes nothing and does not run completion.
    if (!presenting || !vc || vc == presenting || vc->presentingViewController() || vc->isBeingPresented())
        return;
    // Pages inside containers present from the outermost container, and from the top of what is
    // already presented there.
    presenting = rootOf(presenting);
    // If R already presents A, a request from a child of R to present B ends up as R, A, B, with A
    // as the presenter.
    while (presenting->presentedViewController())
        presenting = presenting->presentedViewController();

    KTWindow* window = presenting->window();
    if (!window)
        window = KTWindow::keyWindow();
    QWidget* host = window ? static_cast<QWidget*>(window) : presenting->view()->window();

    // The links are set before any animation starts, so another present call made meanwhile finds
    // vc at the top of the chain and goes above it.
    presenting->m_presented = vc;
    vc->m_presenting = presenting;
    // As its parent, the presenter would delete vc along with itself; dismissal undoes this.
    vc->setParent(presenting);
    vc->m_beingPresented = true;

    auto* container = new QWidget(host);
    container->setObjectName(QStringLiteral("kt_modalContainer"));
    container->setGeometry(host->rect());
    const KTModalPresentationStyle style = vc->modalPresentationStyle();
    Presentation record{container, nullptr, host};
    if (style == KTModalPresentationCard) {
        auto* dim = new QWidget(container);
        dim->setObjectName(QStringLiteral("kt_modalDim"));
        dim->setGeometry(container->rect());
        KTView::setBackgroundColor(dim, Qt::black);
        // The dim starts at its final strength for pages shown without the default animator, which
        // sets it back to 0 before fading it in.
        KTView::setAlpha(dim, CardDimAlpha);
        record.dim = dim;
    }
    registry().insert(vc, record);
    container->show();
    // The order matters: the new container first goes above the earlier ones, then raiseOverlays
    // puts the window's overlays back on top of it.
    container->raise();
    if (window)
        window->raiseOverlays();

    QWidget* v = vc->view();
    // The property marks the view so that a second presentation does not add a second filter. The
    // filter has to be in place before the view gets its frame, because the mask is only computed
    // on a resize.
    if (style == KTModalPresentationCard && !v->property("kt_cardMask").toBool()) {
        v->installEventFilter(new CardCornerMask(v));
        v->setProperty("kt_cardMask", true);
    }
    v->setParent(container);
    v->hide();

    // A card leaves part of its presenter visible, so only a full-screen page makes the presenter
    // receive disappear and appear calls.
    const bool coversPresenting = style == KTModalPresentationFullScreen;
    auto ctx = std::make_shared<KTTransitionContext>(KTTransitionContext::OperationPresent, presenting, vc,
                                                     container, animated);
    ctx->setInitialFrame(presenting, container->rect());
    ctx->setFinalFrame(presenting, container->rect());
    ctx->setFinalFrame(vc, finalFrameFor(vc, container->rect()));

    std::shared_ptr<KTAnimatedTransitioning> animator;
    if (animated) {
        // A delegate may return no animator, in which case the default one is used.
        if (auto* delegate = vc->transitioningDelegate())
            animator = delegate->animationControllerForPresented(vc, presenting);
        if (!animator)
            animator = std::make_shared<DefaultModalAnimator>(true);
    }

    // The controllers and the container may be destroyed while the animation runs, so the handler
    // holds them weakly. It captures the animator as a shared pointer, which keeps it alive as
    // long as the handler.
    QPointer<KTViewController> presentingPtr(presenting), vcPtr(vc);
    QPointer<QWidget> containerPtr(container);
    ctx->setCompletionHandler([presentingPtr, vcPtr, containerPtr, coversPresenting, animator,
                               completion = std::move(completion)](bool completed) {
        if (animator)
            animator->animationEnded(completed);
        if (!vcPtr)
            return;
        vcPtr->m_beingPresented = false;
        if (!completed) {
            // Put things back as they were: the page never got presented.
            vcPtr->beginAppearanceTransition(false, false);
            vcPtr->endAppearanceTransition();
            if (presentingPtr && coversPresenting) {
                presentingPtr->beginAppearanceTransition(true, false);
                presentingPtr->endAppearanceTransition();
            }
            if (presentingPtr)
                presentingPtr->m_presented = nullptr;
            vcPtr->m_presenting = nullptr;
            // A cancelled page is discarded: it leaves the registry, is deleted, and the caller's
            // completion is not run.
            forget(vcPtr);
            vcPtr->deleteLater();
            return;
        }
        // An animator may leave the view under another parent or at another size. The end state is
        // set here from the container's current size, which also covers a window resized during
        // the animation.
        QWidget* view = vcPtr->view();
        if (containerPtr && view->parentWidget() != containerPtr)
            view->setParent(containerPtr);
        if (containerPtr)
            view->setGeometry(finalFrameFor(vcPtr, containerPtr->rect()));
        view->show();
        vcPtr->endAppearanceTransition();
        if (presentingPtr && coversPresenting) {
            presentingPtr->endAppearanceTransition();
        }
        if (completion)
            completion();
    });

    // The begin calls must come before the transition starts, because without an animator the
    // completion handler, with its matching end calls, can run before this function returns.
    vc->beginAppearanceTransition(true, animated);
    if (coversPresenting)
        presenting->beginAppearanceTransition(false, animated);

    // Needed before the animator starts: the default animator keeps only a weak reference, and the
    // local one ends when this function returns.
    ctx->retainUntilComplete(ctx);
    if (animator) {
        animator->animateTransition(ctx);
    } else {
        ctx->addToViewToContainer();
        ctx->completeTransition(true);
    }
}

void KTPresentationController::dismiss(KTViewController* from, bool animated,
                                       std::function<void()> completion) {
    if (!from)
        return;
    // Walks up from the caller; at each level a page presented there wins over the level itself
    // being presented. With R, A, B stacked, dismissing from A removes B, and dismissing from B
    // also removes B. Dismissing from R removes A, and B with it.
    KTViewController* target = nullptr;
    for (KTViewController* p = from; p; p = p->parentViewController()) {
        if (p->presentedViewController()) {
            target = p->presentedViewController();
            break;
        }
        if (p->presentingViewController()) {
            target = p;
            break;
        }
    }
    // With nothing to dismiss, completion runs at once. A page already on its way out is left to
    // finish the dismissal that is running.
    if (!target || target->isBeingDismissed()) {
        if (completion && !target)
            completion();
        return;
    }
    // Pages presented above the target go at once; only the target animates.
    if (target->presentedViewController())
        dismissAll(target);

    KTViewController* presenting = target->presentingViewController();
    QWidget* container = containerOf(target);
    const bool coversPresenting = target->modalPresentationStyle() == KTModalPresentationFullScreen;
    // Set before the animation so that a repeated dismiss stops at the check above and
    // layoutContainers leaves the moving view alone.
    target->m_beingDismissed = true;

    auto ctx = std::make_shared<KTTransitionContext>(KTTransitionContext::OperationDismiss, target,
                                                     presenting, container, animated);
    // Without a container there are no frames to set and no animator is chosen, so the dismissal
    // completes immediately.
    if (container) {
        ctx->setInitialFrame(target, target->view()->geometry());
        ctx->setInitialFrame(presenting, container->rect());
        ctx->setFinalFrame(presenting, container->rect());
    }
    std::shared_ptr<KTAnimatedTransitioning> animator;
    if (animated && container) {
        if (auto* delegate = target->transitioningDelegate())
            animator = delegate->animationControllerForDismissed(target);
        if (!animator)
            animator = std::make_shared<DefaultModalAnimator>(false);
    }
    QPointer<KTViewController> presentingPtr(presenting), targetPtr(target);
    ctx->setCompletionHandler([presentingPtr, targetPtr, coversPresenting, animator,
                               completion = std::move(completion)](bool completed) {
        if (animator)
            animator->animationEnded(completed);
        if (!targetPtr)
            return;
        targetPtr->m_beingDismissed = false;
        // A cancelled dismissal keeps the page: the appearance calls are reversed, while the links
        // and the registry entry stay, so it can be dismissed again later.
        if (!completed) {
            targetPtr->beginAppearanceTransition(true, false);
            targetPtr->endAppearanceTransition();
            if (presentingPtr && coversPresenting) {
                presentingPtr->beginAppearanceTransition(false, false);
                presentingPtr->endAppearanceTransition();
            }
            return;
        }
        targetPtr->endAppearanceTransition();
        if (presentingPtr) {
            presentingPtr->endAppearanceTransition();
            presentingPtr->m_presented = nullptr;
        }
        targetPtr->m_presenting = nullptr;
        forget(targetPtr);
        // The presenter gives up ownership first. Deletion waits for the event loop, since the
        // page's own code may still be running further up the call stack.
        targetPtr->setParent(nullptr);
        targetPtr->deleteLater();
        // Runs after the links are cleared, so a completion that presents the next page finds the
        // presenter free.
        if (completion)
            completion();
    });

    target->beginAppearanceTransition(false, animated);
    if (presenting && coversPresenting) {
        if (presenting->isViewLoaded())
            presenting->view()->show();
        presenting->beginAppearanceTransition(true, animated);
    }
    ctx->retainUntilComplete(ctx);
    if (animator)
        animator->animateTransition(ctx);
    else
        ctx->completeTransition(true);
}

void KTPresentationController::dismissAll(KTViewController* root) {
    if (!root)
        return;
    // Top of the chain first, so every page disappears before the one it covered.
    QList<QPointer<KTViewController>> chain;
    // For root R with A and B above it the list becomes B, A. It is collected first because the
    // loop below clears the links it follows, and weakly because an appearance call may delete
    // another page.
    for (KTViewController* p = root->presentedViewController(); p; p = p->presentedViewController())
        chain.prepend(p);
    for (const auto& p : chain) {
        if (!p)
            continue;
        KTViewController* presenting = p->presentingViewController();
        const bool covers = p->modalPresentationStyle() == KTModalPresentationFullScreen;
        p->beginAppearanceTransition(false, false);
        // A page that is uncovered only to be removed next still gets its appear calls, so its
        // calls stay paired. Root gets none here; when dismiss is the caller, root is itself about
        // to disappear.
        if (presenting && covers && presenting != root)
            presenting->beginAppearanceTransition(true, false);
        p->endAppearanceTransition();
        if (presenting && covers && presenting != root)
            presenting->endAppearanceTransition();
        if (presenting)
            presenting->m_presented = nullptr;
        p->m_presenting = nullptr;
        forget(p);
        p->setParent(nullptr);
        p->deleteLater();
    }
    if (root->isViewLoaded())
        root->view()->show();
}

void KTPresentationController::layoutContainers(KTWindow* window) {
    for (auto it = registry().begin(); it != registry().end(); ++it) {
        // Skips pages hosted by other windows and entries whose container is already gone.
        if (it->host != window || !it->container)
            continue;
        it->container->setGeometry(window->rect());
        if (it->dim)
            it->dim->setGeometry(window->rect());
        // Views in transition are left out so that a resize does not fight the animation; the
        // completion handler in present sets the frame from the container's new size. The keys are
        // const only so that lookups accept const controllers.
        if (auto* vc = const_cast<KTViewController*>(it.key());
            vc->isViewLoaded() && !vc->isBeingPresented() && !vc->isBeingDismissed())
            vc->view()->setGeometry(finalFrameFor(vc, window->rect()));
    }
}

// May be called for a controller that was never presented or was already forgotten; it then does
// nothing.
void KTPresentationController::forget(KTViewController* vc) {
    auto it = registry().find(vc);
    if (it == registry().end())
        return;
    // Copied out first, because erasing the entry invalidates the iterator.
    QPointer<QWidget> container = it->container;
    registry().erase(it);
    if (container) {
        // The page's view goes with its controller, not with the container.
        if (vc->isViewLoaded() && vc->view()->parentWidget() == container) {
            vc->view()->hide();
            vc->view()->setParent(nullptr);
        }
        container->hide();
        // Deferred because this can be reached from an animation's completion, while the
        // container's widgets are still in use.
        container->deleteLater();
    }
}
