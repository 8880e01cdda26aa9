#pragma once

#include <functional>

class QObject;

// The repeat-tap guard of the app's buttons: every touch action a button sends (touchDown,
// touchUpInside) goes through sendAction(). With an event time interval above 0, an accepted action
// makes the button swallow further actions for that many seconds, so a quick second tap on a
// button that starts a long operation does nothing. The interval is 0 (no guard) unless a page
// sets it. Both values live on the button under "UIControl_eventTimeInterval" and
// "UIControl_enventIsIgnoreEvent".
class KTTapGuard {
public:
    static double eventTimeInterval(const QObject* button);
    static void setEventTimeInterval(QObject* button, double seconds);
    static bool isIgnoreEvent(const QObject* button);
    static void setIsIgnoreEvent(QObject* button, bool ignore);

    // Delivers send() unless the button is ignoring actions; returns whether it did.
    static bool sendAction(QObject* button, const std::function<void()>& send);
};
