/*
 * Feeds the application's left-button mouse events to the gesture recognisers attached to widgets.
 * At a press, one application-wide event filter collects the enabled recognisers whose view is the
 * pressed widget or contains it, then passes them the moves and the release. Control also runs
 * back: when a recogniser begins or recognises, setState calls the filter, which cancels its
 * rivals and, if asked to, takes the press from the widget. The filter follows one press at a
 * time.
 */
#include "KTGestureRecognizer.h"

#include "KTScheduler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSet>

namespace {

// Sees every mouse press, move and release of the application and hands them to the
// recognisers of the widget pressed and of its ancestors. Installed with the first recogniser.
class Dispatcher : public QObject {
public:
    // The filter is installed on qApp, so the application object must exist before the first
    // recogniser is made.
    static Dispatcher& shared() {
        static Dispatcher* d = [] {
            auto* x = new Dispatcher;
            qApp->installEventFilter(x);
            return x;
        }();
        return *d;
    }

    QList<QPointer<KTGestureRecognizer>> all;
    QList<QPointer<KTGestureRecognizer>> tracking;
    QPointer<QWidget> receiver;
    bool swallowing = false;
    // The release sent by cancelReceiver passes through this same filter. Without the flag it
    // would count as the real one and end the winner's tracking too.
    bool sendingCancel = false;
    QPointF lastPressGlobal;
    quint64 lastPressTimestamp = 0;

    void cancelOthers(KTGestureRecognizer* winner) {
        for (const auto& r : tracking)
            if (r && r != winner && r->isTracking())
                r->cancelled();
    }

    // The receiver of the press must not act on it any more (a button would click on release).
    void cancelReceiver(KTGestureRecognizer* winner) {
        // Rivals lose even when the winner leaves the touches to the widget.
        cancelOthers(winner);
        if (!winner->cancelsTouchesInView() || swallowing)
            return;
        swallowing = true;
        if (receiver) {
            sendingCancel = true;
            const QPointF far(-100000, -100000);
            QMouseEvent release(QEvent::MouseButtonRelease, far, receiver->mapToGlobal(far), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(receiver, &release);
            sendingCancel = false;
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (sendingCancel ||
            (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
             type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) ||
            !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF global = me->globalPosition();
        const qint64 now = KTScheduler::shared().now();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (me->button() != Qt::LeftButton)
                return false;
            // A press no child took travels up to the parents: that is still the same press.
            if (receiver && widget != receiver && widget->isAncestorOf(receiver) &&
                global == lastPressGlobal && me->timestamp() == lastPressTimestamp)
                return false;
            // Kept for the test above: a press that a label ignores reaches its parent with the
            // same position and timestamp, so the label stays the receiver and no gesture
            // restarts.
            lastPressGlobal = global;
            lastPressTimestamp = me->timestamp();
            // A new press: every recogniser on the path from the widget up to its window.
            for (const auto& r : std::as_const(tracking))
                if (r && r->isTracking())
                    r->cancelled();
            tracking.clear();
            swallowing = false;
            receiver = widget;
            // Recognisers do not take themselves off the list when destroyed; their pointers turn
            // null and are dropped here at the next press.
            all.removeIf([](const auto& r) { return r.isNull(); });
            for (const auto& r : std::as_const(all)) {
                QWidget* v = r->view();
                if (!r->isEnabled() || !v || !v->isVisible() || !(v == widget || v->isAncestorOf(widget)))
                    continue;
                tracking.append(r);
            }
            for (const auto& r : QList(tracking))
                if (r)
                    r->pressed(r->view()->mapFromGlobal(global), now);
            return false;
        }
        if (tracking.isEmpty())
            return false;
        // Moves and the release reach the widget that took the press.
        if (widget != receiver)
            return false;
        if (type == QEvent::MouseMove) {
            if (!(me->buttons() & Qt::LeftButton))
                return false;
            // A recogniser that begins in this loop cancels the others, so those after it fail the
            // isTracking test and get no move.
            for (const auto& r : QList(tracking))
                if (r && r->isTracking() && r->view())
                    r->moved(r->view()->mapFromGlobal(global), now);
            // Read after the loop, so the very move on which a gesture begins is already kept from
            // the widget.
            return swallowing;
        }
        if (me->button() != Qt::LeftButton)
            return false;
        const bool wasSwallowing = swallowing;
        for (const auto& r : QList(tracking))
            if (r && r->isTracking() && r->view())
                r->released(r->view()->mapFromGlobal(global), now);
        // Cleared only after the loop: setState must still find a tap recognised inside released()
        // in this list, or its rivals would not be cancelled.
        tracking.clear();
        const bool swallow = wasSwallowing;
        swallowing = false;
        return swallow;
    }
};

} // namespace

KTGestureRecognizer::KTGestureRecognizer(QWidget* view, std::function<void(KTGestureRecognizer*)> action)
    : QObject(view), m_view(view), m_action(std::move(action)) {
    Dispatcher::shared().all.append(this);
}

KTGestureRecognizer::~KTGestureRecognizer() = default;

void KTGestureRecognizer::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Enabling has no such counterpart: a recogniser enabled during a press joins at the next one.
    if (!enabled && m_tracking)
        cancelled();
}

QPointF KTGestureRecognizer::locationIn(const QWidget* w) const {
    if (!w || !m_view || w == m_view)
        return m_location;
    return w->mapFromGlobal(m_view->mapToGlobal(m_location));
}

bool KTGestureRecognizer::shouldBegin() {
    return !m_shouldBegin || m_shouldBegin(this);
}

void KTGestureRecognizer::pressed(const QPointF& pos, qint64) {
    m_location = pos;
    m_tracking = true;
}

void KTGestureRecognizer::moved(const QPointF& pos, qint64) {
    m_location = pos;
}

void KTGestureRecognizer::released(const QPointF& pos, qint64) {
    m_location = pos;
    m_tracking = false;
}

void KTGestureRecognizer::cancelled() {
    m_tracking = false;
    // A gesture under way ends as Cancelled, which runs the action; one that had not begun ends as
    // Failed, which does not.
    if (isActive())
        setState(StateCancelled);
    else if (m_state == StatePossible)
        setState(StateFailed);
}

void KTGestureRecognizer::setState(State state) {
    // StateRecognized equals StateEnded, so the old state tells them apart: Possible to Ended is a
    // discrete gesture and takes the press now, while Changed to Ended took it at Began.
    if (state == StateBegan || (state == StateRecognized && m_state == StatePossible)) {
        auto& d = Dispatcher::shared();
        if (d.tracking.contains(this))
            d.cancelReceiver(this);
    }
    m_state = state;
    emit stateChanged(state);
    if ((state == StateBegan || state == StateChanged || state == StateEnded || state == StateCancelled) &&
        m_action)
        m_action(this);
    if (state == StateEnded || state == StateCancelled || state == StateFailed) {
        // The signal and the action have seen the final state by now; reset() already finds
        // Possible.
        m_state = StatePossible;
        reset();
    }
}
