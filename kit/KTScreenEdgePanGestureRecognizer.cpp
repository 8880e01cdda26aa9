/*
 * Limits a pan to presses near one side edge that then move inwards.
 */
#include "KTScreenEdgePanGestureRecognizer.h"

KTScreenEdgePanGestureRecognizer::KTScreenEdgePanGestureRecognizer(
    QWidget* view, std::function<void(KTGestureRecognizer*)> action)
    : KTPanGestureRecognizer(view, std::move(action)) {}

bool KTScreenEdgePanGestureRecognizer::acceptsPressAt(const QPointF& pos) const {
    if (!view())
        return false;
    return edge == EdgeLeft ? pos.x() <= edgeWidth : pos.x() >= view()->width() - edgeWidth;
}

bool KTScreenEdgePanGestureRecognizer::canBeginWith(const QPointF& delta) const {
    // Mirrored for the right edge: a delta of (-10, 4) gives 10 there, at least 4, so the pan may
    // begin.
    const double along = edge == EdgeLeft ? delta.x() : -delta.x();
    return along > 0 && along >= std::abs(delta.y());
}
