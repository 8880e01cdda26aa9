#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include "KTBackKeys.h"
#include "KTButton.h"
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

// The pixels w draws by itself (its children left out), as an image of its size.
inline QImage inkOf(const QWidget* w) {
    if (w->size().isEmpty())
        return QImage();
    QImage ink(w->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    const_cast<QWidget*>(w)->render(&ink, QPoint(), QRegion(), QWidget::RenderFlags());
    return ink;
}

// The box of what image draws (not transparent), or an empty one.
inline QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether w draws text: a label, a link sentence, or a button with a title.
inline bool drawsText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    if (qobject_cast<const KTLabel*>(w) || KTFocusParts::of(w))
        return true;
    auto* b = qobject_cast<const KTButton*>(w);
    return b && !b->currentTitle().isEmpty();
}

// Whether w fills a body of its own (a filled button, a card, a plate): what it draws by itself
// is filled across its middle both ways, as letters and glyphs are not.
inline bool hasBody(const QWidget* w) {
    if (auto* b = qobject_cast<const KTButton*>(w)) {
        const QColor bg = b->currentBackgroundColor();
        return bg.isValid() && bg.alpha() > 0;
    }
    const QImage ink = inkOf(w);
    const QRect box = inkBox(ink);
    if (box.isEmpty() || box.width() * 2 < w->width() || box.height() * 2 < w->height())
        return false;
    int across = 0, down = 0;
    for (int x = box.left(); x <= box.right(); ++x)
        across += qAlpha(ink.pixel(x, box.center().y())) > 128;
    for (int y = box.top(); y <= box.bottom(); ++y)
        down += qAlpha(ink.pixel(box.center().x(), y)) > 128;
    return across >= box.width() * 0.85 && down >= box.height() * 0.85;
}

// Where the text and glyphs of the control w (part part of it, -1 for all) are drawn, in its
// window: a link's letters, a bare button's title and image as painted, the letters of the labels
// inside a row or a filled button.
inline QRect drawnContent(const QWidget* w, int part) {
    QWidget* window = w->window();
    const QPoint origin = w->mapTo(window, QPoint(0, 0));
    if (KTFocusParts* parts = KTFocusParts::of(w)) {
        // A choice of a group is a body of its own (a tag): the ring goes along it, its band at most
        // inside its edge.
        if (parts->isChoiceGroup())
            return parts->focusPartRect(part).adjusted(4, 4, -4, -4).translated(origin) & shownRect(w);
        const QImage ink = inkOf(w);
        QRect box;
        const QRect partRect = parts->focusPartRect(part);
        // The part's letters: what the label draws inside the stretch of the part's line, with a
        // pixel for the letters' smoothing (the lines of a sentence lie close one under the other).
        for (int y = 0; y < ink.height(); ++y)
            for (int x = partRect.left(); x <= partRect.right() && x < ink.width(); ++x)
                if (x >= 0 && qAlpha(ink.pixel(x, y)) > 128 && y >= partRect.top() - 1 &&
                    y <= partRect.bottom() + 1)
                    box |= QRect(x, y, 1, 1);
        return box.translated(origin) & shownRect(w);
    }
    QRect content;
    if (auto* b = qobject_cast<const KTButton*>(w)) {
        if (!hasBody(w))
            content = inkBox(inkOf(w));
        else if (!b->currentTitle().isEmpty())
            content = QFontMetrics(b->font()).boundingRect(b->titleRect(), Qt::AlignLeft | Qt::AlignVCenter,
                                                           b->currentTitle()) &
                      b->rect();
        content = content.translated(origin);
    }
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (!child->isVisible() || !(qobject_cast<QLabel*>(child) || qobject_cast<KTLabel*>(child)))
            continue;
        const QRect box = inkBox(inkOf(child));
        if (!box.isEmpty())
            content |= box.translated(child->mapTo(window, QPoint(0, 0))) & shownRect(child);
    }
    return content & shownRect(w);
}

