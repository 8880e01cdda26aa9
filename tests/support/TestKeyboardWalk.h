#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "KTBackKeys.h"
#include "KTCollectionView.h"
#include "KTCollectionViewCell.h"
#include "KTFocusParts.h"
#include "KTKeyboard.h"
#include "KTLabel.h"
#include "KTTableView.h"
#include "KTTableViewCell.h"
#include "KTWindow.h"

namespace KTTestSupport {

// A key as the keyboard gives it: to the widget with the focus, else the window.
inline void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     bool autoRepeat = false, const QString& text = QString()) {
    QWidget* focus = QApplication::focusWidget();
    QPointer<QWidget> target = focus && focus->window() == window ? focus : window;
    QKeyEvent down(QEvent::KeyPress, key, mods, text, autoRepeat);
    QApplication::sendEvent(target, &down);
    if (!target)
        return;
    QKeyEvent up(QEvent::KeyRelease, key, mods, text, autoRepeat);
    QApplication::sendEvent(target, &up);
}

// A short name of w for messages: its class, object name and text.
inline QString describe(const QWidget* w) {
    if (!w)
        return QStringLiteral("(none)");
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QLatin1Char('#') + w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        out += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return out + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of w its parents leave in sight, in its window's coordinates.
inline QRect shownRect(const QWidget* w) {
    QWidget* window = w->window();
    QRect visible = w->rect();
    for (const QWidget* child = w; child != window; child = child->parentWidget())
        visible = visible.translated(child->pos()) & child->parentWidget()->rect();
    return visible;
}

// Whether a finger at the centre of w (as much of it as its parents show) reaches w itself.
inline bool isOnTop(const QWidget* w) {
    QWidget* window = w->window();
    const QRect visible = shownRect(w);
    if (visible.isEmpty())
        return false;
    const QWidget* hit = window->childAt(visible.center());
    return hit && (hit == w || w->isAncestorOf(hit));
}

// Whether a tap on a list's row or cell does something: its list selects it, or it is a switch row
// or a group of choices. A row that only shows something (an ingredient, a time) is no control.
inline bool listItemTakesTap(const QWidget* w) {
    if (KTKeyboard::rowControl(w) || KTFocusParts::of(w))
        return true;
    if (auto* cell = qobject_cast<const KTTableViewCell*>(w)) {
        KTTableView* table = nullptr;
        for (QWidget* p = w->parentWidget(); p && !table; p = p->parentWidget())
            table = qobject_cast<KTTableView*>(p);
        return !table ||
               ((table->isEditing() || table->allowsSelection()) &&
                (!table->delegate() || table->delegate()->shouldSelectRow(table, cell->indexPath())));
    }
    if (auto* cell = qobject_cast<const KTCollectionViewCell*>(w)) {
        KTCollectionView* list = nullptr;
        for (QWidget* p = w->parentWidget(); p && !list; p = p->parentWidget())
            list = qobject_cast<KTCollectionView*>(p);
        return !list || (list->allowsSelection() &&
                         (!list->delegate() || list->delegate()->shouldSelectItem(list, cell->indexPath())));
    }
    return true;
}

// The controls a press reaches in front (window's front layer, else the window): shown, enabled
// buttons, list rows and collection cells whose centre a finger reaches and whose tap does
// something.
inline QList<QWidget*> pressableControls(KTWindow* window) {
    QWidget* front = window->frontLayer() ? window->frontLayer() : window;
    QList<QWidget*> out;
    for (QWidget* w : front->findChildren<QWidget*>()) {
        // The links of a sentence are controls too, each pressed on its own.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<KTTableViewCell*>(w) ||
                             qobject_cast<KTCollectionViewCell*>(w) || KTFocusParts::of(w);
        // A field's own clear button is part of the field, which Tab reaches.
        bool inField = false;
        for (QWidget* p = w->parentWidget(); p && p != front; p = p->parentWidget())
            inField = inField || KTKeyboard::isTextInput(p);
        // A button set apart from the keyboard on purpose (one whose job a key does) is left out.
        const bool setApart = qobject_cast<QAbstractButton*>(w) && w->focusPolicy() == Qt::NoFocus;
        if (control && !inField && !setApart && listItemTakesTap(w) && w->isVisible() && w->isEnabled() &&
            !w->testAttribute(Qt::WA_TransparentForMouseEvents) && isOnTop(w))
            out.append(w);
    }
    return out;
}

// The first label beside w (a sibling) with a letter under the band of a ring at ring (window
// coordinates, the band as wide as the keyboard draws it), or nullptr.
inline QWidget* labelUnderRing(const QWidget* w, const QRect& ring, int band = 4) {
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return nullptr;
    const QRect inner = ring.adjusted(band, band, -band, -band);
    for (QObject* o : parent->children()) {
        auto* label = qobject_cast<QWidget*>(o);
        if (!label || label == w || !label->isVisible() ||
            !(qobject_cast<QLabel*>(label) || qobject_cast<KTLabel*>(label)))
            continue;
        const QRect at(label->mapTo(w->window(), QPoint(0, 0)), label->size());
        if (!at.intersects(ring) || inner.contains(at))
            continue;
        // Only what the label draws counts: its letters, not its empty box.
        QImage ink(label->size(), QImage::Format_ARGB32_Premultiplied);
        ink.fill(Qt::transparent);
        label->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < ink.width(); ++x) {
                const QPoint p = at.topLeft() + QPoint(x, y);
                if (qAlpha(ink.pixel(x, y)) > 128 && ring.contains(p) && !inner.contains(p))
                    return label;
            }
    }
    return nullptr;
}

