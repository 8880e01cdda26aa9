#include "KOButton.h"

#include <QMetaMethod>
#include <QPointer>

#include "KTScheduler.h"

static const char* const kIntervalKey = "UIControl_eventTimeInterval";
static const char* const kIgnoreKey = "UIControl_enventIsIgnoreEvent";

KOButton::KOButton(QWidget* parent) : QPushButton(parent) {
    wire();
}

KOButton::KOButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    wire();
}

void KOButton::wire() {
    setFocusPolicy(Qt::NoFocus);
    // An action is only sent when somebody listens for it, as a control sends only to its targets.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (isSignalConnected(QMetaMethod::fromSignal(&KOButton::touchDown)))
            ko_sendAction([this] { emit touchDown(); });
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isSignalConnected(QMetaMethod::fromSignal(&KOButton::touchUpInside)))
            ko_sendAction([this] { emit touchUpInside(); });
    });
}

double KOButton::eventTimeInterval() const {
    return property(kIntervalKey).toDouble();
}
void KOButton::setEventTimeInterval(double seconds) {
    setProperty(kIntervalKey, seconds);
}
bool KOButton::isIgnoreEvent() const {
    return property(kIgnoreKey).toBool();
}
void KOButton::setIsIgnoreEvent(bool ignore) {
    setProperty(kIgnoreKey, ignore);
}

bool KOButton::ko_sendAction(const std::function<void()>& send) {
    const double interval = eventTimeInterval();
    // An interval of zero or less is no guard at all: a negative one must not lock the button for good.
    if (interval <= 0) {
        send();
        return true;
    }
    if (isIgnoreEvent())
        return false;
    QPointer<KOButton> self(this);
    KTScheduler::shared().after(qint64(interval * 1000.0), [self] {
        if (self)
            self->setIsIgnoreEvent(false);
    });
    setIsIgnoreEvent(true);
    send();
    return true;
}
