#include "KTBackKeys.h"

#include "KTNativePane.h"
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

const char* const kCancelControl = "kt_cancelControl";
const char* const kDefaultControl = "kt_defaultControl";
const char* const kClosing = "kt_layerClosing";
const char* const kCancelAction = "kt_cancelAction";

// A press closer than this to the release before it is the same key held down.
constexpr quint64 kHeldGapMs = 30;

// Holds a layer's cancel action as its child, so that it goes with the layer.
class CancelAction : public QObject {
public:
    CancelAction(QWidget* layer, std::function<void()> action) : QObject(layer), run(std::move(action)) {
        setObjectName(QLatin1String(kCancelAction));
    }
    std::function<void()> run;
};

bool shownAndEnabled(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// The buttons a person can press in layer.
QList<QAbstractButton*> pressableButtons(QWidget* layer) {
    QList<QAbstractButton*> out;
    if (auto* self = qobject_cast<QAbstractButton*>(layer); self && shownAndEnabled(self))
        out.append(self);
    for (QAbstractButton* b : layer->findChildren<QAbstractButton*>())
        if (shownAndEnabled(b))
            out.append(b);
    return out;
}

QAbstractButton* markedButton(QWidget* layer, const char* mark) {
    for (QAbstractButton* b : pressableButtons(layer))
        if (b->property(mark).toBool())
            return b;
    return nullptr;
}

bool isBackKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back)
        return mods == Qt::NoModifier;
    return key->key() == Qt::Key_Left && mods == Qt::AltModifier;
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
    return frontPageOf(window ? window->rootViewController() : nullptr);
}

KTViewController* KTBackKeys::frontPageOf(KTViewController* root) {
    KTViewController* page = root;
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

void KTBackKeys::setCancelControl(QAbstractButton* button) {
    if (button)
        button->setProperty(kCancelControl, true);
}

void KTBackKeys::setCancelAction(QWidget* layer, std::function<void()> action) {
    if (!layer)
        return;
    delete layer->findChild<QObject*>(QLatin1String(kCancelAction), Qt::FindDirectChildrenOnly);
    if (action)
        new CancelAction(layer, std::move(action));
}

void KTBackKeys::setDefaultControl(QAbstractButton* button) {
    if (button)
        button->setProperty(kDefaultControl, true);
}

void KTBackKeys::setClosing(QWidget* layer) {
    if (layer)
        layer->setProperty(kClosing, true);
}

QAbstractButton* KTBackKeys::defaultControl(QWidget* layer) {
    if (!layer || layer->property(kClosing).toBool())
        return nullptr;
    if (QAbstractButton* marked = markedButton(layer, kDefaultControl))
        return marked;
    const QList<QAbstractButton*> buttons = pressableButtons(layer);
    return buttons.size() == 1 ? buttons.first() : nullptr;
}

bool KTBackKeys::cancelLayer(QWidget* layer) {
    if (!layer)
        return false;
    // Taken, and nothing more happens: the layer is going already.
    if (layer->property(kClosing).toBool())
        return true;
    if (QAbstractButton* cancel = markedButton(layer, kCancelControl)) {
        cancel->click();
        return true;
    }
    // The nearest action: the layer's own, else one a part of it gave (a sheet inside a frame).
    auto* action = static_cast<CancelAction*>(
        layer->findChild<QObject*>(QLatin1String(kCancelAction), Qt::FindDirectChildrenOnly));
    if (!action)
        action = static_cast<CancelAction*>(layer->findChild<QObject*>(QLatin1String(kCancelAction)));
    if (action && action->run) {
        const std::function<void()> run = action->run;
        run();
        return true;
    }
    const QList<QAbstractButton*> buttons = pressableButtons(layer);
    if (buttons.size() == 1) {
        buttons.first()->click();
        return true;
    }
    return false;
}

bool KTBackKeys::isInTransition(const KTViewController* page) {
    for (const KTViewController* p = page; p; p = p->parentViewController()) {
        if (p->isBeingPresented() || p->isBeingDismissed())
            return true;
        if (auto* nav = qobject_cast<const KTNavigationController*>(p); nav && nav->isTransitioning())
            return true;
    }
    return false;
}

bool KTBackKeys::goBack(KTWindow* window) {
    if (!window)
        return false;
    if (window->modalLayer()) {
        cancelLayer(window->frontLayer());
        return false;
    }
    KTViewController* front = frontPage(window);
    if (!front || isInTransition(front))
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
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    // The filter sees every object's events, among them objects of libraries built without type
    // information (a web view's items) and widgets in their teardown: the object is asked only
    // through its meta object, which answers for what it still is.
    auto* widget = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
    if (!m_window || !widget || KTNativePane::windowOf(widget) != m_window)
        return false;
    if (type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isBackKey(key))
            return false;
        m_hasReleased = true;
        m_lastReleasedKey = key->key();
        m_lastReleaseTime = key->timestamp();
        return true;
    }
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isBackKey(key))
            return false;
        // Held down, the key repeats: one press goes back one page.
        if (!key->isAutoRepeat() && !isHeldRepeat(key))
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

bool KTBackKeys::isHeldRepeat(const QKeyEvent* key) const {
    // Time stamps of 0 are events made up by the program, not by the keyboard.
    if (!m_hasReleased || key->key() != m_lastReleasedKey || key->timestamp() == 0)
        return false;
    return key->timestamp() >= m_lastReleaseTime && key->timestamp() - m_lastReleaseTime < kHeldGapMs;
}
