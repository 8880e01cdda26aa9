#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace KTTestSupport {

// The desktop's ways back from a page.
enum BackKey : int { BackEscape = 0, BackAltLeft = 1, BackMouseButton = 2 };
inline constexpr BackKey AllBackKeys[] = {BackEscape, BackAltLeft, BackMouseButton};

inline const char* backKeyName(BackKey key) {
    return key == BackEscape ? "Escape" : key == BackAltLeft ? "Alt+Left" : "mouse back button";
}

// Presses and lets go of key in window as a person does: the keyboard's goes to the widget with
// focus (else the window), the mouse's to the widget under the pointer at `at` (window points).
inline void pressBackKey(QWidget* window, BackKey key, const QPoint& at, bool autoRepeat = false) {
    if (key == BackMouseButton) {
        QWidget* under = window->childAt(at);
        QWidget* receiver = under ? under : window;
        const QPointF local = receiver->mapFrom(window, QPointF(at));
        QMouseEvent down(QEvent::MouseButtonPress, local, receiver->mapToGlobal(local), Qt::BackButton,
                         Qt::BackButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, local, receiver->mapToGlobal(local), Qt::BackButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &up);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && focus->window() == window ? focus : window;
    const Qt::Key k = key == BackEscape ? Qt::Key_Escape : Qt::Key_Left;
    const Qt::KeyboardModifiers mods = key == BackEscape ? Qt::NoModifier : Qt::AltModifier;
    QKeyEvent down(QEvent::KeyPress, k, mods, QString(), autoRepeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, k, mods, QString(), autoRepeat);
    QApplication::sendEvent(target, &up);
}

} // namespace KTTestSupport
