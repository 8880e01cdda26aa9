/*
 * Shows a data source's sections in a scrolling view, with cells only for the rows in sight.
 * computeLayout() turns counts and heights into offsets; layoutVisible() compares these with the
 * visible rectangle, fetches cells for rows coming in and sends those going out to a pool, from
 * which dequeueReusableCell() hands them back. Scrolling needs layoutVisible() alone, while
 * changes of data, size or heights go through rebuild(), which starts both afresh. The selection
 * is a set of row positions, shifted when rows come or go. One row at a time can be swiped open,
 * and its row, buttons and offset are set and cleared together.
 */
#include "KTTableView.h"

#include "KTAnimator.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTTapGestureRecognizer.h"

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

namespace {

// The default swipe action: a red delete button.
class DeleteActionButton : public QAbstractButton {
public:
    explicit DeleteActionButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(KOLocalized(QStringLiteral("删除")));
        setFont(KTFont::regular(16));
    }
    // The width is also how far a row opens: panMoved() and openSwipe() take the distance from
    // this hint.
    QSize sizeHint() const override { return {80, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), isDown() ? QColor(0xD0, 0x2A, 0x22) : QColor(0xFF, 0x3B, 0x30));
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Cells of inset-grouped sections draw their own rounded card corners through this mask.
void applyCorners(KTTableViewCell* cell, bool top, bool bottom, int radius) {
    // A reused cell may still wear the mask of a first or last row, so a middle row has to clear
    // it.
    if (!top && !bottom) {
        cell->clearMask();
        return;
    }
    QPainterPath path;
    const QRectF r = cell->rect();
    // The shape is stretched past an end that stays square, which puts the round corners there
    // outside the cell: with radius 10, a first row 44 high gets a shape from 0 to 54, and its
    // lower corners only begin at 44.
    path.addRoundedRect(r.adjusted(0, top ? 0 : -radius, 0, bottom ? 0 : radius), radius, radius);
    cell->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// A self-sizing row's height: what the cell, or the layout of its content view, asks for at this
// width, and never less than its minimum height.
int measureCell(KTTableViewCell* cell, int width) {
    // Negative means no answer yet: the cell is asked first, and its content view only when the
    // cell has neither a height for width nor a layout, or gives a negative height.
    int h = -1;
    if (cell->hasHeightForWidth())
        h = cell->heightForWidth(width);
    else if (cell->layout())
        h = cell->sizeHint().height();
    if (h < 0) {
        if (QLayout* l = cell->contentView()->layout())
            h = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
        else
            h = cell->contentView()->sizeHint().height();
    }
    // A widget without a layout can have a size hint of -1; the minimum height lifts that to 0 or
    // more.
    return std::max(h, cell->minimumHeight());
}

// Climbs from the widget that was hit up to the cell, which itself is not tested, so a label
// inside a button counts as the button. A null widget, a tap on no child, is not interactive.
bool isInteractive(QWidget* w, QWidget* stop) {
    for (; w && w != stop; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return true;
    }
    return false;
}

} // namespace

KTTableView::KTTableView(Style style, QWidget* parent) : KTScrollView(parent), m_style(style) {
    setBackgroundColor(style == StylePlain ? QColor(Qt::white) : QColor(0xF2, 0xF2, 0xF7));
    if (style == StylePlain) {
        m_insetMargin = 0;
        m_cornerRadius = 0;
    }
    m_tap = new KTTapGestureRecognizer(viewport(), [this](KTGestureRecognizer* g) { onTap(g->location()); });
    // Touches still reach the controls inside cells; onTap() leaves such taps to them.
    m_tap->setCancelsTouchesInView(false);
}

KTTableView::~KTTableView() = default;

void KTTableView::setDataSource(KTTableViewDataSource* dataSource) {
    m_dataSource = dataSource;
    // A cross cast: it finds the QObject side of a data source that has one and is null otherwise.
    // dataSource() answers null whenever this object pointer is null, so callers ask through it
    // and not through m_dataSource.
    m_dataSourceObject = dynamic_cast<QObject*>(dataSource);
    if (!m_dataSourceObject)
        m_dataSourceObject = this; // not a QObject: the caller keeps it alive as long as the table
    reloadData();
}

void KTTableView::setDelegate(KTTableViewDelegate* delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    if (!m_delegateObject)
        m_delegateObject = this;
    // The data is the same, so the selection stays, unlike in setDataSource(); heights, headers
    // and footers may differ.
    rebuild();
}

KTTableViewDataSource* KTTableView::dataSource() const {
    return m_dataSourceObject ? m_dataSource : nullptr;
}
KTTableViewDelegate* KTTableView::delegate() const {
    return m_delegateObject ? m_delegate : nullptr;
}

void KTTableView::setRowHeight(double height) {
    m_rowHeight = height;
    rebuild();
}

void KTTableView::setSectionHeaderHeight(double height) {
    m_headerHeight = height;
    rebuild();
}

void KTTableView::setSectionFooterHeight(double height) {
    m_footerHeight = height;
    rebuild();
}

// Swaps the table's header or footer: the old view is deleted, the new one becomes a child of the
// content, and the rebuild makes room for it. Null just removes the old one; the view already in
// place changes nothing.
void KTTableView::replaceAccessory(QPointer<QWidget>& slot, QWidget* view) {
    if (slot == view)
        return;
    if (slot)
        slot->deleteLater();
    slot = view;
    if (view) {
        view->setParent(contentWidget());
        view->show();
    }
    rebuild();
}

void KTTableView::setTableHeaderView(QWidget* view) {
    replaceAccessory(m_tableHeader, view);
}

void KTTableView::setTableFooterView(QWidget* view) {
    replaceAccessory(m_tableFooter, view);
}

void KTTableView::setBackgroundColor(const QColor& color) {
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
    contentWidget()->setPalette(p);
    // A clear table fills nothing: a style sheet on the page would otherwise give the filling its
    // own opaque colour, and the page would paint nothing under a table taken to cover it (a
    // table still invisible while its data loads would leave the screen as it was).
    const bool fill = color.alpha() > 0;
    viewport()->setAutoFillBackground(fill);
    contentWidget()->setAutoFillBackground(fill);
}

void KTTableView::setInsetMargin(int margin) {
    m_insetMargin = margin;
    rebuild();
}

void KTTableView::setSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    contentWidget()->update();
}

