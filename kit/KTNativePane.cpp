#include "KTNativePane.h"

#include "KTScheduler.h"
#include "KTWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

namespace {
// Every pane by its content. On the heap for the whole run: widgets may go after static
// destructors ran.
QHash<const QWidget*, KTNativePane*>& panes() {
    static auto* all = new QHash<const QWidget*, KTNativePane*>;
    return *all;
}

// Whether the window system takes a window of ours into another one. The offscreen and minimal
// platforms do not: the content is a plain child there, drawn with the window.
bool windowSystemEmbeds() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// The events after which something may lie over a pane that did not before, or no longer does.
bool mayCover(QEvent::Type type) {
    return type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize ||
           type == QEvent::ZOrderChange || type == QEvent::ChildRemoved;
}
} // namespace

KTNativePane::KTNativePane(QWidget* parent, Embedding embedding)
    : QWidget(parent), m_content(embedding == Embedding::Always || windowSystemEmbeds()
                                     ? new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
                                     : new QWidget(this)) {
    panes().insert(m_content, this);
    setFocusPolicy(Qt::StrongFocus);
    m_content->setObjectName(QStringLiteral("kt_nativePaneContent"));
}

KTNativePane::~KTNativePane() {
    returnKeyboard();
    if (m_watching)
        qApp->removeEventFilter(this);
    panes().remove(m_content);
    // The content's native window goes with it; the container, which held it, goes with the pane
    // after this and finds it gone.
    delete m_content;
}

QWidget* KTNativePane::windowOf(const QWidget* w) {
    if (!w)
        return nullptr;
    QWidget* window = w->window();
    for (int depth = 0; depth < 8; ++depth) {
        const auto it = panes().constFind(window);
        if (it == panes().constEnd())
            return window;
        window = it.value()->window();
    }
    return window;
}

KTNativePane* KTNativePane::paneOf(const QWidget* w) {
    return w ? panes().value(w->window()) : nullptr;
}

QRegion KTNativePane::shownRegion() const {
    return m_shown;
}

QWindow* KTNativePane::contentWindow() const {
    return m_embedded;
}

void KTNativePane::embed() {
    if (m_container || !m_content->isWindow())
        return;
    // The content gets its native window here, as a window of its own until the container takes
    // it into this one's: the widgets already in it (the web view) decide how it is drawn.
    m_content->resize(size());
    m_content->createWinId();
    KTWindow::fillNativeBackground(m_content, palette().color(QPalette::Base));
    m_content->installEventFilter(this);
    m_embedded = m_content->windowHandle();
    m_container = QWidget::createWindowContainer(m_embedded, this);
    m_container->setObjectName(QStringLiteral("kt_nativePaneContainer"));
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->setGeometry(rect());
    // The container would clear its area to transparent, which shows black wherever the window
    // is cut or hidden: the pane paints there instead.
    m_container->installEventFilter(this);
    m_embedded->installEventFilter(this);
    // The container takes the focus widget away when its window becomes the focus window; the
    // content's first control takes it back (connected after the container, so it comes later).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (!now || now != m_embedded || m_content->focusWidget())
            return;
        for (QWidget* w = m_content->nextInFocusChain(); w && w != m_content; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::ClickFocus) && w->isVisible()) {
                w->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
    });
}

void KTNativePane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    embed();
    if (m_container)
        m_container->setGeometry(rect());
    if (!m_watching) {
        m_watching = true;
        qApp->installEventFilter(this);
    }
    placeWindow();
}

void KTNativePane::hideEvent(QHideEvent* event) {
    returnKeyboard();
    QWidget::hideEvent(event);
    if (m_watching) {
        m_watching = false;
        qApp->removeEventFilter(this);
    }
    m_shown = QRegion();
}

void KTNativePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_container) {
        m_container->setGeometry(rect());
        // The content's widgets are not told of the size their window is given.
        m_content->resize(size());
    } else if (!m_content->isWindow()) {
        m_content->setGeometry(rect());
    }
    placeWindow();
}

void KTNativePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_picture.isNull())
        p.drawImage(QPoint(0, 0), m_picture);
    else
        p.fillRect(rect(), palette().color(QPalette::Base));
}

void KTNativePane::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    activateContent();
}

