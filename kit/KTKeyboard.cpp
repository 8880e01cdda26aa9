#include "KTKeyboard.h"

#include "KTBackKeys.h"
#include "KTBoxView.h"
#include "KTCollectionView.h"
#include "KTFocusParts.h"
#include "KTNativePane.h"
#include "KTScheduler.h"
#include "KTScrollView.h"
#include "KTTableView.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace {

const char* const kKeyboardName = "kt_keyboard";
const char* const kRowControl = "kt_rowControl";
const char* const kRoundRing = "kt_roundRing";

// The ring around the control with the focus: drawn over everything, and never in a press's way.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("kt_focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    static constexpr int kBand = 4;
    static constexpr double kWidth = 2.5;
    static constexpr double kInnerWidth = 1.5;
    static constexpr double kRadius = 6;
    QColor color = QColor(0xFF, 0x3F, 0x00);
    double radius = kRadius;

    // Only the ring's band is its own: what lies inside shows through, a native pane's window too.
    // The inner edge follows the ring's rounding, so that a strongly rounded ring keeps its
    // corners.
    void reshape() {
        const double r = std::max(0.0, radius - kBand);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(kBand, kBand, -kBand, -kBand), r, r);
        setMask(QRegion(rect()) - QRegion(inner.toFillPolygon().toPolygon()));
    }

protected:
    void resizeEvent(QResizeEvent*) override { reshape(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(color, kWidth);
        p.setPen(pen);
        const double inset = kWidth / 2;
        const double r = std::max(0.0, std::min({radius - inset, width() / 2.0, height() / 2.0}));
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), r, r);
        // A light line just inside it: the ring lies inside the control now, and on a control
        // filled with the ring's own colour (the orange buttons) only this line shows it.
        const double inner = kWidth + kInnerWidth / 2;
        p.setPen(QPen(QColor(255, 255, 255, 230), kInnerWidth));
        const double ri = std::max(0.0, std::min({radius - inner, width() / 2.0, height() / 2.0}));
        p.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), ri, ri);
    }
};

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

// The part of w its parents leave in sight, in window coordinates.
QRect visibleRect(const QWidget* w) {
    QWidget* window = w->window();
    QRect visible = w->rect();
    for (const QWidget* child = w; child != window && child->parentWidget(); child = child->parentWidget())
        visible = visible.translated(child->pos()) & child->parentWidget()->rect();
    return visible;
}

