/*
 * Drives a KTTableView through an in-memory data source and checks row geometry, cell reuse,
 * selection, editing, swipe deletion, focus and where taps land. Rows serves pooled LabelCells and
 * records what the table reports back, while TableFixture puts the table in a 375 by 812 host and
 * installs a manual clock that tests advance by hand. Tests that add or remove data change the
 * lists in the data source first and tell the table second, because the table asks that source for
 * its counts and cells.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTTableView.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Counts constructions in the caller's counter and reuses in its own, so a test can tell a new
// cell from a pooled one. The counter is touched only during construction.
class LabelCell : public KTTableViewCell {
public:
    explicit LabelCell(int* built) : KTTableViewCell(QStringLiteral("label")) {
        ++*built;
        label = new QLabel(contentView());
        // Reaches from x 16 to 315 across a 44 pixel row, so the centre of a 375 wide row falls on
        // the label. RowsHiddenOnceLeaveNoHiddenCellsForOtherRows relies on that when it looks up
        // the widget at a row's centre.
        label->setGeometry(16, 0, 300, 44);
    }
    void prepareForReuse() override { ++reused; }
    QLabel* label;
    int reused = 0;
};

// A list of texts in sections; rows can be swiped away; tall rows measure themselves.
class Rows : public KTTableViewDataSource, public KTTableViewDelegate {
public:
    QList<QStringList> sections;
    // Raised by the LabelCell constructor through the registered factory, so it counts cells
    // created, not rows served.
    int built = 0;
    QList<KTIndexPath> deleted;
    QList<KTIndexPath> selected;
    bool selfSizing = false;
    QPushButton* lastButton = nullptr;

    int numberOfSections(KTTableView*) override { return int(sections.size()); }
    int numberOfRows(KTTableView*, int s) override { return int(sections[s].size()); }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
        // The cast holds because the factories registered under "label" here all return a
        // LabelCell; one that returned another cell type would break it.
        auto* cell = static_cast<LabelCell*>(table->dequeueReusableCell(QStringLiteral("label")));
        // Set on every call, as a pooled cell still carries the text of the row it showed before.
        cell->label->setText(sections[ip.section][ip.row]);
        // Minimum heights cycle through 40, 50 and 60: row 4 gives 4 % 3 = 1 and so 50.
        if (selfSizing)
            cell->setMinimumHeight(40 + 10 * (ip.row % 3));
        return cell;
    }
    // The first row of each section refuses editing, which the swipe test uses as its row that
    // must not open.
    bool canEditRow(KTTableView*, const KTIndexPath& ip) override { return ip.row != 0; }
    void commitDelete(KTTableView* table, const KTIndexPath& ip) override {
        deleted.append(ip);
        // The text goes before the table is told, so that numberOfRows already gives the new count
        // when deleteRows runs. The index passed on is the one the row had before its removal.
        sections[ip.section].removeAt(ip.row);
        table->deleteRows({ip});
    }
    double heightForRow(KTTableView*, const KTIndexPath&) override {
        // With -1 the delegate names no height of its own, and the tests then expect the table's
        // 44 pixels a row.
        return selfSizing ? KTTableView::AutomaticDimension : -1;
    }
    void didSelectRow(KTTableView*, const KTIndexPath& ip) override { selected.append(ip); }
};

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the table exists, so the manual clock is already in place when the
        // table is constructed.
        clock = KTManualScheduler::installNew();
        table = new KTTableView(KTTableView::StylePlain, &host);
        host.resize(375, 812);
        table->setGeometry(host.rect());
        table->registerCell(QStringLiteral("label"), [this] { return new LabelCell(&rows.built); });
        host.show();
    }
    // Takes the manual scheduler out again so that it does not stay installed for the tests that
    // follow.
    void TearDown() override { KTScheduler::install(nullptr); }
    // Names each text after its starting place, "section-row", so a test can still recognise a row
    // after others have gone or come. The lists are filled before the source is set, so the table
    // never sees them half built.
    void fill(int sections, int perSection) {
        for (int s = 0; s < sections; ++s) {
            QStringList list;
            for (int r = 0; r < perSection; ++r)
                list.append(QStringLiteral("%1-%2").arg(s).arg(r));
            rows.sections.append(list);
        }
        table->setDataSource(&rows);
        table->setDelegate(&rows);
    }
    // Turns a row into a point to touch on the host: rectForRow answers in content coordinates,
    // the scroll offset is taken off, and the viewport maps the rest. At an offset of 440, a
    // centre at y 593 becomes 153. The result holds only until the next scroll or layout change,
    // and a row off screen gives a point outside the viewport.
    QPoint centerOf(const KTIndexPath& ip) {
        const QRect r = table->rectForRow(ip);
        return table->viewport()->mapTo(&host, r.center() - table->contentOffset().toPoint());
    }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
    KTTableView* table = nullptr;
    Rows rows;
};

TEST_F(TableFixture, TenThousandRowsBuildOnlyWhatFitsAndReuseWhenScrolled) {
    fill(1, 10000);
    // 812 / 44 is 18 whole rows, which cover 792 pixels; the two extra cells allow for rows cut by
    // the top and bottom edges.
    const int fits = 812 / 44 + 2;
    EXPECT_LE(rows.built, fits);
    EXPECT_EQ(table->contentSize().height(), 10000 * 44);
    EXPECT_EQ(table->visibleCells().size(), rows.built);
    const int builtAtStart = rows.built;

    // At offset 0 the view shows rows 0 to 18, at 812 rows 18 to 36. Both positions need 19 cells,
    // so the ones that scroll out are enough for those that come in.
    table->setContentOffset({0, 812});
    EXPECT_EQ(rows.built, builtAtStart); // every new row got a pooled cell
    const auto visible = table->indexPathsForVisibleRows();
    EXPECT_EQ(visible.first(), KTIndexPath(0, 812 / 44));
    // A pooled cell must be fully bound to its new row: text, index path and geometry are checked
    // against each other.
    for (KTTableViewCell* cell : table->visibleCells()) {
        EXPECT_EQ(static_cast<LabelCell*>(cell)->label->text(),
                  QStringLiteral("0-%1").arg(cell->indexPath().row));
        EXPECT_EQ(cell->geometry(), table->rectForRow(cell->indexPath()));
    }
    int reused = 0;
    for (KTTableViewCell* cell : table->visibleCells())
        reused += static_cast<LabelCell*>(cell)->reused;
    EXPECT_GT(reused, 0);

    // This jump shares no row with the previous position, so all the cells on screen change rows
    // at once. One cell beyond the first estimate is tolerated.
    table->scrollToRow({0, 9999}, KTTableView::ScrollPositionBottom, false);
    EXPECT_TRUE(table->cellForRow({0, 9999}));
    EXPECT_LE(rows.built, fits + 1);
    // y 220003 lies 3 pixels into row 5000, which is far off screen: the lookup has to work from
    // geometry, without a cell.
    EXPECT_EQ(table->indexPathForRowAt({10, 44 * 5000 + 3}), KTIndexPath(0, 5000));
}

TEST_F(TableFixture, SectionsHeadersAndPinnedHeaderInPlainStyle) {
    struct HeaderRows : Rows {
        double heightForHeader(KTTableView*, int) override { return 30; }
        QWidget* viewForHeader(KTTableView*, int s) override {
            return new QLabel(QStringLiteral("H%1").arg(s));
        }
    } headerRows;
    headerRows.sections = {QStringList(20, "a"), QStringList(20, "b")};
    // Registered again so that new cells count into headerRows; the fixture's factory counts into
    // rows.
    table->registerCell(QStringLiteral("label"), [&] { return new LabelCell(&headerRows.built); });
    table->setDataSource(&headerRows);
    table->setDelegate(&headerRows);
    // Header 0 takes 30 pixels and its 20 rows 880, so header 1 starts at 910 and the first row
    // below it at 940.
    EXPECT_EQ(table->rectForHeader(1).top(), 30 + 20 * 44);
    EXPECT_EQ(table->rectForRow({1, 0}).top(), 30 + 20 * 44 + 30);
    table->setContentOffset({0, 300});
    // The first section's header rides the top edge.
    QWidget* header = table->contentWidget()->childAt(5, 305);
    // Row labels begin at x 16, so a QLabel found at x 5 can only be a header.
    ASSERT_TRUE(qobject_cast<QLabel*>(header));
    EXPECT_EQ(static_cast<QLabel*>(header)->text(), QStringLiteral("H0"));
    EXPECT_EQ(header->y(), 300);
}

TEST_F(TableFixture, MultiSelectEditingReportsTheTappedRows) {
    fill(1, 30);
    table->setEditing(true);
    Finger finger(&host);
    // Row 2 is tapped twice, which marks and then unmarks it. Rows 5 and 7 stay selected, while
    // the delegate hears of 2 only once, since unmarking is not reported as a selection.
    for (int r : {2, 5, 2, 7})
        finger.tap(centerOf({0, r}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<KTIndexPath>{{0, 5}, {0, 7}}));
    EXPECT_TRUE(table->cellForRow({0, 5})->isSelected());
    EXPECT_TRUE(table->cellForRow({0, 5})->isEditing());
    EXPECT_EQ(rows.selected, (QList<KTIndexPath>{{0, 2}, {0, 5}, {0, 7}}));
    // Emptied so that the later check sees only the taps made outside editing.
    rows.selected.clear();
    table->setEditing(false);
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());

    // Out of editing, a tap selects one row and tells the delegate.
    finger.tap(centerOf({0, 3}));
    finger.tap(centerOf({0, 4}));
    EXPECT_EQ(rows.selected, (QList<KTIndexPath>{{0, 3}, {0, 4}}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<KTIndexPath>{{0, 4}}));
}

TEST_F(TableFixture, SelectionsFollowTheirRowsWhenSectionsGoAndClearOnReload) {
    fill(5, 1);
    table->setEditing(true);
    for (int s : {0, 2, 3})
        table->tapRow({s, 0});
    // The data of sections 0 and 2 go: "3-0" is now section 1 and keeps its mark alone.
    rows.sections.removeAt(2);
    rows.sections.removeAt(0);
    // Both indexes refer to the sections as they were before the deletion. Old sections 1, 3 and 4
    // become 0, 1 and 2.
    table->deleteSections({2, 0});
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<KTIndexPath>{{1, 0}}));
    for (int s = 0; s < 3; ++s) {
        KTTableViewCell* cell = table->cellForRow({s, 0});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->isSelected(), s == 1) << s;
    }
    EXPECT_EQ(static_cast<LabelCell*>(table->cellForRow({1, 0}))->label->text(), QStringLiteral("3-0"));

    // A reload may put other data under every row number: no mark stays behind.
    rows.sections.prepend({QStringLiteral("new")});
    table->reloadData();
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
    for (KTTableViewCell* cell : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
}

TEST_F(TableFixture, SelectionsFollowTheirRowsWhenRowsGoOrCome) {
    fill(2, 6);
    table->setEditing(true);
    table->setAllowsMultipleSelectionDuringEditing(true);
    // Marked: "0-1", "0-3", "0-5" and "1-2".
    for (const KTIndexPath& ip : {KTIndexPath(0, 1), KTIndexPath(0, 3), KTIndexPath(0, 5), KTIndexPath(1, 2)})
        table->tapRow(ip);
    // Looks the selected index paths up in the data, so it may be called only when the lists and
    // the table agree. Sorting makes the order of selection irrelevant.
    auto markedTexts = [&] {
        QStringList texts;
        for (const KTIndexPath& ip : table->indexPathsForSelectedRows())
            texts.append(rows.sections[ip.section][ip.row]);
        texts.sort();
        return texts;
    };
    // Rows 0 and 3 of the first section go ("0-3" with them); the others keep their marks.
    rows.sections[0].removeAt(3);
    rows.sections[0].removeAt(0);
    // Indexes from before the deletion again: "0-1" moves from row 1 to 0 and "0-5" from 5 to 3,
    // past two removed rows.
    table->deleteRows({{0, 3}, {0, 0}});
    EXPECT_EQ(markedTexts(), (QStringList{"0-1", "0-5", "1-2"}));
    EXPECT_EQ(table->indexPathsForSelectedRows().size(), 3);
    // Two rows come in at the top of the first section and one above "1-2".
    rows.sections[0].insert(0, QStringLiteral("new-a"));
    rows.sections[0].insert(0, QStringLiteral("new-b"));
    rows.sections[1].insert(1, QStringLiteral("new-c"));
    // Insertions are given by the places the rows have afterwards. "0-1" moves from row 0 to 2,
    // "0-5" from 3 to 5, and "1-2" from 2 to 3.
    table->insertRows({{0, 0}, {0, 1}, {1, 1}});
    EXPECT_EQ(markedTexts(), (QStringList{"0-1", "0-5", "1-2"}));
    // The cells on screen show the marks of their own rows.
    for (KTTableViewCell* cell : table->visibleCells()) {
        const KTIndexPath ip = cell->indexPath();
        const QString text = rows.sections[ip.section][ip.row];
        EXPECT_EQ(cell->isSelected(), text == "0-1" || text == "0-5" || text == "1-2") << text.toStdString();
    }
}

TEST_F(TableFixture, SelectionsStayWhenOnlyTheLookChanges) {
    fill(3, 4);
    table->setEditing(true);
    table->setAllowsMultipleSelectionDuringEditing(true);
    // Written in ascending order, because it is compared with a sorted copy of the table's
    // selection.
    const QList<KTIndexPath> marked{{0, 1}, {2, 3}};
    for (const KTIndexPath& ip : marked)
        table->tapRow(ip);
    auto sorted = [](QList<KTIndexPath> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    // The data stays the same: a new size (the edit bar sliding in) or a new look keeps the marks.
    table->resize(table->width(), table->height() - 60);
    EXPECT_EQ(sorted(table->indexPathsForSelectedRows()), marked);
    table->setSeparatorHidden(true);
    table->setRowHeight(50);
    EXPECT_EQ(sorted(table->indexPathsForSelectedRows()), marked);
    // Twelve rows of 50 pixels need 600 of the 752 left, so marked and unmarked rows can both be
    // checked on screen.
    for (KTTableViewCell* cell : table->visibleCells())
        EXPECT_EQ(cell->isSelected(), marked.contains(cell->indexPath())) << cell->indexPath().section;
}

TEST_F(TableFixture, TheRowWithTheFocusKeepsItAcrossAReload) {
    // A row chosen with Return often reloads its list; the next Tab must go on from that row,
    // not from wherever the focus fell when its cell was taken away.
    fill(1, 5);
    QApplication::setActiveWindow(&host);
    KTTableViewCell* chosen = table->cellForRow({0, 2});
    ASSERT_TRUE(chosen);
    chosen->setFocus();
    rows.sections[0][2] = QStringLiteral("ticked");
    table->reloadData();
    // Fetched again, since after a reload the row may be shown by a different cell object.
    KTTableViewCell* now = table->cellForRow({0, 2});
    ASSERT_TRUE(now);
    EXPECT_EQ(host.focusWidget(), now);
    EXPECT_TRUE(now->isVisible());
    // A row that is gone takes the focus to no other row.
    rows.sections[0] = {QStringLiteral("0-0")};
    table->reloadData();
    EXPECT_NE(host.focusWidget(), table->cellForRow({0, 0}));
}

TEST_F(TableFixture, SwipeToDeleteReportsTheSwipedRow) {
    fill(2, 10);
    // Selected below the row to be deleted, to show that its index follows when the row above
    // goes.
    table->selectRow({1, 6});
    table->setContentOffset({0, 10 * 44});
    Finger finger(&host);
    // Taken after the scroll, because centerOf reads the current offset.
    const QPoint p = centerOf({1, 3});
    // The finger travels 160 pixels to the left, yet the row comes to rest at an offset of 80 once
    // the clock has moved on.
    finger.drag(p + QPoint(100, 0), p - QPoint(60, 0), 8, clock.get(), 16);
    clock->advance(400);
    ASSERT_EQ(table->swipedRow(), KTIndexPath(1, 3));
    KTTableViewCell* cell = table->cellForRow({1, 3});
    EXPECT_EQ(cell->swipeOffset(), 80);
    // The delete button sits in the revealed space; tapping it deletes that row.
    finger.tap(p + QPoint(375 / 2 - 40, 0));
    EXPECT_EQ(rows.deleted, (QList<KTIndexPath>{{1, 3}}));
    EXPECT_EQ(table->numberOfRows(1), 9);
    // The selection below the deleted row moved up with its row.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<KTIndexPath>{{1, 5}}));
    EXPECT_FALSE(table->swipedRow().isValid());

    // The first row cannot be edited: a left drag there scrolls nothing and opens nothing.
    const QPoint first = centerOf({1, 0});
    finger.drag(first + QPoint(100, 0), first - QPoint(60, 0), 8, clock.get(), 16);
    clock->advance(400);
    EXPECT_FALSE(table->swipedRow().isValid());

    // A short drag snaps back closed; a tap elsewhere closes an open row.
    table->openSwipe({1, 2}, false);
    EXPECT_EQ(table->swipedRow(), KTIndexPath(1, 2));
    finger.tap(centerOf({1, 6}));
    clock->advance(400);
    EXPECT_FALSE(table->swipedRow().isValid());
    // Still one deletion: the tap that closed the row deleted nothing.
    EXPECT_EQ(rows.deleted.size(), 1);
}

TEST_F(TableFixture, SelfSizingRowsTakeTheirMeasuredHeights) {
    // Must be set before fill, which hands the table its source and delegate; both read this flag.
    rows.selfSizing = true;
    table->setEstimatedRowHeight(44);
    fill(1, 60);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(table->rectForRow({0, r}).height(), 40 + 10 * (r % 3)) << r;
    // The measured 40 pixels of row 0 count here, not the estimate of 44.
    EXPECT_EQ(table->rectForRow({0, 1}).top(), 40);
    for (KTTableViewCell* cell : table->visibleCells())
        EXPECT_EQ(cell->geometry(), table->rectForRow(cell->indexPath()));
}

TEST_F(TableFixture, ATapWhereACellWasTakenAwayStillSelectsItsRow) {
    fill(1, 10);
    const KTIndexPath ip{0, 3};
    KTTableViewCell* cell = table->cellForRow(ip);
    ASSERT_TRUE(cell);
    // Worked out while the cell is still in place, so the tap goes to where the row was seen.
    const QPoint spot = centerOf(ip);
    // Another view borrows the cell, as a transition might.
    QWidget elsewhere;
    // With its cell under another parent, the row has no widget of its own at that spot, and the
    // table must find it from the position.
    cell->setParent(&elsewhere);
    Finger finger(&host);
    finger.tap(spot);
    EXPECT_EQ(rows.selected, QList<KTIndexPath>{ip});
}

TEST_F(TableFixture, ButtonsInsideCellsKeepTheirTaps) {
    struct ButtonRows : Rows {
        int clicks = 0;
        KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
            auto* cell = Rows::cellForRow(table, ip);
            // A pooled cell may already have its button; adding another would stack a second one
            // on top of it.
            if (!cell->findChild<QPushButton*>()) {
                auto* b = new QPushButton(QStringLiteral("go"), cell->contentView());
                b->setGeometry(300, 5, 60, 34);
                QObject::connect(b, &QPushButton::clicked, [this] { ++clicks; });
            }
            return cell;
        }
    } buttonRows;
    buttonRows.sections = {QStringList(10, "x")};
    table->registerCell(QStringLiteral("label"), [&] { return new LabelCell(&buttonRows.built); });
    table->setDataSource(&buttonRows);
    table->setDelegate(&buttonRows);
    Finger finger(&host);
    const QRect r = table->rectForRow({0, 2});
    // x 330 is inside the button, which spans 300 to 359, while x 100 below is on the plain part
    // of the row. Nothing is scrolled, so the row's y also serves as the host's.
    finger.tap(QPoint(330, r.center().y()));
    EXPECT_EQ(buttonRows.clicks, 1);
    EXPECT_TRUE(buttonRows.selected.isEmpty());
    finger.tap(QPoint(100, r.center().y()));
    EXPECT_EQ(buttonRows.selected, (QList<KTIndexPath>{{0, 2}}));
}

// A data source that only ever hides rows, trusting the table to hand out cells fresh: the rows
// it shows must show, whether they come by a reload or by scrolling onto cells it hid before.
TEST_F(TableFixture, RowsHiddenOnceLeaveNoHiddenCellsForOtherRows) {
    struct HidingRows : Rows {
        QSet<KTIndexPath> hidden;
        KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
            auto* cell = Rows::cellForRow(table, ip);
            if (hidden.contains(ip))
                cell->setRowHidden(true);
            return cell;
        }
    };
    const QList<std::pair<const char*, std::function<void(HidingRows&)>>> cases{
        {"reload",
         [this](HidingRows& source) {
             source.hidden.clear();
             table->reloadData();
         }},
        {"scroll", [this](HidingRows&) { table->setContentOffset(QPointF(0, 44 * 40)); }},
    };
    for (const auto& [name, next] : cases) {
        HidingRows source;
        source.sections = {QStringList(100, QStringLiteral("row"))};
        for (int r = 0; r < 30; ++r)
            source.hidden.insert({0, r});
        // Undoes the scroll of an earlier case, so each case starts on the hidden rows.
        table->setContentOffset(QPointF(0, 0));
        table->setDataSource(&source);
        table->setDelegate(&source);
        // Confirms the starting point: without a hidden cell the rest would prove nothing.
        ASSERT_FALSE(table->cellForRow({0, 0})->isVisible()) << name;
        next(source);
        const QList<KTTableViewCell*> cells = table->visibleCells();
        ASSERT_FALSE(cells.isEmpty()) << name;
        for (KTTableViewCell* cell : cells) {
            const KTIndexPath ip = cell->indexPath();
            if (source.hidden.contains(ip))
                continue;
            const QPoint spot = centerOf(ip);
            // A row cut by the bottom edge can have its centre outside the host: at offset 1760,
            // row 58 has it at y 813.
            if (!host.rect().contains(spot))
                continue;
            EXPECT_TRUE(cell->isVisible()) << name << " row " << ip.row;
            EXPECT_EQ(host.childAt(spot), static_cast<LabelCell*>(cell)->label) << name << " row " << ip.row;
        }
        // The source lives only for this pass of the loop, so the table must let go of it before
        // it is destroyed.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

} // namespace
