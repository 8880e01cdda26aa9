#pragma once

#include "KTIndexPath.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <utility>

#include "KTFocusReturn.h"

class KTFocusRing;
class KTNativePane;
class KTTableView;
class KTViewController;
class KTWindow;
class QAbstractButton;
class QAbstractScrollArea;
class QKeyEvent;
class QScrollArea;

// The keyboard of a desktop user on the window's pages. Every window has one (KTWindow makes it).
//
// - Tab and Shift+Tab walk the controls a press reaches, in reading order (top to bottom, left to
//   right, a part of the page before the next), and wrap; what floats over the pages (the cooking
//   ball) comes after them wherever it lies. Only what lies in front takes part: the dialog, sheet
//   or list in front (KTWindow::frontLayer()) while it is shown, else the controls
//   a press would reach now (shown, enabled and not covered by a page or bar over them). A
//   control scrolled out of its list, or under a bar laid over the list (a navigation bar, the
//   tab bar, a bar of buttons at the foot), is brought fully into the part of the list in sight
//   as it takes the focus; the ring is never drawn over such a bar. A part a control shows only
//   while it has the focus (a field's "×") is a stop after the control both ways: Shift+Tab into
//   the control lands on the part first.
// - Page Down and Page Up in a list with the focus on one of its controls scroll it by about what
//   shows of it: the first control only partly in sight below comes to the top (Page Up: the one
//   above to the bottom), and the focus goes to the first control wholly in sight (Page Up: the
//   last). Where the list ends before a whole page, the focus goes to the last control in sight
//   (Page Up: the first). Home and End go to the list's first and last control.
// - Keys meant for a widget that is no longer in front (under a dialog, under a pushed page,
//   hidden) go nowhere; Tab then starts in front.
// - A control of several parts (KTFocusParts: the links of a sentence, the tags of a search
//   history) is a stop per part: Tab walks its parts in reading order, the ring goes around the
//   part (in its own shape where it tells one: a tag's pill), Return and Space tap it. In a control
//   taller than what shows of its list, the part comes into sight as it takes the focus.
//   A group of choices (KTFocusParts::isChoiceGroup: a weight, a doneness) is one stop instead:
//   the ring marks the chosen part and the arrows choose the one before or after it.
// - A row or cell its list will not select (it only shows something) is no stop, unless it is a
//   switch row or holds parts of its own.
// - Return and Space press the control with the focus (a button clicks; a row, cell or card gets
//   the tap a finger gives it at its centre); Return over a dialog with the focus elsewhere
//   presses its default button (KTBackKeys::defaultControl()). Held keys press once. They press
//   only a control that shows its ring: on one the mouse left the focus on, the first key brings
//   the ring back and presses nothing. A list is no control (its rows are). On a page still moving
//   in or out the press waits on its control until the page stands. Return in a field is the
//   keyboard in use too: what the focus comes back to as the field's page closes wears the ring.
// - A ring in the app's look, along the inside of what shows of the control, marks the one with
//   the focus while the keyboard moves it (Tab, the arrows); a mouse press hides it until the
//   next such key. Text fields show their caret. The ring lies under whatever covers the control
//   (a toast, a spinner, a dialog's dimming), and over what floats over the pages (the ball).
// - What Return would press wears the ring: a dialog, sheet or picker that opens gives the focus
//   to its default control (KTBackKeys::defaultControl()) with the ring, else the focus waits on
//   the layer itself (where Return presses nothing); the one button of a page that offers
//   nothing else takes the focus and the ring as the page comes to the front.
// - When what holds the focus goes (hidden, removed, covered by a card or a page, a layer
//   closing), the focus comes back to the front: to the control that opened what went (the row
//   that opened a page, the button that opened a dialog) if it is still there, else to the
//   control in the same place in what now lies in front, else to its first control; with the
//   ring while the keyboard is in use. A layer or page opened by a tap or a click remembers the
//   control the press landed on as its opener, and what closes gives the focus back to its opener
//   (else to the page's first control) however it was opened or closed, without the ring until a
//   key shows it (KTFocusReturn). Otherwise, without the keyboard in use the focus rests on the
//   window, so that no key presses a control nobody sees.
// - A control that goes while its page stays in front (a part of the page rebuilt or hidden, a
//   card over it, the floating ball gone for a moment) hands the focus to the same control built
//   anew, else to the control in its place on that page, else to the page's first; never to one
//   outside the page (the tab bar under a card that offers nothing): while the page offers none,
//   the focus waits on the window. Once the control that went is back (shown again, or built
//   anew), the focus returns to it, unless the person moved it on meanwhile.
// - A control that a key's press takes away while its page stays (a banner's "×") hands the focus
//   to the first of the stops that followed it that a press still reaches, not to the page's first.
// - A click on a control that takes a press gives it the focus (the ring waits for the first key),
//   so that Tab goes on from it: also where the click builds the control anew (a choice that
//   rebuilds its group), which keeps the focus as built anew, and where the control goes after it
//   (a banner's "×", a row hidden): Tab then goes on to the first of the stops that followed it
//   that is still there, Shift+Tab to the nearest of those before it. A click on what takes no
//   keys (a picture, a line of text, the page between its controls) leaves the focus where it was.
// - A switch row is one stop (setRowControl): the row shows the ring, Return and Space toggle it.
// - A wheel (setWheel) turns with Up and Down (Page Up and Down, Home and End are its own too)
//   and takes no press of its own: a layer that holds one in reach opens with the focus and the
//   ring on it (the first in reading order) rather than on its default, so that the arrows turn
//   it at once; Return there presses the layer's default (a picker's "确定"), Space nothing.
class KTKeyboard : public QObject {
    Q_OBJECT
public:
    explicit KTKeyboard(KTWindow* window);
    ~KTKeyboard() override;

