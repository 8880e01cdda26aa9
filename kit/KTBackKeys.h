#pragma once

#include <QObject>
#include <QPointer>

class KTViewController;
class KTWindow;

// The desktop's ways back: a phone leaves a page with the edge pan or the back arrow; here
// Escape, the mouse's back button and Alt+Left do the same on the page in front. Every window
// has one (KTWindow makes it).
//
// The key goes to the page in front: the top of what is presented, else the top page of the
// selected tab's navigation stack. It clicks the page's own back arrow (setBackControl) while the
// arrow is shown and enabled, else runs its back action (setBackAction), else pops its navigation
// controller where the stack's edge pan or bar arrow would. A dialog or sheet in front takes the
// key first, and leaves the page where it is; so does a page on its way in or out, as it takes
// no touches then either. A page without a way back keeps the key to itself.
class KTBackKeys : public QObject {
    Q_OBJECT
public:
    explicit KTBackKeys(KTWindow* window);
    ~KTBackKeys() override;

    // The page the back keys act on in window, or nullptr.
    static KTViewController* frontPage(const KTWindow* window);
    // What a back key does in window; true when it went back (it may have done nothing because a
    // dialog is in front or no way back exists).
    static bool goBack(KTWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<KTWindow> m_window;
};
