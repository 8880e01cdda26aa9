#pragma once

#include "KTIndexPath.h"
#include "KTScrollView.h"
#include "KTTableViewCell.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <vector>

class KTTableView;
class KTTapGestureRecognizer;

// What the table shows. Not owned by the table.
class KTTableViewDataSource {
public:
    virtual ~KTTableViewDataSource() = default;
    virtual int numberOfSections(KTTableView*) { return 1; }
    virtual int numberOfRows(KTTableView* table, int section) = 0;
    // Usually: table->dequeueReusableCell(identifier), then configure it for the row.
    virtual KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) = 0;
    // Rows that can be swiped to delete (or to the delegate's own actions).
    virtual bool canEditRow(KTTableView*, const KTIndexPath&) { return false; }
    // The default swipe button was tapped: remove the row's data, then call deleteRows().
    virtual void commitDelete(KTTableView*, const KTIndexPath&) {}
};

// How the table looks and what a tap does. Not owned by the table. Heights below 0 mean "the
// table's default"; KTTableView::AutomaticDimension asks the cell (self-sizing).
class KTTableViewDelegate {
public:
    virtual ~KTTableViewDelegate() = default;
    virtual double heightForRow(KTTableView*, const KTIndexPath&) { return -1; }
    virtual double heightForHeader(KTTableView*, int /*section*/) { return -1; }
    virtual double heightForFooter(KTTableView*, int /*section*/) { return -1; }
    // A new widget each time (the table deletes it when it scrolls away).
    virtual QWidget* viewForHeader(KTTableView*, int /*section*/) { return nullptr; }
    virtual QWidget* viewForFooter(KTTableView*, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(KTTableView*, KTTableViewCell*, const KTIndexPath&) {}
    virtual bool shouldSelectRow(KTTableView*, const KTIndexPath&) { return true; }
    virtual void didSelectRow(KTTableView*, const KTIndexPath&) {}
    virtual void didDeselectRow(KTTableView*, const KTIndexPath&) {}
    // The app's own buttons shown behind a row swiped left (the table owns the widget); nullptr
    // shows the default delete button, which calls the data source's commitDelete().
    virtual QWidget* trailingSwipeActionsView(KTTableView*, const KTIndexPath&) { return nullptr; }
};

// A list of sections and rows on a kinetic scroll view. Only the rows in sight have cell
// widgets; cells leaving the screen go to a pool per reuse identifier and come back through
// dequeueReusableCell(). Plain style pins the header of the section at the top; inset-grouped
// style rounds each section into a card inset from the sides.
class KTTableView : public KTScrollView {
    Q_OBJECT
public:
    enum Style : int { StylePlain = 0, StyleGrouped = 1, StyleInsetGrouped = 2 };
    enum ScrollPosition : int {
        ScrollPositionNone = 0,
        ScrollPositionTop = 1,
        ScrollPositionMiddle = 2,
        ScrollPositionBottom = 3
    };
    static constexpr double AutomaticDimension = -2;

    explicit KTTableView(Style style = StylePlain, QWidget* parent = nullptr);
    ~KTTableView() override;