    // The keyboard of window, or nullptr.
    static KTKeyboard* of(const QWidget* window);

    // What Tab walks now, in order.
    QList<QWidget*> focusChain() const;
    // The part of the window the keys reach now: the front layer, else the window.
    QWidget* scope() const;
    // Whether a press would reach w now: shown, enabled, inside the scope and on top at its
    // centre (a control in a list counts while the list is on top; it is scrolled to).
    bool isReachable(const QWidget* w) const;
    // Moves the focus forwards (or backwards) along the chain; false when there is nothing.
    bool moveFocus(bool forward);
    // The cell of a grid in the row above or below the cell, the nearest to its middle, that takes
    // the focus; nullptr off a grid or past its first or last row.
    QWidget* gridNeighbour(QWidget* cell, bool below) const;
    // Whether an arrow key is on its way to a button now: Qt's buttons answer the arrows with a
    // walk of their own (QWidget::focusNextPrevChild), which the window hands to moveFocus.
    bool isArrowWalk() const { return m_arrowWalk; }
    // Whether the person moves the focus with the keyboard now (the ring shows), rather than the
    // mouse.
    bool isInUse() const { return m_ringWanted; }
    // The ring that shows the focus (hidden while no control shows one).
    QWidget* focusRing() const;
    // What opened each page, sheet, picker and dialog, and where the focus goes as it closes.
    KTFocusReturn* focusReturn() const { return m_return; }

    // Lets the ring be drawn in the app's colour.
    void setRingColor(const QColor& color);

    // control stays on screen but takes no press now (a wheel a veil has just covered): when the
    // focus is in it, the focus goes where its layer starts (its default, with the ring), as when
    // the layer opened.
    void leaveInert(QWidget* control);

    // The widget the window's keys go to: the window's own focus widget, whether or not the window
    // is the active one (keys reach a window under the pointer that was never activated too).
    QWidget* focused() const;

    // Whether the widget draws its own caret rather than a ring.
    static bool isTextInput(const QWidget* w);

