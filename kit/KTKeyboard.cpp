#include "KTKeyboard.h"

#include "KTBackKeys.h"
#include "KTCollectionView.h"
#include "KTCollectionViewCell.h"
#include "KTFocusParts.h"
#include "KTFocusRing.h"
#include "KTNativePane.h"
#include "KTNavigationController.h"
#include "KTScheduler.h"
#include "KTScrollView.h"
#include "KTTableView.h"
#include "KTTableViewCell.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

const char* const kKeyboardName = "kt_keyboard";
const char* const kRowControl = "kt_rowControl";
const char* const kWheel = "kt_wheel";
const char* const kFirstFocus = "kt_firstFocus";

// The part of w its parents leave in sight, in window coordinates.
QRect visibleRect(const QWidget* w) {
    return KTFocusRing::visibleRect(w);
}

bool isBackKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back)
        return true;
    return key->key() == Qt::Key_Left && (mods & Qt::AltModifier);
}

bool isInside(const QWidget* w, const QWidget* scope) {
    return w && scope && (w == scope || scope->isAncestorOf(w));
}

// The scroll area whose viewport is w, or nullptr.
QAbstractScrollArea* areaOfViewport(const QWidget* w) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w ? area : nullptr;
}

// Whether the person can scroll area: a pager that moves only by its own titles cannot.
bool isScrollable(const QAbstractScrollArea* area) {
    auto* scroller = qobject_cast<const KTScrollView*>(area);
    return !scroller || scroller->isScrollEnabled();
}

// Whether area holds more than it shows, and the person can scroll it to the rest.
bool canScroll(const QAbstractScrollArea* area) {
    return isScrollable(area) &&
           (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0);
}

// Whether area turns by whole pages of its own (the guide's panels).
bool isPaged(const QAbstractScrollArea* area) {
    auto* scroller = qobject_cast<const KTScrollView*>(area);
    return scroller && scroller->isPagingEnabled();
}

// Scrolls area by dx, dy as far as it goes; a list of the phone's manner first stops its own
// motion and bounce.
void scrollAreaBy(QAbstractScrollArea* area, int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    if (auto* scroller = qobject_cast<KTScrollView*>(area)) {
        scroller->setContentOffset(QPointF(across->value() + dx, down->value() + dy));
        return;
    }
    across->setValue(across->value() + dx);
    down->setValue(down->value() + dy);
}

// Room kept between a control brought into view and the edge of what shows of its list, for the
// ring around it.
constexpr int kViewMargin = 8;

// The control a row's press means (setRowControl), while it is shown and enabled.
QAbstractButton* rowControlOf(const QWidget* row) {
    for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
        if (b->property(kRowControl).isValid() && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// The control marked as where the focus starts in holder (setFirstFocus), among those of chain.
QWidget* firstFocusIn(const QWidget* holder, const QList<QWidget*>& chain) {
    for (QWidget* w : chain)
        if (w->property(kFirstFocus).toBool() && holder->isAncestorOf(w))
            return w;
    return nullptr;
}

// The nearest list of kind List around w, or nullptr.
template <class List> const List* listAround(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* list = qobject_cast<const List*>(p))
            return list;
    return nullptr;
}

// Whether a press on w does anything, as far as a list decides it: a row or cell its list will not
// select (an ingredient, a recipe's times) only shows something, unless it is a switch row or a
// group of choices of its own. Anything else is left to its focus policy.
bool listItemTakesPress(const QWidget* w) {
    if (rowControlOf(w) || KTFocusParts::of(w))
        return true;
    if (auto* cell = qobject_cast<const KTTableViewCell*>(w)) {
        const KTTableView* table = listAround<KTTableView>(w);
        if (!table || cell->indexPath().section < 0)
            return true;
        if (!table->isEditing() && !table->allowsSelection())
            return false;
        return !table->delegate() ||
               table->delegate()->shouldSelectRow(const_cast<KTTableView*>(table), cell->indexPath());
    }
    if (auto* cell = qobject_cast<const KTCollectionViewCell*>(w)) {
        const KTCollectionView* list = listAround<KTCollectionView>(w);
        if (!list || cell->indexPath().section < 0)
            return true;
        if (!list->allowsSelection())
            return false;
        return !list->delegate() ||
               list->delegate()->shouldSelectItem(const_cast<KTCollectionView*>(list), cell->indexPath());
    }
    return true;
}

// The part of the window page holds: its navigation's view (its bar with it), else its own.
QWidget* pageArea(KTViewController* page) {
    if (!page || !page->isViewLoaded())
        return nullptr;
    KTNavigationController* nav = page->navigationController();
    return nav && nav->isViewLoaded() && nav->view()->isAncestorOf(page->view()) ? nav->view() : page->view();
}

// Reading order of siblings: rows from the top, and left to right within a row.
void sortInReadingOrder(QList<QWidget*>& widgets) {
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().center().y() < b->geometry().center().y();
    });
    qsizetype start = 0;
    while (start < widgets.size()) {
        const QRect first = widgets[start]->geometry();
        qsizetype end = start + 1;
        while (end < widgets.size() && widgets[end]->geometry().center().y() <= first.bottom())
            ++end;
        std::stable_sort(
            widgets.begin() + start, widgets.begin() + end,
            [](const QWidget* a, const QWidget* b) { return a->geometry().x() < b->geometry().x(); });
        start = end;
    }
}

} // namespace

KTKeyboard::KTKeyboard(KTWindow* window)
    : QObject(window), m_window(window), m_ring(new KTFocusRing(this, window)),
      m_return(new KTFocusReturn(this)) {
    setObjectName(QLatin1String(kKeyboardName));
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &KTKeyboard::focusChanged);
    connect(window, &KTWindow::rootViewControllerChanged, this, &KTKeyboard::rootChanged);
    rootChanged(window->rootViewController());
}

void KTKeyboard::rootChanged(KTViewController* root) {
    // The old root still stands (it goes later), with the page that was in front.
    m_return->noteScreens(m_root ? KTBackKeys::frontPageOf(m_root) : nullptr, root);
    m_root = root;
}

KTKeyboard::~KTKeyboard() {
    qApp->removeEventFilter(this);
}

