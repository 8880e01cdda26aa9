/*
 * Turns press, move and release into gesture states. A press sets the origin, moves update the
 * velocity and begin the gesture past the threshold, and a release ends or fails it. Once m_failed
 * is set, moves are ignored until the next press.
 */
#include "KTPanGestureRecognizer.h"

#include <QLineF>

KTPanGestureRecognizer::KTPanGestureRecognizer(QWidget* view,
                                               std::function<void(KTGestureRecognizer*)> action)
    : KTGestureRecognizer(view, std::move(action)) {}

void KTPanGestureRecognizer::pressed(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::pressed(pos, time);
    m_start = m_startPress = m_last = pos;
    m_velocity = {};
    m_lastTime = time;
    m_failed = !acceptsPressAt(pos);
}

void KTPanGestureRecognizer::moved(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::moved(pos, time);
    if (m_failed)
        return;
    const qint64 dt = time - m_lastTime;
    // Two events with the same timestamp would divide by zero, so the earlier velocity stays.
    if (dt > 0) {
        // 5 points in 10 ms give 500 points per second; a following sample of 1000 yields 0.3 *
        // 500 + 0.7 * 1000 = 850.
        const QPointF v = (pos - m_last) * (1000.0 / double(dt));
        // A little smoothing keeps one jittery sample from deciding a fling.
        m_velocity = m_velocity.isNull() ? v : m_velocity * 0.3 + v * 0.7;
    }
    m_last = pos;
    m_lastTime = time;
    if (state() == StatePossible) {
        const QPointF delta = pos - m_startPress;
        if (QLineF(QPointF(), delta).length() < minimumDistance)
            return;
        if (!canBeginWith(delta) || !shouldBegin()) {
            m_failed = true;
            setState(StateFailed);
            return;
        }
        setState(StateBegan);
        return;
    }
    if (isActive())
        setState(StateChanged);
}

void KTPanGestureRecognizer::released(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::released(pos, time);
    // Let go before the threshold, the press was no drag and fails.
    if (isActive())
        setState(StateEnded);
    else if (state() == StatePossible && !m_failed)
        setState(StateFailed);
}