// The rounding of a widget's own shape: a box's or a button's corners, else none known.
double cornerRadiusOf(const QWidget* w) {
    if (w->property(kRoundRing).toBool())
        return std::min(w->width(), w->height()) / 2.0;
    if (auto* box = qobject_cast<const KTBoxView*>(w))
        return box->cornerRadius();
    return w->property("kt_cornerRadius").toDouble();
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

// The control a row's press means (setRowControl), while it is shown and enabled.
QAbstractButton* rowControlOf(const QWidget* row) {
    for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
        if (b->property(kRowControl).isValid() && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// Whether a press on w does anything, as far as a list decides it: a row or cell its list will not
// select (an ingredient, a recipe's times) only shows something, unless it is a switch row or a
// group of choices of its own. Anything else is left to its focus policy.
bool listItemTakesPress(const QWidget* w) {
    if (rowControlOf(w) || KTFocusParts::of(w))
        return true;
    if (auto* cell = qobject_cast<const KTTableViewCell*>(w)) {
        const KTTableView* table = nullptr;
        for (QWidget* p = w->parentWidget(); p && !table; p = p->parentWidget())
            table = qobject_cast<KTTableView*>(p);
        if (!table || cell->indexPath().section < 0)
            return true;
        if (!table->isEditing() && !table->allowsSelection())
            return false;
        return !table->delegate() ||
               table->delegate()->shouldSelectRow(const_cast<KTTableView*>(table), cell->indexPath());
    }
    if (auto* cell = qobject_cast<const KTCollectionViewCell*>(w)) {
        const KTCollectionView* list = nullptr;
        for (QWidget* p = w->parentWidget(); p && !list; p = p->parentWidget())
            list = qobject_cast<KTCollectionView*>(p);
        if (!list || cell->indexPath().section < 0)
            return true;
        if (!list->allowsSelection())
            return false;
        return !list->delegate() ||
               list->delegate()->shouldSelectItem(const_cast<KTCollectionView*>(list), cell->indexPath());
    }
    return true;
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

KTKeyboard::KTKeyboard(KTWindow* window) : QObject(window), m_window(window), m_ring(new FocusRing(window)) {
    setObjectName(QLatin1String(kKeyboardName));
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &KTKeyboard::focusChanged);
}

KTKeyboard::~KTKeyboard() {
    qApp->removeEventFilter(this);
}

KTKeyboard* KTKeyboard::of(const QWidget* window) {
    return window ? window->findChild<KTKeyboard*>(QLatin1String(kKeyboardName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void KTKeyboard::setRingColor(const QColor& color) {
    static_cast<FocusRing*>(m_ring)->color = color;
    m_ring->update();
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
    if (control)
        control->setProperty(kRoundRing, true);
}

bool KTKeyboard::isTextInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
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
    const QWidget* hit = m_window->childAt(visible.center());
    if (hit && (hit == target || target->isAncestorOf(hit)))
        return true;
    // A row under a bar that lies over its list's foot: the list scrolls it clear, while the list
    // itself is in front.
    QScrollArea* area = scrollingListOf(w);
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

bool KTKeyboard::moveFocus(bool forward) {
    // A control of several parts (the links of a sentence) hands the key on to its next part
    // before the focus leaves it.
    if (QWidget* from = focused(); from && isReachable(from))
        if (KTFocusParts* parts = KTFocusParts::of(from); parts && !parts->isChoiceGroup()) {
            const int next = std::max(0, parts->focusPart()) + (forward ? 1 : -1);
            if (next >= 0 && next < parts->focusPartCount()) {
                parts->setFocusPart(next);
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
        // past the list from the row it is on.
        QPointer<QScrollBar> scrolled;
        QPointer<QScrollArea> scrolledArea;
        int scrolledFrom = 0;
        bool onwardFound = false;
        int fromAt = 0;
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
                // Where the row lies in the list's content, which scrolling does not move: the
                // list may hand its cell to another row as it scrolls.
                fromAt = from->mapTo(area->widget(), QPoint(0, 0)).y();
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
            for (QWidget* w : std::as_const(found)) {
                if (w == from || !area->widget()->isAncestorOf(w))
                    continue;
                const int at = w->mapTo(area->widget(), QPoint(0, 0)).y();
                if (forward ? at > fromAt : at < fromAt) {
                    if (!onward || (forward ? at < onward->mapTo(area->widget(), QPoint(0, 0)).y()
                                            : at > onward->mapTo(area->widget(), QPoint(0, 0)).y()))
                        onward = w;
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
            // The list may have handed the row's cell to another row meanwhile: the steps go on
            // from the chain as it stood, whose controls past the list did not move.
            found = focusChain();
            // The row's cell may have left the view for a moment and come back for another row:
            // the steps go on from the control now in the row's place.
            QWidget* content = scrolledArea ? scrolledArea->widget() : nullptr;
            for (qsizetype k = 0; k < found.size() && resumeAt < 0; ++k)
                if (content && content->isAncestorOf(found[k]) &&
                    found[k]->mapTo(content, QPoint(0, 0)).y() == fromAt)
                    resumeAt = k;
        }
    }
    const qsizetype at = resumeAt >= 0 ? resumeAt : found.indexOf(focused());
    // Held weakly: taking the focus runs the pages' code, which may take widgets away.
    QList<QPointer<QWidget>> chain;
    for (QWidget* w : found)
        chain.append(w);
    qsizetype next = at < 0 ? (forward ? 0 : chain.size() - 1) : at + (forward ? 1 : -1);
    // Leaving a widget may move others (a field that ends its editing folds its bar away): a
    // control gone from sight as it takes the focus passes it on.
    for (qsizetype tries = 0; tries < chain.size(); ++tries, next += forward ? 1 : -1) {
        QWidget* target = chain[(next % chain.size() + chain.size()) % chain.size()].data();
        if (!target || !isReachable(target))
            continue;
        bringIntoView(target);
        // A field keeps its text as it was: a Tab's focus would select it all unseen, and the
        // next key would replace it.
        const QPointer<QWidget> guard(target);
        if (KTFocusParts* parts = KTFocusParts::of(target); parts && !parts->isChoiceGroup())
            parts->setFocusPart(forward ? 0 : parts->focusPartCount() - 1);
        target->setFocus(isTextInput(target) ? Qt::OtherFocusReason
                                             : (forward ? Qt::TabFocusReason : Qt::BacktabFocusReason));
        if (guard && isReachable(guard)) {
            placeRing();
            return true;
        }
    }
    placeRing();
    return false;
}

void KTKeyboard::bringIntoView(QWidget* target) {
    // In every list that holds it, the innermost first.
    for (QWidget* p = target->parentWidget(); p && p != m_window; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(target) && isScrollable(area))
            area->ensureWidgetVisible(target, 0, 8);
    // A bar over the list's foot (or head) covers the row: the list moves it clear of the bar.
    QScrollArea* area = scrollingListOf(target);
    if (!area)
        return;
    const QRect row = visibleRect(target);
    const QWidget* hit = row.isEmpty() ? nullptr : m_window->childAt(row.center());
    if (!hit || hit == target || target->isAncestorOf(hit) || area->isAncestorOf(hit))
        return;
    QWidget* cover = const_cast<QWidget*>(hit);
    while (cover->parentWidget() && cover->parentWidget() != m_window &&
           !cover->parentWidget()->isAncestorOf(area))
        cover = cover->parentWidget();
    const QRect over(cover->mapTo(m_window.data(), QPoint(0, 0)), cover->size());
    const QRect whole(target->mapTo(m_window.data(), QPoint(0, 0)), target->size());
    QScrollBar* bar = area->verticalScrollBar();
    const QRect port(area->viewport()->mapTo(m_window.data(), QPoint(0, 0)), area->viewport()->size());
    if (over.center().y() > port.center().y())
        bar->setValue(bar->value() + whole.bottom() - over.top() + 8);
    else
        bar->setValue(bar->value() - (over.bottom() - whole.top() + 8));
}

void KTKeyboard::press(QWidget* w) {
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
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].layer == layer)
            at = i;
    if (layer && at < 0) {
        // Layers that closed meanwhile are no longer open.
        m_layers.removeIf([](const OpenLayer& open) {
            return !open.layer || !open.layer->isVisible() ||
                   open.layer->testAttribute(Qt::WA_TransparentForMouseEvents);
        });
        // A layer opens: what had the focus is what opened it, and the focus comes back there when
        // it closes. Until its default control can take the focus, the focus waits on the layer
        // itself: nothing under it takes a key meanwhile.
        OpenLayer open;
        open.layer = layer;
        if (focus && focus->window() == m_window && focus != m_window && !isInside(focus, layer)) {
            open.opener = focus;
            open.openerPlace = visibleRect(focus);
        }
        m_layers.append(open);
        if (!isInside(focus, layer))
            layer->setFocus(Qt::OtherFocusReason);
        seatLayerDefault();
        placeRing();
        return;
    }
    // A layer closed: the focus returns to what opened it, if a press still reaches that.
    const qsizetype closed = layer ? at + 1 : 0;
    const OpenLayer gone = closed < m_layers.size() ? m_layers[closed] : OpenLayer{};
    m_layers.resize(closed);
    if (gone.opener && isReachable(gone.opener)) {
        seat(gone.opener);
        return;
    }
    QWidget* holder = layer ? layer : m_window.data();
    const bool onControl = focus && focus != m_window && focus != layer && isInside(focus, holder);
    if (!onControl || !isReachable(focus)) {
        // Its opener went too: the focus goes to the control now in its place, or the first.
        holder->setFocus(Qt::OtherFocusReason);
        m_lastControl = gone.opener;
        m_lastPlace = gone.openerPlace;
        m_focusLost = gone.layer || gone.openerPlace.isValid();
        scheduleCheck();
    }
    placeRing();
}

void KTKeyboard::seatLayerDefault() {
    if (m_layers.isEmpty() || m_layers.last().seated || m_layers.last().layer != scope())
        return;
    QWidget* layer = m_layers.last().layer;
    if (focused() != layer)
        return;
    QAbstractButton* def = KTBackKeys::defaultControl(layer);
    if (!def || !isReachable(def))
        return;
    m_layers.last().seated = true;
    // Return presses it: it wears the ring, however the layer was opened.
    m_marked = def;
    def->setFocus(Qt::OtherFocusReason);
    placeRing();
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
    m_lastControl = control;
    m_lastPlace = visibleRect(control);
    m_lastPage = page;
    if (!page || scope() != m_window.data() || !page->isViewLoaded() || !page->view()->isAncestorOf(control))
        return;
    m_pageFocus.removeIf([page](const PageFocus& f) { return !f.page || !f.control || f.page == page; });
    m_pageFocus.append({page, control, m_lastPlace});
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
    QWidget* front = scope();
    QWidget* focus = focused();
    const bool onControl = focus && focus != m_window && focus != front && focus->window() == m_window;
    if (onControl && holdsKeys(focus)) {
        // A layer that gave the focus to a control of its own as it opened: Return presses that
        // control, so it wears the ring.
        if (!m_layers.isEmpty() && !m_layers.last().seated && m_layers.last().layer == front) {
            m_layers.last().seated = true;
            if (!isTextInput(focus))
                m_marked = focus;
        }
        remember(focus, page);
        m_focusLost = false;
        m_waitingForControl = false;
        placeRing();
        return;
    }
    if (!onControl && front != m_window.data()) {
        m_focusLost = false;
        // The control of the layer that had the focus hid (a card that stands as its picture while
        // it grows): the focus waits on the layer again, for its default to come back.
        if (!isInside(focus, front)) {
            if (!m_layers.isEmpty() && m_layers.last().layer == front)
                m_layers.last().seated = false;
            front->setFocus(Qt::OtherFocusReason);
        }
        seatLayerDefault();
        placeRing();
        return;
    }
    // The focus fell off a control the person no longer reaches; the window holding it by
    // itself is no loss (nothing had it, or a caller put it there).
    const bool lost =
        onControl || m_waitingForControl || (m_focusLost && (!m_lastControl || !isReachable(m_lastControl)));
    m_focusLost = false;
    m_waitingForControl = false;
    if (!lost) {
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
    const QRect place = onControl ? visibleRect(focus) : m_lastPlace;
    QWidget* target = seatFor(page, place);
    seat(target);
    // Nothing in front takes it now (a card with no control over the page): the first control
    // that comes (the page back from under the card) takes it.
    m_waitingForControl = !target && m_ringWanted;
}

QWidget* KTKeyboard::seatFor(KTViewController* page, const QRect& lastPlace) const {
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty())
        return nullptr;
    if (scope() == m_window.data() && page) {
        // A page the person comes back to: the control that had the focus there, which opened
        // the page that went.
        for (const PageFocus& f : m_pageFocus) {
            if (f.page != page)
                continue;
            // A list that reloads as its page comes back hands its rows to other cells: the
            // control now in the place the focus had is the row that opened the page.
            for (QWidget* w : chain)
                if (page->isViewLoaded() && page->view()->isAncestorOf(w) &&
                    visibleRect(w).contains(f.place.center()))
                    return w;
            if (f.control && (chain.contains(f.control) || holdsKeys(f.control)))
                return f.control;
        }
        // A page new in front: its first control.
        if (page != m_lastPage) {
            for (QWidget* w : chain)
                if (page->isViewLoaded() && page->view()->isAncestorOf(w))
                    return w;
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

void KTKeyboard::seat(QWidget* w) {
    QWidget* front = scope();
    if (!w || !front || !holdsKeys(w) || (!m_ringWanted && !isTextInput(w))) {
        // Nowhere to go, or the keyboard is not in use: the focus rests on what is in front, where
        // no key presses anything unseen.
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
    if (isBackKey(key))
        return false;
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
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool space = k == Qt::Key_Space;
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
    if (!key->isAutoRepeat())
        press(target);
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
        if (type == QEvent::KeyPress) {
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
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && m_ringWanted &&
        !m_pressing) {
        // The person went back to the mouse: the ring goes until the keyboard moves the focus
        // again, as on a desktop.
        auto* receiver = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
        if (m_window && receiver && receiver->window() == m_window) {
            m_ringWanted = false;
            placeRing();
        }
        return false;
    }
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
        type == QEvent::ZOrderChange || type == QEvent::ParentChange) {
        if (std::any_of(m_watched.cbegin(), m_watched.cend(),
                        [watched](const auto& w) { return w == watched; }))
            placeRing();
        // What lies in front may have changed (a card raised over the focus, a page gone): the
        // focus is looked at again once the change is done.
        if (m_window && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
            if (type != QEvent::Move && type != QEvent::Resize)
                m_shownOrHidden = true;
            scheduleCheck();
        }
    }
    return false;
}

void KTKeyboard::focusChanged(QWidget* old, QWidget* now) {
    // A control that loses the focus to no control (it hides or goes) leaves the focus to be
    // brought back to the front. Only compared, never asked: old may be on its way out.
    if (old && old == m_lastControl.data() && (!now || now == m_window.data() || now == scope()))
        m_focusLost = true;
    if (now != m_marked.data())
        m_marked = nullptr;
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
    // Along the edge of what shows of the control, inside it: a ring around it would be cut by
    // the window's edge or stand out of the card, list or dialog that holds it.
    QRect r = visibleRect(focus);
    // Around the one part the keyboard is on, a little outside its letters.
    if (KTFocusParts* parts = KTFocusParts::of(focus)) {
        const QRect part = parts->focusPartRect(std::max(0, parts->focusPart()));
        const int band = FocusRing::kBand;
        r &= QRect(focus->mapTo(m_window.data(), part.topLeft()), part.size())
                 .adjusted(-band, -band, band, band);
    }
    // Rounded as the control is, and as a rounded box it fills a corner of (a dialog's bottom
    // buttons), so that no part of it stands out of the box's curve.
    double radius = std::max(FocusRing::kRadius, cornerRadiusOf(focus));
    for (QWidget* p = focus->parentWidget(); p && p != m_window; p = p->parentWidget()) {
        const double rounding = cornerRadiusOf(p);
        if (rounding <= radius)
            continue;
        const QRect box(p->mapTo(m_window.data(), QPoint(0, 0)), p->size());
        const bool atLeft = r.left() <= box.left(), atRight = r.right() >= box.right();
        const bool atTop = r.top() <= box.top(), atBottom = r.bottom() >= box.bottom();
        if ((atLeft || atRight) && (atTop || atBottom))
            radius = rounding;
    }
    auto* ring = static_cast<FocusRing*>(m_ring);
    const bool reshaped = ring->radius != radius && ring->size() == r.size();
    ring->radius = radius;
    m_ring->setGeometry(r);
    if (reshaped)
        ring->reshape();
    m_ring->update();
    m_ring->raise();
    m_ring->show();
}
