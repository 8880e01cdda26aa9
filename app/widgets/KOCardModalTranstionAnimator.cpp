/*
 * Runs both halves of the card transition, chosen by the status in animateTransition(). Each half
 * begins the appearance change of the two pages, then moves the card and the backdrop on a
 * progress from 0 to 1. The end callback closes the appearance change and only then completes the
 * context. A cancelled context instead gets the earlier appearance back and is completed with
 * false. The card's frame, and the hiding and showing of its cell, come from the present source,
 * which may be absent.
 */
#include "widgets/KOCardModalTranstionAnimator.h"

#include "KTAnimator.h"
#include "KTBlurView.h"
#include "KTBoxView.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "widgets/KOCardPresentTranstionAnimating.h"
#include "widgets/KOView.h"

// The interface is not itself a QObject, so the cast looks for one in the object behind it.
// isObject lets get() tell an end that has since been destroyed, which reads as null, from one
// that never was a QObject and so cannot be tracked.
void KOCardModalTranstionAnimator::WeakEnd::set(KOCardPresentTranstionAnimating* e) {
    end = e;
    object = dynamic_cast<QObject*>(e);
    isObject = object != nullptr;
}

KOCardPresentTranstionAnimating* KOCardModalTranstionAnimator::presentSource() const {
    return m_presentSource.get();
}
void KOCardModalTranstionAnimator::setPresentSource(KOCardPresentTranstionAnimating* s) {
    m_presentSource.set(s);
}
KOCardPresentTranstionAnimating* KOCardModalTranstionAnimator::dismissSource() const {
    return m_dismissSource.get();
}
void KOCardModalTranstionAnimator::setDismissSource(KOCardPresentTranstionAnimating* s) {
    m_dismissSource.set(s);
}

qint64 KOCardModalTranstionAnimator::transitionDuration(const KTTransitionContext&) const {
    return kDurationMs;
}

void KOCardModalTranstionAnimator::animateTransition(const std::shared_ptr<KTTransitionContext>& ctx) {
    // Kept as a weak pointer, so the animator does not prolong the context's life.
    m_context = ctx;
    if (m_status == CardModalStatusPresent)
        present(ctx);
    else
        dismiss(ctx);
}

namespace {

QRectF lerpRect(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

// A cancelled transition puts both pages back where their appearance stood before it.
void restoreAppearance(const KTTransitionContext& ctx) {
    if (KTViewController* to = ctx.toViewController()) {
        to->beginAppearanceTransition(false, false);
        to->endAppearanceTransition();
    }
    if (KTViewController* from = ctx.fromViewController()) {
        from->beginAppearanceTransition(true, false);
        from->endAppearanceTransition();
    }
}

// The frame is in the parent's coordinates, while the clip is in the view's own and so starts at
// 0, 0.
void placeCard(QWidget* view, const QRectF& frame, double radius) {
    view->setGeometry(frame.toRect());
    KOView::setClip(view, QRectF(QPointF(0, 0), frame.size()), radius);
}

} // namespace

void KOCardModalTranstionAnimator::present(const std::shared_ptr<KTTransitionContext>& ctx) {
    KTViewController* from = ctx->fromViewController();
    KTViewController* to = ctx->toViewController();
    QWidget* container = ctx->containerView();
    QWidget* toView = ctx->toView();
    const QRectF F = ctx->finalFrame(to);

    // What is under the container, for the blur: the window without the container.
    QPixmap beneath;
    if (QWidget* host = container->parentWidget()) {
        container->hide();
        beneath = KTView::snapshot(host);
        container->show();
    }
    // Whatever else is left in the container goes first, so a blur and veil from an earlier run do
    // not pile up. The incoming page may already be a child here and is spared.
    const auto old = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : old)
        if (w != toView)
            delete w;

    // Creation order sets the stacking: blur, then veil, then the page, which is raised below.
    // Blur and veil start at alpha 0, so the first frame shows no jump.
    auto* blur = new KTBlurView(KTBlurView::StyleLight, container);
    blur->setAttribute(Qt::WA_TransparentForMouseEvents);
    blur->setGeometry(container->rect());
    blur->setSourcePixmap(beneath);
    KTView::setAlpha(blur, 0);
    blur->show();
    auto* veil = new KTBoxView(container);
    veil->setGeometry(container->rect());
    veil->setBackgroundColor(Qt::black);
    KTView::setAlpha(veil, 0);
    veil->show();