KTKeyboard* KTKeyboard::of(const QWidget* window) {
    return window ? window->findChild<KTKeyboard*>(QLatin1String(kKeyboardName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QWidget* KTKeyboard::focusRing() const {
    return m_ring;
}

void KTKeyboard::setRingColor(const QColor& color) {
    m_ring->setColor(color);
}

void KTKeyboard::leaveInert(QWidget* control) {
    QWidget* focus = focused();
    QWidget* front = scope();
    if (!control || !focus || !front || (focus != control && !control->isAncestorOf(focus)))
        return;
    if (m_return->topLayer() == front)
        m_return->setTopSeated(false);
    front->setFocus(Qt::OtherFocusReason);
    seatLayerDefault();
    placeRing();
}

void KTKeyboard::setRowControl(QWidget* row, QAbstractButton* control) {
    if (!row)
        return;
    // The control's own policy is kept in its mark, for the day the row is an ordinary one again.
    for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
        if (const QVariant policy = b->property(kRowControl); policy.isValid() && b != control) {
            b->setProperty(kRowControl, QVariant());
            b->setFocusPolicy(Qt::FocusPolicy(policy.toInt()));
        }
    if (!control || !row->isAncestorOf(control))
        return;
    row->setFocusPolicy(Qt::TabFocus);
    if (!control->property(kRowControl).isValid())
        control->setProperty(kRowControl, int(control->focusPolicy()));
    control->setFocusPolicy(Qt::NoFocus);
}

QAbstractButton* KTKeyboard::rowControl(const QWidget* row) {
    return row ? rowControlOf(row) : nullptr;
}

void KTKeyboard::setRoundRing(QWidget* control) {
    KTFocusRing::setRound(control);
}

void KTKeyboard::setWheel(QWidget* control) {
    if (control)
        control->setProperty(kWheel, true);
}

bool KTKeyboard::isWheel(const QWidget* w) {
    return w && w->property(kWheel).toBool();
}

void KTKeyboard::setFirstFocus(QWidget* control, bool first) {
    if (control)
        control->setProperty(kFirstFocus, first ? QVariant(true) : QVariant());
}

bool KTKeyboard::isTextInput(const QWidget* w) {
    // A read-only line (a search field that only opens the search) shows no caret and takes no
    // typing: it wears the ring and a key presses it as a tap does.
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

QWidget* KTKeyboard::focused() const {
    // Not QApplication::focusWidget(): that is empty while no window of the app is active (no
    // window manager gave it the focus), yet the platform still hands the window's keys to this.
    return m_window ? m_window->focusWidget() : nullptr;
}

QWidget* KTKeyboard::scope() const {
    if (!m_window)
        return nullptr;
    QWidget* layer = m_window->frontLayer();
    return layer ? layer : m_window.data();
}

bool KTKeyboard::isReachable(const QWidget* w) const {
    if (!m_window || !w || w == m_ring || w->window() != m_window || !w->isVisible() || !w->isEnabled() ||
        !isInside(w, scope()))
        return false;
    // The part of w left after every parent's clipping, in the window; a list's viewport that
    // clips it away entirely stands for it (the list scrolls to it).
    const QWidget* target = w;
    QRect visible = w->rect();
    for (const QWidget* child = w; child != m_window; child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        if (!parent)
            return false;
        visible = visible.translated(child->pos()) & parent->rect();
        if (visible.isEmpty()) {
            // Only a list the person can scroll brings it into view; a pager that moves only
            // by its own titles keeps its other pages out of reach.
            QAbstractScrollArea* area = areaOfViewport(parent);
            if (!area || !isScrollable(area))
                return false;
            target = parent;
            visible = parent->rect();
        }
    }
    if (hitsAt(target, visible.center()))
        return true;
    // A row under a bar that lies over its list's foot: the list scrolls it clear, while the list
    // itself is in front.
    QScrollArea* area = scrollingListOf(w);
    const QWidget* hit = m_window->childAt(visible.center());
    if (!area || target != w || !hit || area->isAncestorOf(hit))
        return false;
    const QWidget* port = area->viewport();
    const QWidget* middle = m_window->childAt(port->mapTo(m_window.data(), port->rect().center()));
    return middle && (middle == port || port->isAncestorOf(middle));
}

QScrollArea* KTKeyboard::scrollingListOf(const QWidget* w) const {
    for (QWidget* p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(w) && isScrollable(area))
            return area;
    return nullptr;
}

// A floating overlay (the cooking ball) floats over the pages without being a layer in front:
// a control it lies over is still one a keyboard user reaches, as the ball itself is.
bool KTKeyboard::hitsAt(const QWidget* target, const QPoint& at) const {
    const auto within = [target](const QWidget* hit) {
        return hit && (hit == target || target->isAncestorOf(hit));
    };
    QWidget* hit = m_window->childAt(at);
    if (within(hit))
        return true;
    QWidget* layer = hit;
    while (layer && layer->parentWidget() != m_window)
        layer = layer->parentWidget();
    return layer && m_window->isFloatingOverlay(layer) && within(m_window->childBeneathFloatingAt(at));
}

QList<QWidget*> KTKeyboard::focusChain() const {
    QList<QWidget*> chain;
    QWidget* root = scope();
    if (!root)
        return chain;
    std::function<void(QWidget*)> collect = [&](QWidget* parent) {
        QList<QWidget*> kids;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && w != m_ring && w->isVisible())
                kids.append(w);
        }
        sortInReadingOrder(kids);
        // What floats over the pages (the cooking ball) comes after them, wherever it was left: a
        // key meant for the page never lands on it because it was dropped higher up this time.
        if (parent == m_window.data())
            std::stable_partition(kids.begin(), kids.end(),
                                  [this](const QWidget* w) { return !m_window->isFloatingOverlay(w); });
        for (QWidget* w : std::as_const(kids)) {
            const bool area = qobject_cast<QAbstractScrollArea*>(w) && !isTextInput(w);
            const bool stop = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && isReachable(w) &&
                              listItemTakesPress(w);
            if (!area && stop)
                chain.append(w);
            const qsizetype before = chain.size();
            collect(w);
            // A list is walked through its rows; one that holds no stop at all (a page of text and
            // curves, the guide's panels) is a stop itself when the person can scroll it, so
            // that its keys (the arrows, Page Up and Down) reach it.
            if (area && stop && chain.size() == before && canScroll(static_cast<QAbstractScrollArea*>(w)))
                chain.append(w);
        }
    };
    collect(root);
    return chain;
}

QWidget* KTKeyboard::gridNeighbour(QWidget* cell, bool below) const {
    auto* from = qobject_cast<KTCollectionViewCell*>(cell);
    KTCollectionView* grid = nullptr;
    for (QWidget* p = cell->parentWidget(); p && !grid; p = p->parentWidget())
        grid = qobject_cast<KTCollectionView*>(p);
    if (!from || !grid)
        return nullptr;
    const std::optional<KTCollectionViewLayoutAttributes> at =
        grid->layoutAttributesForItem(from->indexPath());
    if (!at)
        return nullptr;
    // The item under the cell's middle in the next line of the grid's content, made or not: the
    // grid brings it into sight, which makes its cell.
    const QRectF frame = at->frame;
    const qreal x = frame.center().x();
    for (qreal step = 1; step <= frame.height() * 2; step += 2) {
        const KTIndexPath next =
            grid->indexPathForItemAt(QPointF(x, below ? frame.bottom() + step : frame.top() - step));
        if (!next.isValid() || next == from->indexPath())
            continue;
        grid->scrollToItem(next, KTCollectionView::ScrollPositionNone, false);
        KTCollectionViewCell* to = grid->cellForItem(next);
        return to && focusChain().contains(to) ? to : nullptr;
    }
    return nullptr;
}

bool KTKeyboard::moveFocus(bool forward) {
    // A control of several parts (the links of a sentence) hands the key on to its next part
    // before the focus leaves it.
    if (QWidget* from = focused(); from && isReachable(from))
        if (KTFocusParts* parts = KTFocusParts::of(from); parts && !parts->isChoiceGroup()) {
            const int next = std::max(0, parts->focusPart()) + (forward ? 1 : -1);
            if (next >= 0 && next < parts->focusPartCount()) {
                parts->setFocusPart(next);
                bringIntoView(from);
                placeRing();
                return true;
            }
        }
    QList<QWidget*> found = focusChain();
    if (found.isEmpty()) {
        // Nowhere to go: the key still shows where the focus is.
        placeRing();
        return false;
    }
    // A list shows only the rows near its view: from its last row in sight it scrolls on to the
    // next rows before the focus leaves it.
    qsizetype resumeAt = -1;
    if (QWidget* from = focused(); from && found.contains(from)) {
        // Where the list stood: it goes back there when no row follows, and the focus goes on
        // past the list.
        QPointer<QScrollBar> scrolled;
        QPointer<QScrollArea> scrolledArea;
        int scrolledFrom = 0;
        bool onwardFound = false;
        // Where the row lies in the list's content, which scrolling does not move: the list may
        // hand its cell to another row as it scrolls. Cells of a grid share their row's top, so
        // the order goes by the top and then by the left edge.
        QPoint fromAt;
        const auto placeIn = [](const QWidget* w, const QScrollArea* area) {
            return w->mapTo(area->widget(), QPoint(0, 0));
        };
        const auto readsBefore = [](const QPoint& a, const QPoint& b) {
            return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
        };
        for (int turns = 0; turns < 200; ++turns) {
            const qsizetype i = found.indexOf(from);
            const qsizetype j = i + (forward ? 1 : -1);
            QWidget* next = j >= 0 && j < found.size() ? found[j] : nullptr;
            QScrollArea* area = nullptr;
            for (QWidget* p = from->parentWidget(); p && p != m_window && !area; p = p->parentWidget())
                if (auto* a = qobject_cast<QScrollArea*>(p);
                    a && a->widget() && a->widget()->isAncestorOf(from) && isScrollable(a))
                    area = a;
            if (!area || (next && area->isAncestorOf(next)))
                break;
            QScrollBar* bar = area->verticalScrollBar()->maximum() > 0 ? area->verticalScrollBar()
                                                                       : area->horizontalScrollBar();
            const int before = bar->value();
            if (!scrolled) {
                scrolled = bar;
                scrolledArea = area;
                scrolledFrom = before;
                fromAt = placeIn(from, area);
            }
            const int page = std::max(1, (bar == area->verticalScrollBar() ? area->viewport()->height()
                                                                           : area->viewport()->width()) /
                                             2);
            bar->setValue(before + (forward ? page : -page));
            if (bar->value() == before)
                break;
            found = focusChain();
            // The first row past the one left, in the list's own order.
            QWidget* onward = nullptr;
            QPoint onwardAt;
            for (QWidget* w : std::as_const(found)) {
                if (w == from || !area->widget()->isAncestorOf(w))
                    continue;
                const QPoint at = placeIn(w, area);
                if ((forward ? readsBefore(fromAt, at) : readsBefore(at, fromAt)) &&
                    (!onward || (forward ? readsBefore(at, onwardAt) : readsBefore(onwardAt, at)))) {
                    onward = w;
                    onwardAt = at;
                }
            }
            if (onward) {
                found.removeAll(from);
                // Placed just before the row found, so that the step below lands on it.
                const qsizetype k = found.indexOf(onward);
                found.insert(forward ? k : k + 1, from);
                onwardFound = true;
                break;
            }
            if (!found.contains(from))
                break;
        }
        if (!onwardFound && scrolled && scrolled->value() != scrolledFrom) {
            scrolled->setValue(scrolledFrom);
            // No row follows: the steps go on from the list's last stop (its first, going back),
            // so that the next one lies past the list. The list may have handed the row's cell to
            // another row meanwhile, and a grid's row holds several stops: neither the row's cell
            // nor its place tells where the list ends.
            found = focusChain();
            QWidget* content = scrolledArea ? scrolledArea->widget() : nullptr;
            for (qsizetype k = 0; k < found.size(); ++k)
                if (content && content->isAncestorOf(found[k]) && (forward || resumeAt < 0))
                    resumeAt = k;
        }
    }
    const qsizetype at = resumeAt >= 0 ? resumeAt : found.indexOf(focused());
    // Held weakly: taking the focus runs the pages' code, which may take widgets away.
    QList<QPointer<QWidget>> chain;
    for (QWidget* w : found)
        chain.append(w);
    qsizetype next = at < 0 ? (forward ? 0 : chain.size() - 1) : at + (forward ? 1 : -1);
    // The focus on no control since the one a click gave it to went (hidden, taken away, built
    // anew): the keys go on from where that control stood.
    if (at < 0 && resumeAt < 0)
        if (const auto [i, itself] = clickedPlaceIn(found, forward); i >= 0)
            next = itself ? i + (forward ? 1 : -1) : i;
    // The keys go on from here: the place of the control clicked last is of no more use.
    m_clicked = {};
    m_clickedBefore.clear();
    m_clickedAfter.clear();
    // Leaving a widget may move others (a field that ends its editing folds its bar away): a
    // control gone from sight as it takes the focus passes it on.
    for (qsizetype tries = 0; tries < chain.size(); ++tries, next += forward ? 1 : -1) {
        QWidget* target = chain[(next % chain.size() + chain.size()) % chain.size()].data();
        if (!target || !isReachable(target))
            continue;
        if (KTFocusParts* parts = KTFocusParts::of(target); parts && !parts->isChoiceGroup())
            parts->setFocusPart(forward ? 0 : parts->focusPartCount() - 1);
        bringIntoView(target);
        // A field keeps its text as it was: a Tab's focus would select it all unseen, and the
        // next key would replace it.
        const QPointer<QWidget> guard(target);
        target->setFocus(isTextInput(target) ? Qt::OtherFocusReason
                                             : (forward ? Qt::TabFocusReason : Qt::BacktabFocusReason));
        if (guard && isReachable(guard)) {
            // A control that shows a part of its own only while it has the focus (a field's "×"):
            // Tab goes from the control to the part, so Shift+Tab comes to the part first.
            if (!forward)
                if (QWidget* part = partShownWithFocus(guard, found)) {
                    bringIntoView(part);
                    part->setFocus(Qt::BacktabFocusReason);
                }
            placeRing();
            return true;
        }
    }
    placeRing();
    return false;
}

QWidget* KTKeyboard::partShownWithFocus(QWidget* control, const QList<QWidget*>& before) const {
    // The stops inside control that follow it in the chain now; the last of them, when it was
    // no stop before control took the focus.
    const QList<QWidget*> now = focusChain();
    const qsizetype at = now.indexOf(control);
    if (at < 0)
        return nullptr;
    QWidget* last = nullptr;
    for (qsizetype i = at + 1; i < now.size() && control->isAncestorOf(now[i]); ++i)
        last = now[i];
    return last && !before.contains(last) ? last : nullptr;
}

void KTKeyboard::bringIntoView(QWidget* target) {
    // In every list that holds it, the innermost first.
    for (QWidget* p = target->parentWidget(); p && p != m_window; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(target) || !isScrollable(area))
            continue;
        QWidget* viewport = area->viewport();
        QRect at(target->mapTo(viewport, QPoint(0, 0)), target->size());
        const QRect view = viewport->rect();
        // Across: as much of it as the list's width holds, from its start.
        int dx = 0;
        if (at.left() < view.left())
            dx = at.left() - view.left();
        else if (at.right() > view.right())
            dx = std::min(at.right() - view.right(), at.left() - view.left());
        // Down: into the part no bar lies over, with room for the ring; from its top where it is
        // taller than that part.
        const QPoint origin = viewport->mapTo(m_window.data(), QPoint(0, 0));
        QRect clear = clearPartOf(area, origin.x() + at.left() - dx, origin.x() + at.right() - dx);
        clear = clear.isEmpty() ? view : clear.translated(-origin);
        // A control of several parts taller than that (the history's many tags) shows the part the
        // keyboard is on.
        if (KTFocusParts* parts = KTFocusParts::of(target);
            parts && parts->focusPart() >= 0 && at.height() + 2 * kViewMargin > clear.height())
            at = (parts->focusPartRect(parts->focusPart()) & target->rect())
                     .translated(target->mapTo(viewport, QPoint(0, 0)));
        const int margin = std::clamp((clear.height() - at.height()) / 2, 0, kViewMargin);
        int dy = 0;
        if (at.top() - margin < clear.top())
            dy = at.top() - margin - clear.top();
        else if (at.bottom() + margin > clear.bottom())
            dy = std::min(at.bottom() + margin - clear.bottom(), at.top() - margin - clear.top());
        scrollAreaBy(area, dx, dy);
    }
}

QRect KTKeyboard::clearPartOf(const QAbstractScrollArea* area, int left, int right) const {
    const QWidget* viewport = area->viewport();
    const QRect view(viewport->mapTo(m_window.data(), QPoint(0, 0)), viewport->size());
    const QRect shown = visibleRect(viewport);
    if (view.isEmpty())
        return {};
    left = std::clamp(left, view.left(), view.right());
    right = std::clamp(std::max(left, right), view.left(), view.right());
    const std::array<int, 3> columns{left, (left + right) / 2, right};
    // Whether something else lies over the view at height y, in any of the columns.
    const auto covered = [&](int y) {
        return std::any_of(columns.cbegin(), columns.cend(), [&](int x) {
            const QPoint at(x, y);
            return shown.contains(at) && !hitsAt(viewport, at);
        });
    };
    // Bars lie along the edges: in from each edge until the view shows, in steps, then back to the
    // exact line.
    constexpr int kStep = 4;
    const auto firstClear = [&](int from, int to) {
        const int dir = to >= from ? 1 : -1;
        int y = from;
        while ((to - y) * dir >= 0 && covered(y))
            y += dir * kStep;
        if ((to - y) * dir < 0)
            return std::optional<int>();
        while (y != from && !covered(y - dir))
            y -= dir;
        return std::optional<int>(y);
    };
    const std::optional<int> top = firstClear(view.top(), view.bottom());
    if (!top)
        return {};
    const std::optional<int> bottom = firstClear(view.bottom(), *top);
    return QRect(QPoint(view.left(), *top), QPoint(view.right(), bottom.value_or(*top)));
}

bool KTKeyboard::pageList(QWidget* from, int key) {
    // The innermost list around from that the person scrolls up and down.
    QScrollArea* area = nullptr;
    for (QWidget* p = from->parentWidget(); p && p != m_window && !area; p = p->parentWidget())
        if (auto* a = qobject_cast<QScrollArea*>(p); a && a->widget() && a->widget()->isAncestorOf(from) &&
                                                     isScrollable(a) && !isPaged(a) &&
                                                     a->verticalScrollBar()->maximum() > 0)
            area = a;
    if (!area)
        return false;
    QWidget* content = area->widget();
    QWidget* viewport = area->viewport();
    const QRect view(viewport->mapTo(m_window.data(), QPoint(0, 0)), viewport->size());
    const QRect clear = clearPartOf(area, view.center().x(), view.center().x()) & visibleRect(viewport);
    if (clear.isEmpty())
        return false;
    const auto placeOf = [this](const QWidget* w) {
        return QRect(w->mapTo(m_window.data(), QPoint(0, 0)), w->size());
    };
    QScrollBar* bar = area->verticalScrollBar();
    const int before = bar->value();
    const int page = std::max(1, clear.height() - 2 * kViewMargin);
    int wanted = 0;
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        wanted = (key == Qt::Key_Home ? bar->minimum() : bar->maximum()) - before;
    } else {
        // The first control below what shows wholly (Page Up: above it) comes to the edge of what
        // shows, so that none is passed unseen; a page where none is near.
        const bool down = key == Qt::Key_PageDown;
        std::optional<int> edge;
        for (QWidget* w : content->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
                qobject_cast<QAbstractScrollArea*>(w))
                continue;
            const QRect r = placeOf(w);
            if (down && r.top() > clear.top() && r.bottom() > clear.bottom())
                edge = std::min(edge.value_or(r.top()), r.top());
            else if (!down && r.bottom() < clear.bottom() && r.top() < clear.top())
                edge = std::max(edge.value_or(r.bottom()), r.bottom());
        }
        int by = page;
        if (edge)
            by = down ? *edge - kViewMargin - clear.top() : clear.bottom() - kViewMargin - *edge;
        if (by < clear.height() / 4 || by > page)
            by = page;
        wanted = down ? by : -by;
    }
    // The focus leaves the control first: the rows the list takes away as it scrolls (to show
    // them again for other rows) would take it along.
    area->setFocus(Qt::OtherFocusReason);
    scrollAreaBy(area, 0, wanted);
    const int moved = bar->value() - before;
    // A whole page on: the first control wholly in sight (Page Up: the last); at the list's end,
    // the last (Page Up: the first).
    const bool first = key == Qt::Key_Home || (key == Qt::Key_PageDown && moved == wanted) ||
                       (key == Qt::Key_PageUp && moved != wanted);
    QWidget* to = nullptr;
    QWidget* partly = nullptr;
    for (QWidget* w : focusChain()) {
        if (!content->isAncestorOf(w))
            continue;
        const QRect r = placeOf(w);
        const QRect free = clearPartOf(area, r.left(), r.right());
        if (visibleRect(w) == r && r.top() >= free.top() && r.bottom() <= free.bottom()) {
            to = w;
            if (first)
                break;
        } else if (clear.contains(visibleRect(w).center()) && (!partly || !first)) {
            partly = w;
        }
    }
    // Only controls taller than what shows: the one in sight the most.
    if (!to)
        to = partly;
    m_ringWanted = true;
    if (to) {
        bringIntoView(to);
        to->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    placeRing();
    return true;
}

