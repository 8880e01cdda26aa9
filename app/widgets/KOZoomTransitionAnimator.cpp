#include "widgets/KOZoomTransitionAnimator.h"

#include <QLabel>
#include <QPainter>

#include "KTAnimator.h"
#include "KTBlurView.h"
#include "KTBoxView.h"
#include "KTSnapshotView.h"
#include "KTView.h"
#include "KTViewController.h"
#include "widgets/KOView.h"

namespace {

// Gives null for a page outside the zoom and also for a null pointer, which is what a weakly held
// page becomes once it is deleted.
KOZoomTransitionAnimating* animating(KTViewController* vc) {
    return dynamic_cast<KOZoomTransitionAnimating*>(vc);
}

double radiusOf(KOZoomTransitionAnimating* end) {
    if (!end)
        return 0;
    return end->transitionSourceViewCornerRadius().value_or(0.0);
}

// The later call on a QTransform acts first, so a point is shifted and then scaled, and the shift
// seen on screen is tx * sx. Callers therefore divide the distance they want by the scale: for
// -120 at a scale of 0.25 they pass -480.
QTransform scaleThenTranslate(double sx, double sy, double tx, double ty) {
    // A scale followed, in the scaled space, by a translation.
    QTransform t;
    t.scale(sx, sy);
    t.translate(tx, ty);
    return t;
}

// Blends the six affine entries one by one: t = 0 gives a and t = 1 gives b. For the pure scales
// and shifts used here this is an even change of size and position.
QTransform mix(const QTransform& a, const QTransform& b, double t) {
    auto l = [t](double x, double y) { return x + (y - x) * t; };
    return QTransform(l(a.m11(), b.m11()), l(a.m12(), b.m12()), l(a.m21(), b.m21()), l(a.m22(), b.m22()),
                      l(a.dx(), b.dx()), l(a.dy(), b.dy()));
}

// The result is in the widget's own coordinates. A size larger than the widget gives a negative
// origin: 400 wide in a widget of 300 starts at x = -50.
QRectF centred(const QSizeF& size, const QWidget* in) {
    return QRectF(QPointF((in->width() - size.width()) / 2, (in->height() - size.height()) / 2), size);
}

// The zoom animates its source view and deletes it at the end, so it must be a copy. A view
// that still lives in a page (a list's own cell) is never taken from it: a picture of it stands
// in, and the page keeps the view however it is left.
QWidget* standAlone(QWidget* view) {
    // Null stays null, and the zoom then runs without a source view. A view without a parent is
    // handed back as it is and belongs to the zoom from then on; ZoomState::cleanUp() deletes it.
    if (!view || !view->parentWidget())
        return view;
    return new KTSnapshotView(KTView::snapshot(view));
}

QRectF mixRect(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

// Stands right over the container for the whole zoom and shows it afresh every frame, as its
// widgets draw it now. The zoom draws pages through transforms, rounded clips and alpha while most
// of a page is covered by opaque children; the window repaints only the areas it takes as changed,
// and those miss most of a page that moves (what lay there before stays: trails of larger pages, a
// page that neither grows nor shrinks). A whole fresh picture of the area can leave no trace. It
// is the container's sibling, not its child, so the picture never holds the cover itself.
class ZoomCover : public QWidget {
public:
    // Needs a container with a parent, since the cover becomes its sibling; coverUp() checks this
    // first.
    explicit ZoomCover(QWidget* container) : QWidget(container->parentWidget()), m_container(container) {
        // Touches go where they went without it: the navigation guards them during a transition.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        follow();
        show();
        // Together the two calls put the cover directly above the container without touching the
        // other siblings: first the cover goes right below the container, wherever that lies, then
        // the container goes right below the cover. A raise() would also lift the cover over
        // siblings that lie above the container.
        stackUnder(container);
        container->stackUnder(this);
    }

    // Both widgets have the same parent, so the geometry can be copied as it stands. apply() calls
    // this at each step, which keeps the cover in place if the container is resized during the
    // zoom.
    void follow() {
        if (m_container && geometry() != m_container->geometry())
            setGeometry(m_container->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_container)
            return;
        const qreal dpr = devicePixelRatioF();
        // Sized in device pixels to stay sharp: 375 x 667 points at a ratio of 2 need 750 x 1334
        // pixels. With the ratio set on the pixmap, the drawing below still counts in points.
        QPixmap picture((QSizeF(size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        // A new pixmap holds undefined pixels, so places that no widget paints need a colour
        // first.
        picture.fill(m_container->palette().color(QPalette::Window));
        m_container->render(&picture, QPoint(), QRegion(),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren);
        QPainter(this).drawPixmap(0, 0, picture);
    }

private:
    QPointer<QWidget> m_container;
};

// Everything one zoom animates, and the values the animations move.
struct ZoomState {
    // Guarded pointers, because a page or the container may be deleted while an animation still
    // holds this state; apply() and cleanUp() pass over what has gone.
    QPointer<QWidget> container, fromView, toView, source, backing, backdrop, snapshot, content, blur;
    QPointer<ZoomCover> cover;
    QTransform sourceTransform, sourceTarget;
    double sourceOpacity = 1;
    QTransform pageStart, pageTransform, pageTarget; // the moving page and its white backing
    // The clip and the radius are in the page's own coordinates, before its transform. What is
    // seen on screen is these values times the page's current scale.
    QRectF clipStart, clipEnd, clip;
    double radius = 0;
    double contentScale = 1;
    double snapshotOpacity = 0;
    double backdropOpacity = 0.4;
    double pageOpacity = 1;
    double blurOpacity = 1;
    bool finished = false;

    // Writes the full state although the caller has changed only a few values: the animations
    // overlap, and this way none of them has to know what the others move. The page passed in is
    // the one that moves, so the new page in a push and the leaving page in a pop.
    void apply(QWidget* page) const {
        // Animations that end together with the main one must not draw after the clean-up.
        if (finished)
            return;
        if (source) {
            KOView::setTransform(source, sourceTransform);
            KTView::setAlpha(source, sourceOpacity);
        }
        // A clip as large as the page with square corners clips nothing.
        const bool noClip = radius <= 0 && page && clip.contains(QRectF(page->rect()));
        if (page) {
            KOView::setTransform(page, pageTransform);
            KOView::setClip(page, noClip ? QRectF() : clip, radius);
            KTView::setAlpha(page, pageOpacity);
        }
        // The backing gets the page's transform and a clip of the same size, but centred in
        // itself, because in a pop its frame is set apart from the page's.
        if (backing) {
            KOView::setTransform(backing, pageTransform);
            KOView::setClip(backing, noClip ? QRectF() : centred(clip.size(), backing), radius);
        }
        if (content)
            KOView::setScale(content, contentScale);
        if (snapshot) {
            KOView::setScale(snapshot, contentScale);
            KTView::setAlpha(snapshot, snapshotOpacity);
        }
        if (backdrop)
            KTView::setAlpha(backdrop, backdropOpacity);
        if (blur)
            KTView::setAlpha(blur, blurOpacity);
        // Comes last, so that the repaint asked for here shows a container with all the new values
        // in it.
        if (cover) {
            cover->follow();
            cover->update();
        }
    }

    // Over everything the zoom shows, from the start state on.
    void coverUp() {
        if (container && container->parentWidget())
            cover = new ZoomCover(container);
    }

    void cleanUp() {
        finished = true;
        for (QWidget* w : {fromView.data(), toView.data(), content.data()})
            if (w)
                KOView::resetDrawing(w);
        // Hidden at once because deleteLater() acts only when control is back in the event loop,
        // and until then the views would still lie over the page. The blurred view is listed
        // twice, as blur and as snapshot; the second round changes nothing.
        for (QWidget* w : {blur.data(), source.data(), backdrop.data(), backing.data(), snapshot.data(),
                           static_cast<QWidget*>(cover.data())})
            if (w) {
                w->hide();
                w->deleteLater();
            }
    }
};

} // namespace

std::shared_ptr<KOZoomTransitionAnimator>
KOZoomTransitionAnimator::animatorForOperation(bool push, KTViewController* from, KTViewController* to) {
    // A null page fails this test as well, so the two pages set below are not null.
    if (!animating(from) || !animating(to))
        return nullptr;
    auto animator = std::make_shared<KOZoomTransitionAnimator>();
    animator->setGoingForward(push);
    animator->setSourceTransition(from);
    animator->setDestinationTransition(to);
    return animator;
}

qint64 KOZoomTransitionAnimator::transitionDuration(const KTTransitionContext&) const {
    return kDurationMs;
}

QImage KOZoomTransitionAnimator::convertViewToImage(QWidget* view) {
    return KOView::convertViewToImage(view);
}

void KOZoomTransitionAnimator::willBeginTransition(const KTTransitionContext& ctx) {
    const bool flag = !ctx.transitionWasCancelled();
    // A page deleted in the meantime reads as null here and is passed over. The delegate needs a
    // cast of its own, because a page can take part in the zoom without wanting the callbacks.
    for (KTViewController* end : {m_source.data(), m_destination.data()})
        if (animating(end))
            if (auto* d = dynamic_cast<KOZoomTransitionDelegate*>(end))
                d->zoomTransitionAnimatorWillBeginTransition(this, flag);
}

// Both completion blocks call this before the clean-up, so the pages hear of the end while the
// zoom's views are still in place.
void KOZoomTransitionAnimator::didCompleteTransition(const KTTransitionContext& ctx) {
    const bool flag = !ctx.transitionWasCancelled();
    for (KTViewController* end : {m_source.data(), m_destination.data()})
        if (animating(end))
            if (auto* d = dynamic_cast<KOZoomTransitionDelegate*>(end))
                d->zoomTransitionAnimatorDidCompleteTransition(this, flag);
}

void KOZoomTransitionAnimator::animateTransition(const std::shared_ptr<KTTransitionContext>& ctx) {
    m_context = ctx;
    // The pages are held weakly and may have gone since the animator was made. The new view is
    // then put in directly and the context completed at once, so the transition still comes to an
    // end.
    if (!animating(m_source) || !animating(m_destination) || !ctx->containerView()) {
        ctx->addToViewToContainer();
        ctx->completeTransition(!ctx->transitionWasCancelled());
        return;
    }
    if (m_goingForward)
        push(ctx);
    else
        pop(ctx);
}

void KOZoomTransitionAnimator::push(const std::shared_ptr<KTTransitionContext>& ctx) {
    KTViewController* from = ctx->fromViewController();
    KTViewController* to = ctx->toViewController();
    QWidget* container = ctx->containerView();
    KOZoomTransitionAnimating* S = animating(m_source);
    KOZoomTransitionAnimating* T = animating(m_destination);
    const double rS = radiusOf(S), rT = radiusOf(T);
    const QRectF fS = S->transitionSourceViewFrameInCornerView(container);
    const QRectF fT = ctx->finalFrame(to);
    QWidget* toView = ctx->toView();
    QWidget* fromView = ctx->fromView();
    toView->setParent(container);
    toView->setGeometry(fT.toRect());

    auto st = std::make_shared<ZoomState>();
    st->container = container;
    st->fromView = fromView;
    st->toView = toView;

    auto* backdrop = new KTBoxView(container);
    backdrop->setGeometry(ctx->initialFrame(from));
    backdrop->setBackgroundColor(S->transitionSourceMaskColor());
    st->backdrop = backdrop;

    // One factor serves both axes, so the page is not squeezed; the start clip below makes up for
    // the different height. Both widths must be above zero, because sx is a divisor from here on.
    const double sx = fS.width() / fT.width(), sy = fS.height() / fT.height();
    Q_UNUSED(sy);
    // Distances between the centres, divided by the scale as scaleThenTranslate() needs them. With
    // a source 100 wide centred at x = 80 and a page 400 wide centred at 200, sx is 0.25 and tx is
    // -120 / 0.25 = -480.
    const double tx = -(fT.center().x() - fS.center().x()) / sx;
    const double ty1 = -(fT.center().y() - fS.center().y()) / sx;
    const QTransform T1 = scaleThenTranslate(sx, sx, tx, ty1);

    if (QWidget* v = standAlone(S->transitionSourceView())) {
        v->setParent(container);
        v->setGeometry(fS.toRect());
        KOView::setCornerRadius(v, rS);
        st->source = v;
    }
    // The page starts fully transparent, so this white sheet with the same transform is what is
    // seen growing at first.
    auto* w = new KTBoxView(container);
    w->setGeometry(fT.toRect());
    w->setBackgroundColor(Qt::white);
    st->backing = w;

    // The first direct child stands for the old page's content. With no child, or a hidden one,
    // there is no blurred copy and nothing shrinks. The mapTo() below needs the container to be an
    // ancestor of this child.
    QWidget* c = fromView ? fromView->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (c && c->isHidden())
        c = nullptr;
    if (c) {
        auto* s = new KTBlurView(KTBlurView::StyleLight, container);
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        s->setSourcePixmap(KTView::snapshot(c));
        s->setGeometry(QRect(c->mapTo(container, QPoint(0, 0)), c->size()));
        st->snapshot = s;
        st->blur = s;
        st->content = c;
    }

    // Bottom to top: the old page, its blurred copy, the backdrop, the backing, the source view,
    // the new page.
    if (fromView)
        fromView->lower();
    // Each raise() puts a view above the ones before it, so the order of this list is the stacking
    // order. Views that were not made are null and are skipped.
    for (QWidget* z : {st->snapshot.data(), static_cast<QWidget*>(backdrop), static_cast<QWidget*>(w),
                       st->source.data(), toView})
        if (z) {
            z->show();
            z->raise();
        }

    st->pageStart = T1;
    st->pageTransform = T1;
    st->pageTarget = QTransform();
    // Chosen so that the scaled clip has the source's size. For a source of 100 x 150 and a page
    // of 400 x 800, sx is 0.25 and the clip is 400 x 600 at y = 100, which shows as 100 x 150.
    st->clipStart = centred(QSizeF(fT.width(), fS.height() / sx), toView);
    st->clipEnd = QRectF(QPointF(0, 0), fT.size());
    st->clip = st->clipStart;
    // Divided by the scale for the same reason: to look like 8 at a scale of 0.25, the radius must
    // be 32 in the page.
    st->radius = rS / sx;
    st->pageOpacity = 0;
    st->backdropOpacity = 0.4;
    st->snapshotOpacity = 0;
    // The cover has to exist before apply(), which asks it to paint the start state.
    st->coverUp();
    st->apply(toView);

    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);
    willBeginTransition(*ctx);

    // Moves up while growing when the source sits near the bottom of the page.
    double t = 0;
    // Negative is up. With the page's bottom at 667 and a source 100 high that ends at 640, the
    // test is 640 > 617 and t is about -192. It goes straight into the matrix, so the scale of 3
    // does not multiply it.
    if (fS.bottom() > fT.bottom() - 50)
        t = -(fS.bottom() / fT.bottom()) * fS.height() * 2;
    st->sourceTarget = QTransform(3, 0, 0, 3, 0, t);

    const qint64 D = kDurationMs;
    QPointer<QWidget> page(toView);
    // Weak, so that the animations do not keep the context alive. The completion block touches
    // self only after it has locked the context.
    std::weak_ptr<KTTransitionContext> weakCtx = ctx;
    KOZoomTransitionAnimator* self = this;
    // Works on captured values and the shared state alone, since it may run after push() has
    // returned. With D = 300 the clip and the page's transform take the first 225 ms and the
    // backdrop the first 150, while the source view and the old content change size for the whole
    // time.
    KTScheduler::shared().after(0, [st, page, D, rT, weakCtx, self]() {
        const double r0 = st->radius;
        const QTransform srcStart = st->sourceTransform;
        KTAnimator::animate(
            nullptr, {}, D, {},
            [st, page, srcStart](double p) {
                st->sourceTransform = mix(srcStart, st->sourceTarget, p);
                st->contentScale = 1 - 0.2 * p;
                st->apply(page);
            },
            [st, page, weakCtx, self](bool finished) {
                if (!finished)
                    return;

                auto ctx = weakCtx.lock();
                if (!ctx)
                    return;
                self->didCompleteTransition(*ctx);
                st->contentScale = 1;
                st->cleanUp();
                ctx->completeTransition(!ctx->transitionWasCancelled());
            });
        KTAnimator::animate(nullptr, {}, D * 3 / 4, {}, [st, page, r0, rT](double p) {
            st->radius = r0 + (rT - r0) * p;
            st->apply(page);
        });
        // r1 is read when this second part starts, so it goes on from where the first part has
        // brought the radius. At the end the radius is 0 and the clip covers the page, and apply()
        // then drops the clip altogether.
        KTScheduler::shared().after(D * 3 / 4, [st, page, D] {
            const double r1 = st->radius;
            KTAnimator::animate(nullptr, {}, D / 4, {}, [st, page, r1](double p) {
                st->radius = r1 * (1 - p);
                st->apply(page);
            });
        });
        KTAnimator::animate(nullptr, {}, D * 5 / 8, {}, [st, page](double p) {
            st->sourceOpacity = 1 - p;
            st->apply(page);
        });
        // Runs from 75 to 262 ms and so overlaps the source view's fade, which ends at 187: the
        // one dissolves into the other.
        KTAnimator::animate(
            nullptr, {}, D * 5 / 8, KTTiming::easeInOut(),
            [st, page](double p) {
                st->pageOpacity = p;
                st->apply(page);
            },
            {}, D / 4);
        KTAnimator::animate(nullptr, {}, D / 2, {}, [st, page](double p) {
            st->backdropOpacity = 0.4 + 0.6 * p;
            st->snapshotOpacity = p;
            st->apply(page);
        });
        // Clip and transform share one p, so the visible shape grows as a whole. In the example
        // above, p = 0.5 gives a clip of 400 x 700 at y = 50 and a scale of 0.625.
        KTAnimator::animate(nullptr, {}, D * 3 / 4, {}, [st, page](double p) {
            st->clip = mixRect(st->clipStart, st->clipEnd, p);
            st->pageTransform = mix(st->pageStart, st->pageTarget, p);
            st->apply(page);
        });
    });
}

// The way back: the leaving page shrinks onto the source view of the page returned to. m_source is
// the leaving page here, so fS is where the zoom starts and fT where it ends.
void KOZoomTransitionAnimator::pop(const std::shared_ptr<KTTransitionContext>& ctx) {
    KTViewController* from = ctx->fromViewController();
    KTViewController* to = ctx->toViewController();
    QWidget* container = ctx->containerView();
    KOZoomTransitionAnimating* S = animating(m_source);
    KOZoomTransitionAnimating* T = animating(m_destination);
    const double rS = radiusOf(S), rT = radiusOf(T);
    const QRectF fS = S->transitionSourceViewFrameInCornerView(container);
    const QRectF fT = T->transitionSourceViewFrameInCornerView(container);
    QWidget* toView = ctx->toView();
    QWidget* fromView = ctx->fromView();
    toView->setParent(container);
    toView->setGeometry(ctx->finalFrame(to));

    auto st = std::make_shared<ZoomState>();
    st->container = container;
    st->fromView = fromView;
    st->toView = toView;

    // Width and height have their own factors, unlike in push(), because the clip keeps its size
    // and the transform alone must turn fS into fT: 400 x 800 to 100 x 150 gives 0.25 and 0.1875.
    // Neither frame may have a zero side.
    const double sx = fT.width() / fS.width(), sy = fT.height() / fS.height();
    const double tx = (fT.center().x() - fS.center().x()) / sx;
    const double ty2 = (fT.center().y() - fS.center().y()) / sy;
    const QTransform T2 = scaleThenTranslate(sx, sy, tx, ty2);

    auto* backdrop = new KTBoxView(container);
    backdrop->setGeometry(ctx->finalFrame(to));
    backdrop->setBackgroundColor(S->transitionSourceMaskColor());
    st->backdrop = backdrop;

    if (QWidget* u = standAlone(T->transitionSourceView())) {
        u->setParent(container);
        u->setGeometry(fT.toRect());
        KOView::setCornerRadius(u, rS);
        st->source = u;
        // Starts invisible at three times its size and settles to its own, the reverse of what
        // push() does with its source view.
        st->sourceOpacity = 0;
        st->sourceTransform = QTransform::fromScale(3, 3);
        st->sourceTarget = QTransform();
    }
    auto* w2 = new KTBoxView(container);
    w2->setGeometry(fS.toRect());
    w2->setBackgroundColor(Qt::white);
    w2->setCornerRadius(rS);
    st->backing = w2;

    QWidget* c2 = toView->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (c2) {
        // Clears any scale left on the content, so that the picture is taken at full size; the 0.8
        // of the start state comes later, with apply().
        KOView::setTransform(c2, QTransform());
        const QImage image = convertViewToImage(toView);
        auto* i = new KTBlurView(KTBlurView::StyleLight, container);
        i->setAttribute(Qt::WA_TransparentForMouseEvents);
        i->setGeometry(fT.toRect());
        if (!image.isNull())
            i->setSourcePixmap(QPixmap::fromImage(image));
        st->snapshot = i;
        st->blur = i;
        st->content = c2;
        st->snapshotOpacity = 1;
    }

    // Bottom to top: the page returned to, its picture, the backdrop, the backing, the source
    // view, the page that leaves.
    toView->show();
    toView->lower();
    for (QWidget* z : {st->snapshot.data(), static_cast<QWidget*>(backdrop), static_cast<QWidget*>(w2),
                       st->source.data(), fromView})
        if (z) {
            z->show();
            z->raise();
        }

    // A page already shown smaller, at 0.8 for example, shrinks on from there instead of jumping
    // back to full size first.
    const double p = S->transitionSourceViewScaleProgress().value_or(1.0);
    st->pageStart = QTransform::fromScale(p, p);
    st->pageTransform = st->pageStart;
    st->pageTarget = T2;
    st->clipStart = centred(fS.size(), fromView);
    st->clipEnd = st->clipStart;
    st->clip = st->clipStart;
    st->radius = rS;
    st->contentScale = 0.8;
    st->backdropOpacity = 1;
    st->pageOpacity = 1;
    st->coverUp();
    st->apply(fromView);
    KOView::setCornerRadius(toView, 0);

    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);
    willBeginTransition(*ctx);

    const qint64 D = kDurationMs;
    QPointer<QWidget> page(fromView);
    QPointer<QWidget> returned(toView);
    std::weak_ptr<KTTransitionContext> weakCtx = ctx;
    KOZoomTransitionAnimator* self = this;
    // In the page's coordinates: a radius of 8 at an sx of 0.25 becomes 32, which measures 8
    // across once the page has shrunk.
    const double rEnd = rT / sx;
    // With D = 300 the transforms run for the whole time, the source view appears and the content
    // grows back from 75 to 300 ms, and the leaving page fades from 75 to 262.
    KTScheduler::shared().after(0, [st, page, returned, D, rS, rEnd, weakCtx, self]() {
        KTAnimator::animate(
            nullptr, {}, D, {},
            [st, page](double p) {
                st->sourceTransform = mix(QTransform::fromScale(3, 3), st->sourceTarget, p);
                st->pageTransform = mix(st->pageStart, st->pageTarget, p);
                st->apply(page);
            },
            [st, returned, weakCtx, self](bool finished) {
                if (!finished)
                    return;

                auto ctx = weakCtx.lock();
                if (!ctx)
                    return;
                self->didCompleteTransition(*ctx);
                if (returned)
                    KOView::setCornerRadius(returned, 0);
                st->contentScale = 1;
                st->cleanUp();
                ctx->completeTransition(!ctx->transitionWasCancelled());
            });
        const double r0 = st->radius;
        // The radius was set to rS above, so this step holds the corners for the first 75 ms; the
        // longer step further down then takes them from rS to rEnd.
        KTAnimator::animate(nullptr, {}, D / 4, {}, [st, page, r0, rS](double p) {
            st->radius = r0 + (rS - r0) * p;
            st->apply(page);
        });
        // Delayed by 225 ms and 75 long, so the backdrop keeps its full strength until the last
        // quarter and is gone just as the zoom ends.
        KTAnimator::animate(
            nullptr, {}, D / 4, KTTiming::easeInOut(),
            [st, page](double p) {
                st->backdropOpacity = 1 - p;
                st->snapshotOpacity = 1 - p;
                st->apply(page);
            },
            {}, D * 3 / 4);
        KTAnimator::animate(
            nullptr, {}, D * 3 / 4, KTTiming::easeInOut(),
            [st, page, rS, rEnd](double p) {
                st->sourceOpacity = p;
                st->contentScale = 0.8 + 0.2 * p;
                st->radius = rS + (rEnd - rS) * p;
                st->apply(page);
            },
            {}, D / 4);
        KTAnimator::animate(
            nullptr, {}, D * 5 / 8, KTTiming::easeInOut(),
            [st, page](double p) {
                st->pageOpacity = 1 - p;
                st->blurOpacity = 1 - p;
                st->apply(page);
            },
            {}, D / 4);
    });
}