void KTTableView::setSeparatorHidden(bool hidden) {
    m_separatorHidden = hidden;
    rebuild();
}

void KTTableView::registerCell(const QString& identifier, std::function<KTTableViewCell*()> factory) {
    m_factories.insert(identifier, std::move(factory));
}

// A pooled cell is preferred, then one from the registered factory; with neither the result is
// null. A pooled cell arrives hidden and stripped of its row's state by enqueue(), and
// layoutVisible() shows it again.
KTTableViewCell* KTTableView::dequeueReusableCell(const QString& identifier) {
    auto it = m_pool.find(identifier);
    if (it != m_pool.end() && !it->isEmpty()) {
        KTTableViewCell* cell = it->takeLast();
        cell->prepareForReuse();
        return cell;
    }
    auto f = m_factories.constFind(identifier);
    if (f != m_factories.constEnd() && *f) {
        KTTableViewCell* cell = (*f)();
        // enqueue() pools by identifier and deletes a cell that has none, so a factory's cell is
        // given the one it was asked for under.
        if (cell && cell->reuseIdentifier().isEmpty())
            cell->m_reuseIdentifier = identifier;
        return cell;
    }
    return nullptr;
}

int KTTableView::reusePoolSize() const {
    int n = 0;
    for (const auto& list : m_pool)
        n += int(list.size());
    return n;
}

// Counts as of the last computeLayout(), not what the data source would say now. rowTops has one
// entry more than there are rows, the end of the last one. An unknown section has 0 rows, which is
// how callers turn away a bad path.
int KTTableView::numberOfRows(int section) const {
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[section].rowTops.size()) - 1;
}

int KTTableView::cellX() const {
    return m_style == StyleInsetGrouped ? m_insetMargin : 0;
}

int KTTableView::cellWidth() const {
    return std::max(0, viewport()->width() - 2 * cellX());
}

// The delegate is asked first, -1 meaning that it leaves the choice to m_rowHeight.
// AutomaticDimension or another negative height makes the row size itself: its measured height
// once there is one, the estimate until then.
int KTTableView::rowHeightFor(const KTIndexPath& ip) {
    double h = delegate() ? delegate()->heightForRow(this, ip) : -1;
    if (h == -1)
        h = m_rowHeight;
    if (h == AutomaticDimension || h < 0) {
        auto it = m_measured.constFind(ip);
        return it != m_measured.constEnd() ? *it : qRound(std::max(1.0, m_estimatedRowHeight));
    }
    return qRound(h);
}