void KTKeyboard::press(QWidget* w) {
    // Should the press take the control away (a banner's "×"), the focus goes on to what
    // followed it.
    m_pressedAway = w;
    m_pressedAwayPart = w->parentWidget();
    m_followers.clear();
    const QList<QWidget*> chain = focusChain();
    KTViewController* page = KTBackKeys::frontPage(m_window);
    for (qsizetype i = chain.indexOf(w) + 1; i > 0 && i < chain.size(); ++i)
        m_followers.append(whereaboutsOf(chain[i], page));
    if (KTFocusParts* parts = KTFocusParts::of(w)) {
        parts->activateFocusPart(std::max(0, parts->focusPart()));
        return;
    }
    // A switch row toggles its switch: the row's own tap may mean something else (close a sheet).
    if (QAbstractButton* control = rowControlOf(w)) {
        control->click();
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->isEnabled())
            button->click();
        return;
    }
    // A row, cell or card answers the tap a finger gives it at its centre.
    const QPoint centre = w->mapTo(m_window.data(), w->rect().center());
    QWidget* under = m_window->childAt(centre);
    // The tap is the control's, also where the ball floats over it.
    if (under && under != w && !w->isAncestorOf(under))
        under = m_window->childBeneathFloatingAt(centre);
    if (!under || (under != w && !w->isAncestorOf(under)))
        return;
    const QPointer<QWidget> receiver(under);
    // The tap is the key's: the ring stays as a mouse press would not leave it.
    const QScopedValueRollback<bool> pressing(m_pressing, true);
    const QPointF local = under->mapFrom(m_window.data(), QPointF(centre));
    QMouseEvent down(QEvent::MouseButtonPress, local, under->mapToGlobal(local), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &down);
    if (!receiver)
        return;
    QMouseEvent up(QEvent::MouseButtonRelease, local, receiver->mapToGlobal(local), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &up);
}

