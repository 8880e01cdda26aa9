/*
 * Checks the category before the kind, so a cell is neither header nor footer whatever its
 * elementKind holds.
 */
#include "KTCollectionViewLayoutAttributes.h"

#include "KTCollectionView.h"

bool KTCollectionViewLayoutAttributes::isSectionHeader() const {
    return category == CategorySupplementaryView && elementKind == KTCollectionView::ElementKindSectionHeader;
}

bool KTCollectionViewLayoutAttributes::isSectionFooter() const {
    return category == CategorySupplementaryView && elementKind == KTCollectionView::ElementKindSectionFooter;
}
