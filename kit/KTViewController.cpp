/*
 * Runs the life of a page: builds its root widget on first demand, links it to container and
 * presenter, and relays appearance calls down the child tree. Containers call
 * beginAppearanceTransition and then endAppearanceTransition; both act on the one m_appearance
 * state, which decides whether a call goes through or is dropped. Presenting and dismissing are
 * handed to KTPresentationController. The upward links m_parent and m_presenting serve the
 * searches for the enclosing navigation controller, tab bar controller and window.
 */
#include "KTViewController.h"

#include "KTKeyboard.h"
#include "KTNavigationController.h"
#include "KTNavigationItem.h"
#include "KTPresentationController.h"
#include "KTTabBarController.h"
#include "KTWindow.h"

#include <QEvent>
#include <QPalette>

KTViewController::KTViewController(QObject* parent) : QObject(parent) {}

KTViewController::~KTViewController() {
    // Children are QObject children and go with us; drop our links to them first so that their
    // teardown does not reach back into a half-destroyed parent.
    for (KTViewController* child : std::as_const(m_children))
        child->m_parent = nullptr;
    m_children.clear();
    if (m_parent)
        m_parent->m_children.removeAll(this);
    // Weak pointers to this object clear only in QObject's destructor, which runs after this body,
    // so until then the presenter would still find a half-destroyed page.
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    KTPresentationController::forget(this);
    delete m_navigationItem;
    m_navigationItem = nullptr;
    // The view's teardown still sends events and signals (a field losing focus ends its editing):
    // a subclass's filter or slot would run on members already destroyed, so nothing in the view
    // reaches this controller any more.
    if (QWidget* view = m_view.data()) {
        // The search is recursive but leaves out the view itself, hence the append below.
        QList<QObject*> parts = view->findChildren<QObject*>();
        parts.append(view);
        for (QObject* part : std::as_const(parts)) {
            part->removeEventFilter(this);
            QObject::disconnect(part, nullptr, this, nullptr);
        }
    }
    delete m_view.data();
}

QWidget* KTViewController::view() {
    if (!m_view && !m_loading) {
        // A loadView that asks for view() gets nullptr instead of starting a second load.
        m_loading = true;
        loadView();
        if (!m_view)
            setView(new QWidget);
        m_loading = false;
        viewDidLoad();
        emit lifecycle(QStringLiteral("viewDidLoad"));
    }
    return m_view;
}

void KTViewController::setView(QWidget* view) {
    if (m_view == view)
        return;
    // The replaced widget only loses the filter; it is not deleted here, and the destructor
    // deletes just the current one.
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (view)
        view->installEventFilter(this);
}

void KTViewController::loadView() {
    auto* w = new QWidget;
    // A child widget does not paint its palette's window colour by itself; without this the white
    // would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    setView(w);
}

void KTViewController::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    navigationItem()->setTitle(title);
    emit titleChanged(title);
}

KTNavigationItem* KTViewController::navigationItem() {
    if (!m_navigationItem) {
        m_navigationItem = new KTNavigationItem;
        // setTitle stores m_title before asking for the item, so an item first made there starts
        // with the new title.
        m_navigationItem->setTitle(m_title);
    }
    return m_navigationItem;
}

void KTViewController::setPrefersNavigationBarHidden(bool hidden) {
    if (m_navBarHidden == hidden)
        return;
    m_navBarHidden = hidden;
    // A page lower in the stack only stores the flag; the bar follows the top page.
    if (auto* nav = navigationController(); nav && nav->topViewController() == this)
        nav->updateNavigationBar();
}

KTViewController* KTViewController::parentViewController() const {
    return m_parent;
}

void KTViewController::setParentViewController(KTViewController* parent) {
    if (m_parent == parent)
        return;
    if (m_parent)
        m_parent->m_children.removeAll(this);
    m_parent = parent;
    // With a null parent the QObject parent stays as it was, so the former container still owns
    // the page until someone reparents it.
    if (parent) {
        parent->m_children.append(this);
        setParent(parent);
    }
}

// Only links the two; appearance calls for the child are left to the caller.
void KTViewController::addChildViewController(KTViewController* child) {
    if (child && child != this)
        child->setParentViewController(this);
}

void KTViewController::removeFromParentViewController() {
    setParentViewController(nullptr);
}

KTNavigationController* KTViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller asked for its own gets the one
    // around it, not itself.
    for (KTViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = qobject_cast<KTNavigationController*>(p))
            return nav;
    return nullptr;
}

