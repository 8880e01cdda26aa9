#include <gtest/gtest.h>

#include "widgets/KOCollectionViewHeaderFloatingLayout.h"

#include "KTCollectionView.h"
#include "KTManualScheduler.h"

#include <QWidget>

// Two sections laid out vertically: header 40 high, then items 50 high, section insets 10/10.
// Section 0: header 0-40, items at 50, 100, 150 (ends 200). Section 1: header 210-250, items 260, 310.
struct TwoSections {
    QList<KOLayoutAttributes> all;
    KOFlowLayoutSource source(double offset) const {
        KOFlowLayoutSource s;
        s.contentOffsetY = offset;
        s.sectionInset = QMarginsF(0, 10, 0, 10);
        auto everything = all;
        s.attributesInRect = [everything](const QRectF& r) {
            QList<KOLayoutAttributes> out;
            for (const auto& a : everything)
                if (a.frame.intersects(r))
                    out << a;
            return out;
        };
        s.headerAttributes = [everything](int section) -> std::optional<KOLayoutAttributes> {
            for (const auto& a : everything)
                if (a.isSectionHeader && a.section == section)
                    return a;
            return std::nullopt;
        };
        s.itemAttributes = [everything](int item, int section) -> std::optional<KOLayoutAttributes> {
            for (const auto& a : everything)
                if (!a.isSectionHeader && a.section == section && a.item == item)
                    return a;
            return std::nullopt;
        };
        s.numberOfItems = [everything](int section) {
            int n = 0;
            for (const auto& a : everything)
                n += (!a.isSectionHeader && a.section == section) ? 1 : 0;
            return n;
        };
        return s;
    }
    TwoSections() {
        all << KOLayoutAttributes{0, 0, true, {0, 0, 375, 40}, 0};
        for (int i = 0; i < 3; ++i)
            all << KOLayoutAttributes{i, 0, false, {0, 50.0 + 50 * i, 375, 50}, 0};
        all << KOLayoutAttributes{0, 1, true, {0, 210, 375, 40}, 0};
        for (int i = 0; i < 2; ++i)
            all << KOLayoutAttributes{i, 1, false, {0, 260.0 + 50 * i, 375, 50}, 0};
    }
};

static std::optional<KOLayoutAttributes> header(const QList<KOLayoutAttributes>& list, int section) {
    for (const auto& a : list)
        if (a.isSectionHeader && a.section == section)
            return a;
    return std::nullopt;
}

TEST(FloatingLayoutTest, HeaderFramesForEachFloatingType) {
    TwoSections fixture;
    struct Case {
        unsigned type;
        double offset;
        int section;
        double expectedTop; // NAN: header absent from the result
        int expectedZ;
    };
    const Case cases[] = {
        {0, 100, 0, NAN, 0},                    // plain flow: the header outside the rectangle is not added
        {1, 100, 0, 100, 7},                    // pinned at the offset
        {1, 170, 0, 170, 7},                    // pushed by the last item: 200 + 10 - 40 = 170 at most
        {1, 190, 0, 170, 7}, {1, -30, 0, 0, 7}, // never above its own place (first item 50 - 40 - 10)
        {1, 100, 1, 210, 7},                    // section 1 not reached yet: stays at its place
        {2, -30, 0, -30, 7},                    // pulled down: sticks to the top edge
        {2, 20, 0, NAN, 0},  // scrolled up: scrolls away (outside the rect, added but unmoved)
        {2, 100, 1, 210, 0}, // other sections untouched
        {3, 100, 0, 0, 0},   // unknown type: added, not moved
    };
    for (const Case& c : cases) {
        KOCollectionViewHeaderFloatingLayout layout;
        layout.setFloatingType(c.type);
        const QRectF visible(0, qMax(0.0, c.offset), 375, 120);
        const auto result = layout.layoutAttributesForElementsInRect(visible, fixture.source(c.offset));
        const auto h = header(result, c.section);
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " offset " << c.offset << " section " << c.section);
        if (std::isnan(c.expectedTop)) {
            if (c.type == 0) {
                EXPECT_FALSE(h.has_value());
            } else {
                ASSERT_TRUE(h.has_value());
                EXPECT_EQ(h->frame.top(), 0);
            }
            continue;
        }
        ASSERT_TRUE(h.has_value());
        EXPECT_DOUBLE_EQ(h->frame.top(), c.expectedTop);
        EXPECT_EQ(h->zIndex, c.expectedZ);
    }
}

