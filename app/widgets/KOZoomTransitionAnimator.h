#pragma once

#include <QImage>
#include <QPointer>
#include <memory>

#include "KTAnimatedTransitioning.h"
#include "KTTransitionContext.h"
#include "widgets/KOZoomTransitionAnimating.h"

class KTViewController;

// The zoom push and pop: a pushed page grows out of a small source view of the page being left
// (rounded corners, a coloured backdrop, a blurred copy of the old content behind it); a pop
// shrinks it back into the source view of the page returned to. Made for one transition; holds
// both ends weakly.
class KOZoomTransitionAnimator : public KTAnimatedTransitioning {
public:
    KOZoomTransitionAnimator() = default;

    // What the app's navigation controller asks for each push or pop: an animator when both
    // pages take part in the zoom, else none (the standard slide).
    static std::shared_ptr<KOZoomTransitionAnimator> animatorForOperation(bool push, KTViewController* from,
                                                                          KTViewController* to);

    bool goingForward() const { return m_goingForward; }
    void setGoingForward(bool forward) { m_goingForward = forward; }
    KTViewController* sourceTransition() const { return m_source; }
    void setSourceTransition(KTViewController* vc) { m_source = vc; }
    KTViewController* destinationTransition() const { return m_destination; }
    void setDestinationTransition(KTViewController* vc) { m_destination = vc; }

    qint64 transitionDuration(const KTTransitionContext& context) const override;
    void animateTransition(const std::shared_ptr<KTTransitionContext>& context) override;

    void willBeginTransition(const KTTransitionContext& context);
    void didCompleteTransition(const KTTransitionContext& context);

    static QImage convertViewToImage(QWidget* view);

    // The context of the running transition (tests cancel through it).
    std::shared_ptr<KTTransitionContext> transitionContext() const { return m_context.lock(); }

    static constexpr qint64 kDurationMs = 300;

private:
    void push(const std::shared_ptr<KTTransitionContext>& ctx);
    void pop(const std::shared_ptr<KTTransitionContext>& ctx);

    bool m_goingForward = true;
    QPointer<KTViewController> m_source;
    QPointer<KTViewController> m_destination;
    std::weak_ptr<KTTransitionContext> m_context;
};