QAbstractButton* KTKeyboard::onlyButtonOfPage() const {
    KTViewController* page = m_window ? KTBackKeys::frontPage(m_window) : nullptr;
    if (!page || !page->isViewLoaded())
        return nullptr;
    QWidget* view = page->view();
    QList<QWidget*> own;
    for (QWidget* w : focusChain())
        if (view->isAncestorOf(w) && !qobject_cast<QAbstractScrollArea*>(w))
            own.append(w);
    return own.size() == 1 ? qobject_cast<QAbstractButton*>(own.first()) : nullptr;
}

void KTKeyboard::layerChanged() {
    if (!m_window)
        return;
    QWidget* layer = m_window->frontLayer();
    if (layer == m_layer)
        return;
    m_layer = layer;
    QWidget* focus = focused();
    if (layer && !m_return->isOpen(layer)) {
        // A layer opens: what opened it (the control pressed, or the one with the focus) is where
        // the focus comes back when it closes. Until its default control can take the focus, the
        // focus waits on the layer itself: nothing under it takes a key meanwhile. The control
        // that hid as it opened the layer (the ball that fades out under its list), which the
        // focus fell off, opened it all the same.
        const bool fell = m_focusLost && m_last.control && m_last.control->window() == m_window;
        m_return->layerOpened(layer, focus, KTBackKeys::frontPage(m_window), fell ? &m_last : nullptr);
        if (!isInside(focus, layer))
            layer->setFocus(Qt::OtherFocusReason);
        seatLayerDefault();
        placeRing();
        return;
    }
    // A layer closed: the focus returns to what opened it, if a press still reaches that.
    Whereabouts opener;
    bool closed = false;
    if (QWidget* back = m_return->layersClosed(layer, &opener, &closed)) {
        seat(back, true);
        return;
    }
    QWidget* holder = layer ? layer : m_window.data();
    const bool onControl = focus && focus != m_window && focus != layer && isInside(focus, holder);
    if (!onControl || !isReachable(focus)) {
        // Its opener went too: the focus goes to the control now in its place, or the first.
        holder->setFocus(Qt::OtherFocusReason);
        m_last = opener;
        m_lastHid = false;
        m_focusLost = closed || opener.place.isValid();
        // Something opened it (a press or the focus), and went: the page's first control has the
        // focus back. A layer that came by itself over no focus (a loading tip) gives back none.
        m_returning = m_focusLost && opener.kind;
        scheduleCheck();
    }
    placeRing();
}

