#include <gtest/gtest.h>

#include "widgets/KOInsetGroupedCell.h"

TEST(InsetGroupedCellTest, MarginsClampToZeroAndHalfTheBoundsAndReadBackClamped) {
    struct Case {
        double lr, tb, expectLr, expectTb;
    };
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
    const Case cases[] = {{CellCornerTypeNone, false, false},
                          {CellCornerTypeTop, true, false},
                          {CellCornerTypeBottom, false, true},
                          {CellCornerTypeAll, true, true},
                          {4, false, false},
                          {99, false, false}};
    for (const Case& c : cases) {
        const QPainterPath p = KOInsetGroupedCell::cardPath(r, c.type, 12);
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
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(5, 20), QColor(Qt::red));
    cell.setBackgroundColor(QColor()); // empty: painted white
    img = cell.grab().toImage();
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::white));
    cell.setBgColor(Qt::blue); // stored only, shows at the next draw
    EXPECT_EQ(cell.bgColor(), QColor(Qt::blue));
}
