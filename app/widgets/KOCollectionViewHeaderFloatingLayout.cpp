/*
 * Moves the section headers of a flow layout as the content scrolls. The one-argument overload
 * fetches the flow's attributes, wraps the flow and the view in a KOFlowLayoutSource and passes it
 * to the pure overload, which adds absent headers and shifts them. The results are then written
 * back by index onto the flow's own attributes, so the order of the list matters throughout. With
 * floating type 0 both overloads return the flow's attributes unchanged.
 */
#include "KOCollectionViewHeaderFloatingLayout.h"

#include "KTCollectionView.h"

#include <set>

namespace {
KOLayoutAttributes toFloating(const KTCollectionViewLayoutAttributes& a) {
    KOLayoutAttributes out;
    out.item = a.indexPath.item();
    out.section = a.indexPath.section;
    out.isSectionHeader = a.isSectionHeader();
    out.isCell = a.isCell();
    out.frame = a.frame;
    out.zIndex = a.zIndex;
    return out;
}
} // namespace

QList<KTCollectionViewLayoutAttributes>
KOCollectionViewHeaderFloatingLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    const QList<KTCollectionViewLayoutAttributes> flowAttributes =
        KTCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    if (m_floatingType == 0)
        return flowAttributes;

    KOFlowLayoutSource source;
    // Ignores its argument, since the list was already fetched for the same rect. Capturing by
    // reference works because the source is used only within this call, while flowAttributes is
    // alive.
    source.attributesInRect = [&flowAttributes](const QRectF&) {
        QList<KOLayoutAttributes> out;
        out.reserve(flowAttributes.size());
        for (const auto& a : flowAttributes)
            out.append(toFloating(a));
        return out;
    };
    source.headerAttributes = [this](int section) -> std::optional<KOLayoutAttributes> {
        // This class does not override the per-view queries, so the header comes with its plain
        // flow frame, not a floated one.
        const auto a = layoutAttributesForSupplementaryView(KTCollectionView::ElementKindSectionHeader,
                                                            KTIndexPath::forItem(0, section));
        if (!a)
            return std::nullopt;
        return toFloating(*a);
    };
    source.itemAttributes = [this](int item, int section) -> std::optional<KOLayoutAttributes> {
        const auto a = layoutAttributesForItem(KTIndexPath::forItem(item, section));
        if (!a)
            return std::nullopt;
        return toFloating(*a);
    };
    KTCollectionView* view = collectionView();
    source.numberOfItems = [view](int section) { return view ? view->numberOfItems(section) : 0; };
    source.contentOffsetY = view ? view->contentOffset().y() : 0;
    source.sectionInset = sectionInset();

    const QList<KOLayoutAttributes> floated = layoutAttributesForElementsInRect(rect, source);
    // The pure function keeps the flow's elements in their order and appends the headers it adds.
    QList<KTCollectionViewLayoutAttributes> out = flowAttributes;
    for (qsizetype i = 0; i < floated.size(); ++i) {
        // Entries past the flow's own are added headers with no native attributes yet, so the
        // category, kind and index path are filled in before the frame and z-index are copied.
        if (i >= out.size()) {
            KTCollectionViewLayoutAttributes header;
            header.category = KTCollectionViewLayoutAttributes::CategorySupplementaryView;
            header.elementKind = KTCollectionView::ElementKindSectionHeader;
            header.indexPath = KTIndexPath::forItem(floated[i].item, floated[i].section);
            out.append(header);
        }
        out[i].frame = floated[i].frame;
        out[i].zIndex = floated[i].zIndex;
    }
    return out;
}

QList<KOLayoutAttributes> KOCollectionViewHeaderFloatingLayout::layoutAttributesForElementsInRect(
    const QRectF& rect, const KOFlowLayoutSource& flow) const {
    QList<KOLayoutAttributes> all =
        flow.attributesInRect ? flow.attributesInRect(rect) : QList<KOLayoutAttributes>();
    if (m_floatingType == 0)
        return all;

    // Sections whose items show but whose header lies outside the rectangle still get their header.
    std::set<int> missing;
    for (const auto& a : all)
        if (!a.isSectionHeader && a.isCell)
            missing.insert(a.section);
    // A separate pass, so that the result does not depend on whether a header comes before or
    // after its cells in the list.
    for (const auto& a : all)
        if (a.isSectionHeader)
            missing.erase(a.section);
    for (int s : missing)
        if (flow.headerAttributes)
            if (auto header = flow.headerAttributes(s))
                all.append(*header);

    for (auto& x : all) {
        // An ignored header keeps its flow frame and z-index, though it may still have been
        // appended above.
        if (!m_ignore.isEmpty() && m_ignore.contains(qMakePair(x.item, x.section)))
            continue;
        if (!x.isSectionHeader)
            continue;
        const int s = x.section;
        const int n = flow.numberOfItems ? flow.numberOfItems(s) : 0;
        const QRectF h = x.frame;
        QRectF first, last;
        // An empty section has no item frames, so a zero-size one stands in below the header and
        // the top inset. The lowest top that type 1 allows then works out as the header's own flow
        // position.
        if (n < 1) {
            first = last = QRectF(0, h.bottom() + flow.sectionInset.top(), 0, 0);
        } else {
            const auto f = flow.itemAttributes ? flow.itemAttributes(0, s) : std::nullopt;
            const auto l = flow.itemAttributes ? flow.itemAttributes(qMax(0, n - 1), s) : std::nullopt;
            first = f ? f->frame : QRectF();
            last = l ? l->frame : QRectF();
        }
        const double o = flow.contentOffsetY;
        if (m_floatingType == 1) {
            // With a header 40 high, no insets and items from 140 to 500, the limits are 100 and
            // 460: offset 50 gives 100 (resting place), 300 gives 300 (pinned), 480 gives 460
            // (pushed up by the section's end).
            const double top = qMin(qMax(o, first.top() - h.height() - flow.sectionInset.top()),
                                    last.bottom() + flow.sectionInset.bottom() - h.height());
            x.frame.moveTop(top);
            x.zIndex = FloatingZIndex;
        } else if (m_floatingType == 2) {
            if (s == 0) {
                // For a header at 0, an offset of -30 moves it to -30, the visible top, while an
                // offset of 50 leaves it at 0 to scroll away.
                x.frame.moveTop(qMin(o, h.top()));
                x.zIndex = FloatingZIndex;
            }
        }
    }
    return all;
}