    // A row whose press means its one control (a switch row): the row is the Tab stop and shows
    // the ring, Return and Space press control; control is no stop of its own. A null control
    // makes the row an ordinary one again.
    static void setRowControl(QWidget* row, QAbstractButton* control);
    // The control a switch row's press means, while it is shown and enabled, else nullptr.
    static QAbstractButton* rowControl(const QWidget* row);
    // A round control (a round "×"): its ring is the circle inside it.
    static void setRoundRing(QWidget* control);
    // A control that turns a value with Up and Down and takes no press (a value wheel).
    static void setWheel(QWidget* control);
    static bool isWheel(const QWidget* w);
    // Where the focus starts when the layer or page holding control comes to the front, in place
    // of its first control in reading order (a layer without a default button, a page whose first
    // control is one nobody opens it for). A page's mark may stand on the bar over it (its back
    // arrow). false takes the mark away.
    static void setFirstFocus(QWidget* control, bool first = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KTWindow;
    bool handleKey(QWidget* receiver, QKeyEvent* key);
    // Whether a press at the window's point at lands on target (or inside it).
    bool hitsAt(const QWidget* target, const QPoint& at) const;
    // A key in a native pane's content: Tab goes on to the window's controls, the rest is the
    // content's own (a web page scrolls with the arrows and Space).
    bool handlePaneKey(KTNativePane* pane, QKeyEvent* key);
    void press(QWidget* w);
    void focusChanged(QWidget* old, QWidget* now);
    // A mouse press reached receiver at at (in receiver): the control it lands on takes the focus
    // and is what opens what opens now.
    void notePress(QWidget* receiver, const QPoint& at);
    // A press landed on nothing that takes keys (a picture, a line of text, the page): the focus
    // stays where it was.
    void keepFocusOverSurface();
    // Where the keys go on from while the focus is on no control of chain since the control a click
    // gave it to went: that control built anew (true), else the first of the stops that followed
    // it (forward) or came before it that is still there (false); -1 where none is known.
    std::pair<qsizetype, bool> clickedPlaceIn(const QList<QWidget*>& chain, bool forward) const;
    void placeRing();
    void watchAncestors(QWidget* w);
    void layerChanged();
    // The window's screens were built again around root.
    void rootChanged(KTViewController* root);
    // The single control of the page in front when it is a button, else nullptr.
    QAbstractButton* onlyButtonOfPage() const;
    // Looks again, once the events of this turn are done, whether the focus rests on a control
    // the person reaches, and brings it back to the front where it does not.
    void scheduleCheck();
    void checkFocus();
    friend class KTFocusReturn;
    friend class KTFocusRing;
    using Whereabouts = KTFocusReturn::Whereabouts;
    Whereabouts whereaboutsOf(QWidget* control, KTViewController* page) const;
    // The control at stands for now: the same row's cell of its list (or the same control of that
    // cell) where it was one of a row, else itself; nullptr where the list no longer shows the row.
    QWidget* controlNow(const Whereabouts& at) const;
    // The control at, reachable now: itself, else one of its kind and name that its page built in
    // its place (what floats over the pages: anywhere); nullptr while there is none.
    QWidget* foundAgain(const Whereabouts& at, const QList<QWidget*>& chain) const;
    // The control the focus goes to when lost went, or nullptr.
    QWidget* seatFor(KTViewController* page, const Whereabouts& lost) const;
    // Gives w the focus as a key would (with the ring while the keyboard is in use). Without the
    // keyboard in use the focus rests on what is in front, unless it returns to w as what covered w
    // closed (returning): then w has it without the ring.
    void seat(QWidget* w, bool returning = false);
    // Gives the front layer's first wheel, else its default control, the focus once a press
    // reaches it.
    void seatLayerDefault();
    void remember(QWidget* control, KTViewController* page);
    // Whether w may keep the focus: a press reaches it, or it is a field shown in front.
    bool holdsKeys(const QWidget* w) const;
    void bringIntoView(QWidget* w);
    // The innermost list the person can scroll that holds w, or nullptr.
    QScrollArea* scrollingListOf(const QWidget* w) const;
    // The part of area's view clear of whatever lies over it along its top and its foot (a bar),
    // as a press finds it in the columns left to right; in the window. What the view's parents
    // clip away is no bar. Empty where something lies over all of it.
    QRect clearPartOf(const QAbstractScrollArea* area, int left, int right) const;
    // Page Down, Page Up, Home or End in the list around from (see above); false when from is in
    // no list the person scrolls up and down.
    bool pageList(QWidget* from, int key);
    // The last stop inside control that shows only since control took the focus (was not among
    // before), or nullptr.
    QWidget* partShownWithFocus(QWidget* control, const QList<QWidget*>& before) const;
    QPointer<KTWindow> m_window;
    KTFocusRing* m_ring = nullptr;
    QList<QPointer<QWidget>> m_watched;
    QPointer<QWidget> m_layer;
    // The control that had the focus last, where it was, and on which page.
    Whereabouts m_last;
    // ... and it hid while it had the focus (it may be shown again by the time the focus is looked
    // at).
    bool m_lastHid = false;
    // The control the focus was taken from as its page changed under it (a key or a click gave it
    // the focus): the focus goes back to it (or to the same control built anew) once a press reaches it
    // again, unless the person moved the focus on meanwhile. In its place meanwhile: m_standIn, or
    // nothing.
    Whereabouts m_displaced;
    QPointer<QWidget> m_standIn;
    // Something was shown or hidden since the chain was last searched for the displaced control.
    bool m_lookForDisplaced = false;
    // Whether the focus is where the keyboard put it in place of the displaced control.
    bool holdsForDisplaced(const QWidget* focus) const;
    KTFocusReturn* m_return = nullptr;
    // The root the window's screens were last built around.
    QPointer<KTViewController> m_root;
    // The page in front when the focus was last looked at.
    QPointer<KTViewController> m_frontPage;
    // ... and its address, to know that one was there once it is gone (never followed).
    const void* m_frontPageId = nullptr;
    // Whether page still stands on the window's screens (not popped, dismissed or gone with them).
    bool isOpenPage(const KTViewController* page) const;
    // A layer closed, or the page in front changed, since the focus was last seated: the focus
    // returns to what opened what went, also while the mouse is in use.
    bool m_returning = false;
    // The focus fell off a control (hidden or gone) onto the window.
    bool m_focusLost = false;
    // ... and nothing in front could take it yet.
    bool m_waitingForControl = false;
    bool m_checkPending = false;
    // Something in the window was shown, hidden, raised or moved to another parent since the last
    // look.
    bool m_shownOrHidden = true;
    bool m_spaceTaken = false;
    bool m_arrowWalk = false;
    // The ring shows while the keyboard moves the focus, and goes with a mouse press.
    bool m_ringWanted = false;
    // The control Return presses without the keyboard having moved the focus there (a dialog's
    // default): it wears the ring while it has the focus.
    QPointer<QWidget> m_marked;
    // A tap the keyboard itself gives a row is under way.
    bool m_pressing = false;
    // Return or Space pressed on a control while its page moved, and which: pressed once the
    // page stands.
    QPointer<QWidget> m_heldPress;
    int m_heldKey = 0;
    // The widgets the focus last went from and to, as the application told.
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_focusNow;
    // The control a click gave the focus to last, in what was in front then, and the stops that
    // came before it (nearest first) and followed it, until the keys move the focus on.
    Whereabouts m_clicked;
    QPointer<QWidget> m_clickedScope;
    QList<Whereabouts> m_clickedBefore;
    QList<Whereabouts> m_clickedAfter;
    // The control a key pressed last, and the stops that followed it then (a list's by their
    // rows), until the focus moves on to another control.
    QPointer<QWidget> m_pressedAway;
    // ... and the part of its page that holds it (a banner), which may go with it.
    QPointer<QWidget> m_pressedAwayPart;
    QList<Whereabouts> m_followers;
};
