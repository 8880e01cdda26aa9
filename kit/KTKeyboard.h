#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class KTNativePane;
class KTWindow;
class QAbstractButton;
class QKeyEvent;

// The keyboard of a desktop user on the window's pages. Every window has one (KTWindow makes it).
//
// - Tab and Shift+Tab walk the controls a press reaches, in reading order (top to bottom, left to
//   right, a part of the page before the next), and wrap. Only what lies in front takes part: the
//   dialog, sheet or list in front (KTWindow::frontLayer()) while it is shown, else the controls
//   a press would reach now (shown, enabled and not covered by a page or bar over them). A
//   control scrolled out of its list is brought into view as it takes the focus.
// - Keys meant for a widget that is no longer in front (under a dialog, under a pushed page,
//   hidden) go nowhere; Tab then starts in front.
// - A control of several parts (KTFocusParts: the links of a sentence) is a stop per part: Tab
//   walks its parts in reading order, the ring goes around the part, Return and Space tap it.
// - Return and Space press the control with the focus (a button clicks; a row, cell or card gets
//   the tap a finger gives it at its centre); Return over a dialog with the focus elsewhere
//   presses its default button (KTBackKeys::defaultControl()). Held keys press once.
// - A ring in the app's look, along the inside of what shows of the control, marks the one with
//   the focus while the keyboard moves it (Tab, the arrows); a mouse press hides it until the
//   next such key. Text fields show their caret.
// - Return on a page whose one control is a button (and nothing has the focus) presses it.
// - While a dialog or sheet is in front, the focus waits on it; when it goes, the focus comes back
//   to where it was, if that is still in front.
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
    // The ring that shows the focus (hidden while no control shows one).
    QWidget* focusRing() const { return m_ring; }

    // Lets the ring be drawn in the app's colour.
    void setRingColor(const QColor& color);

    // The widget the window's keys go to: the window's own focus widget, whether or not the window
    // is the active one (keys reach a window under the pointer that was never activated too).
    QWidget* focused() const;

    // Whether the widget draws its own caret rather than a ring.
    static bool isTextInput(const QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KTWindow;
    bool handleKey(QWidget* receiver, QKeyEvent* key);
    // A key in a native pane's content: Tab goes on to the window's controls, the rest is the
    // content's own (a web page scrolls with the arrows and Space).
    bool handlePaneKey(KTNativePane* pane, QKeyEvent* key);
    void press(QWidget* w);
    void focusChanged(QWidget* old, QWidget* now);
    void placeRing();
    void watchAncestors(QWidget* w);
    void layerChanged();
    // The single control of the page in front when it is a button, else nullptr.
    QAbstractButton* onlyButtonOfPage() const;
    QPointer<KTWindow> m_window;
    QWidget* m_ring = nullptr;
    QList<QPointer<QWidget>> m_watched;
    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_returnFocus;
    bool m_spaceTaken = false;
    // The ring shows while the keyboard moves the focus, and goes with a mouse press.
    bool m_ringWanted = false;
    // A tap the keyboard itself gives a row is under way.
    bool m_pressing = false;
};
