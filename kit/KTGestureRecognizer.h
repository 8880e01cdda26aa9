#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

// A gesture recogniser attached to a widget, in the phone's manner: it sees the presses, moves and
// releases on the widget and on every widget inside it, and moves through the states
// Possible -> Began -> Changed... -> Ended (continuous gestures) or Possible -> Ended (discrete
// ones such as a tap), or to Failed / Cancelled. The action runs on Began, Changed, Ended and
// Cancelled.
//
// When a recogniser begins (or a discrete one recognises) and cancelsTouchesInView is on, the
// widget that received the press gets a release far outside itself (so a button under the finger
// does not click) and sees no more of that press; other recognisers of the same press fail.
class KTGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum State : int {
        StatePossible = 0,
        StateBegan = 1,
        StateChanged = 2,
        StateEnded = 3,
        StateCancelled = 4,
        StateFailed = 5,
        StateRecognized = StateEnded,
    };

    // Attaches to view (and is owned by it).
    explicit KTGestureRecognizer(QWidget* view, std::function<void(KTGestureRecognizer*)> action = {});
    ~KTGestureRecognizer() override;

    QWidget* view() const { return m_view; }
    State state() const { return m_state; }
    void setAction(std::function<void(KTGestureRecognizer*)> action) { m_action = std::move(action); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
    // Asked before the gesture begins (position in the view); false makes it fail.
    void setShouldBegin(std::function<bool(KTGestureRecognizer*)> shouldBegin) {
        m_shouldBegin = std::move(shouldBegin);
    }

    // The current (or last) position of the press, in view's coordinates (or in w's).
    QPointF location() const { return m_location; }
    QPointF locationIn(const QWidget* w) const;

    // Input, fed by the process-wide dispatcher (tests may call them directly). Positions are in
    // the view's coordinates, times in milliseconds of the scheduler's clock.
    virtual void pressed(const QPointF& pos, qint64 time);
    virtual void moved(const QPointF& pos, qint64 time);
    virtual void released(const QPointF& pos, qint64 time);
    // The press was taken by another recogniser or the widget went away.
    virtual void cancelled();

    bool isTracking() const { return m_tracking; }
    bool isActive() const { return m_state == StateBegan || m_state == StateChanged; }

signals:
    void stateChanged(KTGestureRecognizer::State state);

protected:
    void setState(State state);
    virtual void reset() {}
    bool shouldBegin();
    QPointF m_location;
    bool m_tracking = false;

private:
    QPointer<QWidget> m_view;
    State m_state = StatePossible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    std::function<void(KTGestureRecognizer*)> m_action;
    std::function<bool(KTGestureRecognizer*)> m_shouldBegin;
};