// Asks for every count and height anew and places everything from the top down in content
// coordinates. It touches no cells, so layoutVisible() has to follow before the new offsets show.
void KTTableView::computeLayout() {
    m_sections.clear();
    KTTableViewDataSource* ds = dataSource();
    KTTableViewDelegate* dg = delegate();
    int y = 0;
    if (m_tableHeader) {
        // A view that has been given a size, by the caller or by an earlier pass here, keeps its
        // height; one never sized takes its size hint's.
        const int h = m_tableHeader->testAttribute(Qt::WA_Resized) ? m_tableHeader->height()
                                                                   : m_tableHeader->sizeHint().height();
        m_tableHeader->setGeometry(0, 0, viewport()->width(), std::max(0, h));
        y += std::max(0, h);
    }
    const int sections = ds ? std::max(0, ds->numberOfSections(this)) : 0;
    m_sections.resize(sections);
    const bool grouped = m_style != StylePlain;
    for (int s = 0; s < sections; ++s) {
        Section& sec = m_sections[s];
        // The delegate's height counts unless negative, then the table's own unless negative, then
        // the style's default of 18 or 0. A height of 0 is thus an answer and means no header.
        double hh = dg ? dg->heightForHeader(this, s) : -1;
        if (hh < 0)
            hh = m_headerHeight >= 0 ? m_headerHeight : (grouped ? 18 : 0);
        double fh = dg ? dg->heightForFooter(this, s) : -1;
        if (fh < 0)
            fh = m_footerHeight >= 0 ? m_footerHeight : (grouped ? 18 : 0);
        sec.headerTop = y;
        sec.headerHeight = qRound(hh);
        y += sec.headerHeight;
        sec.rowsTop = y;
        const int rows = std::max(0, ds->numberOfRows(this, s));
        // The tops are relative to rowsTop and end with the total: rows of 44, 60 and 44 give 0,
        // 44, 104, 148, so a row's height is the next entry less its own, the last row's too.
        sec.rowTops.resize(size_t(rows) + 1);
        int ry = 0;
        for (int r = 0; r < rows; ++r) {
            sec.rowTops[size_t(r)] = ry;
            ry += rowHeightFor({s, r});
        }
        sec.rowTops[size_t(rows)] = ry;
        y += ry;
        sec.footerTop = y;
        sec.footerHeight = qRound(fh);
        y += sec.footerHeight;
        sec.bottom = y;
    }
    if (m_tableFooter) {
        const int h = m_tableFooter->testAttribute(Qt::WA_Resized) ? m_tableFooter->height()
                                                                   : m_tableFooter->sizeHint().height();
        m_tableFooter->setGeometry(0, y, viewport()->width(), std::max(0, h));
        y += std::max(0, h);
    }
    m_contentHeight = y;
    // The content is as wide as the viewport, and at least 1 high even when there is nothing to
    // show.
    setContentSize(QSize(viewport()->width(), std::max(y, 1)));
}

// In content coordinates, whether or not the row has a cell. A path outside the layout gives a
// null rectangle, which scrollToRow() tests for.
QRect KTTableView::rectForRow(const KTIndexPath& ip) const {
    if (ip.section < 0 || ip.section >= int(m_sections.size()) || ip.row < 0 ||
        ip.row >= numberOfRows(ip.section))
        return {};
    const Section& sec = m_sections[ip.section];
    const int top = sec.rowsTop + sec.rowTops[size_t(ip.row)];
    return QRect(cellX(), top, cellWidth(), sec.rowTops[size_t(ip.row) + 1] - sec.rowTops[size_t(ip.row)]);
}

QRect KTTableView::rectForHeader(int section) const {
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section& sec = m_sections[section];
    return QRect(0, sec.headerTop, viewport()->width(), sec.headerHeight);
}

QRect KTTableView::rectForFooter(int section) const {
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section& sec = m_sections[section];
    return QRect(0, sec.footerTop, viewport()->width(), sec.footerHeight);
}

KTIndexPath KTTableView::indexPathForRowAt(const QPoint& p) const {
    // The margins beside inset cards belong to no row.
    if (p.x() < cellX() || p.x() >= cellX() + cellWidth())
        return {-1, -1};
    // Section bottoms never decrease from one section to the next, so a binary search finds the
    // first one that ends below the point.
    auto sit = std::upper_bound(m_sections.begin(), m_sections.end(), p.y(),
                                [](int y, const Section& s) { return y < s.bottom; });
    if (sit == m_sections.end())
        return {-1, -1};
    const int y = p.y() - sit->rowsTop;
    const int rows = int(sit->rowTops.size()) - 1;
    // Above the rows lies a header, below them the section's footer.
    if (y < 0 || y >= sit->rowTops[size_t(rows)])
        return {-1, -1};
    // The first top beyond y belongs to the row after the one hit. With tops 0, 44, 104, 148, a y
    // of 50 finds 104 at index 2, hence row 1; a y of exactly 44 gives row 1 too. The end entry is
    // left out of the search, so the last row is found by running off the end.
    auto rit = std::upper_bound(sit->rowTops.begin(), sit->rowTops.begin() + rows, y);
    return {int(sit - m_sections.begin()), int(rit - sit->rowTops.begin()) - 1};
}

// Null for a row that is out of sight, so callers must test it.
KTTableViewCell* KTTableView::cellForRow(const KTIndexPath& ip) const {
    return m_visible.value(ip, nullptr);
}

// In row order, top to bottom. The cell of a row swiped open is kept even when scrolled away and
// is then listed as well.
QList<KTTableViewCell*> KTTableView::visibleCells() const {
    QList<KTIndexPath> keys = m_visible.keys();
    std::sort(keys.begin(), keys.end());
    QList<KTTableViewCell*> out;
    for (const auto& k : keys)
        out.append(m_visible.value(k));
    return out;
}