void KTKeyboard::seatLayerDefault() {
    QWidget* layer = m_return->topLayer();
    if (!layer || m_return->isTopSeated() || layer != scope())
        return;
    if (focused() != layer)
        return;
    // A wheel first: the arrows turn it at once, and Return on it presses the default.
    QWidget* first = nullptr;
    for (QWidget* w : focusChain())
        if (isWheel(w)) {
            first = w;
            break;
        }
    // Else the button Return presses, else the control the layer starts on (a list of choices
    // whose first one is not the one to start on).
    if (!first)
        first = KTBackKeys::defaultControl(layer);
    if (!first)
        first = firstFocusIn(layer, focusChain());
    if (!first || !isReachable(first))
        return;
    m_return->setTopSeated(true);
    // Return acts from it: it wears the ring, however the layer was opened.
    m_marked = first;
    first->setFocus(Qt::OtherFocusReason);
    placeRing();
}

bool KTKeyboard::holdsForDisplaced(const QWidget* focus) const {
    return !focus || focus == m_window.data() || focus == scope() || (m_standIn && focus == m_standIn.data());
}

bool KTKeyboard::holdsKeys(const QWidget* w) const {
    // A field its page draws its own way (the code's boxes over it) keeps the keys while it shows
    // in front, covered or not.
    return isReachable(w) || (isTextInput(w) && w->isVisible() && w->isEnabled() && w->window() == m_window &&
                              isInside(w, scope()));
}

void KTKeyboard::scheduleCheck() {
    if (m_checkPending)
        return;
    m_checkPending = true;
    const QPointer<KTKeyboard> self(this);
    KTScheduler::runOnMain([self] {
        if (self)
            self->checkFocus();
    });
}

void KTKeyboard::remember(QWidget* control, KTViewController* page) {
    m_last = whereaboutsOf(control, page);
    m_lastHid = false;
    m_return->noteFocus(control, page);
}

void KTKeyboard::checkFocus() {
    m_checkPending = false;
    if (!m_window || !m_window->isVisible())
        return;
    layerChanged();
    KTViewController* page = KTBackKeys::frontPage(m_window);
    // A page moving in or out settles first: its last move asks again.
    if (page && KTBackKeys::isInTransition(page))
        return;
    // A press that waited for the page to stand goes to its control, while the focus is still
    // there and a press reaches it.
    if (const QPointer<QWidget> held = std::exchange(m_heldPress, nullptr);
        held && held == focused() && isReachable(held)) {
        QKeyEvent press(QEvent::KeyPress, m_heldKey, Qt::NoModifier);
        handleKey(held, &press);
    }
    QWidget* front = scope();
    QWidget* focus = focused();
    // The page that was in front closed (popped, dismissed, or gone with screens built again)
    // and the one now in front is one the person comes back to: the focus goes to what opened
    // the page that closed, wherever it was meanwhile (on the window after a click, or handed on
    // by Qt as the page hid).
    if (page != m_frontPage || page != m_frontPageId) {
        const QPointer<KTViewController> before = std::exchange(m_frontPage, page);
        const bool hadFront = std::exchange(m_frontPageId, page) != nullptr;
        if (hadFront && page && front == m_window.data() && !isOpenPage(before) && m_return->comesBack(page))
            if (QWidget* back = m_return->returnOn(page, focusChain()); back && focus != back) {
                m_focusLost = false;
                m_waitingForControl = false;
                m_displaced = {};
                m_standIn = nullptr;
                seat(back, true);
                return;
            }
    }
    const bool onControl = focus && focus != m_window && focus != front && focus->window() == m_window;
    if (m_displaced.kind && page != m_displaced.page) {
        m_displaced = {};
        m_standIn = nullptr;
    }
    if (m_displaced.kind && front == m_window.data() && holdsForDisplaced(focus)) {
        // What the focus was taken from is back (the oven on the link again, the ball shown
        // again): the focus returns to it. A control built anew shows itself (an event that asks
        // for a look at the whole chain); the same one need only be reached again.
        QWidget* same = controlNow(m_displaced);
        QWidget* back = same && isReachable(same)                  ? same
                        : std::exchange(m_lookForDisplaced, false) ? foundAgain(m_displaced, focusChain())
                                                                   : nullptr;
        if (back) {
            m_displaced = {};
            m_standIn = nullptr;
            m_focusLost = false;
            m_waitingForControl = false;
            // Back to it also where a click gave it the focus: it was covered (a spinner), not
            // left.
            seat(back, true);
            return;
        }
    }
    // The focus stayed on what floats over the pages (the cooking ball) while the page it was
    // reached on went, and the page now in front is one the person comes back to: the focus goes
    // back to the control that opened the page that went, as from any other control of that page.
    const bool leftOnFloating = onControl && front == m_window.data() && page && m_last.control == focus &&
                                m_last.floating && m_last.page != page && m_return->knows(page);
    if (onControl && holdsKeys(focus) && !leftOnFloating) {
        // A layer that gave the focus to a control of its own as it opened: Return presses that
        // control, so it wears the ring.
        if (m_return->topLayer() && !m_return->isTopSeated() && m_return->topLayer() == front) {
            m_return->setTopSeated(true);
            if (!isTextInput(focus))
                m_marked = focus;
        }
        remember(focus, page);
        m_focusLost = false;
        m_waitingForControl = false;
        placeRing();
        return;
    }
    if (onControl && focus == m_marked.data() && front != m_window.data() && isInside(focus, front) &&
        m_return->topLayer() == front) {
        // The control the layer gave the focus to as it opened went out of reach before the person
        // moved on from it (a sheet placed, then slid in from below the window): the focus waits
        // on the layer, and the control takes it back with its ring once a press reaches it.
        m_return->setTopSeated(false);
        front->setFocus(Qt::OtherFocusReason);
        seatLayerDefault();
        placeRing();
        return;
    }
    if (!onControl && front != m_window.data()) {
        m_focusLost = false;
        // The control of the layer that had the focus hid (a card that stands as its picture while
        // it grows): the focus waits on the layer again, for its default to come back.
        if (!isInside(focus, front)) {
            if (m_return->topLayer() == front)
                m_return->setTopSeated(false);
            front->setFocus(Qt::OtherFocusReason);
        }
        seatLayerDefault();
        placeRing();
        return;
    }
    // The focus fell off a control the person no longer reaches, or one that no longer stands
    // where it stood (a list's row whose cell the list took back as it scrolled, to show another
    // row with it); the window holding it by itself is no loss (nothing had it, or a caller put it
    // there). A control that hid and is shown again by now was lost all the same (its page hid it
    // while it changed).
    const bool lost = onControl || m_waitingForControl ||
                      (m_focusLost && (m_lastHid || !m_last.control || !isReachable(m_last.control) ||
                                       visibleRect(m_last.control) != m_last.place));
    // A control that gave the focus up while it stays in front (a field that ends its editing as
    // its page starts to close) has not lost it yet: should it go before another control takes
    // the focus, the focus comes back to the front as from one that hid.
    m_focusLost = m_focusLost && !lost && m_last.control;
    m_waitingForControl = false;
    if (!lost) {
        m_returning = false;
        // What Return presses on a page that offers one button wears the ring. Looked for only
        // when something was shown or hidden: the walk over the page is too dear for every frame of
        // an animation.
        if (!std::exchange(m_shownOrHidden, false)) {
            placeRing();
            return;
        }
        if (QAbstractButton* only = onlyButtonOfPage(); only && !onControl && isReachable(only)) {
            m_marked = only;
            only->setFocus(Qt::OtherFocusReason);
            placeRing();
            return;
        }
        placeRing();
        return;
    }
    Whereabouts gone = m_last;
    if (onControl) {
        if (gone.control != focus)
            gone = whereaboutsOf(focus, gone.page);
        gone.place = visibleRect(focus);
    }
    // The first control the focus is taken from is the one it goes back to: not the one that
    // stood in for it meanwhile. So also where a click gave it the focus.
    if (front == m_window.data() && gone.kind && gone.page == page && !m_displaced.kind)
        m_displaced = gone;
    QWidget* target = seatFor(page, gone);
    if (target && foundAgain(m_displaced, {target}) == target) {
        // The same control again (shown again, or built anew): nothing stands in for it.
        m_displaced = {};
        m_standIn = nullptr;
    } else if (m_displaced.kind) {
        m_standIn = target;
    }
    // What covered the control that had the focus closed (a dialog, a page back to one the person
    // comes back to): the focus goes back where it was, whatever the person used to close it.
    const bool returning =
        std::exchange(m_returning, false) ||
        (page && gone.kind && page != gone.page && !isOpenPage(gone.page) && m_return->comesBack(page));
    // The same control built anew (a choice that rebuilds its group as it is clicked) keeps the
    // focus a click gave it: it is in sight, where the person acted, and a key shows the ring first.
    const bool again = target && gone.page == page && foundAgain(gone, {target}) == target;
    seat(target, returning || again);
    // Nothing in front takes it now (a card with no control over the page): the first control
    // that comes (the page back from under the card) takes it.
    m_waitingForControl = !target && m_ringWanted;
}

