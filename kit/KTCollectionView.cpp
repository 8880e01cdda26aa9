/*
 * Shows a scrolling collection while keeping widgets just for the elements the layout reports in
 * the visible rect. reloadData() reads the counts from the data source, then relayout() prepares
 * the layout and sets the content size. Both lead to layoutVisible(), which scrolling also calls:
 * it pools the views that left and asks the data source for those that came in, which can take
 * them from the pool through the dequeue methods. m_inLayout keeps that pass from being entered
 * again. Selection is held by index path, apart from the cells, so it outlasts their reuse.
 */
#include "KTCollectionView.h"

#include "KTCollectionViewFlowLayout.h"
#include "KTTapGestureRecognizer.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>

const QString KTCollectionView::ElementKindSectionHeader = QStringLiteral("sectionHeader");
const QString KTCollectionView::ElementKindSectionFooter = QStringLiteral("sectionFooter");

namespace {
// Cells are pooled under an empty kind, so a cell's key looks like "/photo" and stays apart from a
// header's "sectionHeader/photo".
QString poolKey(const QString& kind, const QString& identifier) {
    return kind + QLatin1Char('/') + identifier;
}
} // namespace

KTCollectionView::KTCollectionView(KTCollectionViewLayout* layout, QWidget* parent) : KTScrollView(parent) {
    // The view owns the layout from here on; without one it makes a flow layout.
    m_layout.reset(layout ? layout : new KTCollectionViewFlowLayout);
    m_layout->m_collectionView = this;
    m_tap = new KTTapGestureRecognizer(viewport(), [this](KTGestureRecognizer* g) {
        // Turns the tap's place in the viewport into a place in the content: a tap at y 50 with
        // the content scrolled by 300 looks for an item at y 350.
        const QPointF p = g->location() + contentOffset();
        const KTIndexPath ip = indexPathForItemAt(p);
        if (!ip.isValid())
            return;
        // A cell that someone took out of the grid is no longer under the tap: mapping into it
        // would walk a parent chain that never reaches the content.
        KTCollectionViewCell* cell = cellForItem(ip);
        if (cell && contentWidget()->isAncestorOf(cell)) {
            // Climbs from the deepest child under the tap up to the cell. If a button or a line
            // edit is on the way, the tap belongs to that control and does not select the item as
            // well.
            for (QWidget* w = cell->childAt(cell->mapFrom(contentWidget(), p.toPoint())); w && w != cell;
                 w = w->parentWidget())
                if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))
                    return;
        }
        tapItem(ip);
    });
    m_tap->setCancelsTouchesInView(false);
}

KTCollectionView::~KTCollectionView() {
    // The layout is a member and goes after this body has run, so its pointer back to the view is
    // cleared first.
    m_layout->m_collectionView = nullptr;
}

void KTCollectionView::setCollectionViewLayout(KTCollectionViewLayout* layout) {
    // Null is ignored, so the view is not left without a layout.
    if (!layout || layout == m_layout.get())
        return;
    m_layout->m_collectionView = nullptr;
    m_layout.reset(layout);
    layout->m_collectionView = this;
    reloadData();
}

void KTCollectionView::setDataSource(KTCollectionViewDataSource* dataSource) {
    m_dataSource = dataSource;
    // dataSource() answers only while m_dataSourceObject is set. A source that is not a QObject
    // has its lifetime tied to the view's own object here, so nothing notices its end: it must
    // outlive the view or be replaced first. The delegate is handled the same way.
    m_dataSourceObject = dynamic_cast<QObject*>(dataSource);
    if (!m_dataSourceObject)
        m_dataSourceObject = this;
    reloadData();
}

void KTCollectionView::setDelegate(KTCollectionViewDelegate* delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    if (!m_delegateObject)
        m_delegateObject = this;
    reloadData();
}

KTCollectionViewDataSource* KTCollectionView::dataSource() const {
    return m_dataSourceObject ? m_dataSource : nullptr;
}
KTCollectionViewDelegate* KTCollectionView::delegate() const {
    return m_delegateObject ? m_delegate : nullptr;
}

void KTCollectionView::setBackgroundColor(const QColor& color) {
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
    // A fully transparent colour switches the filling off, so that what lies behind the view shows
    // through.
    viewport()->setAutoFillBackground(color.alpha() > 0);
    contentWidget()->setPalette(p);
    contentWidget()->setAutoFillBackground(color.alpha() > 0);
}

void KTCollectionView::registerCell(const QString& identifier,
                                    std::function<KTCollectionViewCell*()> factory) {
    // Registering an identifier again replaces the factory, but cells already pooled under it are
    // still handed out first.
    m_cellFactories.insert(identifier, std::move(factory));
}

