#pragma once

#include <QColor>
#include <QRectF>
#include <optional>

class QWidget;
class KOZoomTransitionAnimator;

// A page that takes part in the zoom between a list and its detail page.
class KOZoomTransitionAnimating {
public:
    virtual ~KOZoomTransitionAnimating() = default;
    // A stand-alone view (a copy) that stands for this page in the zoom: the animator takes it
    // into the container, animates it and deletes it at the end.
    virtual QWidget* transitionSourceView() = 0;
    // Where that view stands, in the coordinates of the given view (the container).
    virtual QRectF transitionSourceViewFrameInCornerView(QWidget* view) = 0;
    // The backdrop over the old content during the zoom (asked of the page being left).
    virtual QColor transitionSourceMaskColor() = 0;
    // Optional: the corner radius of this end's rounded shape (none counts as 0).
    virtual std::optional<double> transitionSourceViewCornerRadius() { return std::nullopt; }
    // Optional: the scale this page is shown at now (asked of the page being left on a pop).
    virtual std::optional<double> transitionSourceViewScaleProgress() { return std::nullopt; }
};

// Optional callbacks of both ends; the flag is false when the transition was cancelled.
class KOZoomTransitionDelegate {
public:
    virtual ~KOZoomTransitionDelegate() = default;
    virtual void zoomTransitionAnimatorWillBeginTransition(KOZoomTransitionAnimator* animator, bool flag) {
        Q_UNUSED(animator);
        Q_UNUSED(flag);
    }
    virtual void zoomTransitionAnimatorDidCompleteTransition(KOZoomTransitionAnimator* animator, bool flag) {
        Q_UNUSED(animator);
        Q_UNUSED(flag);
    }
};
