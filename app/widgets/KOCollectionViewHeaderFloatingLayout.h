#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <functional>
#include <optional>

// One element of a collection layout: a cell or a section header at (item, section).
// A section header's index path is item 0 of its section.
struct KOLayoutAttributes {
    int item = 0;
    int section = 0;
    bool isSectionHeader = false;
    QRectF frame;
    int zIndex = 0;
};

// What the floating layout asks of the flow layout underneath and of the collection view.
struct KOFlowLayoutSource {
    std::function<QList<KOLayoutAttributes>(const QRectF& rect)> attributesInRect;
    std::function<std::optional<KOLayoutAttributes>(int section)> headerAttributes;
    std::function<std::optional<KOLayoutAttributes>(int item, int section)> itemAttributes;
    std::function<int(int section)> numberOfItems;
    double contentOffsetY = 0;
    QMarginsF sectionInset; // top and bottom are used
};

// A flow layout whose section headers move while the list scrolls. Type 1 pins each header to the
// top of the visible area while its section shows, pushed away by the section's last item; type 2
// keeps the first section's header at the top edge while the content is pulled down past its top.
// Floated headers get z-index 7, above the items (0).
class KOCollectionViewHeaderFloatingLayout {
public:
    enum : int { FloatingZIndex = 7 };

    unsigned floatingType() const { return m_floatingType; }
    void setFloatingType(unsigned type) { m_floatingType = type; }
    // (item, section) pairs left out of the floating.
    const QList<QPair<int, int>>& igoreIndexPaths() const { return m_ignore; }
    void setIgoreIndexPaths(const QList<QPair<int, int>>& paths) { m_ignore = paths; }

    // Every scroll step recomputes the layout, whatever the type.
    bool shouldInvalidateLayoutForBoundsChange() const { return true; }

    QList<KOLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect,
                                                                const KOFlowLayoutSource& flow) const;

private:
    unsigned m_floatingType = 0;
    QList<QPair<int, int>> m_ignore;
};
