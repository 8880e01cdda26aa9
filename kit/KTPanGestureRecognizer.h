#pragma once

#include "KTGestureRecognizer.h"

// A drag: begins once the press has moved minimumDistance, then reports its translation from the
// press and its velocity (points per second) on every move, and ends on release.
class KTPanGestureRecognizer : public KTGestureRecognizer {
    Q_OBJECT
public:
    explicit KTPanGestureRecognizer(QWidget* view, std::function<void(KTGestureRecognizer*)> action = {});

    QPointF translation() const { return m_location - m_start; }
    // Resets the origin so that translation() reads t now.
    void setTranslation(const QPointF& t) { m_start = m_location - t; }
    QPointF velocity() const { return m_velocity; }
    QPointF startLocation() const { return m_startPress; }

    double minimumDistance = 10;

    void pressed(const QPointF& pos, qint64 time) override;
    void moved(const QPointF& pos, qint64 time) override;
    void released(const QPointF& pos, qint64 time) override;

protected:
    // Whether a move past the threshold should begin the gesture (edge pans narrow it).
    virtual bool canBeginWith(const QPointF& delta) const {
        Q_UNUSED(delta);
        return true;
    }
    // Whether the press may start this gesture at all.
    virtual bool acceptsPressAt(const QPointF& pos) const {
        Q_UNUSED(pos);
        return true;
    }

private:
    QPointF m_start, m_startPress, m_last, m_velocity;
    qint64 m_lastTime = 0;
    bool m_failed = false;
};