void KTCollectionView::registerSupplementaryView(const QString& kind, const QString& identifier,
                                                 std::function<KTCollectionReusableView*()> factory) {
    m_supplementaryFactories.insert(poolKey(kind, identifier), std::move(factory));
}

// Takes the cell pooled last, else makes one, and returns null for an identifier without a
// factory. layoutVisible() gives the cell its index path, parent and frame afterwards.
KTCollectionViewCell* KTCollectionView::dequeueReusableCell(const QString& identifier) {
    auto& pool = m_pool[poolKey(QString(), identifier)];
    if (!pool.isEmpty()) {
        auto* cell = static_cast<KTCollectionViewCell*>(pool.takeLast());
        cell->prepareForReuse();
        return cell;
    }
    auto f = m_cellFactories.constFind(identifier);
    if (f == m_cellFactories.constEnd() || !*f)
        return nullptr;
    KTCollectionViewCell* cell = (*f)();
    // enqueue() picks the pool by this identifier and deletes a view that has none, so a cell
    // without it would not be reused. An identifier the factory set itself is kept.
    if (cell && cell->reuseIdentifier().isEmpty())
        cell->m_reuseIdentifier = identifier;
    return cell;
}

KTCollectionReusableView* KTCollectionView::dequeueReusableSupplementaryView(const QString& kind,
                                                                             const QString& identifier) {
    const QString key = poolKey(kind, identifier);
    auto& pool = m_pool[key];
    if (!pool.isEmpty()) {
        KTCollectionReusableView* v = pool.takeLast();
        v->prepareForReuse();
        return v;
    }
    auto f = m_supplementaryFactories.constFind(key);
    if (f == m_supplementaryFactories.constEnd() || !*f)
        return nullptr;
    KTCollectionReusableView* v = (*f)();
    if (v && v->reuseIdentifier().isEmpty())
        v->m_reuseIdentifier = identifier;
    return v;
}

// Uses the counts from the last reloadData(). An unknown section has 0 items, so the row checks
// elsewhere turn its index paths down.
int KTCollectionView::numberOfItems(int section) const {
    return section >= 0 && section < m_counts.size() ? m_counts[section] : 0;
}

// Callers take the view out of the visible maps themselves. This hides it, clears its state and
// pools it.
void KTCollectionView::enqueue(KTCollectionReusableView* view, const QString& kind) {
    if (!view)
        return;
    view->hide();
    view->m_indexPath = {-1, -1};
    // Stops the next item from inheriting this one's look. m_selected is left alone, so the item
    // itself stays selected.
    if (auto* cell = qobject_cast<KTCollectionViewCell*>(view)) {
        cell->setSelected(false);
        cell->setHighlighted(false);
    }
    if (view->reuseIdentifier().isEmpty()) {
        // No dequeue could ask for a view without an identifier. Deletion is deferred because this
        // may run from within one of the view's own event handlers.
        view->deleteLater();
        return;
    }
    m_pool[poolKey(kind, view->reuseIdentifier())].append(view);
}

// Does nothing during a layout pass, for instance when called from cellForItem(), because that
// pass is working on the same maps and counts.
void KTCollectionView::reloadData() {
    if (m_inLayout)
        return;
    // The old views go into the pool before the new pass, so that it can fill itself from them.
    for (KTCollectionViewCell* cell : std::as_const(m_visible))
        enqueue(cell, QString());
    m_visible.clear();
    for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end(); ++it)
        enqueue(it.value(), it.key().first);
    m_visibleSupplementary.clear();
    m_counts.clear();
    if (KTCollectionViewDataSource* ds = dataSource()) {
        const int sections = std::max(0, ds->numberOfSections(this));
        for (int s = 0; s < sections; ++s)
            m_counts.append(std::max(0, ds->numberOfItems(this, s)));
    }
    // Selection survives a reload by position: with 5 items in a section, row 4 stays selected and
    // row 5 is dropped.
    m_selected.removeIf([this](const KTIndexPath& ip) { return ip.row >= numberOfItems(ip.section); });
    relayout();
}

void KTCollectionView::reloadItems(const QList<KTIndexPath>& items) {
    // Items without a cell on screen need no work. Taking a cell out of m_visible makes the pass
    // ask the data source for it again. The counts are not read here, so the number of items must
    // be unchanged.
    for (const KTIndexPath& ip : items)
        if (KTCollectionViewCell* cell = m_visible.take(ip))
            enqueue(cell, QString());
    relayout();
}

void KTCollectionView::insertItems(const QList<KTIndexPath>&) {
    // The offset is put back after the reload, so the view keeps its place.
    const QPointF offset = contentOffset();
    reloadData();
    setContentOffset(offset);
}

void KTCollectionView::deleteItems(const QList<KTIndexPath>& items) {
    for (const KTIndexPath& ip : items)
        m_selected.remove(ip);
    const QPointF offset = contentOffset();
    reloadData();
    setContentOffset(offset);
}

