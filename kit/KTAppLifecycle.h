#pragma once

#include <QObject>
#include <QString>

// The app's life cycle as the phone reports it: active, inactive (resigned), background.
// On the desktop, minimising the window counts as going to the background and restoring it as
// coming back; losing focus is not backgrounding. Tests drive it with simulate().
// Every change is also posted to the notification centre under the names below.
class KTAppLifecycle : public QObject {
    Q_OBJECT
public:
    enum State : int { StateActive = 0, StateInactive = 1, StateBackground = 2 };

    static KTAppLifecycle& shared();

    State state() const { return m_state; }

    // Moves to state, emitting (and posting) the transitions on the way, in the phone's order:
    // active -> resign -> background, background -> foreground -> active.
    void simulate(State state);
    // Reports termination (the app tears its links down).
    void terminate();

    // Follows the given window's minimised state.
    void watchWindow(QObject* window);

    static const QString DidBecomeActive;
    static const QString WillResignActive;
    static const QString DidEnterBackground;
    static const QString WillEnterForeground;
    static const QString WillTerminate;

signals:
    void didBecomeActive();
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground();
    void willTerminate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KTAppLifecycle() = default;
    void emitNamed(void (KTAppLifecycle::*signal)(), const QString& name);
    State m_state = StateActive;
};