KTTabBarController* KTViewController::tabBarController() const {
    for (KTViewController* p = m_parent; p; p = p->m_parent)
        if (auto* tab = qobject_cast<KTTabBarController*>(p))
            return tab;
    return nullptr;
}

KTWindow* KTViewController::window() const {
    const KTViewController* top = this;
    // Containers go before presenters: a page inside a presented navigation controller climbs to
    // that controller first, then to whoever presented it.
    while (top->m_parent || top->m_presenting)
        top = top->m_parent ? top->m_parent.data() : top->m_presenting.data();
    for (QObject* o = top->parent(); o; o = o->parent())
        if (auto* w = qobject_cast<KTWindow*>(o))
            return w;
    // Reads m_view directly, so that asking for the window does not build the view.
    if (m_view)
        return qobject_cast<KTWindow*>(m_view->window());
    return nullptr;
}

void KTViewController::presentViewController(KTViewController* vc, bool animated,
                                             std::function<void()> completion) {
    KTPresentationController::present(this, vc, animated, std::move(completion));
}

void KTViewController::dismissViewController(bool animated, std::function<void()> completion) {
    KTPresentationController::dismiss(this, animated, std::move(completion));
}

KTViewControllerTransitioningDelegate* KTViewController::transitioningDelegate() const {
    // The flag tells a destroyed QObject delegate from one that never was a QObject; both leave
    // the weak pointer null.
    if (m_transitioningDelegateIsObject && m_transitioningDelegateObject.isNull())
        return nullptr;
    return m_transitioningDelegate;
}

void KTViewController::setTransitioningDelegate(KTViewControllerTransitioningDelegate* delegate) {
    m_transitioningDelegate = delegate;
    m_transitioningDelegateObject = dynamic_cast<QObject*>(delegate);
    m_transitioningDelegateIsObject = !m_transitioningDelegateObject.isNull();
}

void KTViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (m_appearance == Appearing || m_appearance == Appeared)
            return;
        // Loads the view first, so that viewDidLoad comes before viewWillAppear.
        view();
        m_appearance = Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
        emit lifecycle(QStringLiteral("viewWillAppear"));
    } else {
        // Only repeats are dropped; a turn midway passes. Begin(true), begin(false), end gives
        // viewWillAppear, viewWillDisappear, viewDidDisappear, with no viewDidAppear.
        if (m_appearance == Disappearing || m_appearance == Disappeared)
            return;
        m_appearance = Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
        emit lifecycle(QStringLiteral("viewWillDisappear"));
    }
    // Asked for after the page's own call, so the default list includes children added in
    // viewWillAppear.
    for (KTViewController* child : childViewControllersForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void KTViewController::endAppearanceTransition() {
    if (m_appearance == Appearing) {
        m_appearance = Appeared;
        // Back on a page the keyboard left for another (a link word that opened a document), the
        // keyboard gives the focus back to the control that opened it; otherwise the field.
        const KTKeyboard* keys = m_initialFocus ? KTKeyboard::of(m_initialFocus->window()) : nullptr;
        // m_hasAppeared is still false the first time, so a new page's field takes the focus even
        // while the keyboard is in use.
        const bool keyboardReturns = m_hasAppeared && keys && keys->isInUse();
        if (m_initialFocus && m_initialFocus->isVisible() && m_initialFocus->isEnabled() && !keyboardReturns)
            m_initialFocus->setFocus(Qt::OtherFocusReason);
        m_hasAppeared = true;
        viewDidAppear(m_appearanceAnimated);
        emit lifecycle(QStringLiteral("viewDidAppear"));
    } else if (m_appearance == Disappearing) {
        m_appearance = Disappeared;
        viewDidDisappear(m_appearanceAnimated);
        emit lifecycle(QStringLiteral("viewDidDisappear"));
    } else {
        // An end without a begin stops here, and the children are not told either.
        return;
    }
    for (KTViewController* child : childViewControllersForAppearance())
        child->endAppearanceTransition();
}

bool KTViewController::eventFilter(QObject* watched, QEvent* event) {
    // The view already has its new size, but its own resizeEvent has yet to run. A subclass that
    // overrides this filter must call it, or viewDidLayoutSubviews stops coming.
    if (watched == m_view && event->type() == QEvent::Resize)
        viewDidLayoutSubviews();
    return QObject::eventFilter(watched, event);
}