// Whether ring marks w (part part of it) as the person sees it: shown over it, with all that w
// draws in sight inside the ring's band.
inline bool ringMarks(const QWidget* ring, const QWidget* w, int part = -1, int band = 4) {
    if (!ring || !ring->isVisible() || !ring->geometry().intersects(shownRect(w)))
        return false;
    // A list or a document scrolls its content under its ring.
    const QRect content = qobject_cast<const QAbstractScrollArea*>(w) ? QRect() : drawnContent(w, part);
    return content.isEmpty() || ring->geometry().adjusted(band, band, -band, -band).contains(content);
}

// Whether the point p of the window, inside w, lies under another widget (a bar over a list that
// runs on under it), so that w's letters there are not seen.
inline bool hiddenBehind(const QWidget* w, const QPoint& p) {
    const QWidget* hit = w->window()->childAt(p);
    return hit && hit != w && !w->isAncestorOf(hit) && !hit->isAncestorOf(w);
}

// The first widget in what is in front, other than the control with the ring, with a letter under
// the band of the ring or touching it from outside (window coordinates, the band as wide as the
// keyboard draws it, and clear pixels around it), or nullptr. The control's own letters count too
// where it has no body under them (a bare button's title, a link's neighbours in its sentence).
// Where the ring is shaped (shape: what it paints, in window coordinates), only a letter under or
// beside what it paints counts: a ring that leaves a letter clear does not cross it.
inline const QWidget* textUnderRing(const QWidget* focus, QWidget* front, const QRect& ring, int band = 4,
                                    int clear = 2, const QRegion& shape = QRegion()) {
    QWidget* window = focus->window();
    const QRect inner = ring.adjusted(band, band, -band, -band);
    const QRect outer = ring.adjusted(-clear, -clear, clear, clear);
    QRegion painted;
    for (const QRect& r : shape)
        painted += r.adjusted(-clear, -clear, clear, clear);
    QList<QWidget*> candidates = front->findChildren<QWidget*>();
    // A group's choice is ringed along its own body: the group's other letters are beside it.
    const KTFocusParts* parts = KTFocusParts::of(focus);
    const bool choice = parts && parts->isChoiceGroup();
    if (!choice)
        candidates.prepend(const_cast<QWidget*>(focus));
    for (QWidget* w : std::as_const(candidates)) {
        if (!w->isVisible() || !drawsText(w) || w->objectName() == QLatin1String("kt_focusRing") ||
            (choice && w == focus))
            continue;
        // Text the control itself lies over (a list's row behind a button at its foot) is not seen.
        // A list or a document scrolls its content under its ring.
        if (qobject_cast<const QAbstractScrollArea*>(focus) && focus->isAncestorOf(w))
            continue;
        // Text the control itself lies over (a list's row behind a button at its foot) is not seen
        // where the control covers it.
        QRect covered;
        if (w != focus && !focus->isAncestorOf(w) && !w->isAncestorOf(focus)) {
            const QWidget* hit = window->childAt(shownRect(w).center());
            if (hit && (hit == focus || focus->isAncestorOf(hit)))
                covered = shownRect(focus);
        }
        if (qobject_cast<KTButton*>(w) && hasBody(w))
            continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!at.intersects(outer) || inner.contains(at))
            continue;
        const QImage ink = inkOf(w);
        const QRect seen = shownRect(w);
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < ink.width(); ++x) {
                const QPoint p = at.topLeft() + QPoint(x, y);
                if (qAlpha(ink.pixel(x, y)) > 128 && seen.contains(p) && !covered.contains(p) &&
                    outer.contains(p) && !inner.contains(p) && (shape.isEmpty() || painted.contains(p)) &&
                    !hiddenBehind(w, p))
                    return w;
            }
    }
    return nullptr;
}

