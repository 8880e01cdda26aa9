#pragma once

#include "KTCollectionViewLayoutAttributes.h"

#include <QList>
#include <QSizeF>
#include <optional>

class KTCollectionView;

// Places the elements of a collection view. Subclass it for a layout of your own, or subclass
// the flow layout and adjust its attributes (floating headers and the like) in
// layoutAttributesForElementsInRect(); returning true from shouldInvalidateLayoutForBoundsChange()
// asks for that on every scroll step.
class KTCollectionViewLayout {
public:
    virtual ~KTCollectionViewLayout() = default;

    KTCollectionView* collectionView() const { return m_collectionView; }

    // Computes what the other calls answer; runs after invalidateLayout() before the next use.
    virtual void prepareLayout() {}
    virtual QSizeF collectionViewContentSize() const = 0;
    virtual QList<KTCollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const = 0;
    virtual std::optional<KTCollectionViewLayoutAttributes>
    layoutAttributesForItem(const KTIndexPath& indexPath) const = 0;
    virtual std::optional<KTCollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryView(const QString& kind, const KTIndexPath& indexPath) const {
        Q_UNUSED(kind);
        Q_UNUSED(indexPath);
        return std::nullopt;
    }
    // Whether a scroll to newBounds (content coordinates) must recompute the attributes.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const {
        Q_UNUSED(newBounds);
        return false;
    }

    // Marks the layout stale; the collection view lays out again.
    void invalidateLayout();
    bool isPrepared() const { return m_prepared; }

private:
    friend class KTCollectionView;
    void ensurePrepared();
    KTCollectionView* m_collectionView = nullptr;
    bool m_prepared = false;
};
