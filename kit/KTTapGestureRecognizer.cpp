/*
 * Counts completed taps over successive presses and releases and reports recognition once the
 * required number is reached and shouldBegin() agrees. A press that comes too late or too far away
 * starts a new count, while a drag, a long hold or a cancel clears it.
 */
#include "KTTapGestureRecognizer.h"

#include <QLineF>

KTTapGestureRecognizer::KTTapGestureRecognizer(QWidget* view,
                                               std::function<void(KTGestureRecognizer*)> action)
    : KTGestureRecognizer(view, std::move(action)) {
    // A tap does not take the press away from buttons underneath unless it recognises.
}

void KTTapGestureRecognizer::pressed(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::pressed(pos, time);
    // After a release at 1000, a press at 1350 still continues the row and one at 1351 starts
    // anew.
    const bool continues = m_count > 0 && time - m_lastRelease <= maximumTapInterval &&
                           QLineF(pos, m_first).length() <= allowableMovement * 3;
    if (!continues) {
        m_count = 0;
        m_first = pos;
    }
    m_pressTime = time;
    m_moved = false;
}

void KTTapGestureRecognizer::moved(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::moved(pos, time);
    // m_first stays at the row's first tap, so later taps get three times the room: 36 instead of
    // 12.
    if (QLineF(pos, m_first).length() > allowableMovement * (m_count > 0 ? 3 : 1))
        m_moved = true;
}

void KTTapGestureRecognizer::released(const QPointF& pos, qint64 time) {
    KTGestureRecognizer::released(pos, time);
    if (m_moved || time - m_pressTime > maximumPressDuration) {
        m_count = 0;
        setState(StateFailed);
        return;
    }
    ++m_count;
    m_lastRelease = time;
    if (m_count >= m_required) {
        if (!shouldBegin()) {
            m_count = 0;
            setState(StateFailed);
            return;
        }
        m_count = 0;
        setState(StateRecognized);
    }
}

void KTTapGestureRecognizer::cancelled() {
    m_count = 0;
    KTGestureRecognizer::cancelled();
}

void KTTapGestureRecognizer::reset() {}