bool KTKeyboard::isOpenPage(const KTViewController* page) const {
    if (!page || !m_window)
        return false;
    // Still in its stack, and its screens are the window's.
    if (KTNavigationController* nav = page->navigationController();
        nav && !nav->viewControllers().contains(const_cast<KTViewController*>(page)))
        return false;
    const KTViewController* top = page;
    while (true) {
        if (KTViewController* parent = top->parentViewController())
            top = parent;
        else if (KTViewController* presenting = top->presentingViewController())
            top = presenting;
        else
            break;
    }
    return top == m_window->rootViewController();
}

KTKeyboard::Whereabouts KTKeyboard::whereaboutsOf(QWidget* control, KTViewController* page) const {
    Whereabouts at;
    if (!control || !m_window)
        return at;
    at.control = control;
    at.place = visibleRect(control);
    at.page = page;
    at.kind = control->metaObject();
    at.name = control->objectName();
    if (QWidget* area = pageArea(page); area && area->isAncestorOf(control))
        at.home = area;
    QWidget* top = control;
    while (top->parentWidget() && top->parentWidget() != m_window)
        top = top->parentWidget();
    at.floating = top != control->window() && m_window->isFloatingOverlay(top);
    KTTableViewCell* cell = nullptr;
    for (QWidget* p = control; p && p != m_window && !cell; p = p->parentWidget())
        cell = qobject_cast<KTTableViewCell*>(p);
    if (cell && cell->indexPath().isValid())
        for (QWidget* p = cell->parentWidget(); p && p != m_window && !at.list; p = p->parentWidget())
            if (auto* list = qobject_cast<KTTableView*>(p)) {
                at.list = list;
                at.row = cell->indexPath();
                at.route = cell->routeTo(control);
            }
    return at;
}

QWidget* KTKeyboard::controlNow(const Whereabouts& at) const {
    if (!at.list || !at.row.isValid())
        return at.control;
    if (at.row.section >= at.list->numberOfSections() || at.row.row >= at.list->numberOfRows(at.row.section))
        return nullptr;
    KTTableViewCell* cell = at.list->cellForRow(at.row);
    if (!cell || at.route.isEmpty())
        return cell;
    return cell->partAt(at.route);
}

QWidget* KTKeyboard::foundAgain(const Whereabouts& at, const QList<QWidget*>& chain) const {
    if (QWidget* now = controlNow(at); now && isReachable(now))
        return now;
    if (!at.kind || (!at.home && !at.floating))
        return nullptr;
    // Built anew: one of its kind and name, on its page in the place it had (a row of a list
    // reloaded, a card built again), or floating over the pages wherever it floats now.
    for (QWidget* w : chain) {
        if (w->metaObject() != at.kind || w->objectName() != at.name)
            continue;
        if (at.floating ? whereaboutsOf(w, nullptr).floating
                        : at.home->isAncestorOf(w) && visibleRect(w).contains(at.place.center()))
            return w;
    }
    return nullptr;
}

QWidget* KTKeyboard::seatFor(KTViewController* page, const Whereabouts& lost) const {
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty())
        return nullptr;
    if (scope() == m_window.data() && page && lost.page == page && (lost.home || lost.floating)) {
        // The page in front changed under the focus (a part rebuilt or hidden, a card over it, the
        // ball gone): the same control anew, else the control now in its place on the page, else
        // the page's first. Never one outside the page (the tab bar under a card that offers
        // nothing): while the page has none, nothing has the focus.
        if (QWidget* again = foundAgain(lost, chain))
            return again;
        QWidget* area = pageArea(page);
        // A key pressed it away: the first of what followed it that stays, once a press reaches it
        // (the rows below a banner sliding away come up under it); what goes with it is passed.
        if (lost.control == m_pressedAway.data() ||
            (!lost.control && !m_pressedAway && !m_followers.isEmpty())) {
            QWidget* going =
                m_pressedAwayPart && m_pressedAwayPart != page->view() && m_pressedAwayPart != area
                    ? m_pressedAwayPart.data()
                    : nullptr;
            for (const Whereabouts& follower : m_followers) {
                // A row is the row, not the cell that showed it: the list hands its rows to other
                // cells as it lays them out again (the banner sliding away resizes it).
                QWidget* next = controlNow(follower);
                if (!next || !area || !area->isAncestorOf(next) || (going && going->isAncestorOf(next)))
                    continue;
                if (chain.contains(next))
                    return next;
                if (next->isVisible())
                    return nullptr;
            }
        }
        if (!area)
            return nullptr;
        if (lost.home == area)
            for (QWidget* w : chain)
                if (area->isAncestorOf(w) && visibleRect(w).contains(lost.place.center()))
                    return w;
        if (QWidget* first = firstFocusIn(area, chain))
            return first;
        for (QWidget* w : chain)
            if (area->isAncestorOf(w))
                return w;
        return nullptr;
    }
    const QRect lastPlace = lost.place;
    if (scope() == m_window.data() && page) {
        // A page the person comes back to: the control that opened the page that went, or that
        // had the focus there as the screens were built again.
        if (QWidget* back = m_return->returnOn(page, chain))
            return back;
        // A page new in front: the control it starts on (on its own view or on the bar over it:
        // the scan page names its back arrow, over its square of controls), else its own first
        // control, else the back arrow of the bar over it.
        if (page != lost.page) {
            QWidget* area = pageArea(page);
            if (area)
                if (QWidget* first = firstFocusIn(area, chain))
                    return first;
            for (QWidget* holder : {page->isViewLoaded() ? page->view() : nullptr, area})
                for (QWidget* w : chain)
                    if (holder && holder->isAncestorOf(w))
                        return w;
            // A page that offers nothing to press (the oven tab's card, the oven off the link):
            // the focus waits on it for its first control, never on a tab of the bar beside it,
            // where the next Return would take the person away.
            if (area)
                return nullptr;
            return chain.first();
        }
    }
    // The same page with something new over the place of the focus (a card over the page, a part
    // rebuilt): the control in that place, else the first of what now lies there.
    if (lastPlace.isValid()) {
        const QPoint centre = lastPlace.center();
        for (QWidget* w : chain)
            if (visibleRect(w).contains(centre))
                return w;
        for (QWidget* p = m_window->childAt(centre); p && p != m_window; p = p->parentWidget())
            for (QWidget* w : chain)
                if (p->isAncestorOf(w))
                    return w;
    }
    return chain.first();
}

void KTKeyboard::seat(QWidget* w, bool returning) {
    QWidget* front = scope();
    if (!w || !front || !holdsKeys(w) || (!m_ringWanted && !returning && !isTextInput(w))) {
        // Nowhere to go, or the keyboard is not in use and nothing closed over w: the focus rests
        // on what is in front, where no key presses anything unseen.
        if (QWidget* focus = focused(); front && focus != front && (!focus || !isReachable(focus)))
            front->setFocus(Qt::OtherFocusReason);
        placeRing();
        return;
    }
    bringIntoView(w);
    w->setFocus(isTextInput(w) ? Qt::OtherFocusReason : Qt::TabFocusReason);
    if (focused() == w)
        remember(w, KTBackKeys::frontPage(m_window));
    placeRing();
}