QList<KTIndexPath> KTTableView::indexPathsForVisibleRows() const {
    QList<KTIndexPath> keys = m_visible.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

void KTTableView::reloadData() {
    // A reload asked for by the data source or delegate during layoutVisible() is dropped: the
    // loops there hold references into m_sections, which a rebuild would clear.
    if (m_inLayout)
        return;
    // After a reload a row number may stand for other data: a selection kept by number would
    // mark rows the user never chose. Callers that keep choices put them back by their data.
    m_selected.clear();
    rebuild();
}

namespace {
// A header or footer the table lets go of is hidden at once: it is deleted only when the event
// loop comes round, and until then it would still be drawn under or over the one that replaces it.
void retire(QWidget* view) {
    view->hide();
    view->deleteLater();
}
} // namespace

void KTTableView::rebuild() {
    if (m_inLayout)
        return;
    // Must come before the cells are pooled: the buttons are a child of the open row's cell and
    // would travel with it to another row.
    closeSwipe(false);
    // The row with the keyboard's focus keeps it across the rebuild: a row chosen with Return
    // often reloads its list (a tick moves), and the next Tab goes on from that row.
    // A control of the row (its switch) keeps it as the same control of the row's new cell.
    QWidget* focus = window()->focusWidget();
    KTIndexPath focusedRow{-1, -1};
    QList<int> focusedPart;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        if (focus && (focus == it.value() || it.value()->isAncestorOf(focus))) {
            // The focus is noted as a row and a route inside its cell, not as a widget, for the
            // widget may serve another row after the rebuild.
            focusedRow = it.key();
            focusedPart = it.value()->routeTo(focus);
        }
    // Pooled before the new layout asks for cells, so that the same ones can be used again.
    for (KTTableViewCell* cell : std::as_const(m_visible))
        enqueue(cell);
    m_visible.clear();
    for (const auto& h : std::as_const(m_headers))
        if (h)
            retire(h);
    for (const auto& f : std::as_const(m_footers))
        if (f)
            retire(f);
    m_headers.clear();
    m_footers.clear();
    // Measured heights are tied to the old data and width, so self-sized rows start from the
    // estimate again.
    m_measured.clear();
    computeLayout();
    // Rows that no longer exist cannot stay selected.
    m_selected.removeIf([this](const KTIndexPath& ip) { return ip.row >= numberOfRows(ip.section); });
    layoutVisible();
    // Null when no row had the focus or when that row is no longer in sight; the focus is then
    // left as it is.
    if (KTTableViewCell* cell = m_visible.value(focusedRow)) {
        // The new cell may lack that control, or have it hidden or out of the Tab order; the focus
        // then goes to the cell itself if Tab can reach it.
        QWidget* part = cell->partAt(focusedPart);
        if (part && part->isVisible() && part->focusPolicy() & Qt::TabFocus)
            part->setFocus(Qt::OtherFocusReason);
        else if (cell->focusPolicy() & Qt::TabFocus)
            cell->setFocus(Qt::OtherFocusReason);
    }
}

// Only these rows lose their cell and measured height; layoutVisible() then asks the data source
// again for those in sight, and the other cells stay.
void KTTableView::reloadRows(const QList<KTIndexPath>& rows) {
    for (const KTIndexPath& ip : rows) {
        if (KTTableViewCell* cell = m_visible.take(ip))
            enqueue(cell);
        m_measured.remove(ip);
    }
    layoutVisible();
}

// Deleted rows are numbered as before the change, inserted rows as after it. Deleting 1 and 3
// moves a selected row 5 to 3. Inserting at 1 and 3 moves row 2 to 4: 1 pushes it to 3, and 3
// pushes that on. This running count is why the rows are sorted first.
void KTTableView::shiftSelectionAfterChange(const QList<KTIndexPath>& rows, int delta) {
    QList<KTIndexPath> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // A deleted row leaves the selection first, or its mark would pass to the row that takes its
    // place.
    if (delta < 0)
        for (const auto& ip : sorted)
            m_selected.remove(ip);
    // Collected in a second set, since a moved path may equal one that has yet to move.
    QSet<KTIndexPath> moved;
    for (KTIndexPath ip : std::as_const(m_selected)) {
        int shift = 0;
        for (const auto& changed : sorted)
            if (changed.section == ip.section &&
                (delta < 0 ? changed.row < ip.row : changed.row <= ip.row + shift))
                shift += delta;
        ip.row += shift;
        moved.insert(ip);
    }
    m_selected = moved;
}

void KTTableView::deleteRows(const QList<KTIndexPath>& rows, bool) {
    // Before the rebuild, which drops selected rows past the new end: with row 4 of 5 selected and
    // row 0 deleted, row 4 would be lost instead of becoming row 3. The data source must already
    // have made the change, as the rebuild takes its counts.
    shiftSelectionAfterChange(rows, -1);
    // Kept across the rebuild so that the list does not jump; the final layout fills in the rows
    // at the restored place.
    const QPointF offset = contentOffset();
    rebuild();
    setContentOffset(offset);
    layoutVisible();
}

void KTTableView::deleteSections(const QList<int>& sections, bool) {
    QSet<KTIndexPath> moved;
    for (KTIndexPath ip : std::as_const(m_selected)) {
        if (sections.contains(ip.section))
            continue;
        // A set, so that a section listed twice counts once: deleting 1, 1 and 3 moves a selection
        // in section 4 to section 2.
        QSet<int> below;
        for (int gone : sections)
            if (gone < ip.section)
                below.insert(gone);
        ip.section -= int(below.size());
        moved.insert(ip);
    }
    m_selected = moved;
    const QPointF offset = contentOffset();
    rebuild();
    setContentOffset(offset);
    layoutVisible();
}

void KTTableView::insertRows(const QList<KTIndexPath>& rows, bool) {
    // The new rows are numbered by where they stand after the insertion.
    shiftSelectionAfterChange(rows, +1);
    const QPointF offset = contentOffset();
    rebuild();
    setContentOffset(offset);
    layoutVisible();
}

// Takes a cell out of use and strips what belonged to its row. The caller has to remove it from
// m_visible, or one cell would serve two rows.
void KTTableView::enqueue(KTTableViewCell* cell) {
    if (!cell)
        return;
    cell->hide();
    cell->m_indexPath = {-1, -1};
    cell->setSelected(false);
    cell->setHighlighted(false);
    cell->setSwipeOffset(0);
    // The cell comes back for another row: hidden was the last row's choice, not the next one's.
    cell->m_rowHidden = false;
    // Without an identifier no dequeue could find the cell again. It is deleted later and not at
    // once, as one of its own events may still be running.
    if (cell->reuseIdentifier().isEmpty()) {
        cell->deleteLater();
        return;
    }
    m_pool[cell->reuseIdentifier()].append(cell);
}

void KTTableView::configureCellLook(KTTableViewCell* cell, const KTIndexPath& ip) {
    const int rows = numberOfRows(ip.section);
    // The mask is cut from the cell's present size, so the geometry must be set before this call.
    if (m_style == StyleInsetGrouped)
        applyCorners(cell, ip.row == 0, ip.row == rows - 1, m_cornerRadius);
    // The last row of a section has no line below it: of three rows, 0 and 1 have one.
    cell->setProperty("kt_separator", !m_separatorHidden && ip.row < rows - 1);
    cell->setProperty("kt_separatorInset", m_separatorInset);
    cell->setProperty("kt_separatorColor", m_separatorColor);
}

void KTTableView::contentOffsetChanged() {
    layoutVisible();
}

void KTTableView::resizeEvent(QResizeEvent* event) {
    // The base class goes first so that the viewport has its new size. A new width changes how
    // high self-sized rows are, hence a full rebuild and not just a new choice of visible rows.
    KTScrollView::resizeEvent(event);
    const QPointF offset = contentOffset();
    rebuild();
    setContentOffset(offset);
}

void KTTableView::layoutVisible() {
    // Setting the offset below can lead back here through contentOffsetChanged(), as can a
    // delegate's callback; the flag ends such a nested call.
    if (m_inLayout || !dataSource())
        return;
    m_inLayout = true;
    // A row whose self-sized height differs from its estimate moves every row below it: lay out
    // again until the rows in sight are all measured (twice is the usual worst case).
    for (int pass = 0; pass < 4; ++pass) {
        const QRectF visible = visibleRect();
        // Rounded outwards, so that a row showing by a fraction of a pixel gets a cell.
        const int top = int(std::floor(visible.top()));
        const int bottom = int(std::ceil(visible.bottom()));
        QSet<KTIndexPath> wanted;
        for (int s = 0; s < int(m_sections.size()); ++s) {
            const Section& sec = m_sections[size_t(s)];
            if (sec.bottom <= top || sec.headerTop >= bottom)
                continue;
            const int rows = int(sec.rowTops.size()) - 1;
            const int from = top - sec.rowsTop;
            const int to = bottom - sec.rowsTop;
            // Finds the row at the upper edge without walking the whole section. With tops 0, 44,
            // 104, 148 and a view from 50 to 120, the search lands on row 1, and the loop takes
            // rows 1 and 2. A view that begins above the rows gives -1, raised to 0.
            auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.begin() + rows, from);
            int r = std::max(0, int(first - sec.rowTops.begin()) - 1);
            for (; r < rows && sec.rowTops[size_t(r)] < to; ++r)
                if (sec.rowTops[size_t(r) + 1] > from)
                    wanted.insert({s, r});
        }
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            // The row swiped open keeps its cell out of sight too, because the cell carries the
            // buttons.
            if (!wanted.contains(it.key()) && it.key() != m_swipeRow) {
                enqueue(it.value());
                it = m_visible.erase(it);
            } else {
                ++it;
            }
        }
        bool remeasure = false;
        for (const KTIndexPath& ip : std::as_const(wanted)) {
            KTTableViewCell* cell = m_visible.value(ip, nullptr);
            const bool fresh = !cell;
            if (fresh) {
                cell = dataSource()->cellForRow(this, ip);
                // A data source that returns null gets a blank cell, so every wanted row has one.
                if (!cell)
                    cell = new KTTableViewCell;
                cell->m_indexPath = ip;
                if (cell->parentWidget() != contentWidget())
                    cell->setParent(contentWidget());
                m_visible.insert(ip, cell);
                // The same choice as in rowHeightFor(); the two must agree, or a row would be
                // measured and its height not used.
                const double wantedHeight = delegate() ? delegate()->heightForRow(this, ip) : -1;
                const double h = wantedHeight == -1 ? m_rowHeight : wantedHeight;
                if ((h == AutomaticDimension || h < 0) && !m_measured.contains(ip)) {
                    // Given its final width first, since wrapped text is as high as its width
                    // makes it.
                    cell->resize(cellWidth(), cell->height());
                    const int measured = measureCell(cell, cellWidth());
                    m_measured.insert(ip, std::max(1, measured));
                    // Another pass is needed only when the height differs from the estimate the
                    // rows were placed with: 60 instead of 44 pushes everything below down by 16,
                    // perhaps some rows out of sight.
                    remeasure =
                        remeasure || std::max(1, measured) != qRound(std::max(1.0, m_estimatedRowHeight));
                }
            }
            // Done for cells already in place as well, as an earlier pass may have moved their
            // rows.
            cell->setGeometry(rectForRow(ip));
            configureCellLook(cell, ip);
            cell->setEditing(m_editing);
            cell->setSelected(m_selected.contains(ip));
            if (fresh) {
                // Pooled cells are hidden, so a new arrival has to be shown, unless its row was
                // marked hidden while the cell was being set up.
                cell->setVisible(!cell->isRowHidden());
                if (delegate())
                    delegate()->willDisplayCell(this, cell, ip);
            }
        }
        if (!remeasure)
            break;
        // The new content size may disturb the offset, so it is put back when it has changed.
        const QPointF offset = contentOffset();
        computeLayout();
        if (contentOffset() != offset)
            setContentOffset(offset);
    }
    // Headers come last, when the row offsets have settled.
    layoutHeaders(visibleRect().toAlignedRect());
    m_inLayout = false;
}

