/*
 * Runs prepareLayout() lazily: the first ensurePrepared() after an invalidation does the work,
 * later ones return at once.
 */
#include "KTCollectionViewLayout.h"

#include "KTCollectionView.h"

void KTCollectionViewLayout::invalidateLayout() {
    m_prepared = false;
    if (m_collectionView)
        m_collectionView->layoutInvalidated();
}

void KTCollectionViewLayout::ensurePrepared() {
    if (m_prepared)
        return;
    // Set first, so an invalidateLayout() made inside prepareLayout() is not overwritten.
    m_prepared = true;
    prepareLayout();
}
