#pragma once

#include <memory>

class KTTransitionContext;

// A custom animation between two pages (push / pop) or for a modal presentation / dismissal.
// The controller prepares a context (container, both pages, their frames), calls
// animateTransition() and waits for the animator to call context->completeTransition(). The
// appearance calls of both pages are sent by the controller around the animation; an animator
// may also send them itself (beginAppearanceTransition / endAppearanceTransition), repeated
// calls are harmless.
class KTAnimatedTransitioning {
public:
    virtual ~KTAnimatedTransitioning() = default;
    // In milliseconds; informs interactive gestures and tests.
    virtual qint64 transitionDuration(const KTTransitionContext& context) const = 0;
    virtual void animateTransition(const std::shared_ptr<KTTransitionContext>& context) = 0;
    // After completeTransition(), with its argument.
    virtual void animationEnded(bool /*completed*/) {}
};