// Asks the delegate for a header when its section comes into sight and for a footer when the
// footer itself does, keeps them while they stay, and lets them go afterwards.
void KTTableView::layoutHeaders(const QRect& visible) {
    KTTableViewDelegate* dg = delegate();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[size_t(s)];
        const bool sectionVisible = sec.bottom > visible.top() && sec.headerTop < visible.bottom();
        // Header.
        QPointer<QWidget>& header = m_headers[s];
        if (sectionVisible && sec.headerHeight > 0) {
            if (!header && dg) {
                header = dg->viewForHeader(this, s);
                if (header) {
                    header->setParent(contentWidget());
                    header->show();
                }
            }
            if (header) {
                // For a header 30 high at 100 and a footer at 400, a view scrolled to 250 has the
                // header at 250; at 390 it stops at 370, the last place above the footer, and so
                // slides out with its section. Without rows both limits are 100 and it stays put.
                int y = sec.headerTop;
                // Plain lists keep the header of the section at the top in sight, pushed away by
                // the next section.
                if (m_style == StylePlain)
                    y = std::clamp(visible.top(), sec.headerTop,
                                   std::max(sec.headerTop, sec.footerTop - sec.headerHeight));
                header->setGeometry(0, y, viewport()->width(), sec.headerHeight);
                // Cells added since would otherwise cover a pinned header.
                header->raise();
            }
        } else if (header) {
            retire(header);
            // Cleared by hand: the guarded pointer turns null only at the delayed deletion, and
            // until then the section would seem to have its header still.
            header = nullptr;
        }
        // Looking the section up made an entry for it; empty ones are removed again.
        if (!header)
            m_headers.remove(s);
        // Footer.
        QPointer<QWidget>& footer = m_footers[s];
        // Footers are not pinned, so one is wanted only while its own place is in sight, whereas a
        // header is wanted with any part of its section.
        const bool footerVisible =
            sec.footerHeight > 0 && sec.bottom > visible.top() && sec.footerTop < visible.bottom();
        if (footerVisible) {
            if (!footer && dg) {
                footer = dg->viewForFooter(this, s);
                if (footer) {
                    footer->setParent(contentWidget());
                    footer->show();
                }
            }
            if (footer)
                footer->setGeometry(rectForFooter(s));
        } else if (footer) {
            retire(footer);
            footer = nullptr;
        }
        if (!footer)
            m_footers.remove(s);
    }
}

