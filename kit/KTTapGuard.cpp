/*
 * Limits how often a button's action runs, with the interval and the ignore flag stored as
 * properties on the button. sendAction() sets the flag and a timer clears it; a null button or an
 * unset interval reads as 0, so the action goes straight through.
 */
#include "KTTapGuard.h"

#include "KTScheduler.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

static const char* const kTapGuardIntervalKey = "UIControl_eventTimeInterval";
static const char* const kTapGuardIgnoreKey = "UIControl_enventIsIgnoreEvent";

double KTTapGuard::eventTimeInterval(const QObject* button) {
    return button ? button->property(kTapGuardIntervalKey).toDouble() : 0.0;
}

void KTTapGuard::setEventTimeInterval(QObject* button, double seconds) {
    if (button)
        button->setProperty(kTapGuardIntervalKey, seconds);
}

bool KTTapGuard::isIgnoreEvent(const QObject* button) {
    return button && button->property(kTapGuardIgnoreKey).toBool();
}

void KTTapGuard::setIsIgnoreEvent(QObject* button, bool ignore) {
    if (button)
        button->setProperty(kTapGuardIgnoreKey, ignore);
}

bool KTTapGuard::sendAction(QObject* button, const std::function<void()>& send) {
    const double interval = eventTimeInterval(button);
    // An interval of zero or less is no guard at all: a negative one must not lock the button for good.
    if (interval <= 0) {
        send();
        return true;
    }
    if (isIgnoreEvent(button))
        return false;
    QPointer<QObject> self(button);
    // The time runs from the accepted action, and swallowed ones do not extend it. The button may
    // be deleted before then, hence the QPointer.
    KTScheduler::shared().after(qint64(interval * 1000.0), [self] {
        if (self)
            setIsIgnoreEvent(self, false);
    });
    // Set before send(), so an action arriving while send() runs is swallowed too.
    setIsIgnoreEvent(button, true);
    send();
    return true;
}
