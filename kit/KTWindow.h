#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "KTViewController.h"

// The app's key window: a phone-sized surface holding the root page, the pages presented over it
// and, above everything, the overlays (masks, alerts, HUDs, bottom sheets, banners).
//
// Overlays are placed by the widgets themselves through addOverlay(); they can be found and
// swept by type, and they stay when the root page is replaced (the app rebuilds the root on
// sign-in, sign-out and language change; it removes the overlays first where it means to).
class KTWindow : public QWidget {
    Q_OBJECT
public:
    enum OverlayPlacement : int {
        OverlayFillWindow = 0,   // the overlay covers the window and follows its size
        OverlayKeepGeometry = 1, // the overlay keeps the geometry it was given
        // Keeps its geometry and floats over the pages, but always under the other overlays:
        // a dialog or sheet dims and covers it like the page beneath, whichever came first.
        OverlayFloating = 2,
    };

    // A phone-sized window (the current KTPhoneProfile), fixed in size.
    explicit KTWindow(QWidget* parent = nullptr);
    ~KTWindow() override;

    // The window made key last that still exists, or nullptr.
    static KTWindow* keyWindow();
    void makeKey();
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }

    KTViewController* rootViewController() const { return m_root; }
    // Shows vc as the root page and takes ownership of it. The old root (and whatever it
    // presented) disappears and is deleted; overlays stay on top.
    void setRootViewController(KTViewController* vc);

    void addOverlay(QWidget* overlay, OverlayPlacement placement = OverlayFillWindow);
    // Hides overlay at once and deletes it later (it may be removing itself from a click).
    void removeOverlay(QWidget* overlay);
    // Every overlay still on the window, bottom to top.
    QList<QWidget*> overlays() const;
    // Whether w is an overlay that floats over the pages (OverlayFloating).
    bool isFloatingOverlay(const QWidget* w) const;
    // Removes every overlay (what a rebuild of the whole screen does first).
    void removeAllOverlays();

    template <class T> QList<T*> overlaysOfType() const {
        QList<T*> out;
        for (QWidget* w : overlays())
            if (auto* t = dynamic_cast<T*>(w))
                out.append(t);
        return out;
    }
    // The top-most overlay of type T, or nullptr.
    template <class T> T* overlayOfType() const {
        const auto all = overlaysOfType<T>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Removes every overlay of type T; returns how many went.
    template <class T> int removeOverlaysOfType() {
        const auto all = overlaysOfType<T>();
        for (T* t : all)
            removeOverlay(t);
        return int(all.size());
    }

    // A modal layer that lives inside a page (a page's own bottom sheet with its dimmed backdrop)
    // covers the floating overlays as the window's dialogs do: while it is shown they stay under
    // the window's layer that holds it, and they come back when it is hidden or goes. The window
    // follows its showing and hiding itself; the layer stays where its page put it.
    void addCoveringLayer(QWidget* layer);
    // A page's dimmed backdrop (a still picture of the page it came from) covers the floating
    // overlays as a covering layer does, but is no layer in front: the page that holds it keeps
    // its keys and its focus.
    void addCoveringBackdrop(QWidget* backdrop);

    // The top-most layer in front of the pages that takes the window's touches while it is shown:
    // an overlay that fills the window (a dialog, a sheet, a busy mask) or a page's own covering
    // layer. nullptr when the pages are in front.
    QWidget* modalLayer() const;
    // What is in front within modalLayer(): the overlay itself, or the page's covering layer (the
    // sheet, not the page that holds it). Keys and focus stay inside it while it is shown.
    QWidget* frontLayer() const;

    // Keeps the overlays above a newly added layer (presented pages call this).
    void raiseOverlays();
    // Brings one overlay to the top of its kind: a floating one to the top of the floating ones.
    void raiseOverlay(QWidget* overlay);
    // The widget under p (window coordinates) as childAt() finds it, but looking through the
    // floating overlays: what the pages, bars and layers show there. nullptr where only the window is.
    QWidget* childBeneathFloatingAt(const QPoint& p) const;

    // Runs work once the window's first frame has been painted, or at once when it has been:
    // what the first screen does not show waits for it rather than holding it up.
    void afterFirstFrame(std::function<void()> work);

    // Tells the window system to fill widget's native window with colour until Qt's first frame
    // reaches it, where it would show black meanwhile (xcb).
    static void fillNativeBackground(QWidget* widget, const QColor& colour);
    bool hasShownFirstFrame() const { return m_firstFrameShown; }

signals:
    void rootViewControllerChanged(KTViewController* root);
    // The first frame is on screen: emitted once, before the work that waits for it runs (the
    // start-up report times the frame, not that work).
    void firstFrameShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    // Qt moves the focus off a widget as it hides: it goes to the window (no control), never to
    // the next widget of Qt's own chain, which may lie under a page or dialog.
    bool focusNextPrevChild(bool next) override;

private:
    void pruneOverlays();
    // Tells the keyboard that what is in front may have changed.
    void frontChanged();
    // The window's child in front and, in shown, the widget inside it that makes it so.
    QWidget* topLayer(QWidget** shown) const;
    // The lowest of the window's own layers that a floating overlay must stay under: the other
    // overlays and the layers holding a shown covering layer (except one that is going).
    QWidget* lowestCoveringLayer(const QObject* leaving = nullptr) const;
    void placeFloatingOverlays(const QObject* leaving = nullptr);
    QList<QPointer<QWidget>> m_coveringLayers;
    // The covering layers that are backdrops only: they never make the front layer.
    QList<QPointer<QWidget>> m_backdrops;
    QPointer<KTViewController> m_root;
    struct Overlay {
        QPointer<QWidget> widget;
        OverlayPlacement placement;
    };
    QList<Overlay> m_overlays;
    bool m_watchesFirstFrame = false;
    bool m_firstFramePainted = false;
    bool m_firstFrameShown = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
};