bool KTKeyboard::handlePaneKey(KTNativePane* pane, QKeyEvent* key) {
    if (isBackKey(key) || !pane)
        return false;
    layerChanged();
    // A pane under a dialog or a page on its way takes no keys, as no control there does.
    if (!isReachable(pane))
        return true;
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((k != Qt::Key_Tab && k != Qt::Key_Backtab) || mods != Qt::NoModifier)
        return false;
    // Tab leaves the pane for the window's next control: the window takes the keyboard back.
    if (m_window->focusWidget() != pane)
        pane->setFocus(Qt::OtherFocusReason);
    m_window->activateWindow();
    moveFocus(!(k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)));
    return true;
}

bool KTKeyboard::handleKey(QWidget* receiver, QKeyEvent* key) {
    // The person goes on from where the focus is now: what it was taken from no longer calls it
    // back.
    m_displaced = {};
    m_standIn = nullptr;
    // A key that goes back or presses shows that the person is on the keyboard: the focus that
    // comes back as something closes wears the ring.
    if (isBackKey(key)) {
        m_ringWanted = true;
        return false;
    }
    layerChanged();
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && mods == Qt::NoModifier) {
        const bool back = k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        m_ringWanted = true;
        moveFocus(!back);
        return true;
    }
    // The arrows move a focus too (a wheel turns, a list scrolls): the person now follows the
    // keyboard, and sees where it is.
    if ((k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right) && !m_ringWanted) {
        m_ringWanted = true;
        placeRing();
    }
    // The key is the focus widget's, passed on to its parents while they ignore it; a key given
    // to another widget straight away is that widget's.
    QWidget* focus = focused();
    QWidget* target = focus && (receiver == focus || receiver->isAncestorOf(focus)) ? focus : receiver;
    QWidget* front = scope();
    const bool holdsFocusOnly = target == front || target == m_window;
    // Return or Space as quickly as the page came (or went) by a key: the page still moves and
    // takes no press (the tap on a row is stopped, the slide takes the control from under its
    // centre), so the press waits on the control with the ring until the page stands.
    m_heldPress = nullptr;
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && mods == Qt::NoModifier &&
        !holdsFocusOnly && front == m_window.data() && !isTextInput(target) &&
        KTBackKeys::isInTransition(KTBackKeys::frontPage(m_window))) {
        if (!key->isAutoRepeat()) {
            m_heldPress = target;
            m_heldKey = k;
        }
        return true;
    }
    // Under a dialog, a pushed page or out of sight: the key goes nowhere.
    if (!holdsFocusOnly && target->isVisible() && !isReachable(target))
        return true;
    // In a group of choices the arrows choose the one before or after the chosen one, as a tap on
    // it does; at either end they stay.
    if ((k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right) &&
        mods == Qt::NoModifier && !holdsFocusOnly)
        if (KTFocusParts* parts = KTFocusParts::of(target); parts && parts->isChoiceGroup()) {
            const int next = parts->focusPart() + (k == Qt::Key_Up || k == Qt::Key_Left ? -1 : 1);
            if (next >= 0 && next < parts->focusPartCount())
                parts->activateFocusPart(next);
            placeRing();
            return true;
        }
    // A button takes the arrows as a walk of its own; given to it here, the walk goes the
    // keyboard's way (KTWindow::focusNextPrevChild), in reading order among what is in front.
    // A button with arrows of its own (the floating ball) keeps them.
    if ((k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right) &&
        mods == Qt::NoModifier && !holdsFocusOnly && qobject_cast<QAbstractButton*>(target) &&
        !isWheel(target)) {
        QScopedValueRollback<bool> walking(m_arrowWalk, true);
        QKeyEvent arrow(key->type(), k, key->modifiers(), key->text(), key->isAutoRepeat());
        QCoreApplication::sendEvent(target, &arrow);
        placeRing();
        return true;
    }
    // A list's row or cell walks the same way: Down and Right to the next stop, Up and Left to the
    // one before, as on a button. In a grid Up and Down go to the cell above or below, the nearest
    // by its middle, and past the first or last row on along the Tab order.
    if ((k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right) &&
        mods == Qt::NoModifier && !holdsFocusOnly && !isWheel(target) &&
        (qobject_cast<KTTableViewCell*>(target) || qobject_cast<KTCollectionViewCell*>(target))) {
        if (k == Qt::Key_Up || k == Qt::Key_Down)
            if (QWidget* next = gridNeighbour(target, k == Qt::Key_Down)) {
                next->setFocus(Qt::TabFocusReason);
                placeRing();
                return true;
            }
        moveFocus(k == Qt::Key_Down || k == Qt::Key_Right);
        placeRing();
        return true;
    }
    // Page Down and Up, Home and End on a control of a list page through the list's controls.
    const bool pageKey =
        k == Qt::Key_PageDown || k == Qt::Key_PageUp || k == Qt::Key_Home || k == Qt::Key_End;
    if (pageKey && !(key->modifiers() & ~Qt::KeypadModifier) && !holdsFocusOnly && target->isVisible() &&
        !isTextInput(target) && !isWheel(target) && !qobject_cast<QAbstractScrollArea*>(target) &&
        !qobject_cast<KTNativePane*>(target) && pageList(target, k))
        return true;
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool space = k == Qt::Key_Space;
    // Return in a field does its page's action (a name saved, a code sent): the person is on the
    // keyboard, and the control the focus comes back to as the page closes wears the ring.
    if (enter && mods == Qt::NoModifier && !holdsFocusOnly && isTextInput(target))
        m_ringWanted = true;
    if (!(enter || space) || mods != Qt::NoModifier || isTextInput(target))
        return false;
    if (holdsFocusOnly) {
        // Nothing of its own has the focus: Return presses the default of the dialog in front, or
        // the one button of a page that offers nothing else (a "done" at the end of a flow).
        if (front == m_window) {
            QAbstractButton* only = onlyButtonOfPage();
            if (!enter || !only)
                return false;
            if (!key->isAutoRepeat()) {
                m_marked = only;
                only->setFocus(Qt::OtherFocusReason);
                only->click();
            }
            return true;
        }
        if (QAbstractButton* def = KTBackKeys::defaultControl(front); enter && def && !key->isAutoRepeat()) {
            m_ringWanted = true;
            m_marked = def;
            def->setFocus(Qt::OtherFocusReason);
            def->click();
        }
        return true;
    }
    // A list is no control of its own (its rows are): Return does not tap whatever row lies at its
    // middle.
    if (!(target->focusPolicy() & Qt::TabFocus) || !target->isVisible() ||
        qobject_cast<QAbstractScrollArea*>(target))
        return false;
    // A document in focus takes Space as a page down, as a browser does, and Return for its own;
    // no finger's tap in its middle.
    if (qobject_cast<KTNativePane*>(target))
        return false;
    // A control the mouse left the focus on, with no ring: the first key shows where the focus is
    // and presses nothing the person did not see.
    if (!m_ringWanted && target != m_marked.data()) {
        m_ringWanted = true;
        placeRing();
        return true;
    }
    // A wheel takes no press: Return confirms what it shows with the default of what is in front,
    // and the focus stays on it (a refused value is turned again).
    if (isWheel(target)) {
        if (enter && front != m_window.data() && !key->isAutoRepeat())
            if (QAbstractButton* def = KTBackKeys::defaultControl(front); def && isReachable(def)) {
                m_ringWanted = true;
                def->click();
            }
        return true;
    }
    if (!key->isAutoRepeat()) {
        m_ringWanted = true;
        press(target);
    }
    return true;
}

