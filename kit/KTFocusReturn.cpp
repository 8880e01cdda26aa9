#include "KTFocusReturn.h"

#include "KTBackKeys.h"
#include "KTKeyboard.h"
#include "KTNavigationController.h"
#include "KTTableView.h"
#include "KTTableViewCell.h"
#include "KTViewController.h"

#include <QAbstractScrollArea>

#include <algorithm>
#include <functional>

namespace {

// How many pages' last control the memory keeps.
constexpr qsizetype kPagesRemembered = 16;

// Whether w is scope or lies inside it.
bool liesIn(const QWidget* w, const QWidget* scope) {
    return w && scope && (w == scope || scope->isAncestorOf(w));
}

// Every page root holds: its children, what they present, and theirs.
void collectPages(KTViewController* page, QList<QPointer<KTViewController>>& out) {
    if (!page || out.contains(page))
        return;
    out.append(page);
    for (KTViewController* child : page->childViewControllers())
        collectPages(child, out);
    collectPages(page->presentedViewController(), out);
}

} // namespace

KTFocusReturn::KTFocusReturn(KTKeyboard* keyboard) : QObject(keyboard), m_keyboard(keyboard) {}

void KTFocusReturn::notePress(QWidget* control, KTViewController* page) {
    if (!control)
        return;
    m_pressed = m_keyboard->whereaboutsOf(control, page);
    remember(control, page);
}

void KTFocusReturn::noteFocus(QWidget* control, KTViewController* page) {
    // The control that kept the focus while a press landed elsewhere acts no more than the press.
    if (control == m_focus && m_pressed.kind)
        return;
    m_focus = control;
    m_pressed = {};
    remember(control, page);
}

void KTFocusReturn::noteKey() {
    m_pressed = {};
}

void KTFocusReturn::noteScreens(KTViewController* before, KTViewController* root) {
    // The old root still stands (it goes later), with the page that was in front.
    KTViewController* front = KTBackKeys::frontPageOf(root);
    m_standIns.clear();
    if (before && front && before != front && before->metaObject() == front->metaObject())
        collectPages(root, m_standIns);
    m_pressed = {};
    ++m_screens;
}

void KTFocusReturn::remember(QWidget* control, KTViewController* page) {
    if (!control || !page || !page->isViewLoaded() || !page->view()->isAncestorOf(control))
        return;
    // Only what the person reaches on the page itself: a control of a dialog over it opened
    // nothing on it.
    if (m_keyboard->scope() != control->window())
        return;
    // A list that reloads hands its rows to new cells: the place the row had stays what counts,
    // so an entry outlives its control. One entry per page, and a few of pages gone.
    const bool known = m_pageFocus.removeIf([page](const PageFocus& f) { return f.page == page; }) > 0;
    // A list's place says nothing of where in it the focus was: it is found again as itself.
    const bool list = qobject_cast<QAbstractScrollArea*>(control) && !KTKeyboard::isTextInput(control);
    m_pageFocus.append({page, control, list ? QRect() : m_keyboard->whereaboutsOf(control, page).place,
                        page->metaObject(), m_screens, page});
    if (!known) {
        // A page that goes while its screens stay was closed by the person: it stands in for
        // nothing (the screens rebuilt later for another language bring none of its class back).
        const void* gone = page;
        connect(page, &QObject::destroyed, this, [this, gone, screens = m_screens] {
            if (screens == m_screens)
                m_pageFocus.removeIf([gone](const PageFocus& f) { return !f.page && f.pageId == gone; });
        });
    }
    while (m_pageFocus.size() > kPagesRemembered)
        m_pageFocus.removeFirst();
}

bool KTFocusReturn::isOpen(const QWidget* layer) const {
    return std::any_of(m_layers.cbegin(), m_layers.cend(),
                       [layer](const OpenLayer& open) { return open.layer == layer; });
}

void KTFocusReturn::layerOpened(QWidget* layer, QWidget* focus, KTViewController* page,
                                const Whereabouts* fallen) {
    OpenLayer open;
    open.layer = layer;
    QWidget* window = layer->window();
    // A press since the focus last moved opened it (a tap on a row that takes no focus from a
    // click); else the control with the focus (a key); else the control that hid as it opened it
    // (the ball that fades out under its list), which the focus fell off.
    QWidget* from = nullptr;
    if (m_pressed.control && m_pressed.control->window() == window && !liesIn(m_pressed.control, layer))
        from = m_pressed.control;
    else if (focus && focus->window() == window && focus != window && !liesIn(focus, layer))
        from = focus;
    if (from) {
        open.opener = from == m_pressed.control ? m_pressed : m_keyboard->whereaboutsOf(from, page);
        // Opened from a layer (a sheet's option that opens the next step): should that layer be
        // gone by the time this one closes, the focus goes back to what opened that one.
        for (const OpenLayer& under : std::as_const(m_layers))
            if (under.layer && liesIn(from, under.layer))
                open.outerOpener = under.opener.control;
    } else if (fallen && fallen->control && fallen->control->window() == window &&
               !liesIn(fallen->control, layer)) {
        open.opener = *fallen;
    }
    m_pressed = {};
    // Layers that closed meanwhile are no longer open.
    m_layers.removeIf([](const OpenLayer& open) {
        return !open.layer || !open.layer->isVisible() ||
               open.layer->testAttribute(Qt::WA_TransparentForMouseEvents);
    });
    m_layers.append(open);
}

