#pragma once

#include "KTCollectionViewFlowLayout.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <functional>
#include <optional>

// One element of a collection layout: a cell, a section header or another supplementary view
// (isCell false) at (item, section). A section header's index path is item 0 of its section.
struct KOLayoutAttributes {
    int item = 0;
    int section = 0;
    bool isSectionHeader = false;
    QRectF frame;
    int zIndex = 0;
    bool isCell = true; // footers and other supplementary views: false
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
// Floated headers get z-index 7, above the items (0). The floating itself is a pure function over
// the flow's frames, so it is tested without a collection view; the layout feeds it from the flow
// layout underneath and the collection view's offset.
class KOCollectionViewHeaderFloatingLayout : public KTCollectionViewFlowLayout {
public:
    enum : int { FloatingZIndex = 7 };

    unsigned floatingType() const { return m_floatingType; }
    void setFloatingType(unsigned type) { m_floatingType = type; }
    // (item, section) pairs left out of the floating.
    const QList<QPair<int, int>>& igoreIndexPaths() const { return m_ignore; }
    void setIgoreIndexPaths(const QList<QPair<int, int>>& paths) { m_ignore = paths; }

    // Every scroll step recomputes the layout, whatever the type.
    bool shouldInvalidateLayoutForBoundsChange() const { return true; }
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const override {
        Q_UNUSED(newBounds);
        return true;
    }

    // The flow layout's attributes with the headers floated for the collection view's offset.
    QList<KTCollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override;

    // The floating over any flow: the flow's attributes in rect, the missing headers added, the
    // headers moved for the floating type.
    QList<KOLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect,
                                                                const KOFlowLayoutSource& flow) const;

private:
    unsigned m_floatingType = 0;
    QList<QPair<int, int>> m_ignore;
};