    toView->setParent(container);
    QRectF start = toView->geometry();
    KOCardPresentTranstionAnimating* P = presentSource();
    if (P) {
        // The frame is in window coordinates and is used unchanged as a position in the container,
        // so the two origins have to coincide.
        start = P->selectedCellFrameInWindow();
        placeCard(toView, start, 12);
        toView->show();
        toView->raise();
        P->hideSelectedCell();
    } else {
        // With no source the page grows from its present geometry. If that is empty it starts at
        // the final frame, and just the corners and the backdrop change.
        if (start.isEmpty())
            start = F;
        placeCard(toView, start, 12);
        toView->show();
        toView->raise();
    }
    if (KOCardPresentTranstionAnimating* Q = dismissSource())
        Q->unHideSelectedCell();
    if (from)
        from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);

    // Widgets are held by QPointer and the context weakly, because any of them may be destroyed
    // during the run; each step checks before use.
    QPointer<QWidget> view(toView), blurPtr(blur), veilPtr(veil);
    std::weak_ptr<KTTransitionContext> weak = ctx;
    KTAnimator::animate(
        nullptr, {}, kDurationMs, {},
        [view, blurPtr, veilPtr, start, F](double p) {
            // Halfway, the radius is 12 * 0.5 = 6 and the veil's alpha 0.1 * 0.5 = 0.05; at the
            // end the corners are square.
            if (view)
                placeCard(view, lerpRect(start, F, p), 12 * (1 - p));
            if (blurPtr)
                KTView::setAlpha(blurPtr, p);
            if (veilPtr)
                KTView::setAlpha(veilPtr, kVeilAlpha * p);
        },
        [weak, view](bool finished) {
            if (!finished)
                return;

            auto ctx = weak.lock();
            if (!ctx)
                return;
            if (view)
                KOView::resetDrawing(view);
            if (ctx->transitionWasCancelled()) {
                restoreAppearance(*ctx);
                ctx->completeTransition(false);
                return;
            }
            if (KTViewController* f = ctx->fromViewController())
                f->endAppearanceTransition();
            if (KTViewController* t = ctx->toViewController())
                t->endAppearanceTransition();
            ctx->completeTransition(!ctx->transitionWasCancelled());
        });
}

void KOCardModalTranstionAnimator::dismiss(const std::shared_ptr<KTTransitionContext>& ctx) {
    KTViewController* from = ctx->fromViewController();
    KTViewController* to = ctx->toViewController();
    QWidget* container = ctx->containerView();
    QWidget* fromView = ctx->fromView();
    KOCardPresentTranstionAnimating* P = presentSource();

    // Without a source the card shrinks to the other page's frame. isViewLoaded() is asked first
    // so that view() is not called for a page that has no view yet.
    QRectF R = (to && to->isViewLoaded()) ? QRectF(to->view()->geometry()) : QRectF(container->rect());
    // Only the top and the size of the source's frame count, as the left edge is replaced: a card
    // 320 wide in a container 400 wide ends at x = 200 - 160 = 40.
    if (P)
        R = P->selectedCellFrameInWindow();
    // Centred across the container at the card's width and height.
    R.moveLeft(container->width() / 2.0 - R.width() / 2);
    if (KOCardPresentTranstionAnimating* Q = dismissSource())
        Q->hideSelectedCell();
    if (from)
        from->beginAppearanceTransition(false, true);
    if (to)
        to->beginAppearanceTransition(true, true);

    const QRectF start = fromView->geometry();
    // The two lists run in parallel, one start alpha per widget. Each widget fades from its own
    // value, so a veil at 0.1 is at 0.05 halfway instead of jumping to 0.5.
    QList<QPointer<QWidget>> others;
    QList<double> othersFrom;
    for (QWidget* w : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == fromView)
            continue;
        others << w;
        othersFrom << KTView::alpha(w);
    }
    QPointer<QWidget> view(fromView), containerPtr(container);
    std::weak_ptr<KTTransitionContext> weak = ctx;
    KOCardModalTranstionAnimator* self = this;
    KTAnimator::animate(
        nullptr, {}, kDurationMs, {},
        [view, start, R, others, othersFrom](double p) {
            if (view)
                placeCard(view, lerpRect(start, R, p), 12 * p);
            for (int i = 0; i < others.size(); ++i) {
                QWidget* w = others[i];
                if (!w)
                    continue;
                // The blur clears as it loses its effect; the veil goes.
                KTView::setAlpha(w, othersFrom[i] * (1 - p));
            }
        },
        [weak, view, containerPtr, self, others](bool finished) {
            if (!finished)
                return;

            auto ctx = weak.lock();
            if (!ctx)
                return;
            // Cancellation is checked before the cell is shown again and before the fade begins,
            // so a cancelled dismissal leaves the page's alpha alone.
            if (ctx->transitionWasCancelled()) {
                if (view)
                    KOView::resetDrawing(view);
                restoreAppearance(*ctx);
                ctx->completeTransition(false);
                return;
            }
            for (const auto& w : others)
                if (auto* blur = qobject_cast<KTBlurView*>(w.data()))
                    blur->hide(); // the blur clears at once
            // The real card comes back while the shrunken page still covers its place, so the fade
            // below reveals it without a gap.
            if (KOCardPresentTranstionAnimating* P = self->presentSource())
                P->unHideSelectedCell();
            // From here on mouse events pass through the container and its children, so the fading
            // page does not block what lies beneath.
            if (containerPtr)
                containerPtr->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            const double from = view ? KTView::alpha(view) : 1.0;
            // This second stage adds 100 ms to the 300 ms that transitionDuration() reports. The
            // context is completed only after both.
            KTAnimator::animate(
                nullptr, {}, kFadeOutMs, {},
                [view, from](double p) {
                    if (view)
                        KTView::setAlpha(view, from * (1 - p));
                },
                [weak, view](bool finished) {
                    if (!finished)
                        return;

                    auto ctx = weak.lock();
                    if (!ctx)
                        return;
                    // These calls balance the two begin calls made before the shrink.
                    if (KTViewController* f = ctx->fromViewController())
                        f->endAppearanceTransition();
                    if (KTViewController* t = ctx->toViewController())
                        t->endAppearanceTransition();
                    ctx->completeTransition(!ctx->transitionWasCancelled());
                });
        });
}
