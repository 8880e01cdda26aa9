#include "KTBackKeys.h"

#include "KTNavigationBar.h"
#include "KTNavigationController.h"
#include "KTScreenEdgePanGestureRecognizer.h"
#include "KTTabBarController.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

bool isBackKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back)
        return mods == Qt::NoModifier;
    return key->key() == Qt::Key_Left && mods == Qt::AltModifier;
}

// Whether anything between the window and page is moving a page in or out.
bool inTransition(const KTViewController* page) {
    for (const KTViewController* p = page; p; p = p->parentViewController()) {
        if (p->isBeingPresented() || p->isBeingDismissed())
            return true;
        if (auto* nav = qobject_cast<const KTNavigationController*>(p); nav && nav->isTransitioning())
            return true;
    }
    return false;
}

// What the navigation controller holding page (as its top) offers to leave it: its edge pan or
// its bar's own arrow.
bool navigationLeaves(KTViewController* page) {
    auto* nav = qobject_cast<KTNavigationController*>(page->parentViewController());
    if (!nav || nav->topViewController() != page || nav->viewControllers().size() < 2)
        return false;
    const KTScreenEdgePanGestureRecognizer* pan = nav->interactivePopGestureRecognizer();
    const bool panLeaves = pan && pan->isEnabled() && page->isBackSwipeEnabled();
    const KTNavigationBar* bar = nav->navigationBar();
    const bool arrowLeaves = bar && bar->isVisible() && bar->backButton() && bar->backButton()->isVisible() &&
                             bar->backButton()->isEnabled();
    if (!panLeaves && !arrowLeaves)
        return false;
    nav->popViewController(true);
    return true;
}

} // namespace

KTBackKeys::KTBackKeys(KTWindow* window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("kt_backKeys"));
    qApp->installEventFilter(this);
}

KTBackKeys::~KTBackKeys() {
    qApp->removeEventFilter(this);
}

KTViewController* KTBackKeys::frontPage(const KTWindow* window) {
    KTViewController* page = window ? window->rootViewController() : nullptr;
    while (page) {
        if (KTViewController* presented = page->presentedViewController())
            page = presented;
        else if (auto* nav = qobject_cast<KTNavigationController*>(page); nav && nav->topViewController())
            page = nav->topViewController();
        else if (auto* tab = qobject_cast<KTTabBarController*>(page); tab && tab->selectedViewController())
            page = tab->selectedViewController();
        else
            break;
    }
    return page;
}

bool KTBackKeys::goBack(KTWindow* window) {
    if (!window || window->modalLayer())
        return false;
    KTViewController* front = frontPage(window);
    if (!front || inTransition(front))
        return false;
    // A page held by another (a child page) leaves the way its holder does.
    for (KTViewController* page = front; page; page = page->parentViewController()) {
        if (QAbstractButton* arrow = page->backControl();
            arrow && arrow->isVisible() && arrow->isEnabled() && arrow->window() == window) {
            arrow->click();
            return true;
        }
        if (page->backAction()) {
            // The action may take the page away with it.
            const std::function<void()> action = page->backAction();
            action();
            return true;
        }
        if (navigationLeaves(page))
            return true;
    }
    return false;
}

bool KTBackKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    // The filter sees every object's events, among them objects of libraries built without type
    // information (a web view's items) and widgets in their teardown: the object is asked only
    // through its meta object, which answers for what it still is.
    auto* widget = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
    if (!m_window || !widget || widget->window() != m_window)
        return false;
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isBackKey(key))
            return false;
        // Held down, the key repeats: one press goes back one page.
        if (!key->isAutoRepeat())
            goBack(m_window);
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::BackButton)
        return false;
    if (type != QEvent::MouseButtonRelease)
        goBack(m_window);
    return true;
}
