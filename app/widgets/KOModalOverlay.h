#pragma once

#include <QWidget>
#include <typeinfo>

#include "KTViewController.h"
#include "KTWindow.h"

// The white card of the app's modal dialogs: 12-point corners that clip its content.
class KOAlertCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A modal dialog's base: it covers the key window with black at half opacity, holds a card in
// the middle, grows the card in from 0.3 when shown, closes at once, and reports taps on the
// dimmed area outside the card.
class KOModalOverlay : public QWidget {
    Q_OBJECT
public:
    explicit KOModalOverlay(QWidget* parent = nullptr);

    KOAlertCard* card() const { return m_card; }

    // Puts the dialog on the key window (growing the card in when animated).
    void showAnimate(bool animated);
    // Takes the dialog off at once; the flag has no effect (removal is never animated).
    void hiddenAnimate(bool animated);

    // Removes every dialog of exactly class T from the key window at once.
    template <class T> static void dismissAllOfExactType() {
        KTWindow* window = KTWindow::keyWindow();
        if (!window)
            return;
        for (QWidget* w : window->overlays())
            if (typeid(*w) == typeid(T))
                window->removeOverlay(w);
    }

protected:
    // Lays the card out for the current size.
    virtual void layoutCard() = 0;
    // A tap on the dimmed area outside the card.
    virtual void tappedOutsideCard() = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KOAlertCard* m_card;
};
