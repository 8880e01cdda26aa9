/*
 * Turns window state changes and direct calls into life cycle transitions, each told twice: first
 * as a Qt signal, then as a post to the notification centre. simulate() holds the transition rules
 * and moves m_state; the event filter only maps minimised to background and other window states to
 * active. terminate() announces the end without touching m_state.
 */
#include "KTAppLifecycle.h"

#include "KTNotificationCenter.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

const QString KTAppLifecycle::DidBecomeActive = QStringLiteral("UIApplicationDidBecomeActiveNotification");
const QString KTAppLifecycle::WillResignActive = QStringLiteral("UIApplicationWillResignActiveNotification");
const QString KTAppLifecycle::DidEnterBackground =
    QStringLiteral("UIApplicationDidEnterBackgroundNotification");
const QString KTAppLifecycle::WillEnterForeground =
    QStringLiteral("UIApplicationWillEnterForegroundNotification");
const QString KTAppLifecycle::WillTerminate = QStringLiteral("UIApplicationWillTerminateNotification");

KTAppLifecycle& KTAppLifecycle::shared() {
    // Never deleted, so it outlives static destruction at exit.
    static KTAppLifecycle* instance = new KTAppLifecycle;
    return *instance;
}

void KTAppLifecycle::emitNamed(void (KTAppLifecycle::*signal)(), const QString& name) {
    (this->*signal)();
    KTNotificationCenter::defaultCenter().post(name, this);
}

void KTAppLifecycle::simulate(State target) {
    if (target == m_state)
        return;
    if (target == StateActive) {
        if (m_state == StateBackground) {
            // The state changes before each emit, so a listener calling state() sees the step
            // being told: inactive here, then active below.
            m_state = StateInactive;
            emitNamed(&KTAppLifecycle::willEnterForeground, WillEnterForeground);
        }
        m_state = StateActive;
        emitNamed(&KTAppLifecycle::didBecomeActive, DidBecomeActive);
    } else if (target == StateInactive) {
        if (m_state == StateActive) {
            m_state = StateInactive;
            emitNamed(&KTAppLifecycle::willResignActive, WillResignActive);
        } else {
            m_state = StateInactive;
            emitNamed(&KTAppLifecycle::willEnterForeground, WillEnterForeground);
        }
    } else {
        if (m_state == StateActive) {
            m_state = StateInactive;
            emitNamed(&KTAppLifecycle::willResignActive, WillResignActive);
        }
        // From inactive only this step is told, as the resign has already gone out.
        m_state = StateBackground;
        emitNamed(&KTAppLifecycle::didEnterBackground, DidEnterBackground);
    }
}

void KTAppLifecycle::terminate() {
    emitNamed(&KTAppLifecycle::willTerminate, WillTerminate);
}

void KTAppLifecycle::watchWindow(QObject* window) {
    if (window)
        window->installEventFilter(this);
}

bool KTAppLifecycle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        Qt::WindowStates states;
        if (auto* w = qobject_cast<QWidget*>(watched))
            states = w->windowState();
        else if (auto* win = qobject_cast<QWindow*>(watched))
            states = win->windowStates();
        // Maximising an active window also arrives here; simulate() ignores it because the target
        // equals the current state.
        simulate(states.testFlag(Qt::WindowMinimized) ? StateBackground : StateActive);
    }
    return QObject::eventFilter(watched, event);
}