    Style style() const { return m_style; }
    void setDataSource(KTTableViewDataSource* dataSource);
    void setDelegate(KTTableViewDelegate* delegate);
    KTTableViewDataSource* dataSource() const;
    KTTableViewDelegate* delegate() const;

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(double height) { m_estimatedRowHeight = height; }
    double sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_footerHeight; }
    void setSectionFooterHeight(double height);
    // Widgets above the first and below the last section (owned by the table).
    void setTableHeaderView(QWidget* view);
    QWidget* tableHeaderView() const { return m_tableHeader; }
    void setTableFooterView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooter; }
    void setBackgroundColor(const QColor& color);
    // The margin of inset-grouped cards and their corner radius.
    int insetMargin() const { return m_insetMargin; }
    void setInsetMargin(int margin);
    void setSeparatorColor(const QColor& color);
    void setSeparatorInset(int left) { m_separatorInset = left; }
    void setSeparatorHidden(bool hidden);

    // Reuse.
    void registerCell(const QString& identifier, std::function<KTTableViewCell*()> factory);
    // A pooled cell for the identifier, or a new one from its registered factory, or nullptr.
    KTTableViewCell* dequeueReusableCell(const QString& identifier);

    // Shows the data source anew and clears the selection. A new size or look keeps it.
    void reloadData();
    void reloadRows(const QList<KTIndexPath>& rows);
    // After the data source removed / added these rows' data; the rows in sight update at once.
    void deleteRows(const QList<KTIndexPath>& rows, bool animated = true);
    void insertRows(const QList<KTIndexPath>& rows, bool animated = true);
    // After the data source removed these sections' data; selections of the remaining rows move
    // with them, those of the removed sections go.
    void deleteSections(const QList<int>& sections, bool animated = true);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    QRect rectForRow(const KTIndexPath& indexPath) const;
    QRect rectForHeader(int section) const;
    QRect rectForFooter(int section) const;
    // The row at a point of the content (invalid index path when none).
    KTIndexPath indexPathForRowAt(const QPoint& contentPoint) const;
    // The cell showing that row, nullptr when it is not in sight.
    KTTableViewCell* cellForRow(const KTIndexPath& indexPath) const;
    QList<KTTableViewCell*> visibleCells() const;
    QList<KTIndexPath> indexPathsForVisibleRows() const;
    void scrollToRow(const KTIndexPath& indexPath, ScrollPosition position, bool animated);

    // Selection.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultiple = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) { m_allowsMultipleEditing = allows; }
    void selectRow(const KTIndexPath& indexPath, bool animated = false,
                   ScrollPosition position = ScrollPositionNone);
    void deselectRow(const KTIndexPath& indexPath, bool animated = false);
    KTIndexPath indexPathForSelectedRow() const;
    QList<KTIndexPath> indexPathsForSelectedRows() const;
    // What a tap on the row does (selection rules and the delegate); tests and keyboard use it.
    void tapRow(const KTIndexPath& indexPath);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);

    // Swipe actions.
    KTIndexPath swipedRow() const { return m_swipeRow; }
    void openSwipe(const KTIndexPath& indexPath, bool animated = true);
    void closeSwipe(bool animated = true);

    // Figures for tests and benchmarks: cells ever built by factories and pooled cells.
    int reusePoolSize() const;

signals:
    void didSelectRow(const KTIndexPath& indexPath);
    void didDeselectRow(const KTIndexPath& indexPath);

protected:
    void contentOffsetChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    bool shouldScrollForPan(const QPointF& delta, const QPointF& start) override;
    void panMoved(const QPointF& translation, int state) override;

private:
    struct Section {
        int headerTop = 0;
        int headerHeight = 0;
        int rowsTop = 0;
        std::vector<int> rowTops; // relative to rowsTop; one extra entry at the end (total)
        int footerTop = 0;
        int footerHeight = 0;
        int bottom = 0;
    };
    void replaceAccessory(QPointer<QWidget>& slot, QWidget* view);
    // Lays the rows out anew for the same data (a new size or look): the selection stays.
    void rebuild();
    void computeLayout();
    int rowHeightFor(const KTIndexPath& ip);
    int cellX() const;
    int cellWidth() const;
    void layoutVisible();
    void enqueue(KTTableViewCell* cell);
    void configureCellLook(KTTableViewCell* cell, const KTIndexPath& ip);
    void layoutHeaders(const QRect& visible);
    void shiftSelectionAfterChange(const QList<KTIndexPath>& rows, int delta);
    void setSwipeOffset(double offset, bool animated);
    void onTap(const QPointF& viewportPoint);

    Style m_style;
    KTTableViewDataSource* m_dataSource = nullptr;
    QPointer<QObject> m_dataSourceObject;
    KTTableViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    double m_rowHeight = 44;
    double m_estimatedRowHeight = 44;
    double m_headerHeight = -1;
    double m_footerHeight = -1;
    int m_insetMargin = 16;
    int m_cornerRadius = 10;
    int m_separatorInset = 16;
    bool m_separatorHidden = false;
    QColor m_separatorColor = QColor(0xE5, 0xE5, 0xEA);
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    std::vector<Section> m_sections;
    int m_contentHeight = 0;
    QHash<KTIndexPath, int> m_measured;
    QHash<KTIndexPath, KTTableViewCell*> m_visible;
    QHash<QString, QList<KTTableViewCell*>> m_pool;
    QHash<QString, std::function<KTTableViewCell*()>> m_factories;
    QHash<int, QPointer<QWidget>> m_headers;
    QHash<int, QPointer<QWidget>> m_footers;
    QSet<KTIndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultiple = false;
    bool m_allowsMultipleEditing = true;
    bool m_editing = false;
    bool m_inLayout = false;
    KTTapGestureRecognizer* m_tap = nullptr;
    // Swipe state.
    KTIndexPath m_swipeRow{-1, -1};
    QPointer<QWidget> m_swipeActions;
    double m_swipeOffset = 0;
    double m_swipeStart = 0;
};
