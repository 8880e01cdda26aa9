#pragma once

#include "KTIndexPath.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class KTKeyboard;
class KTTableView;
class KTViewController;

// What opened what on a window, and where the focus goes when it closes. The keyboard of the window
// (KTKeyboard) tells it what the person does; it keeps one memory for every way in:
//
// - A page, sheet, picker or dialog opened by a key opened from the control with the focus; one
//   opened by a tap or a click opened from the control the press landed on, also where the press
//   gave it no focus (a row takes the focus from the keyboard only); one the screens were built
//   again under (another language) opened from the control in the same place on the new screens.
// - When a layer (dialog, sheet, picker, list) closes, the focus goes back to what opened it: the
//   same control, else the cell that shows its row now (the list may have reloaded meanwhile),
//   else one of its kind built anew in its place, else what opened the layer it was opened from.
// - When a page comes back to the front, the focus goes to the control that opened the page that
//   went. A page the person closed and opens again is a new visit, and so is one on screens built
//   later than the rebuild it would stand in for: neither has an opener to go back to.
class KTFocusReturn : public QObject {
    Q_OBJECT
public:
    // Where a control belongs, so that the same control is known again when its page builds it
    // anew.
    struct Whereabouts {
        QPointer<QWidget> control;
        QRect place;
        // The page in front when it had the focus, and the part of the window that page holds
        // (its view, with its navigation bar) when the control is one of the page's; nullptr for
        // what lies outside the page (the tab bar, what floats over the pages).
        QPointer<KTViewController> page;
        QPointer<QWidget> home;
        bool floating = false;
        const QMetaObject* kind = nullptr;
        QString name;
        // A row of a list, or a control of a row (its switch): a list that reloads hands its rows
        // to other cells, so the row is known by its place in the list, and the control by its
        // place in the row's cell (KTTableViewCell::routeTo), not by the widget that showed it.
        QPointer<KTTableView> list;
        KTIndexPath row{-1, -1};
        QList<int> route;
    };

    explicit KTFocusReturn(KTKeyboard* keyboard);

    // What the person does.
    // A tap or a click on control, a control of page (nullptr outside pages): what opens next
    // opens from it.
    void notePress(QWidget* control, KTViewController* page);
    // control took the focus, on page: what opens next from a key opens from it.
    void noteFocus(QWidget* control, KTViewController* page);
    // A key was pressed: the control with the focus acts now, not the one a press last landed on.
    void noteKey();
    // The window's screens were built again around root; the page in front before was before.
    void noteScreens(KTViewController* before, KTViewController* root);

    // Layers.
    // Whether layer was recorded as open.
    bool isOpen(const QWidget* layer) const;
    // layer came to the front with focus where the focus was then (the window, or a control);
    // fallen is the control the focus fell off as layer came (one that hid as it opened the layer),
    // if any. page is the page in front.
    void layerOpened(QWidget* layer, QWidget* focus, KTViewController* page, const Whereabouts* fallen);
    // The layers above layer closed (all of them for nullptr): the control the focus goes back to,
    // or nullptr when a press reaches none; opener tells where the opener of the first closed was,
    // closed whether a layer still there closed.
    QWidget* layersClosed(QWidget* layer, Whereabouts* opener, bool* closed);
    // The layer on top, and whether its own first control took the focus yet.
    QWidget* topLayer() const;
    bool isTopSeated() const;
    void setTopSeated(bool seated);

    // Pages.
    // Where the focus goes as page comes to the front again, among chain (what Tab walks now): the
    // control of page that opened the page that went, or the one in its place when page stands in
    // for one of screens built again; nullptr for a page visited anew.
    QWidget* returnOn(KTViewController* page, const QList<QWidget*>& chain) const;
    // Whether page was visited before on these screens (it has a control to go back to).
    bool knows(const KTViewController* page) const;
    // Whether page comes back to the front (visited before, or standing in for one of the screens
    // built again), rather than opening anew.
    bool comesBack(const KTViewController* page) const;

    // What opened opened, an open layer or a page of a navigation stack or a presented one: the
    // control it opened from (covered by it meanwhile); nullptr when unknown.
    QWidget* openerOf(const QObject* opened) const;

private:
    struct OpenLayer {
        QPointer<QWidget> layer;
        // A row of a list (or a control of one) is found again by its place in the list: the list
        // may reload while the layer is open (the row's new value shows).
        Whereabouts opener;
        // What opened the layer the opener was in.
        QPointer<QWidget> outerOpener;
        bool seated = false;
    };
    // The control to give the focus back to as gone closes: what opened it, or the cell that now
    // shows its row; nullptr when a press no longer reaches it.
    QWidget* openerOf(const OpenLayer& gone) const;
    // Each page's control that acted last (had the focus, or took a press): where the focus
    // returns when the page comes back to the front.
    struct PageFocus {
        QPointer<KTViewController> page;
        QPointer<QWidget> control;
        QRect place;
        const QMetaObject* pageClass = nullptr;
        // The screens the page stood in (m_screens when its control acted).
        int screens = 0;
        // The page's address, to know its entry once it is gone (never followed).
        const void* pageId = nullptr;
    };
    void remember(QWidget* control, KTViewController* page);
    // The page that page was opened from: the one under it in its navigation stack, else the one
    // that presents it.
    static KTViewController* pageUnder(const KTViewController* page);

    KTKeyboard* m_keyboard;
    QList<OpenLayer> m_layers;
    QList<PageFocus> m_pageFocus;
    // The control a press landed on since the last key or focus change: what a layer opening now
    // opened from.
    Whereabouts m_pressed;
    // The control that took the focus last.
    QPointer<QWidget> m_focus;
    // How many times the window's screens were built (a root set).
    int m_screens = 0;
    // The pages the last screens were built with, around one of the class of the page that was in
    // front before (another language): each stands in for its own of the screens before. Pages
    // opened later on these screens are new visits.
    QList<QPointer<KTViewController>> m_standIns;
};
