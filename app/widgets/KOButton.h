#pragma once

#include <QPushButton>
#include <functional>

// The app's button. Besides QPushButton's signals it sends touchDown() and touchUpInside(),
// the two actions pages connect to, through an optional repeat-tap guard: with an event time
// interval above 0, an accepted action makes the button swallow further actions for that many
// seconds, so a quick second tap on a button that starts a long operation does nothing.
// The interval is 0 (no guard) unless a page sets it.
class KOButton : public QPushButton {
    Q_OBJECT
public:
    explicit KOButton(QWidget* parent = nullptr);
    explicit KOButton(const QString& title, QWidget* parent = nullptr);

    // Stored on the button under "UIControl_eventTimeInterval" and "UIControl_enventIsIgnoreEvent".
    double eventTimeInterval() const;
    void setEventTimeInterval(double seconds);
    bool isIgnoreEvent() const;
    void setIsIgnoreEvent(bool ignore);

    // The guard: delivers send() unless the button is ignoring actions; returns whether it did.
    bool ko_sendAction(const std::function<void()>& send);

signals:
    void touchDown();
    void touchUpInside();

private:
    void wire();
};
