/*
 * Ties together a data source that supplies counts and element widgets, a delegate that is asked
 * about selection and told of display, and an owned layout that turns counts into frames. The
 * number of sections is answered from counts stored in the view, and the flow layout reads it
 * while preparing, so the stored counts have to be current before a layout is prepared. Widgets in
 * sight, pooled widgets and the selection live in separate containers, which lets an item stay
 * selected without having a widget.
 */
#pragma once

#include "KTCollectionReusableView.h"
#include "KTCollectionViewCell.h"
#include "KTCollectionViewLayout.h"
#include "KTIndexPath.h"
#include "KTScrollView.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

// Declared ahead because the interfaces below take pointers to the view before its class is
// defined.
class KTCollectionView;
class KTTapGestureRecognizer;

class KTCollectionViewDataSource {
public:
    virtual ~KTCollectionViewDataSource() = default;
    // A data source with a single section can leave this alone; numberOfItems() and cellForItem()
    // have no default and must be implemented.
    virtual int numberOfSections(KTCollectionView*) { return 1; }
    virtual int numberOfItems(KTCollectionView* collectionView, int section) = 0;
    virtual KTCollectionViewCell* cellForItem(KTCollectionView* collectionView,
                                              const KTIndexPath& indexPath) = 0;
    // Headers and footers: usually dequeueReusableSupplementaryView(kind, identifier), configured.
    virtual KTCollectionReusableView* viewForSupplementaryElement(KTCollectionView*, const QString& /*kind*/,
                                                                  const KTIndexPath&) {
        // A data source without headers and footers need not override this.
        return nullptr;
    }
};

// The collection view's delegate; it may also implement KTCollectionViewDelegateFlowLayout.
class KTCollectionViewDelegate {
public:
    virtual ~KTCollectionViewDelegate() = default;
    // Returning false refuses the selection of this one item; the default lets every item be
    // selected.
    virtual bool shouldSelectItem(KTCollectionView*, const KTIndexPath&) { return true; }
    virtual void didSelectItem(KTCollectionView*, const KTIndexPath&) {}
    virtual void didDeselectItem(KTCollectionView*, const KTIndexPath&) {}
    virtual void willDisplayCell(KTCollectionView*, KTCollectionViewCell*, const KTIndexPath&) {}
};

// A grid of items placed by a layout (usually KTCollectionViewFlowLayout) on a kinetic scroll
// view. Only the elements in sight have widgets; they are pooled per reuse identifier. Elements
// are stacked by their layout z-index (higher above).
class KTCollectionView : public KTScrollView {
    Q_OBJECT
public:
    // The flow layout compares kinds with these strings and answers any other kind with no
    // attributes, so pass these constants for its headers and footers.
    static const QString ElementKindSectionHeader;
    static const QString ElementKindSectionFooter;
    // These are consecutive numbers, not bit flags: Top | CenteredVertically would be 1 | 2 = 3,
    // which is Bottom. Pass exactly one of them.
    enum ScrollPosition : int {
        ScrollPositionNone = 0,
        ScrollPositionTop = 1,
        ScrollPositionCenteredVertically = 2,
        ScrollPositionBottom = 3,
        ScrollPositionLeft = 4,
        ScrollPositionCenteredHorizontally = 5,
        ScrollPositionRight = 6,
    };

    // Takes ownership of layout (nullptr: a default flow layout).
    explicit KTCollectionView(KTCollectionViewLayout* layout = nullptr, QWidget* parent = nullptr);
    ~KTCollectionView() override;

    // The view keeps ownership, so the caller must not delete the returned layout.
    KTCollectionViewLayout* collectionViewLayout() const { return m_layout.get(); }
    void setCollectionViewLayout(KTCollectionViewLayout* layout);
    void setDataSource(KTCollectionViewDataSource* dataSource);
    void setDelegate(KTCollectionViewDelegate* delegate);
    KTCollectionViewDataSource* dataSource() const;
    KTCollectionViewDelegate* delegate() const;
    void setBackgroundColor(const QColor& color);

