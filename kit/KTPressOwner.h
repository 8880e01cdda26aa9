#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class KTWindow;
class QWidget;

// One press of the person's pointer acts on one control. A press whose action changes what lies
// under the pointer (a card that makes way for another, a page that comes in) ends there:
// - its release reaches nothing once the widget that took the press has gone or is hidden (Qt
//   would hand it to whatever now lies under the pointer);
// - a quick second press at the same spot (a double click, a bouncing button or finger) that
//   lands on something other than what took the first is a repeat of that press: it reaches
//   nothing either, with its double click, moves and release. Only a press at a new spot or after
//   the double-click interval is a new one.
// Only what the window system hands the window counts: events the program sends to a widget
// itself pass.
// Every window has one (KTWindow makes it).
class KTPressOwner : public QObject {
    Q_OBJECT
public:
    explicit KTPressOwner(KTWindow* window);
    ~KTPressOwner() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<KTWindow> m_window;
    // The widget that took the last press the person made that was not swallowed.
    QPointer<QWidget> m_owner;
    // Whether the current press (and so its double click, moves and release) reaches nothing.
    bool m_swallowing = false;
    // A press the window let through is held down.
    bool m_held = false;
    bool m_seenPress = false;
    QPointF m_lastPressGlobal;
    quint64 m_lastPressTime = 0;
};
