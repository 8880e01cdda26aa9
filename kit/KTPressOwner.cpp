#include "KTPressOwner.h"

#include "KTWindow.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

#include <utility>

KTPressOwner::KTPressOwner(KTWindow* window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("kt_pressOwner"));
    qApp->installEventFilter(this);
}

KTPressOwner::~KTPressOwner() {
    qApp->removeEventFilter(this);
}

bool KTPressOwner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    // Met where the window system hands the pointer to the window, before any widget (or a
    // gesture recogniser watching the widgets) has seen it.
    if (!m_window || !m_window->windowHandle() || watched != m_window->windowHandle())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove)
        return m_swallowing && (mouse->buttons() & Qt::LeftButton);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPointF global = mouse->globalPosition();
    const quint64 time = mouse->timestamp();

    if (type == QEvent::MouseButtonPress) {
        QWidget* widget = m_window->childAt(mouse->position().toPoint());
        if (!widget)
            widget = m_window;
        const QStyleHints* hints = QGuiApplication::styleHints();
        const bool soon = m_seenPress && time >= m_lastPressTime &&
                          time - m_lastPressTime < quint64(hints->mouseDoubleClickInterval());
        const bool samePlace = QLineF(global, m_lastPressGlobal).length() <= hints->startDragDistance();
        const bool sameOwner = m_owner && (m_owner == widget || m_owner->isAncestorOf(widget));
        m_swallowing = soon && samePlace && !sameOwner;
        if (!m_swallowing)
            m_owner = widget;
        m_held = !m_swallowing;
        m_seenPress = true;
        m_lastPressTime = time;
        m_lastPressGlobal = global;
        return m_swallowing;
    }
    if (type == QEvent::MouseButtonDblClick)
        return m_swallowing;
    // The release.
    if (m_swallowing) {
        m_swallowing = false;
        return true;
    }
    if (!std::exchange(m_held, false))
        return false;
    // The widget that took the press went away while it was held: what lies there now was not
    // pressed.
    return !m_owner || !m_owner->isVisible();
}