void KTNativePane::keyPressEvent(QKeyEvent* event) {
    passKey(event);
}

void KTNativePane::keyReleaseEvent(QKeyEvent* event) {
    passKey(event);
}

void KTNativePane::passKey(QKeyEvent* event) {
    QWidget* to = m_content->focusWidget();
    for (QWidget* w = m_content->nextInFocusChain(); !to && w && w != m_content; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::ClickFocus) && w->isVisible())
            to = w;
    if (!to) {
        event->ignore();
        return;
    }
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   event->count());
    QApplication::sendEvent(to, &copy);
    event->setAccepted(copy.isAccepted());
}

void KTNativePane::activateContent() {
    if (!m_embedded || !m_container || !m_container->isVisible() || m_shown.isEmpty())
        return;
    if (QGuiApplication::focusWindow() != m_embedded)
        m_embedded->requestActivate();
}

void KTNativePane::returnKeyboard() {
    if (m_embedded && QGuiApplication::focusWindow() == m_embedded)
        if (QWidget* top = window(); top && top != this && top->windowHandle())
            top->activateWindow();
}

bool KTNativePane::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_container && type == QEvent::Paint)
        return true;
    if (watched == m_content && type == QEvent::WinIdChange) {
        KTWindow::fillNativeBackground(m_content, palette().color(QPalette::Base));
        return false;
    }
    if (watched == m_embedded && type == QEvent::MouseButtonPress) {
        // A press in the content gives it the keyboard, as a press in a field does; the pane is
        // the window's focus widget meanwhile, where Tab goes on from.
        if (QGuiApplication::focusWindow() != m_embedded) {
            setFocus(Qt::MouseFocusReason);
            activateContent();
        }
        return false;
    }
    if (!mayCover(type) || !isVisible())
        return false;
    // Every object's events pass here, those of libraries built without type information (a web
    // view's items) too: the object is asked only through its meta object.
    auto* widget = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
    if (!widget || widget == this || (m_container && widget == m_container) || widget->window() != window())
        return false;
    if (type == QEvent::ChildRemoved) {
        // The child is on its way out and may still count: looked at again once it has gone.
        const QPointer<KTNativePane> self(this);
        KTScheduler::runOnMain([self] {
            if (self)
                self->placeWindow();
        });
        return false;
    }
    placeWindow();
    if (type == QEvent::Resize && !widget->mask().isEmpty()) {
        // A widget shaped by a mask (the focus ring) takes its new mask as it handles its resize,
        // after this look: looked at again once it has.
        const QPointer<KTNativePane> self(this);
        KTScheduler::runOnMain([self] {
            if (self)
                self->placeWindow();
        });
    }
    return false;
}

QRegion KTNativePane::uncovered() const {
    QRegion left(rect());
    const QWidget* top = window();
    for (const QWidget* w = this; w && w != top; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        // What the parent clips away and what lies above w in the parent.
        const QPoint offset = mapTo(parent, QPoint(0, 0));
        left &= QRegion(parent->rect()).translated(-offset);
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            const auto* s = qobject_cast<const QWidget*>(siblings.at(i));
            if (!s || s->isWindow() || !s->isVisible() || s->geometry().isEmpty())
                continue;
            QRegion shape = s->mask().isEmpty() ? QRegion(s->rect()) : s->mask();
            left -= shape.translated(s->pos() - offset);
        }
        if (left.isEmpty())
            break;
    }
    return left;
}

void KTNativePane::placeWindow() {
    if (m_placing || !m_container || !m_embedded)
        return;
    m_placing = true;
    const QRegion region = isVisible() ? uncovered() : QRegion();
    const QRegion whole(rect());
    if (region != m_shown) {
        // Going under something: its last picture stays where the window was.
        if (m_shown == whole && isVisible())
            m_picture = m_content->grab().toImage();
        m_shown = region;
        update();
    }
    if (region.isEmpty()) {
        returnKeyboard();
        m_container->hide();
    } else {
        const QRegion mask = region == whole ? QRegion() : region;
        if (m_embedded->mask() != mask)
            m_embedded->setMask(mask);
        if (isVisible() && !m_container->isVisible())
            m_container->show();
    }
    m_placing = false;
}