bool KTKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Every object's keys pass here, those of libraries built without type information (a
        // web view's items) too: the object is asked only through its meta object.
        auto* receiver = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
        if (!m_window || !receiver || KTNativePane::windowOf(receiver) != m_window)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (receiver->window() != m_window)
            return type == QEvent::KeyPress && handlePaneKey(KTNativePane::paneOf(receiver), key);
        // The arrow handed on to a button (handleKey) is the button's own.
        if (m_arrowWalk)
            return false;
        if (type == QEvent::KeyPress) {
            m_return->noteKey();
            const bool taken = handleKey(receiver, key);
            if (key->key() == Qt::Key_Space)
                m_spaceTaken = taken;
            return taken;
        }
        // A release belongs to its press: a space taken here leaves no half press behind.
        if (key->key() == Qt::Key_Space && m_spaceTaken) {
            if (!key->isAutoRepeat())
                m_spaceTaken = false;
            return true;
        }
        return false;
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && !m_pressing) {
        m_heldPress = nullptr;
        m_displaced = {};
        m_standIn = nullptr;
        auto* receiver = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
        // The mouse's back button is one of the back keys (KTBackKeys): it goes back as Escape
        // does, and the focus comes back to what opened the page left as after Escape.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            if (m_window && receiver && KTNativePane::windowOf(receiver) == m_window) {
                m_return->noteKey();
                m_ringWanted = true;
            }
            return false;
        }
        // The person went back to the mouse: the ring goes until the keyboard moves the focus
        // again, as on a desktop.
        if (m_ringWanted && m_window && receiver && receiver->window() == m_window) {
            m_ringWanted = false;
            placeRing();
        }
        // What the press lands on takes the focus, and opens whatever opens from it: the focus
        // comes back to it when that closes.
        if (auto* mouse = static_cast<QMouseEvent*>(event);
            type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && receiver)
            notePress(receiver, mouse->position().toPoint());
        return false;
    }
    if ((type == QEvent::Show || type == QEvent::ZOrderChange) && m_window && m_ring->isVisible() &&
        m_window->isFloatingOverlay(static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched)))) {
        // What floats over the pages (the cooking ball) came up over the row with the focus: the
        // ring stays on top of it, so that the whole of it shows where the focus is. It takes no
        // press and is only its band, so the ball still shows and takes the pointer.
        m_ring->raise();
    }
    // Hidden (itself or with what holds it) while it had the focus: Qt hands the focus on as it
    // goes, and the page may show it again before the focus is looked at.
    if (type == QEvent::Hide && m_last.control && watched == m_last.control.data() &&
        focused() == m_last.control.data())
        m_lastHid = true;
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
        type == QEvent::ZOrderChange || type == QEvent::ParentChange) {
        if (std::any_of(m_watched.cbegin(), m_watched.cend(),
                        [watched](const auto& w) { return w == watched; }))
            placeRing();
        // What lies in front may have changed (a card raised over the focus, a page gone): the
        // focus is looked at again once the change is done.
        if (m_window && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
            if (type != QEvent::Move && type != QEvent::Resize) {
                m_shownOrHidden = true;
                m_lookForDisplaced = true;
            }
            scheduleCheck();
        }
    }
    return false;
}

void KTKeyboard::notePress(QWidget* receiver, const QPoint& at) {
    if (!m_window || !receiver || receiver->window() != m_window)
        return;
    // The control the press means: the widget pressed or the nearest around it that takes the
    // focus and a press (a row for the title in it, a switch row for its switch).
    QWidget* control = receiver;
    while (
        control && control != m_window &&
        !((control->focusPolicy() & Qt::TabFocus) && !control->focusProxy() && listItemTakesPress(control)))
        control = control->parentWidget();
    // A list is no control (its rows are): a press on it between its rows opens nothing.
    const bool list = qobject_cast<QAbstractScrollArea*>(control) && !isTextInput(control);
    if (!control || control == m_window || list || !isReachable(control)) {
        keepFocusOverSurface();
        return;
    }
    // A control of several parts is on the part pressed (a sentence's second link): what that
    // opens comes back to it, and Return there presses it again.
    if (KTFocusParts* parts = KTFocusParts::of(control); parts && !parts->isChoiceGroup()) {
        const QPoint local = receiver->mapTo(control, at);
        for (int part = 0; part < parts->focusPartCount(); ++part)
            if (parts->focusPartRect(part).contains(local))
                parts->setFocusPart(part);
    }
    // A click gives the control the focus, as on a desktop: Tab goes on from it, and the first key
    // shows the ring there. A field pressed takes its caret by itself. A row pressed while the
    // person types (a search's results) leaves the typing as it is: the press may start a scroll.
    const bool rowUnderTyping = isTextInput(focused()) && (qobject_cast<KTTableViewCell*>(control) ||
                                                           qobject_cast<KTCollectionViewCell*>(control));
    if (focused() != control && !isTextInput(control) && !rowUnderTyping)
        control->setFocus(Qt::MouseFocusReason);
    KTViewController* page = KTBackKeys::frontPage(m_window);
    m_return->notePress(control, page);
    // Where it stands among the stops: should the click take it away or build it anew, Tab goes on
    // from there.
    const QList<QWidget*> chain = focusChain();
    const qsizetype place = chain.indexOf(control);
    m_clicked = {};
    m_clickedBefore.clear();
    m_clickedAfter.clear();
    if (place < 0)
        return;
    m_clicked = whereaboutsOf(control, page);
    m_clickedScope = scope();
    for (qsizetype i = place + 1; i < chain.size(); ++i)
        m_clickedAfter.append(whereaboutsOf(chain[i], page));
    for (qsizetype i = place - 1; i >= 0; --i)
        m_clickedBefore.append(whereaboutsOf(chain[i], page));
}

void KTKeyboard::keepFocusOverSurface() {
    // Qt gives the focus to what around the press takes a click (a list around a picture or a
    // line of text), from which Tab would start over at the page's first control: the focus goes
    // back to where it was.
    QWidget* now = focused();
    QWidget* front = scope();
    if (!now || now == m_window || now == front || isTextInput(now) || focusChain().contains(now))
        return;
    QWidget* before = m_focusNow == now ? m_focusBefore.data() : m_last.control.data();
    if (before && before != now && before->window() == m_window && holdsKeys(before))
        before->setFocus(Qt::OtherFocusReason);
    else if (front)
        front->setFocus(Qt::OtherFocusReason);
}

std::pair<qsizetype, bool> KTKeyboard::clickedPlaceIn(const QList<QWidget*>& chain, bool forward) const {
    if (!m_clicked.kind || m_clickedScope != scope() || m_clicked.page != KTBackKeys::frontPage(m_window))
        return {-1, false};
    if (QWidget* again = foundAgain(m_clicked, chain))
        return {chain.indexOf(again), true};
    for (const Whereabouts& near : forward ? m_clickedAfter : m_clickedBefore)
        if (QWidget* w = controlNow(near); w && chain.contains(w))
            return {chain.indexOf(w), false};
    return {-1, false};
}

void KTKeyboard::focusChanged(QWidget* old, QWidget* now) {
    m_focusBefore = old;
    m_focusNow = now;
    // A control that loses the focus to no control (it hides or goes) leaves the focus to be
    // brought back to the front. Only compared, never asked: old may be on its way out.
    if (old && old == m_last.control.data() && (!now || now == m_window.data() || now == scope()))
        m_focusLost = true;
    // The focus moved on to another control than the one standing in for a displaced one: that
    // one no longer calls it back.
    if (now && now != m_standIn.data() && now != m_window.data() && now != scope()) {
        m_displaced = {};
        m_standIn = nullptr;
    }
    if (now != m_marked.data())
        m_marked = nullptr;
    if (now && now != m_pressedAway.data() && now != m_window.data() && now != scope()) {
        m_pressedAway = nullptr;
        m_followers.clear();
    }
    if (now && now->window() == m_window && now != m_window.data() && now != scope())
        remember(now, KTBackKeys::frontPage(m_window));
    watchAncestors(now && now->window() == m_window ? now : nullptr);
    placeRing();
    scheduleCheck();
}

void KTKeyboard::watchAncestors(QWidget* w) {
    m_watched.clear();
    for (QWidget* p = w; p && p != m_window; p = p->parentWidget())
        m_watched.append(p);
}

void KTKeyboard::placeRing() {
    if (!m_window)
        return;
    QWidget* focus = focused();
    // No focus signal comes while the window is not active: the ring follows the moves anyway.
    if (focus != (m_watched.isEmpty() ? nullptr : m_watched.first().data()))
        watchAncestors(focus && focus != m_window ? focus : nullptr);
    const bool shows = (m_ringWanted || (m_marked && focus == m_marked.data())) && focus &&
                       focus->window() == m_window && focus != m_window && focus != scope() &&
                       (focus->focusPolicy() & Qt::TabFocus) && !isTextInput(focus) && isReachable(focus);
    if (!shows) {
        m_ring->hide();
        return;
    }
    m_ring->ringAround(focus);
}
