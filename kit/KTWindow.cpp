#include "KTWindow.h"

#include "KTBackKeys.h"
#include "KTKeyboard.h"
#include "KTPhoneProfile.h"
#include "KTPresentationController.h"
#include "KTPressOwner.h"
#include "KTScheduler.h"
#include "KTSystemLibrary.h"
#include "KTViewController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <algorithm>

static QPointer<KTWindow>& keyWindowSlot() {
    static QPointer<KTWindow> w;
    return w;
}

KTWindow::KTWindow(QWidget* parent) : QWidget(parent) {
    setFixedSize(KTPhoneProfile::current().size());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    if (keyWindowSlot().isNull())
        keyWindowSlot() = this;
    new KTBackKeys(this);
    new KTPressOwner(this);
    new KTKeyboard(this);
}

KTWindow::~KTWindow() {
    // The key helpers watch every event of the application and the focus; they go first, while
    // this is still a whole window, so that the events and focus changes of the teardown below
    // never reach them.
    qDeleteAll(findChildren<KTKeyboard*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(findChildren<KTPressOwner*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(findChildren<KTBackKeys*>(Qt::FindDirectChildrenOnly));
    // The root's teardown may look for the key window; it must not find this half-gone one.
    if (keyWindowSlot() == this)
        keyWindowSlot() = nullptr;
    // The covering layers go with the pages after this part of the window has gone: they must not
    // call back into it.
    for (const auto& cover : std::as_const(m_coveringLayers))
        if (cover)
            disconnect(cover, nullptr, this, nullptr);
    m_coveringLayers.clear();
    delete m_root.data();
}

KTWindow* KTWindow::keyWindow() {
    return keyWindowSlot();
}

void KTWindow::makeKey() {
    keyWindowSlot() = this;
}

void KTWindow::makeKeyAndVisible() {
    makeKey();
    show();
    // The key window takes the keyboard: a desktop without a window manager (a kiosk, a virtual
    // screen) would otherwise never give it the focus, and no field would show its caret.
    activateWindow();
}

void KTWindow::setRootViewController(KTViewController* vc) {
    if (vc == m_root)
        return;
    QPointer<KTViewController> old = m_root;
    const bool visible = isVisible();
    if (old) {
        // Whatever the old root presented goes with it.
        KTPresentationController::dismissAll(old);
        if (visible) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        // The old root's view leaves the window with it: the two go together once the old root is
        // deleted, and the window going first takes no view from under a controller still alive
        // (whose observers may still reach its views until then).
        if (old->isViewLoaded()) {
            old->view()->hide();
            old->view()->setParent(nullptr);
        }
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_root = vc;
    if (vc) {
        vc->setParent(this);
        QWidget* v = vc->view();
        v->setParent(this);
        v->setGeometry(rect());
        v->lower();
        v->show();
        raiseOverlays();
        if (visible) {
            vc->beginAppearanceTransition(true, false);
            vc->endAppearanceTransition();
        }
    }
    emit rootViewControllerChanged(vc);
}

void KTWindow::addOverlay(QWidget* overlay, OverlayPlacement placement) {
    if (!overlay)
        return;
    pruneOverlays();
    for (int i = 0; i < m_overlays.size(); ++i) {
        if (m_overlays[i].widget == overlay) {
            m_overlays.removeAt(i);
            break;
        }
    }
    overlay->setParent(this);
    if (placement == OverlayFillWindow)
        overlay->setGeometry(rect());
    m_overlays.append({overlay, placement});
    overlay->show();
    raiseOverlay(overlay);
    frontChanged();
}

void KTWindow::raiseOverlay(QWidget* overlay) {
    pruneOverlays();
    overlay->raise();
    const auto it = std::find_if(m_overlays.cbegin(), m_overlays.cend(),
                                 [overlay](const Overlay& o) { return o.widget == overlay; });
    if (it == m_overlays.cend() || it->placement != OverlayFloating)
        return;
    if (QWidget* lowest = lowestCoveringLayer())
        overlay->stackUnder(lowest);
}

bool KTWindow::isFloatingOverlay(const QWidget* w) const {
    return w && std::any_of(m_overlays.cbegin(), m_overlays.cend(), [this, w](const Overlay& o) {
               return o.widget == w && o.placement == OverlayFloating && w->parentWidget() == this;
           });
}

QWidget* KTWindow::childBeneathFloatingAt(const QPoint& p) const {
    const QObjectList& stack = children();
    // Top to bottom, as childAt() looks, the floating overlays left out.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow() || child->isHidden() ||
            child->testAttribute(Qt::WA_TransparentForMouseEvents) || isFloatingOverlay(child) ||
            !child->geometry().contains(p))
            continue;
        const QPoint local = child->mapFromParent(p);
        if (!child->mask().isEmpty() && !child->mask().contains(local))
            continue;
        QWidget* inner = child->childAt(local);
        return inner ? inner : child;
    }
    return nullptr;
}

QWidget* KTWindow::lowestCoveringLayer(const QObject* leaving) const {
    const QObjectList& stack = children();
    QWidget* lowest = nullptr;
    const auto consider = [&](QWidget* layer) {
        if (layer && (!lowest || stack.indexOf(layer) < stack.indexOf(lowest)))
            lowest = layer;
    };
    for (const auto& o : m_overlays)
        if (o.widget && o.placement != OverlayFloating)
            consider(o.widget);
    for (const auto& cover : m_coveringLayers) {
        if (!cover || cover.data() == leaving || cover.data() == this || !cover->isVisible() ||
            cover->window() != this)
            continue;
        // The window's own child that holds it: a page, a presented page's container, or the
        // cover itself.
        QWidget* layer = cover;
        while (layer->parentWidget() != this)
            layer = layer->parentWidget();
        const bool floating = std::any_of(m_overlays.cbegin(), m_overlays.cend(), [layer](const Overlay& o) {
            return o.widget == layer && o.placement == OverlayFloating;
        });
        if (!floating)
            consider(layer);
    }
    return lowest;
}

void KTWindow::placeFloatingOverlays(const QObject* leaving) {
    pruneOverlays();
    QWidget* lowest = lowestCoveringLayer(leaving);
    for (const auto& o : m_overlays) {
        if (o.placement != OverlayFloating)
            continue;
        if (lowest)
            o.widget->stackUnder(lowest);
        else
            o.widget->raise();
    }
}

void KTWindow::addCoveringLayer(QWidget* layer) {
    if (!layer)
        return;
    m_coveringLayers.removeIf([](const QPointer<QWidget>& c) { return c.isNull(); });
    if (!m_coveringLayers.contains(layer)) {
        m_coveringLayers.append(layer);
        layer->installEventFilter(this);
        // Gone without being hidden first (deleted, also with its page): the floating overlays come
        // back. It still counts as shown while it tells that it goes.
        connect(layer, &QObject::destroyed, this, [this](QObject* gone) { placeFloatingOverlays(gone); });
    }
    placeFloatingOverlays();
    // A layer named once it shows is in front from now: the keys and the focus go to it.
    frontChanged();
}

void KTWindow::addCoveringBackdrop(QWidget* backdrop) {
    if (!backdrop)
        return;
    m_backdrops.removeIf([](const QPointer<QWidget>& b) { return b.isNull(); });
    if (!m_backdrops.contains(backdrop))
        m_backdrops.append(backdrop);
    addCoveringLayer(backdrop);
}

void KTWindow::removeOverlay(QWidget* overlay) {
    if (!overlay)
        return;
    for (int i = 0; i < m_overlays.size(); ++i) {
        if (m_overlays[i].widget == overlay) {
            m_overlays.removeAt(i);
            break;
        }
    }
    overlay->hide();
    overlay->deleteLater();
    frontChanged();
}

QList<QWidget*> KTWindow::overlays() const {
    QList<QWidget*> out;
    for (const auto& o : m_overlays)
        if (o.widget && o.widget->parent() == this)
            out.append(o.widget);
    return out;
}

QWidget* KTWindow::modalLayer() const {
    return topLayer(nullptr);
}

QWidget* KTWindow::frontLayer() const {
    QWidget* shown = nullptr;
    return topLayer(&shown) ? shown : nullptr;
}

QWidget* KTWindow::topLayer(QWidget** shownOut) const {
    const auto takesTouches = [this](const QWidget* w) {
        return w && w->isVisible() && w->window() == this &&
               !w->testAttribute(Qt::WA_TransparentForMouseEvents);
    };
    QWidget* top = nullptr;
    QWidget* topShown = nullptr;
    const QObjectList& stack = children();
    const auto consider = [&](QWidget* layer, QWidget* shown) {
        if (!takesTouches(shown))
            return;
        if (!top || stack.indexOf(layer) > stack.indexOf(top)) {
            top = layer;
            topShown = shown;
        }
    };
    for (const auto& o : m_overlays)
        if (o.widget && o.widget->parent() == this && o.placement == OverlayFillWindow)
            consider(o.widget, o.widget);
    for (const auto& cover : m_coveringLayers) {
        if (!cover || cover.data() == this || m_backdrops.contains(cover))
            continue;
        QWidget* layer = cover;
        while (layer->parentWidget() && layer->parentWidget() != this)
            layer = layer->parentWidget();
        if (layer->parentWidget() == this)
            consider(layer, cover);
    }
    if (shownOut)
        *shownOut = topShown;
    return top;
}

void KTWindow::removeAllOverlays() {
    const auto all = overlays();
    for (QWidget* w : all)
        removeOverlay(w);
    m_overlays.clear();
}

void KTWindow::raiseOverlays() {
    pruneOverlays();
    // The floating ones first, so that the others cover them.
    for (const auto& o : m_overlays)
        if (o.placement == OverlayFloating)
            o.widget->raise();
    for (const auto& o : m_overlays)
        if (o.placement != OverlayFloating)
            o.widget->raise();
    if (std::any_of(m_coveringLayers.cbegin(), m_coveringLayers.cend(),
                    [](const auto& c) { return !c.isNull(); }))
        placeFloatingOverlays();
}

void KTWindow::pruneOverlays() {
    m_overlays.removeIf([this](const Overlay& o) { return o.widget.isNull() || o.widget->parent() != this; });
}

void KTWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
    for (const auto& o : m_overlays)
        if (o.widget && o.placement == OverlayFillWindow)
            o.widget->setGeometry(rect());
    KTPresentationController::layoutContainers(this);
}

void KTWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Watches for the first frame (see eventFilter()).
    if (!m_firstFramePainted && !m_watchesFirstFrame) {
        m_watchesFirstFrame = true;
        qApp->installEventFilter(this);
    }
    if (m_root && m_root->appearanceState() == KTViewController::Disappeared) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void KTWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising is not the page going away on the phone; only a real close is.
    if (event->spontaneous())
        return;
    if (m_root && m_root->isVisible()) {
        m_root->beginAppearanceTransition(false, false);
        m_root->endAppearanceTransition();
    }
}

bool KTWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        std::any_of(m_coveringLayers.cbegin(), m_coveringLayers.cend(),
                    [watched](const QPointer<QWidget>& c) { return c.data() == watched; })) {
        // A layer on its way out may still count as shown while it is told.
        placeFloatingOverlays(event->type() == QEvent::Hide ? watched : nullptr);
        frontChanged();
        return QWidget::eventFilter(watched, event);
    }
    // The window's own paint event is not a sign: a page that covers it is painted instead.
    if (!m_firstFramePainted && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        m_firstFramePainted = true;
        qApp->removeEventFilter(this);
        // The frame is complete once this event and the rest of its pass have been handled.
        KTScheduler::shared().after(
            0,
            [this] {
                m_firstFrameShown = true;
                const QPointer<KTWindow> self(this);
                emit firstFrameShown();
                if (!self)
                    return;
                const std::vector<std::function<void()>> work = std::move(m_afterFirstFrame);
                m_afterFirstFrame.clear();
                for (const auto& w : work)
                    w();
            },
            this);
    }
    return QWidget::eventFilter(watched, event);
}

