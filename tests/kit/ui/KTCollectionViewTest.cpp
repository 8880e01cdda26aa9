/*
 * Checks how a collection view with a flow layout places, builds, recycles and selects its cells,
 * using exact frames and taps on a real widget. Each test passes a layout to make(), fills
 * items.counts and then sets the data source, after which cells can be asked for with no separate
 * reload. The view asks Items for counts and cells, Items dequeues from the view, and the
 * registered factory runs when a new cell has to be made. What happened is read back from
 * items.built, items.selected and the view's own queries.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTCollectionView.h"
#include "KTCollectionViewFlowLayout.h"

#include <QLabel>

namespace {

// The index into counts is the section and the value its number of items, so {7, 2} means two
// sections, of seven and two items. Fill it before the view gets its data source, since the view's
// questions are answered straight from it.
class Items : public KTCollectionViewDataSource, public KTCollectionViewDelegate {
public:
    QList<int> counts;
    // Raised by the factory passed to registerCell, not by cellForItem, so showing a recycled cell
    // leaves it unchanged.
    int built = 0;
    QList<KTIndexPath> selected;
    int numberOfSections(KTCollectionView*) override { return int(counts.size()); }
    int numberOfItems(KTCollectionView*, int s) override { return counts[s]; }
    KTCollectionViewCell* cellForItem(KTCollectionView* cv, const KTIndexPath& ip) override {
        auto* cell = cv->dequeueReusableCell(QStringLiteral("item"));
        // Written on every request, because a recycled cell still carries the number of the item
        // it showed before.
        cell->setProperty("item", ip.item());
        return cell;
    }
    KTCollectionReusableView* viewForSupplementaryElement(KTCollectionView* cv, const QString& kind,
                                                          const KTIndexPath&) override {
        return cv->dequeueReusableSupplementaryView(kind, QStringLiteral("header"));
    }
    void didSelectItem(KTCollectionView*, const KTIndexPath& ip) override { selected.append(ip); }
};

// Pins the first section's header to the top edge while its section is in sight, as a layout
// hook would for floating headers: it adds the header when the flow left it out of the rect.
class PinnedHeaderLayout : public KTCollectionViewFlowLayout {
public:
    // The pinned frame depends on the scroll offset, so attributes worked out for one offset no
    // longer hold at the next.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF&) const override { return true; }
    QList<KTCollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override {
        auto attrs = KTCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        const bool hasHeader =
            std::any_of(attrs.begin(), attrs.end(), [](const auto& a) { return a.isSectionHeader(); });
        // Section 0 must have a header here, since the result is dereferenced.
        if (!hasHeader)
            attrs.append(
                *layoutAttributesForSupplementaryView(KTCollectionView::ElementKindSectionHeader, {0, 0}));
        const double offset = collectionView()->contentOffset().y();
        for (auto& a : attrs) {
            if (a.isSectionHeader() && a.indexPath.section == 0) {
                // The larger value wins, so the header rests at its own top until the offset
                // passes it: with a top of 0, offset 300 moves it to 300 while a negative offset
                // leaves it at 0. moveTop keeps the height.
                a.frame.moveTop(std::max(offset, a.frame.top()));
                a.zIndex = 7;
            }
        }
        return attrs;
    }
};

class CollectionFixture : public ::testing::Test {
protected:
    // The manual scheduler is installed before the view exists, so the view never starts out on
    // another one. Both registrations must precede the data source, because Items dequeues by
    // these identifiers. The sizes are defaults that a test may change afterwards.
    void make(KTCollectionViewFlowLayout* layout) {
        clock = KTManualScheduler::installNew();
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({15, 5, 15, 5});
        layout->setHeaderReferenceSize({375, 50});
        cv = new KTCollectionView(layout, &host);
        host.resize(375, 812);
        cv->setGeometry(host.rect());
        cv->registerCell(QStringLiteral("item"), [this] {
            ++items.built;
            return new KTCollectionViewCell;
        });
        cv->registerSupplementaryView(KTCollectionView::ElementKindSectionHeader, QStringLiteral("header"),
                                      [] { return new KTCollectionReusableView; });
        host.show();
    }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
    KTCollectionView* cv = nullptr;
    Items items;
};

TEST_F(CollectionFixture, ATapWhereACellWasTakenAwayStillSelectsItsItem) {
    make(new KTCollectionViewFlowLayout);
    items.counts = {12};
    cv->setDataSource(&items);
    cv->setDelegate(&items);
    const KTIndexPath ip{0, 4};
    KTCollectionViewCell* cell = cv->cellForItem(ip);
    ASSERT_TRUE(cell);
    // Taken before the cell moves away, as mapTo needs the host to be an ancestor of the cell.
    const QPoint spot = cell->mapTo(&host, cell->rect().center());
    // Another view borrows the cell, as a transition might.
    QWidget elsewhere;
    cell->setParent(&elsewhere);
    Finger finger(&host);
    finger.tap(spot);
    // The cell can no longer receive the tap, so the item has to be found from the position alone.
    EXPECT_EQ(items.selected, QList<KTIndexPath>{ip});
}

TEST_F(CollectionFixture, FlowLayoutFillsLinesAndSharesSpareRoom) {
    auto* layout = new KTCollectionViewFlowLayout;
    make(layout);
    items.counts = {7, 2};
    cv->setDataSource(&items);
    cv->setDelegate(&items);
    // 345 points across: three items a line; full lines share the spare 45 points, the last
    // line keeps the minimum spacing.
    struct Case {
        KTIndexPath ip;
        QRectF frame;
    };
    // Across, 375 - 15 - 15 leaves 345; three items use 300 and the two gaps get 22.5 each, giving
    // x = 15, 137.5 and 260. Down, the header's 50 plus the top inset of 5 gives 55, and each line
    // adds 100 + 10.
    const Case cases[] = {
        {{0, 0}, {15, 55, 100, 100}},   {{0, 1}, {137.5, 55, 100, 100}}, {{0, 2}, {260, 55, 100, 100}},
        {{0, 3}, {15, 165, 100, 100}},  {{0, 6}, {15, 275, 100, 100}},   {{1, 0}, {15, 435, 100, 100}},
        {{1, 1}, {125, 435, 100, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout->layoutAttributesForItem(c.ip)->frame, c.frame) << c.ip.section << "," << c.ip.row;
    // Section 0 ends at 275 + 100 + 5 = 380, where the next header starts; its items follow at 380
    // + 50 + 5 = 435, and the content ends at 435 + 100 + 5 = 540.
    EXPECT_EQ(layout->layoutAttributesForSupplementaryView(KTCollectionView::ElementKindSectionHeader, {1, 0})
                  ->frame,
              QRectF(0, 380, 375, 50));
    EXPECT_EQ(cv->contentSize(), QSize(375, 540));
    // The layout's x range of 137.5 to 237.5 is widened to whole pixels, 137 to 238, hence a width
    // of 101.
    EXPECT_EQ(cv->cellForItem({0, 4})->geometry(), QRect(137, 165, 101, 100));
    EXPECT_TRUE(cv->supplementaryView(KTCollectionView::ElementKindSectionHeader, {1, 0}));

    Finger finger(&host);
    finger.tap({60, 200});
    EXPECT_EQ(items.selected, (QList<KTIndexPath>{{0, 3}}));
    EXPECT_TRUE(cv->cellForItem({0, 3})->isSelected());
}

TEST_F(CollectionFixture, ThousandsOfItemsBuildOnlyWhatIsInSight) {
    make(new KTCollectionViewFlowLayout);
    items.counts = {3000};
    cv->setDataSource(&items);
    // 812 / 110 is 7 in whole numbers; two more allow for lines cut off at the edges, so at most 9
    // * 3 = 27 cells.
    const int lines = 812 / 110 + 2;
    EXPECT_LE(items.built, lines * 3);
    // built is a running total, so the same limit after a long jump shows that cells were reused.
    cv->setContentOffset({0, 5000});
    EXPECT_LE(items.built, lines * 3);
    for (KTCollectionViewCell* cell : cv->visibleCells())
        EXPECT_EQ(cell->property("item").toInt(), cell->indexPath().item());
    cv->scrollToItem(KTIndexPath::forItem(2999, 0), KTCollectionView::ScrollPositionBottom, false);
    EXPECT_TRUE(cv->cellForItem(KTIndexPath::forItem(2999, 0)));
}

TEST_F(CollectionFixture, LayoutHookFloatsAHeaderAboveTheItems) {
    make(new PinnedHeaderLayout);
    items.counts = {30};
    cv->setDataSource(&items);
    auto* header = cv->supplementaryView(KTCollectionView::ElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->y(), 0);
    cv->setContentOffset({0, 300});
    // Out of the flow's rect, yet added by the hook and riding the top edge above the items.
    header = cv->supplementaryView(KTCollectionView::ElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->y(), 300);
    // At y = 320 the header, now covering 300 to 350, overlaps the third line of items, 275 to
    // 375. The widget lookup must find the header on top, while the item lookup ignores it and
    // returns item 6, the first of that line.
    EXPECT_EQ(cv->contentWidget()->childAt(20, 320), header);
    EXPECT_EQ(cv->indexPathForItemAt({20, 320}), KTIndexPath::forItem(6, 0));
}

TEST_F(CollectionFixture, SidewaysFlowFillsColumns) {
    auto* layout = new KTCollectionViewFlowLayout;
    layout->setScrollDirection(KTCollectionViewFlowLayout::ScrollDirectionHorizontal);
    make(layout);
    // These calls come after make(), which would otherwise overwrite them with its own header size
    // and insets.
    layout->setHeaderReferenceSize({0, 0});
    layout->setSectionInset({});
    cv->setGeometry(0, 0, 375, 210);
    items.counts = {9};
    cv->setDataSource(&items);
    // A height of 210 holds two items and one gap (100 + 10 + 100), so item 1 sits below item 0
    // and item 2 opens the next column. Nine items need five columns: 5 * 100 + 4 * 10 = 540.
    EXPECT_EQ(layout->layoutAttributesForItem({0, 1})->frame, QRectF(0, 110, 100, 100));
    EXPECT_EQ(layout->layoutAttributesForItem({0, 2})->frame, QRectF(110, 0, 100, 100));
    EXPECT_EQ(cv->contentSize(), QSize(540, 210));
}

} // namespace