// What a walk of the Tab cycle met.
struct TabWalk {
    QList<QPointer<QWidget>> visited;
    // The part each stop was on, beside visited (-1 for a control of one part).
    QList<int> parts;
    // One line per stop that broke a rule, and per control Tab never reached.
    QStringList faults;
};

// Presses Tab until the focus comes back to where the walk's first Tab put it (at most limit
// presses). At every stop the focused widget must be shown, on top where a finger would press
// it, inside what is in front and, unless it is a text field with its caret, drawn with the focus
// ring around it. Every control a press reaches before the walk must have been visited.
inline TabWalk walkTabCycle(KTWindow* window, int limit = 120) {
    TabWalk walk;
    QApplication::setActiveWindow(window);
    const QList<QWidget*> pressable = pressableControls(window);
    QList<QPointer<QWidget>> expected;
    for (QWidget* w : pressable)
        expected.append(w);
    KTKeyboard* keyboard = KTKeyboard::of(window);
    QWidget* front = window->frontLayer() ? window->frontLayer() : window;
    QWidget* first = nullptr;
    int firstPart = -1;
    // Before any key: what Return would press wears the ring (the default of the dialog, sheet or
    // picker in front, or a control that has the focus already).
    QApplication::processEvents();
    {
        QWidget* focus = window->focusWidget();
        QWidget* ring = keyboard ? keyboard->focusRing() : nullptr;
        const auto ringed = [ring](const QWidget* w) {
            return ring && ring->isVisible() && ring->geometry().contains(shownRect(w));
        };
        QAbstractButton* def = front != window ? KTBackKeys::defaultControl(front) : nullptr;
        if (def && def->isVisible() && isOnTop(def) && (focus != def || !ringed(def)))
            walk.faults << QStringLiteral("the default ") + describe(def) +
                               QStringLiteral(
                                   " of what is in front is not the focus with its ring (focus: ") +
                               describe(focus) + QLatin1Char(')');
        else if (focus && focus != window && focus != front && focus->isVisible() && ringed(focus) &&
                 !isOnTop(focus))
            walk.faults << QStringLiteral("the ring is on a covered control: ") + describe(focus);
    }
    for (int i = 0; i < limit; ++i) {
        pressKey(window, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window || focus == window || focus == front) {
            if (!expected.isEmpty())
                walk.faults << QStringLiteral("Tab left the focus on no control (%1)").arg(describe(focus));
            break;
        }
        KTFocusParts* parts = KTFocusParts::of(focus);
        const int part = parts ? parts->focusPart() : -1;
        if (focus == first && part == firstPart)
            break;
        if (!first) {
            first = focus;
            firstPart = part;
        }
        walk.visited.append(focus);
        walk.parts.append(part);
        if (!focus->isVisible())
            walk.faults << QStringLiteral("focus on a hidden widget: ") + describe(focus);
        else if (!isOnTop(focus))
            walk.faults << QStringLiteral("focus on a covered widget: ") + describe(focus);
        if (front != window && !front->isAncestorOf(focus))
            walk.faults << QStringLiteral("focus left what is in front: ") + describe(focus);
        if (!KTKeyboard::isTextInput(focus)) {
            // The ring runs along the edge of what shows of the control: inside the part of its
            // parent in sight (never cut by it or standing out of it), and around all of the
            // control that shows.
            QWidget* ring = keyboard ? keyboard->focusRing() : nullptr;
            const QRect shown = shownRect(focus);
            const QRect parentShown = shownRect(focus->parentWidget());
            // A control of parts rings the part the keyboard is on, not all of it.
            QRect ringed = shown;
            if (parts) {
                const QRect partRect = parts->focusPartRect(part);
                if (part < 0 || partRect.isEmpty())
                    walk.faults << QStringLiteral("no part of %1 has the keyboard").arg(describe(focus));
                ringed &= QRect(focus->mapTo(window, partRect.topLeft()), partRect.size());
            }
            if (!ring || !ring->isVisible() || !ring->geometry().contains(ringed))
                walk.faults << QStringLiteral("no ring around ") + describe(focus) +
                                   (ring && ring->isVisible() ? QStringLiteral(" (ring at %1,%2 %3x%4)")
                                                                    .arg(ring->x())
                                                                    .arg(ring->y())
                                                                    .arg(ring->width())
                                                                    .arg(ring->height())
                                                              : QStringLiteral(" (no ring shown)"));
            else if (!parentShown.contains(ring->geometry()) || !shown.contains(ring->geometry()) ||
                     !window->rect().contains(ring->geometry()))
                walk.faults << QStringLiteral("ring %1,%2 %3x%4 outside what shows of ")
                                       .arg(ring->x())
                                       .arg(ring->y())
                                       .arg(ring->width())
                                       .arg(ring->height()) +
                                   describe(focus);
            else if (const QWidget* label = labelUnderRing(focus, ring->geometry()))
                walk.faults << QStringLiteral("ring around ") + describe(focus) +
                                   QStringLiteral(" crosses the label ") + describe(label);
        }
    }
    for (const auto& w : std::as_const(expected)) {
        if (!w)
            continue;
        if (!walk.visited.contains(w))
            walk.faults << QStringLiteral("Tab never reached ") + describe(w);
        else if (KTFocusParts* parts = KTFocusParts::of(w); parts && !parts->isChoiceGroup())
            for (int part = 0; part < parts->focusPartCount(); ++part) {
                bool reached = false;
                for (qsizetype i = 0; i < walk.visited.size(); ++i)
                    reached = reached || (walk.visited[i] == w && walk.parts[i] == part);
                if (!reached)
                    walk.faults << QStringLiteral("Tab never reached part %1 of ").arg(part) + describe(w);
            }
    }
    return walk;
}

} // namespace KTTestSupport