void KTWindow::frontChanged() {
    if (KTKeyboard* keyboard = KTKeyboard::of(this))
        keyboard->layerChanged();
}

bool KTWindow::focusNextPrevChild(bool next) {
    // An arrow on a button: the keyboard's walk, and where there is nowhere to go the focus stays.
    if (KTKeyboard* keyboard = KTKeyboard::of(this); keyboard && keyboard->isArrowWalk()) {
        keyboard->moveFocus(next);
        return true;
    }
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool KTWindow::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange)
        fillNativeBackground(this, palette().color(QPalette::Window));
    return QWidget::event(event);
}

// A native window is on screen before Qt's first frame reaches it, and on xcb the first frame of a
// window drawn through GL (a web page's pane) waits for the GL compositor to start: on a busy
// machine for seconds, during which the X server shows the new window as it found it, black. The
// server is told to fill the window with a colour instead, the one its widgets are painted on.
// Other platforms fill new windows themselves.
void KTWindow::fillNativeBackground(QWidget* widget, const QColor& colour) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !widget || !widget->internalWinId())
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // libxcb is loaded already: it is what the xcb platform draws with.
    using ChangeAttributes = void* (*)(xcb_connection_t*, quint32, quint32, const void*);
    using Flush = int (*)(xcb_connection_t*);
    static ChangeAttributes changeAttributes = nullptr;
    static Flush flush = nullptr;
    if (!flush) {
        static KTSystemLibrary xcb(QStringLiteral("xcb"), 1);
        xcb.resolve(changeAttributes, "xcb_change_window_attributes");
        xcb.resolve(flush, "xcb_flush");
    }
    // XCB_CW_BACK_PIXEL; the pixel of a true-colour visual, with a full alpha for the deeper ones.
    constexpr quint32 kBackPixel = 2;
    const quint32 pixel = 0xff000000u | (colour.rgb() & 0xffffffu);
    const auto window = quint32(widget->internalWinId());
    changeAttributes(x11->connection(), window, kBackPixel, &pixel);
    flush(x11->connection());
}

void KTWindow::afterFirstFrame(std::function<void()> work) {
    if (!work)
        return;
    if (m_firstFrameShown)
        work();
    else
        m_afterFirstFrame.push_back(std::move(work));
}