void KTCollectionView::layoutInvalidated() {
    if (!m_inLayout)
        relayout();
}

void KTCollectionView::relayout() {
    if (m_inLayout)
        return;
    // The order matters: the content size comes from a freshly prepared layout, and the visible
    // pass needs that size in place.
    m_layout->m_prepared = false;
    m_layout->ensurePrepared();
    const QSizeF size = m_layout->collectionViewContentSize();
    // Rounded up so that the last fraction can still be scrolled to: a height of 300.4 becomes
    // 301.
    setContentSize(QSize(qCeil(size.width()), qCeil(size.height())));
    layoutVisible();
}

void KTCollectionView::contentOffsetChanged() {
    layoutVisible();
}

void KTCollectionView::resizeEvent(QResizeEvent* event) {
    KTScrollView::resizeEvent(event);
    relayout();
}

// Matches the widgets to the layout in three steps: collect the wanted elements, pool views no
// longer wanted, then create, place and stack the rest.
void KTCollectionView::layoutVisible() {
    if (m_inLayout || !dataSource())
        return;
    m_inLayout = true;
    const QRectF visible = visibleRect();
    // Lets a layout whose frames depend on the scroll position compute them anew before they are
    // read.
    if (m_layout->shouldInvalidateLayoutForBoundsChange(visible))
        m_layout->m_prepared = false;
    m_layout->ensurePrepared();
    QList<KTCollectionViewLayoutAttributes> attrs = m_layout->layoutAttributesForElementsInRect(visible);
    // Stable, so elements with the same zIndex keep the layout's order, and with it their
    // stacking.
    std::stable_sort(attrs.begin(), attrs.end(),
                     [](const auto& a, const auto& b) { return a.zIndex < b.zIndex; });

    QSet<KTIndexPath> wantedCells;
    QSet<SupplementaryKey> wantedSupplementary;
    for (const auto& a : std::as_const(attrs)) {
        if (a.hidden)
            continue;
        if (a.isCell())
            wantedCells.insert(a.indexPath);
        else
            wantedSupplementary.insert({a.elementKind, a.indexPath});
    }
    // Pooling comes before creating, so a cell that has just scrolled out can serve an item coming
    // in during the same pass.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wantedCells.contains(it.key())) {
            enqueue(it.value(), QString());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end();) {
        if (!wantedSupplementary.contains(it.key())) {
            enqueue(it.value(), it.key().first);
            it = m_visibleSupplementary.erase(it);
        } else {
            ++it;
        }
    }
    // In z order, so that raise() leaves the highest on top.
    for (const auto& a : std::as_const(attrs)) {
        if (a.hidden)
            continue;
        KTCollectionReusableView* view = nullptr;
        if (a.isCell()) {
            // The layout may describe rows beyond the counts last read; the data source is not
            // asked for those.
            if (a.indexPath.row >= numberOfItems(a.indexPath.section))
                continue;
            KTCollectionViewCell* cell = m_visible.value(a.indexPath, nullptr);
            if (!cell) {
                cell = dataSource()->cellForItem(this, a.indexPath);
                // A blank cell takes the place of a missing one, so the map has an entry and the
                // data source is not asked again on each scroll step.
                if (!cell)
                    cell = new KTCollectionViewCell;
                cell->m_indexPath = a.indexPath;
                cell->setParent(contentWidget());
                // Entered before willDisplayCell(), so the delegate can already find the cell with
                // cellForItem(). Its frame is not set until after that call.
                m_visible.insert(a.indexPath, cell);
                // A pooled cell comes back unselected, so its look is restored from m_selected.
                cell->setSelected(m_selected.contains(a.indexPath));
                cell->show();
                if (delegate())
                    delegate()->willDisplayCell(this, cell, a.indexPath);
            }
            view = cell;
        } else {
            const SupplementaryKey key{a.elementKind, a.indexPath};
            view = m_visibleSupplementary.value(key, nullptr);
            if (!view) {
                // Unlike a cell, a missing supplementary view is simply left out, and the data
                // source is asked again on the next pass.
                view = dataSource()->viewForSupplementaryElement(this, a.elementKind, a.indexPath);
                if (!view)
                    continue;
                view->m_indexPath = a.indexPath;
                view->setParent(contentWidget());
                m_visibleSupplementary.insert(key, view);
                view->show();
            }
        }
        // Done for kept views too, since their frames may have moved. The frame grows to whole
        // pixels: from 10.5 to 30.5 becomes 10 to 31.
        view->setGeometry(a.frame.toAlignedRect());
        view->raise();
    }
    m_inLayout = false;
}

KTCollectionViewCell* KTCollectionView::cellForItem(const KTIndexPath& ip) const {
    return m_visible.value(ip, nullptr);
}

