/*
 * Checks a table row that paints a rounded card between clear side margins, at three levels. The
 * static path function is tested as bare geometry, a lone cell is painted into an image, and a
 * two-section table is grabbed whole to see rows join into cards. In the table, the data source
 * picks each row's corner type from its place in the section, and the cell only draws what it was
 * given. The colour checks compare pixels just inside and just outside the expected card edge.
 */
#include <gtest/gtest.h>

#include "widgets/KOInsetGroupedCell.h"

#include "KTTableView.h"

TEST(InsetGroupedCellTest, MarginsClampToZeroAndHalfTheBoundsAndReadBackClamped) {
    struct Case {
        double lr, tb, expectLr, expectTb;
    };
    // The bounds are 300 by 50, so the limits are 150 and 25: 500 comes back as 150, 30 as 25, and
    // negative values as 0. The last case sits exactly on both limits and must stay unchanged.
    const Case cases[] = {{16, 0, 16, 0}, {-5, -1, 0, 0}, {500, 30, 150, 25}, {150, 25, 150, 25}};
    for (const Case& c : cases) {
        KOInsetGroupedCell cell;
        cell.resize(300, 50);
        cell.setLeftRightMagin(c.lr);
        cell.setTopBottomMagin(c.tb);
        cell.grab(); // a draw pass
        EXPECT_DOUBLE_EQ(cell.leftRightMagin(), c.expectLr);
        EXPECT_DOUBLE_EQ(cell.topBottomMagin(), c.expectTb);
    }
}

TEST(InsetGroupedCellTest, CornerPathsRoundOnlyTheCornersOfTheirType) {
    const QRectF r(16, 0, 343, 50);
    auto cornerFilled = [&](const QPainterPath& p, QPointF corner) { return p.contains(corner); };
    struct Case {
        unsigned type;
        bool topRounded, bottomRounded;
    };
    // The bare values 4 and 99 must give square corners, the same as CellCornerTypeNone.
    const Case cases[] = {{CellCornerTypeNone, false, false},
                          {CellCornerTypeTop, true, false},
                          {CellCornerTypeBottom, false, true},
                          {CellCornerTypeAll, true, true},
                          {4, false, false},
                          {99, false, false}};
    for (const Case& c : cases) {
        const QPainterPath p = KOInsetGroupedCell::cardPath(r, c.type, 12);
        // With radius 12 the arc's centre is 12 in from both edges. A point 1 in from both is 11
        // times the root of 2, about 15.6, from that centre, so it is outside a rounded corner but
        // inside a square one.
        EXPECT_EQ(cornerFilled(p, r.topLeft() + QPointF(1, 1)), !c.topRounded) << c.type;
        EXPECT_EQ(cornerFilled(p, r.topRight() + QPointF(-1, 1)), !c.topRounded) << c.type;
        EXPECT_EQ(cornerFilled(p, r.bottomLeft() + QPointF(1, -1)), !c.bottomRounded) << c.type;
        EXPECT_TRUE(p.contains(r.center()));
    }
    // A radius of 0 is a plain rectangle for every type.
    EXPECT_TRUE(
        KOInsetGroupedCell::cardPath(r, CellCornerTypeAll, 0).contains(r.topLeft() + QPointF(0.5, 0.5)));
}

TEST(InsetGroupedCellTest, BackgroundColourPaintsTheCardNotTheRow) {
    KOInsetGroupedCell cell;
    cell.resize(100, 40);
    cell.setLeftRightMagin(10);
    cell.setBackgroundColor(Qt::red);
    QImage img = cell.grab().toImage();
    // The card spans x from 10 to 90, so x 50 is on it and x 5 is in the left margin.
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(5, 20), QColor(Qt::red));
    cell.setBackgroundColor(QColor()); // empty: painted white
    img = cell.grab().toImage();
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::white));
    cell.setBgColor(Qt::blue); // stored only, shows at the next draw
    EXPECT_EQ(cell.bgColor(), QColor(Qt::blue));
}

namespace {
// A settings list as the app builds it: a plain table whose rows take their corners from their
// place in the section.
class SettingsRows : public KTTableViewDataSource {
public:
    int numberOfSections(KTTableView*) override { return 2; }
    int numberOfRows(KTTableView*, int section) override { return section == 0 ? 3 : 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
        // The unchecked cast relies on the name "row" being registered with a factory that makes
        // KOInsetGroupedCell.
        auto* cell = static_cast<KOInsetGroupedCell*>(table->dequeueReusableCell(QStringLiteral("row")));
        const int rows = numberOfRows(table, ip.section);
        // Margin, radius and corner type are set on every call, because a reused cell could still
        // hold those of another row.
        cell->setLeftRightMagin(16);
        cell->setLayerCornerRadius(12);
        // The one-row test has to come first: a lone row is also row 0, so the next test would
        // round only its top.
        cell->setCellCornerType(rows == 1            ? CellCornerTypeAll
                                : ip.row == 0        ? CellCornerTypeTop
                                : ip.row == rows - 1 ? CellCornerTypeBottom
                                                     : CellCornerTypeNone);
        return cell;
    }
};
} // namespace

TEST(InsetGroupedCellTest, RowsOfAPlainTableJoinIntoRoundedCards) {
    QWidget host;
    host.resize(375, 400);
    auto* table = new KTTableView(KTTableView::StylePlain, &host);
    table->setGeometry(host.rect());
    table->setRowHeight(50);
    table->setSectionHeaderHeight(16);
    table->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
    table->registerCell(QStringLiteral("row"), [] { return new KOInsetGroupedCell(QStringLiteral("row")); });
    SettingsRows rows;
    table->setDataSource(&rows);
    host.show();
    auto* first = qobject_cast<KOInsetGroupedCell*>(table->cellForRow({0, 0}));
    auto* middle = qobject_cast<KOInsetGroupedCell*>(table->cellForRow({0, 1}));
    auto* single = qobject_cast<KOInsetGroupedCell*>(table->cellForRow({1, 0}));
    ASSERT_TRUE(first && middle && single);
    EXPECT_EQ(first->cellCornerType(), unsigned(CellCornerTypeTop));
    EXPECT_EQ(middle->cellCornerType(), unsigned(CellCornerTypeNone));
    EXPECT_EQ(single->cellCornerType(), unsigned(CellCornerTypeAll));

    // The host is grabbed, not the cell, so the table's grey shows wherever the row paints
    // nothing.
    const QImage img = host.grab().toImage();
    // The margin is 16, so (17, 1) is 1 in from the card's left and top edges.
    const QPoint firstTopLeft =
        table->viewport()->mapTo(&host, first->mapTo(table->viewport(), QPoint(17, 1)));
    const QPoint middleTopLeft =
        table->viewport()->mapTo(&host, middle->mapTo(table->viewport(), QPoint(17, 1)));
    const QPoint margin = table->viewport()->mapTo(&host, middle->mapTo(table->viewport(), QPoint(8, 25)));
    EXPECT_EQ(img.pixelColor(firstTopLeft), QColor(0xF7, 0xF7, 0xF7)); // rounded away
    EXPECT_EQ(img.pixelColor(middleTopLeft), QColor(Qt::white));       // square, joins the row above
    EXPECT_EQ(img.pixelColor(margin), QColor(0xF7, 0xF7, 0xF7));       // the row stays clear
}
