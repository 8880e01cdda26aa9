#pragma once

#include "KTIndexPath.h"

#include <QRectF>
#include <QString>

// Where one element of a collection view goes: a cell or a supplementary view (a section header
// or footer) at an index path. A section header's index path is item 0 of its section.
struct KTCollectionViewLayoutAttributes {
    enum Category : int { CategoryCell = 0, CategorySupplementaryView = 1 };

    Category category = CategoryCell;
    QString elementKind; // for supplementary views: KTCollectionView::ElementKindSectionHeader ...
    KTIndexPath indexPath;
    QRectF frame;
    int zIndex = 0;
    bool hidden = false;

    bool isCell() const { return category == CategoryCell; }
    bool isSectionHeader() const;
    bool isSectionFooter() const;
};
