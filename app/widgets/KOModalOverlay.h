#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <typeinfo>

#include "KTAnimator.h"
#include "widgets/KOWindowCate.h"

class KTBoxView;

// The white card of the app's modal dialogs: 12-point corners that clip its content.
class KOAlertCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// How a modal overlay looks and moves: the dimming's colour and the entrance and exit the app's
// dialogs use, each with the duration and curve its dialog has always had.
struct KOOverlayStyle {
    enum Entrance : int {
        EntranceAtOnce = 0,
        // The card grows in from 0.3 (a still picture of it stands in) over the dimming as it is.
        EntranceGrowCard = 1,
        // The dimming fades in while the card settles from 1.2 to its size.
        EntranceScaleAndFade = 2,
        // The dimming fades in while the card rises from below the bottom edge to its place.
        EntranceSlideUp = 3,
    };
    enum Exit : int {
        ExitAtOnce = 0,
        // The whole overlay fades from its current alpha, card and all.
        ExitFade = 1,
        // The dimming and the card fade while the card shrinks to 0.8.
        ExitFadeAndShrink = 2,
        // The dimming fades out while the card sinks below the bottom edge.
        ExitSlideDown = 3,
    };

    QColor maskColor = QColor(0, 0, 0, 128);
    Entrance entrance = EntranceAtOnce;
    Exit exit = ExitAtOnce;
    qint64 durationMs = 250;
    KTTiming entranceTiming;
    // EntranceScaleAndFade: the card fades in with the dimming rather than only scaling.
    bool cardFadesIn = false;
    // A close asked while closing runs its own exit beside the one under way, and each close's
    // completion runs when its exit ends; otherwise a close asked while closing is ignored.
    bool closeRestarts = false;

    // Notices and option lists: the card grows in, and the dialog leaves at once.
    static KOOverlayStyle growingCard();
    // The alert card: everything fades in as the card settles, and fades out together.
    static KOOverlayStyle fadingCard(const QColor& maskColor);
    // The status card: the dimming fades in on a spring as the card settles; on leaving the card
    // shrinks as both fade.
    static KOOverlayStyle springingCard();
    // Bottom sheets: the card slides up from the bottom edge and back down, 0.35 s each way.
    static KOOverlayStyle bottomSheet(const QColor& maskColor);
};

// A modal overlay on the key window: a dimming mask over the whole window and a card above it.
// It puts itself on the window and takes itself off through the window's overlay API, runs its
// style's entrance and exit, takes every touch meant for the page beneath, reports taps on the
// dimming outside the card, and ignores a second close while closing unless its style says
// otherwise. The card is either the
// overlay's own white card or a widget handed in (which the overlay then holds).
class KOModalOverlay : public QWidget {
    Q_OBJECT
public:
    explicit KOModalOverlay(const KOOverlayStyle& style = KOOverlayStyle::growingCard(),
                            QWidget* card = nullptr, QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    KTBoxView* maskView() const { return m_mask; }
    const KOOverlayStyle& style() const { return m_style; }
    bool isClosing() const { return m_closing; }

    // Puts the overlay on the key window; false when there is none (it is then sized to the
    // phone and left off screen).
    bool placeOnKeyWindow();
    // Runs the style's entrance (the overlay must be placed and laid out).
    void runEntrance();
    // Runs the style's exit, takes the overlay off its window and then runs done (ignored while
    // closing already, unless the style's closeRestarts).
    void closeOverlay(std::function<void()> done = {});
    // Takes the overlay off its window at once.
    void removeNow();

    // Puts the dialog on the key window (with its entrance when animated); with no key window
    // the dialog is thrown away.
    void showAnimate(bool animated);
    // Takes the dialog off at once; the flag has no effect (removal is never animated).
    void hiddenAnimate(bool animated);

    // Every overlay on window (none without one), bottom to top.
    static QList<QWidget*> overlaysOf(QWidget* window);
    // Every overlay on the key window, bottom to top.
    static QList<QWidget*> keyWindowOverlays() { return overlaysOf(KOWindowCate::KO_KeyWindow()); }
    // Removes every overlay of exactly class T from window at once.
    template <class T> static void dismissAllOfExactType(QWidget* window) {
        for (QWidget* w : overlaysOf(window))
            if (typeid(*w) == typeid(T))
                KOWindowCate::removeOverlay(w);
    }

    // Lays out a card handed in (the default layoutCard()), whenever the overlay's size changes.
    std::function<void()> layoutBlock;
    // Called for a tap on the dimming outside the card.
    std::function<void()> outsideTapBlock;

protected:
    // Lays the card out for the current size.
    virtual void layoutCard();
    // A tap on the dimmed area outside the card.
    virtual void tappedOutsideCard();

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KOOverlayStyle m_style;
    KTBoxView* m_mask;
    QWidget* m_card;
    bool m_closing = false;
};