KTCollectionReusableView* KTCollectionView::supplementaryView(const QString& kind,
                                                              const KTIndexPath& ip) const {
    return m_visibleSupplementary.value({kind, ip}, nullptr);
}

QList<KTCollectionViewCell*> KTCollectionView::visibleCells() const {
    QList<KTCollectionViewCell*> out;
    for (const KTIndexPath& ip : indexPathsForVisibleItems())
        out.append(m_visible.value(ip));
    return out;
}

QList<KTIndexPath> KTCollectionView::indexPathsForVisibleItems() const {
    QList<KTIndexPath> keys = m_visible.keys();
    // Sorted so that callers get index path order, whatever order the map gives.
    std::sort(keys.begin(), keys.end());
    return keys;
}

KTIndexPath KTCollectionView::indexPathForItemAt(const QPointF& p) const {
    // One unit in size because an empty rectangle intersects nothing. The exact test against the
    // point follows below.
    const QRectF probe(p, QSizeF(1, 1));
    const auto attrs = m_layout->layoutAttributesForElementsInRect(probe);
    // The top-most cell under the point.
    const KTCollectionViewLayoutAttributes* best = nullptr;
    // On equal zIndex the later cell wins, as it does when layoutVisible() raises them. This also
    // settles a point on the edge two cells share, which lies in both frames.
    for (const auto& a : attrs)
        if (a.isCell() && !a.hidden && a.frame.contains(p) && (!best || a.zIndex >= best->zIndex))
            best = &a;
    return best ? best->indexPath : KTIndexPath{-1, -1};
}

std::optional<KTCollectionViewLayoutAttributes>
KTCollectionView::layoutAttributesForItem(const KTIndexPath& ip) const {
    return m_layout->layoutAttributesForItem(ip);
}

// Works from the layout's frames, so an item that has no cell yet can be reached. The named
// positions change one axis and leave the other. For an item from 500 to 600 in a viewport 400
// high, top gives 500, centred 350 and bottom 200.
void KTCollectionView::scrollToItem(const KTIndexPath& ip, ScrollPosition position, bool animated) {
    const auto a = m_layout->layoutAttributesForItem(ip);
    if (!a)
        return;
    const QRectF r = a->frame;
    const QSizeF v = viewport()->size();
    QPointF o = contentOffset();
    switch (position) {
    case ScrollPositionTop:
        o.setY(r.top());
        break;
    case ScrollPositionCenteredVertically:
        o.setY(r.center().y() - v.height() / 2);
        break;
    case ScrollPositionBottom:
        o.setY(r.bottom() - v.height());
        break;
    case ScrollPositionLeft:
        o.setX(r.left());
        break;
    case ScrollPositionCenteredHorizontally:
        o.setX(r.center().x() - v.width() / 2);
        break;
    case ScrollPositionRight:
        o.setX(r.right() - v.width());
        break;
    case ScrollPositionNone:
        scrollRectToVisible(r.toAlignedRect(), animated);
        return;
    }
    setContentOffset(o, animated);
}

// Selects from code without telling the delegate or emitting didSelectItem; tapItem() does that.
// An item off screen is just recorded and shown selected once it gets a cell.
void KTCollectionView::selectItem(const KTIndexPath& ip) {
    if (ip.row < 0 || ip.row >= numberOfItems(ip.section))
        return;
    // values() makes a copy, which is needed because deselectItem() removes from m_selected while
    // the loop runs.
    if (!m_allowsMultiple)
        for (const KTIndexPath& other : m_selected.values())
            if (other != ip)
                deselectItem(other);
    m_selected.insert(ip);
    if (auto* cell = cellForItem(ip))
        cell->setSelected(true);
}

void KTCollectionView::deselectItem(const KTIndexPath& ip) {
    m_selected.remove(ip);
    if (auto* cell = cellForItem(ip))
        cell->setSelected(false);
}

QList<KTIndexPath> KTCollectionView::indexPathsForSelectedItems() const {
    QList<KTIndexPath> out = m_selected.values();
    std::sort(out.begin(), out.end());
    return out;
}

// A second tap deselects only when multiple selection is on; otherwise it reports the selection
// again. shouldSelectItem() is asked in both cases and can stop either.
void KTCollectionView::tapItem(const KTIndexPath& ip) {
    if (!m_allowsSelection || ip.row < 0 || ip.row >= numberOfItems(ip.section))
        return;
    if (delegate() && !delegate()->shouldSelectItem(this, ip))
        return;
    if (m_allowsMultiple && m_selected.contains(ip)) {
        deselectItem(ip);
        if (delegate())
            delegate()->didDeselectItem(this, ip);
        return;
    }
    // The selection changes before the delegate and the signal report it, so listeners that read
    // it back see the new state.
    selectItem(ip);
    if (delegate())
        delegate()->didSelectItem(this, ip);
    emit didSelectItem(ip);
}
