/*
 * Recognises a press held nearly still: pressing starts a timer whose expiry begins the gesture,
 * while straying or letting go earlier fails it. Once begun, moves report changes and release ends
 * it.
 */
#include "KTLongPressGestureRecognizer.h"

#include <QLineF>

KTLongPressGestureRecognizer::KTLongPressGestureRecognizer(QWidget* view,
                                                           std::function<void(KTGestureRecognizer*)> action)
    : KTGestureRecognizer(view, std::move(action)) {}

void KTLongPressGestureRecognizer::pressed(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::pressed(pos, time);
    m_start = pos;
    m_timer = KTScheduler::shared().after(
        minimumPressDuration,
        [this] {
            // shouldBegin() is asked only when the time is up, and a refusal fails the gesture.
            if (m_tracking && state() == StatePossible) {
                if (shouldBegin())
                    setState(StateBegan);
                else
                    setState(StateFailed);
            }
        },
        this);
}

void KTLongPressGestureRecognizer::moved(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::moved(pos, time);
    if (state() == StatePossible) {
        // Straight-line distance from the press point, not path length; exactly allowableMovement
        // still passes.
        if (QLineF(pos, m_start).length() > allowableMovement) {
            m_timer.cancel();
            setState(StateFailed);
        }
        return;
    }
    if (isActive())
        setState(StateChanged);
}

void KTLongPressGestureRecognizer::released(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::released(pos, time);
    // Stops a pending expiry, so a short press cannot begin after release.
    m_timer.cancel();
    if (isActive())
        setState(StateEnded);
    else if (state() == StatePossible)
        setState(StateFailed);
}

void KTLongPressGestureRecognizer::cancelled() {
    m_timer.cancel();
    KTGestureRecognizer::cancelled();
}