    void registerCell(const QString& identifier, std::function<KTCollectionViewCell*()> factory);
    void registerSupplementaryView(const QString& kind, const QString& identifier,
                                   std::function<KTCollectionReusableView*()> factory);
    KTCollectionViewCell* dequeueReusableCell(const QString& identifier);
    KTCollectionReusableView* dequeueReusableSupplementaryView(const QString& kind,
                                                               const QString& identifier);

    void reloadData();
    void reloadItems(const QList<KTIndexPath>& items);
    void insertItems(const QList<KTIndexPath>& items);
    void deleteItems(const QList<KTIndexPath>& items);

    // Counts the entries of m_counts and does not ask the data source, so a change there shows
    // only once m_counts has been refreshed.
    int numberOfSections() const { return int(m_counts.size()); }
    int numberOfItems(int section) const;
    KTCollectionViewCell* cellForItem(const KTIndexPath& indexPath) const;
    KTCollectionReusableView* supplementaryView(const QString& kind, const KTIndexPath& indexPath) const;
    QList<KTCollectionViewCell*> visibleCells() const;
    QList<KTIndexPath> indexPathsForVisibleItems() const;
    KTIndexPath indexPathForItemAt(const QPointF& contentPoint) const;
    // The result is optional because a layout may have no such item; the flow layout returns
    // nothing for a section or row out of range.
    std::optional<KTCollectionViewLayoutAttributes>
    layoutAttributesForItem(const KTIndexPath& indexPath) const;
    void scrollToItem(const KTIndexPath& indexPath, ScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    // Only stores the flag; items already in m_selected stay there.
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    // Like setAllowsSelection(), this leaves the current selection as it is, even if it holds
    // several items.
    void setAllowsMultipleSelection(bool allows) { m_allowsMultiple = allows; }
    void selectItem(const KTIndexPath& indexPath);
    void deselectItem(const KTIndexPath& indexPath);
    QList<KTIndexPath> indexPathsForSelectedItems() const;
    // What a tap on the item does; tests use it.
    void tapItem(const KTIndexPath& indexPath);

    // Called by the layout when it was invalidated.
    void layoutInvalidated();

signals:
    // Shares its name with the delegate's method but carries only the index path, so listeners can
    // connect without implementing the delegate interface.
    void didSelectItem(const KTIndexPath& indexPath);

protected:
    void contentOffsetChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using SupplementaryKey = QPair<QString, KTIndexPath>;
    void relayout();
    void layoutVisible();
    void enqueue(KTCollectionReusableView* view, const QString& kind);
    std::unique_ptr<KTCollectionViewLayout> m_layout;
    KTCollectionViewDataSource* m_dataSource = nullptr;
    // The data source interface is not a QObject, so a QPointer cannot watch it directly. This one
    // watches a QObject and becomes null when that object is destroyed, which the plain pointer
    // above cannot do. m_delegateObject is the same for the delegate.
    QPointer<QObject> m_dataSourceObject;
    KTCollectionViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    // Items per section, indexed by section; its size is the number of sections, so an empty
    // section still needs an entry of 0.
    QList<int> m_counts;
    QHash<KTIndexPath, KTCollectionViewCell*> m_visible;
    // The kind has to be part of the key: the flow layout gives the header and the footer of
    // section 2 the same index path, section 2 and row 0.
    QHash<SupplementaryKey, KTCollectionReusableView*> m_visibleSupplementary;
    // Lists hold the base type, so cells and supplementary views can share one pool, and several
    // views can wait under one key.
    QHash<QString, QList<KTCollectionReusableView*>> m_pool; // key: kind + '/' + identifier
    QHash<QString, std::function<KTCollectionViewCell*()>> m_cellFactories;
    QHash<QString, std::function<KTCollectionReusableView*()>> m_supplementaryFactories;
    // Holds positions, not item identities: after an insertion in front of it, the same path names
    // another item.
    QSet<KTIndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultiple = false;
    bool m_inLayout = false;
    KTTapGestureRecognizer* m_tap = nullptr;
};
