#pragma once

#include <QPushButton>
#include <functional>

// A push button for the pages that style buttons with Qt's own look (style sheets, icons); buttons
// drawn in the app's manner are KTButton. Besides QPushButton's signals it sends touchDown() and
// touchUpInside(), the two actions pages connect to, through the repeat-tap guard every button
// has (KTTapGuard).
class KOButton : public QPushButton {
    Q_OBJECT
public:
    explicit KOButton(QWidget* parent = nullptr);
    explicit KOButton(const QString& title, QWidget* parent = nullptr);

    // The guard's interval and state (KTTapGuard).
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