// Where the ring lies off the body of a control that fills one (a card inset in its row, a round
// plate): the first point the ring paints over the control that is not on or close around the
// body, or an invalid point.
inline QPoint ringOffBody(const QWidget* focus, const QWidget* ring) {
    if (!hasBody(focus))
        return QPoint(-1, -1);
    const QImage ink = inkOf(focus);
    const QImage drawn = inkOf(ring);
    const QPoint origin = focus->mapTo(focus->window(), QPoint(0, 0));
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(drawn.pixel(x, y)) <= 128)
                continue;
            const QPoint local = ring->pos() + QPoint(x, y) - origin;
            if (!focus->rect().contains(local))
                continue;
            // On the body, or close around it (a ring around a round "×" with a small margin): not
            // standing off it across an empty place (a card's inset, the corner a circle leaves).
            constexpr int kNear = 6;
            bool onBody = false;
            for (int dy = -kNear; dy <= kNear && !onBody; ++dy)
                for (int dx = -kNear; dx <= kNear && !onBody; ++dx) {
                    const QPoint q = local + QPoint(dx, dy);
                    onBody = dx * dx + dy * dy <= kNear * kNear && ink.rect().contains(q) &&
                             qAlpha(ink.pixel(q)) > 0;
                }
            if (!onBody)
                return ring->pos() + QPoint(x, y);
        }
    return QPoint(-1, -1);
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
    // picker in front, or a control that has the focus already); a wheel in front has it first, so
    // that the arrows turn it at once (Return there presses the default).
    QApplication::processEvents();
    {
        QWidget* focus = window->focusWidget();
        QWidget* ring = keyboard ? keyboard->focusRing() : nullptr;
        const auto ringed = [ring](const QWidget* w) { return ringMarks(ring, w); };
        QWidget* def = front != window ? KTBackKeys::defaultControl(front) : nullptr;
        if (front != window && keyboard)
            for (QWidget* w : keyboard->focusChain())
                if (KTKeyboard::isWheel(w)) {
                    def = w;
                    break;
                }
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
            // The ring encloses the control's text and glyphs with their descenders, lies inside the
            // window and the part of the control's parent in sight (never cut by either), crosses
            // no text, and lies on the control's body where it has one (a card inset in its row,
            // a round plate), not on the empty place beside it.
            QWidget* ring = keyboard ? keyboard->focusRing() : nullptr;
            const QRect shown = shownRect(focus);
            const QRect parentShown = shownRect(focus->parentWidget());
            if (parts && (part < 0 || parts->focusPartRect(part).isEmpty()))
                walk.faults << QStringLiteral("no part of %1 has the keyboard").arg(describe(focus));
            // A list or a document scrolls its content under its ring.
            const QRect content =
                qobject_cast<QAbstractScrollArea*>(focus) ? QRect() : drawnContent(focus, part);
            const auto ringText = [ring] {
                return QStringLiteral(" (ring at %1,%2 %3x%4)")
                    .arg(ring->x())
                    .arg(ring->y())
                    .arg(ring->width())
                    .arg(ring->height());
            };
            if (!ring || !ring->isVisible() || !ring->geometry().intersects(shown))
                walk.faults << QStringLiteral("no ring around ") + describe(focus) +
                                   (ring && ring->isVisible() ? ringText()
                                                              : QStringLiteral(" (no ring shown)"));
            else if (!parentShown.contains(ring->geometry()) || !window->rect().contains(ring->geometry()))
                walk.faults << QStringLiteral("ring outside what shows of the parent of ") + describe(focus) +
                                   ringText();
            else if (!content.isEmpty() && !ring->geometry().adjusted(4, 4, -4, -4).contains(content))
                walk.faults << QStringLiteral("ring does not enclose what %1 draws at %2,%3 %4x%5")
                                       .arg(describe(focus))
                                       .arg(content.x())
                                       .arg(content.y())
                                       .arg(content.width())
                                       .arg(content.height()) +
                                   ringText();
            else if (const QWidget* label = textUnderRing(focus, front, ring->geometry(), 4, 2,
                                                          ring->mask().translated(ring->pos())))
                walk.faults << QStringLiteral("ring around ") + describe(focus) +
                                   QStringLiteral(" crosses the text of ") + describe(label) + ringText();
            else if (const QPoint off = ringOffBody(focus, ring); off.x() >= 0)
                walk.faults << QStringLiteral("ring around %1 lies off its body at %2,%3")
                                       .arg(describe(focus))
                                       .arg(off.x())
                                       .arg(off.y()) +
                                   ringText();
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
