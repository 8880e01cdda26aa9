#include "KOButton.h"

#include <QMetaMethod>

#include "KTTapGuard.h"

KOButton::KOButton(QWidget* parent) : QPushButton(parent) {
    wire();
}

KOButton::KOButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    wire();
}

void KOButton::wire() {
    // A tap leaves the keyboard with the field being edited; Tab reaches the button.
    setFocusPolicy(Qt::TabFocus);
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
    return KTTapGuard::eventTimeInterval(this);
}
void KOButton::setEventTimeInterval(double seconds) {
    KTTapGuard::setEventTimeInterval(this, seconds);
}
bool KOButton::isIgnoreEvent() const {
    return KTTapGuard::isIgnoreEvent(this);
}
void KOButton::setIsIgnoreEvent(bool ignore) {
    KTTapGuard::setIsIgnoreEvent(this, ignore);
}

bool KOButton::ko_sendAction(const std::function<void()>& send) {
    return KTTapGuard::sendAction(this, send);
}