QWidget* KTFocusReturn::layersClosed(QWidget* layer, Whereabouts* opener, bool* closed) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_layers.size(); ++i)
        if (layer && m_layers[i].layer == layer)
            at = i;
    const OpenLayer gone = at + 1 < m_layers.size() ? m_layers[at + 1] : OpenLayer{};
    if (closed)
        *closed = at + 1 < m_layers.size();
    m_layers.resize(at + 1);
    m_pressed = {};
    if (opener)
        *opener = gone.opener;
    if (QWidget* back = openerOf(gone))
        return back;
    if (gone.outerOpener && m_keyboard->isReachable(gone.outerOpener))
        return gone.outerOpener;
    return nullptr;
}

QWidget* KTFocusReturn::topLayer() const {
    return m_layers.isEmpty() ? nullptr : m_layers.last().layer.data();
}

bool KTFocusReturn::isTopSeated() const {
    return !m_layers.isEmpty() && m_layers.last().seated;
}

void KTFocusReturn::setTopSeated(bool seated) {
    if (!m_layers.isEmpty())
        m_layers.last().seated = seated;
}

QWidget* KTFocusReturn::openerOf(const OpenLayer& gone) const {
    const Whereabouts& at = gone.opener;
    // A row scrolled out of its list's view meanwhile comes back into it.
    if (at.list && at.row.isValid() && at.row.section < at.list->numberOfSections() &&
        at.row.row < at.list->numberOfRows(at.row.section) && !at.list->cellForRow(at.row))
        at.list->scrollToRow(at.row, KTTableView::ScrollPositionNone, false);
    QWidget* opener = m_keyboard->controlNow(at);
    if (opener && m_keyboard->isReachable(opener))
        return opener;
    // Built anew while the layer was open (the floating ball after the screens were rebuilt).
    return gone.opener.kind ? m_keyboard->foundAgain(gone.opener, m_keyboard->focusChain()) : nullptr;
}

bool KTFocusReturn::comesBack(const KTViewController* page) const {
    return knows(page) || m_standIns.contains(const_cast<KTViewController*>(page));
}

bool KTFocusReturn::knows(const KTViewController* page) const {
    return std::any_of(m_pageFocus.cbegin(), m_pageFocus.cend(),
                       [page](const PageFocus& f) { return f.page == page; });
}

QWidget* KTFocusReturn::returnOn(KTViewController* page, const QList<QWidget*>& chain) const {
    if (!page || !page->isViewLoaded())
        return nullptr;
    const auto inPlace = [&](const QRect& place) -> QWidget* {
        if (!place.isValid())
            return nullptr;
        for (QWidget* w : chain)
            if (page->view()->isAncestorOf(w) &&
                m_keyboard->whereaboutsOf(w, page).place.contains(place.center()))
                return w;
        return nullptr;
    };
    if (!knows(page) && m_standIns.contains(page)) {
        // The page stands in for one of its class that went with its whole screen (the screens
        // built again in place, around the page in front): the focus goes to the place it had
        // there. One closed while the screens stayed (back from a mode page, then into one again)
        // is a new visit, and so is one opened on the new screens after they were built, and one
        // on screens built for another place (the sign-in page after a sign-out, where the focus
        // left the last one as the person signed in).
        for (auto it = m_pageFocus.crbegin(); it != m_pageFocus.crend(); ++it) {
            if (it->pageClass != page->metaObject() || it->screens != m_screens - 1)
                continue;
            return inPlace(it->place);
        }
        return nullptr;
    }
    for (const PageFocus& f : m_pageFocus) {
        if (f.page != page)
            continue;
        // A list that reloads as its page comes back hands its rows to other cells: the control
        // now in the place the focus had is the row that opened the page.
        if (QWidget* w = inPlace(f.place))
            return w;
        if (f.control && (chain.contains(f.control) || m_keyboard->holdsKeys(f.control)))
            return f.control;
    }
    return nullptr;
}

KTViewController* KTFocusReturn::pageUnder(const KTViewController* page) {
    if (!page)
        return nullptr;
    if (KTNavigationController* nav = page->navigationController()) {
        const QList<KTViewController*> stack = nav->viewControllers();
        const qsizetype at = stack.indexOf(const_cast<KTViewController*>(page));
        if (at > 0)
            return stack[at - 1];
    }
    KTViewController* presenting = page->presentingViewController();
    return presenting ? KTBackKeys::frontPageOf(presenting) : nullptr;
}

QWidget* KTFocusReturn::openerOf(const QObject* opened) const {
    // What lies under an open layer is covered by it: what opened it is known, not reached.
    for (const OpenLayer& open : m_layers)
        if (open.layer == opened)
            return open.opener.control;
    auto* page = qobject_cast<const KTViewController*>(opened);
    KTViewController* under = pageUnder(page);
    if (!under)
        return nullptr;
    // The page under lies covered while the page is in front: what opened it is known, not reached.
    for (const PageFocus& f : m_pageFocus)
        if (f.page == under)
            return f.control;
    return nullptr;
}