void KTTableView::scrollToRow(const KTIndexPath& ip, ScrollPosition position, bool animated) {
    const QRect r = rectForRow(ip);
    if (r.isNull())
        return;
    const int h = viewport()->height();
    double y = contentOffset().y();
    switch (position) {
    case ScrollPositionTop:
        y = r.top();
        // Plain lists: the row should not hide under its pinned header.
        if (m_style == StylePlain)
            y -= m_sections[size_t(ip.section)].headerHeight;
        break;
    case ScrollPositionMiddle:
        y = r.center().y() - h / 2.0;
        break;
    case ScrollPositionBottom:
        // QRect::bottom() is the last pixel inside, hence the 1: a row from 500 to 560 has a
        // bottom of 559, and in a view 400 high the offset becomes 160.
        y = r.bottom() + 1 - h;
        break;
    case ScrollPositionNone:
        scrollRectToVisible(r, animated);
        return;
    }
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// Selection by the program: neither the delegate nor a signal tells of it, as tapRow() does for
// the user's. A position of ScrollPositionNone leaves the list where it is.
void KTTableView::selectRow(const KTIndexPath& ip, bool animated, ScrollPosition position) {
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return;
    const bool multiple = m_editing ? m_allowsMultipleEditing : m_allowsMultiple;
    if (!multiple) {
        // values() is a copy, which matters because deselectRow() changes the set during the loop.
        for (const KTIndexPath& other : m_selected.values())
            if (other != ip)
                deselectRow(other, animated);
    }
    m_selected.insert(ip);
    if (KTTableViewCell* cell = cellForRow(ip))
        cell->setSelected(true, animated);
    if (position != ScrollPositionNone)
        scrollToRow(ip, position, animated);
}

void KTTableView::deselectRow(const KTIndexPath& ip, bool animated) {
    m_selected.remove(ip);
    if (KTTableViewCell* cell = cellForRow(ip))
        cell->setSelected(false, animated);
}

// The topmost selected row, not the one chosen last; {-1, -1} when there is none.
KTIndexPath KTTableView::indexPathForSelectedRow() const {
    const auto all = indexPathsForSelectedRows();
    return all.isEmpty() ? KTIndexPath{-1, -1} : all.first();
}

QList<KTIndexPath> KTTableView::indexPathsForSelectedRows() const {
    QList<KTIndexPath> out = m_selected.values();
    std::sort(out.begin(), out.end());
    return out;
}

void KTTableView::tapRow(const KTIndexPath& ip) {
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return;
    const bool multiple = m_editing ? m_allowsMultipleEditing : m_allowsMultiple;
    // The general switch for selection counts only outside editing.
    if (!m_editing && !m_allowsSelection)
        return;
    if (delegate() && !delegate()->shouldSelectRow(this, ip))
        return;
    // With multiple selection a second tap takes the choice back; with single selection it selects
    // the row again and reports it again.
    if (multiple && m_selected.contains(ip)) {
        deselectRow(ip);
        if (delegate())
            delegate()->didDeselectRow(this, ip);
        emit didDeselectRow(ip);
        return;
    }
    selectRow(ip);
    if (delegate())
        delegate()->didSelectRow(this, ip);
    emit didSelectRow(ip);
}

void KTTableView::onTap(const QPointF& viewportPoint) {
    const QPoint contentPoint = (viewportPoint + contentOffset()).toPoint();
    if (m_swipeRow.isValid()) {
        // A tap on the revealed buttons is theirs; anywhere else it closes the row.
        if (m_swipeActions) {
            const QRect actions(m_swipeActions->mapTo(contentWidget(), QPoint(0, 0)), m_swipeActions->size());
            if (actions.contains(contentPoint))
                return;
        }
        // This tap is used up by closing the row and selects nothing.
        closeSwipe(true);
        return;
    }
    const KTIndexPath ip = indexPathForRowAt(contentPoint);
    if (!ip.isValid())
        return;
    // A cell that someone took out of the list is no longer under the tap: mapping into it would
    // walk a parent chain that never reaches the content.
    KTTableViewCell* cell = cellForRow(ip);
    if (cell && contentWidget()->isAncestorOf(cell)) {
        QWidget* hit = cell->childAt(cell->mapFrom(contentWidget(), contentPoint));
        // A tap on a button or text field in the cell belongs to that control and does not select
        // the row.
        if (isInteractive(hit, cell))
            return;
    }
    tapRow(ip);
}

void KTTableView::setEditing(bool editing, bool) {
    if (m_editing == editing)
        return;
    closeSwipe(false);
    m_editing = editing;
    // Editing has its own rule for multiple selection, so choices do not carry over from one mode
    // to the other. Rows out of sight take the new state when layoutVisible() brings them in.
    m_selected.clear();
    for (KTTableViewCell* cell : std::as_const(m_visible)) {
        cell->setEditing(editing);
        cell->setSelected(false);
    }
}

// Decides who gets a drag: true scrolls the list, false leaves it to panMoved(). It also claims
// the row, as m_swipeRow is set here before the first move arrives. A drag of (-12, 5) on an
// editable row starts a swipe; (-5, -5) is a tie and scrolls.
bool KTTableView::shouldScrollForPan(const QPointF& delta, const QPointF& start) {
    if (std::abs(delta.x()) <= std::abs(delta.y()) || m_editing)
        return true;
    const KTIndexPath ip = indexPathForRowAt((start + contentOffset()).toPoint());
    if (m_swipeRow.isValid())
        return false; // a horizontal drag moves or closes the open row
    if (delta.x() >= 0 || !ip.isValid() || !dataSource() || !dataSource()->canEditRow(this, ip))
        return true;
    m_swipeRow = ip;
    return false;
}

void KTTableView::panMoved(const QPointF& translation, int state) {
    if (!m_swipeRow.isValid())
        return;
    KTTableViewCell* cell = cellForRow(m_swipeRow);
    if (!cell) {
        closeSwipe(false);
        return;
    }
    // Made at the first move and kept until the row closes, so the delegate is asked once for each
    // opening.
    if (!m_swipeActions) {
        QWidget* actions = delegate() ? delegate()->trailingSwipeActionsView(this, m_swipeRow) : nullptr;
        if (!actions) {
            auto* del = new DeleteActionButton;
            // A copy, because closeSwipe() resets m_swipeRow before the deletion is passed on.
            const KTIndexPath row = m_swipeRow;
            connect(del, &QAbstractButton::clicked, this, [this, row] {
                closeSwipe(false);
                if (dataSource())
                    dataSource()->commitDelete(this, row);
            });
            actions = del;
        }
        actions->setParent(cell);
        actions->show();
        m_swipeActions = actions;
    }
    const double width = std::max(1, m_swipeActions->sizeHint().width());
    switch (KTGestureRecognizer::State(state)) {
    case KTGestureRecognizer::StateBegan:
        // A drag on a row already open goes on from where it stands and not from 0.
        m_swipeStart = m_swipeOffset;
        [[fallthrough]];
    case KTGestureRecognizer::StateChanged:
        // Leftward movement is negative, so subtracting it opens the row. With buttons 80 wide, a
        // drag of -50 gives 50, and the pull ends at 100; on release, more than 40 opens the row
        // to 80 and anything less closes it.
        setSwipeOffset(std::clamp(m_swipeStart - translation.x(), 0.0, width * 1.25), false);
        break;
    case KTGestureRecognizer::StateEnded:
        if (m_swipeOffset > width / 2)
            setSwipeOffset(width, true);
        else
            closeSwipe(true);
        break;
    default:
        closeSwipe(true);
        break;
    }
}

void KTTableView::setSwipeOffset(double offset, bool animated) {
    KTTableViewCell* cell = cellForRow(m_swipeRow);
    if (!cell)
        return;
    // An animation may outlast the cell, so its steps hold a guarded pointer and not the cell
    // itself.
    QPointer<KTTableViewCell> c(cell);
    auto apply = [this, c](double v) {
        m_swipeOffset = v;
        if (!c)
            return;
        c->setSwipeOffset(v);
        if (m_swipeActions) {
            const int w = m_swipeActions->sizeHint().width();
            // The buttons enter from the cell's right edge. Being 80 wide, at an offset of 30 they
            // start 30 before the edge with 50 still beyond it; pulled to 100 they widen to 100,
            // so no gap opens.
            m_swipeActions->setGeometry(c->width() - qRound(v), 0, std::max(w, qRound(v)), c->height());
            m_swipeActions->raise();
        }
    };
    if (animated)
        KTAnimator::value(this, "swipe", m_swipeOffset, offset, 250, KTTiming::easeOut(), apply);
    else
        apply(offset);
}

void KTTableView::openSwipe(const KTIndexPath& ip, bool animated) {
    // There is state for one open row only, so any other is closed at once, without animation.
    closeSwipe(false);
    if (!cellForRow(ip) || !dataSource() || !dataSource()->canEditRow(this, ip))
        return;
    m_swipeRow = ip;
    // A drag that begins without moving makes the buttons and notes the starting offset; the row
    // is then opened from there.
    panMoved({}, KTGestureRecognizer::StateBegan);
    if (m_swipeActions)
        setSwipeOffset(m_swipeActions->sizeHint().width(), animated);
}

void KTTableView::closeSwipe(bool animated) {
    if (!m_swipeRow.isValid())
        return;
    QPointer<QWidget> actions = m_swipeActions;
    const KTIndexPath row = m_swipeRow;
    // May run after the animation, when another row might be open. It therefore works on its own
    // copies of the buttons and row, and resets the shared fields only while they still belong to
    // this row.
    auto finish = [this, actions, row](bool) {
        if (actions)
            actions->deleteLater();
        if (KTTableViewCell* cell = cellForRow(row))
            cell->setSwipeOffset(0);
        if (m_swipeRow == row) {
            m_swipeRow = {-1, -1};
            m_swipeActions = nullptr;
            m_swipeOffset = 0;
        }
    };
    if (animated && cellForRow(row)) {
        QPointer<KTTableViewCell> c(cellForRow(row));
        KTAnimator::value(
            this, "swipe", m_swipeOffset, 0, 200, KTTiming::easeOut(),
            [this, c](double v) {
                m_swipeOffset = v;
                if (c)
                    c->setSwipeOffset(v);
                if (m_swipeActions && c)
                    m_swipeActions->setGeometry(c->width() - qRound(v), 0, m_swipeActions->width(),
                                                c->height());
            },
            finish);
    } else {
        // The running animation is stopped first, or its next step would set an offset again after
        // the reset.
        KTAnimator::stopAll(this, "swipe");
        finish(true);
    }
}
