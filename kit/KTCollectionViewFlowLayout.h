#pragma once

#include "KTCollectionViewLayout.h"

#include <QMarginsF>
#include <vector>

class KTCollectionView;

// Per-section and per-item answers for a flow layout, asked of the collection view's delegate
// when it implements this interface too. Values below 0 (or an invalid size) mean "the layout's
// own setting".
class KTCollectionViewDelegateFlowLayout {
public:
    virtual ~KTCollectionViewDelegateFlowLayout() = default;
    virtual QSizeF sizeForItem(KTCollectionView*, const KTIndexPath&) { return {}; }
    virtual std::optional<QMarginsF> insetForSection(KTCollectionView*, int /*section*/) {
        return std::nullopt;
    }
    virtual double minimumLineSpacingForSection(KTCollectionView*, int /*section*/) { return -1; }
    virtual double minimumInteritemSpacingForSection(KTCollectionView*, int /*section*/) { return -1; }
    virtual QSizeF referenceSizeForHeader(KTCollectionView*, int /*section*/) { return {-1, -1}; }
    virtual QSizeF referenceSizeForFooter(KTCollectionView*, int /*section*/) { return {-1, -1}; }
};

// Items flow in lines across the scrolling direction, each section with its header, insets and
// footer. Lines are filled left to right (top to bottom when scrolling sideways); the spare room
// of a full line is shared out between its items, a last line that is not full keeps the minimum
// spacing. Items in a line are centred across it.
class KTCollectionViewFlowLayout : public KTCollectionViewLayout {
public:
    enum ScrollDirection : int { ScrollDirectionVertical = 0, ScrollDirectionHorizontal = 1 };

    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size) { m_itemSize = size, invalidateLayout(); }
    double minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(double spacing) { m_lineSpacing = spacing, invalidateLayout(); }
    double minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(double spacing) { m_interitemSpacing = spacing, invalidateLayout(); }
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF& inset) { m_sectionInset = inset, invalidateLayout(); }
    QSizeF headerReferenceSize() const { return m_headerSize; }
    void setHeaderReferenceSize(const QSizeF& size) { m_headerSize = size, invalidateLayout(); }
    QSizeF footerReferenceSize() const { return m_footerSize; }
    void setFooterReferenceSize(const QSizeF& size) { m_footerSize = size, invalidateLayout(); }
    ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(ScrollDirection direction) { m_direction = direction, invalidateLayout(); }

    // Section insets as used (the delegate's or the layout's).
    QMarginsF insetForSection(int section) const;

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    QList<KTCollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<KTCollectionViewLayoutAttributes>
    layoutAttributesForItem(const KTIndexPath& indexPath) const override;
    std::optional<KTCollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryView(const QString& kind, const KTIndexPath& indexPath) const override;

private:
    struct Section {
        QRectF header;
        QRectF footer;
        QRectF bounds; // everything of the section
        std::vector<QRectF> items;
        QMarginsF inset;
    };
    QSizeF m_itemSize{50, 50};
    double m_lineSpacing = 10;
    double m_interitemSpacing = 10;
    QMarginsF m_sectionInset;
    QSizeF m_headerSize{0, 0};
    QSizeF m_footerSize{0, 0};
    ScrollDirection m_direction = ScrollDirectionVertical;
    std::vector<Section> m_sections;
    QSizeF m_contentSize;
};