TEST(FloatingLayoutTest, IgnoredHeaderAndEmptySectionBounds) {
    TwoSections fixture;
    KOCollectionViewHeaderFloatingLayout layout;
    layout.setFloatingType(1);
    layout.setIgoreIndexPaths({{0, 0}});
    auto result = layout.layoutAttributesForElementsInRect({0, 100, 375, 120}, fixture.source(100));
    ASSERT_TRUE(header(result, 0).has_value());
    EXPECT_EQ(header(result, 0)->frame.top(), 0); // ignored: not floated
    EXPECT_EQ(header(result, 0)->zIndex, 0);

    // A section with no items: the header moves at most by the section insets.
    TwoSections empty;
    empty.all.erase(std::remove_if(empty.all.begin(), empty.all.end(),
                                   [](const auto& a) { return a.section == 1 && !a.isSectionHeader; }),
                    empty.all.end());
    KOCollectionViewHeaderFloatingLayout floating;
    floating.setFloatingType(1);
    result = floating.layoutAttributesForElementsInRect({0, 200, 375, 120}, empty.source(400));
    ASSERT_TRUE(header(result, 1).has_value());
    EXPECT_DOUBLE_EQ(header(result, 1)->frame.top(), 230); // 210 + 10 + 10
    EXPECT_TRUE(floating.shouldInvalidateLayoutForBoundsChange());
}

namespace {
class TwoSectionItems : public KTCollectionViewDataSource {
public:
    int numberOfSections(KTCollectionView*) override { return 2; }
    int numberOfItems(KTCollectionView*, int section) override { return section == 0 ? 12 : 20; }
    KTCollectionViewCell* cellForItem(KTCollectionView* cv, const KTIndexPath&) override {
        return cv->dequeueReusableCell(QStringLiteral("item"));
    }
    KTCollectionReusableView* viewForSupplementaryElement(KTCollectionView* cv, const QString& kind,
                                                          const KTIndexPath&) override {
        return cv->dequeueReusableSupplementaryView(kind, QStringLiteral("header"));
    }
};
} // namespace

// The same floating on the kit's collection view: headers ride the top edge of what is in sight.
TEST(FloatingLayoutTest, FloatsHeadersOnTheCollectionView) {
    auto clock = KTManualScheduler::installNew();
    auto* layout = new KOCollectionViewHeaderFloatingLayout;
    layout->setItemSize({375, 50});
    layout->setMinimumLineSpacing(0);
    layout->setSectionInset({0, 10, 0, 10});
    layout->setHeaderReferenceSize({375, 40});
    layout->setFloatingType(1);
    QWidget host;
    host.resize(375, 400);
    auto* cv = new KTCollectionView(layout, &host);
    cv->setGeometry(host.rect());
    cv->registerCell(QStringLiteral("item"), [] { return new KTCollectionViewCell; });
    cv->registerSupplementaryView(KTCollectionView::ElementKindSectionHeader, QStringLiteral("header"),
                                  [] { return new KTCollectionReusableView; });
    TwoSectionItems items;
    cv->setDataSource(&items);
    host.show();
    // Section 0: header 0-40, items 50-650; section 1: header 660-700, items from 710.
    auto headerTop = [&](int section) {
        auto* view = cv->supplementaryView(KTCollectionView::ElementKindSectionHeader, {section, 0});
        return view ? view->y() : -1;
    };
    EXPECT_EQ(headerTop(0), 0);
    cv->setContentOffset({0, 300});
    EXPECT_EQ(headerTop(0), 300); // left the rect, added back and pinned
    const auto attrs = layout->layoutAttributesForElementsInRect(cv->visibleRect());
    const auto pinned =
        std::find_if(attrs.begin(), attrs.end(), [](const auto& a) { return a.isSectionHeader(); });
    ASSERT_NE(pinned, attrs.end());
    EXPECT_EQ(pinned->zIndex, KOCollectionViewHeaderFloatingLayout::FloatingZIndex);
    cv->setContentOffset({0, 640});
    EXPECT_EQ(headerTop(0), 620); // pushed away by the last item: 650 + 10 - 40
    EXPECT_EQ(headerTop(1), 660);
    cv->setContentOffset({0, 900});
    EXPECT_EQ(headerTop(1), 900);

    layout->setFloatingType(0); // a plain flow: the header scrolls away with its section
    layout->invalidateLayout();
    EXPECT_EQ(headerTop(0), -1);
    KTScheduler::install(nullptr);
}
