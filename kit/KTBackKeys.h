#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;
class KTViewController;
class KTWindow;

// The desktop's ways back: a phone leaves a page with the edge pan or the back arrow; here
// Escape, the mouse's back button and Alt+Left do the same on the page in front. Every window
// has one (KTWindow makes it).
//
// The key goes to the page in front: the top of what is presented, else the top page of the
// selected tab's navigation stack. It clicks the page's own back arrow (setBackControl) while the
// arrow is shown and enabled, else runs its back action (setBackAction), else pops its navigation
// controller where the stack's edge pan or bar arrow would. A page on its way in or out keeps
// the key, as it takes no touches then either. A page without a way back keeps the key to itself.
//
// A dialog, sheet or list in front (KTWindow::frontLayer()) takes the key first and leaves the
// page under it alone: the key does what the layer's own cancel does. The layer names it with
// setCancelAction() or setCancelControl(); else a layer with a single button takes that button.
// One press is one step: a layer already closing takes the key and does nothing more, and a held
// key's repeats go nowhere.
class KTBackKeys : public QObject {
    Q_OBJECT
public:
    explicit KTBackKeys(KTWindow* window);
    ~KTBackKeys() override;

    // The page the back keys act on in window, or nullptr.
    static KTViewController* frontPage(const KTWindow* window);
    // The page in front of the screens root holds (what root presents, its top or selected page).
    static KTViewController* frontPageOf(KTViewController* root);
    // What a back key does in window; true when it went back (it may have done nothing because a
    // dialog is in front or no way back exists).
    static bool goBack(KTWindow* window);

    // What cancels layer: button is its cancel (a dialog's "取消", a sheet's "返回").
    static void setCancelControl(QAbstractButton* button);
    // What cancels layer when no button of its own does (a list closes as a tap outside does).
    static void setCancelAction(QWidget* layer, std::function<void()> action);
    // Return presses button over the layer holding it (a dialog's default).
    static void setDefaultControl(QAbstractButton* button);
    // The layer is on its way out: further keys do nothing to it.
    static void setClosing(QWidget* layer);
    // The default button of layer: the marked one, else its single button; nullptr if none.
    static QAbstractButton* defaultControl(QWidget* layer);
    // Runs layer's cancel; false when it has none.
    static bool cancelLayer(QWidget* layer);
    // Whether a page between the window and page is still moving in or out.
    static bool isInTransition(const KTViewController* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a press of a back key is the key held down: X delivers a held key as release and
    // press pairs at one time stamp, and under load Qt may not pair them into a repeat.
    bool isHeldRepeat(const QKeyEvent* key) const;
    QPointer<KTWindow> m_window;
    int m_lastReleasedKey = 0;
    quint64 m_lastReleaseTime = 0;
    bool m_hasReleased = false;
};
