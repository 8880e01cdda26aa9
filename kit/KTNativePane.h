#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QWindow;

// A pane of a page whose widgets live in a native window of their own, inside the native window
// of the app's window. A widget that draws through GL (a web view) is put in content(): in the
// app's window itself, Qt would give the whole window a new native window drawn through GL when
// such a widget joins it, and the window would be unmapped and mapped again (losing the keyboard
// without a window manager, placed anew with one), and compose every later frame through GL.
// In a pane, only the pane's own window draws through GL, and the app's window keeps its native
// window and its place.
//
// The pane's window lies above everything the app's window paints. So that a dialog, a sheet, a
// toast or the floating ball over the pane still shows, the parts of the pane covered by widgets
// above it are cut out of its window; while they cover it whole (a dialog's dimmed backdrop), the
// window is hidden and the pane paints the last picture of its content in its place, under them.
//
// Keys: the pane is one stop of its page's Tab order and hands the keyboard to its content (the
// keys the pane itself receives go on there), and a press in the content gives it the keyboard. windowOf()
// names the app's window for the content's widgets, so that the window's keys (back keys, Tab) work there
// too.
class KTNativePane : public QWidget {
    Q_OBJECT
public:
    // Where the window system takes no window into another (the offscreen platform of the tests
    // and the gallery), the content is a plain child of the pane, unless it is asked to be a
    // window of its own always.
    enum class Embedding { WhereTheWindowSystemCan, Always };
    explicit KTNativePane(QWidget* parent = nullptr,
                          Embedding embedding = Embedding::WhereTheWindowSystemCan);
    ~KTNativePane() override;

    // The widget to put the pane's widgets in: a window of its own, shown only inside the pane.
    QWidget* content() const { return m_content; }

    // The window w is shown in: w->window(), or for a widget in a pane's content the pane's.
    static QWidget* windowOf(const QWidget* w);
    // The pane whose content holds w, or nullptr.
    static KTNativePane* paneOf(const QWidget* w);

    // The part of the pane its native window shows, in the pane's coordinates: empty while the
    // window is hidden (the pane hidden, or covered whole).
    QRegion shownRegion() const;
    // The native window of the content, null before it has been made.
    QWindow* contentWindow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // While the pane holds the window's keyboard (its content's window not active, or not yet),
    // its keys go on to the content: a web page scrolls by them as in a browser.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void embed();
    // Places the content's window again after anything in the pane's window moved, showed or hid.
    void placeWindow();
    QRegion uncovered() const;
    void activateContent();
    // Gives the app's window back the keyboard when the content holds it.
    void returnKeyboard();
    void passKey(QKeyEvent* event);

    QWidget* m_content = nullptr;
    QPointer<QWidget> m_container;
    QPointer<QWindow> m_embedded;
    QImage m_picture;
    QRegion m_shown;
    bool m_placing = false;
    bool m_watching = false;
};
