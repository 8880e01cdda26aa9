#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTCollectionView.h>
#include <KTCollectionViewFlowLayout.h>
#include <KTTableViewCell.h>

#include <functional>

class QLabel;

// A table row that shows the controllable on/off extras of a setting as a grid of big items,
// three to a line, under the setting's title. A tap switches an ordinary extra at once; the
// probe is handed to the owner, who calls the completion to have the item refreshed.
class KOQuilOvenMoreListCell : public KTTableViewCell,
                               public KTCollectionViewDataSource,
                               public KTCollectionViewDelegate,
                               public KTCollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    using Completion = std::function<void(bool ok)>;
    using ItemSelectedBlock = std::function<void(const KOQuilOvenFunMoreSetViewModelPtr& extra, bool enable,
                                                 Completion completion)>;

    explicit KOQuilOvenMoreListCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    // A null view model is ignored.
    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    void setMoreSetItemSelectedBlock(ItemSelectedBlock block) {
        m_moreSetItemSelectedBlock = std::move(block);
    }
    const QList<KOQuilOvenFunMoreSetViewModelPtr>& dataSourceList() const { return m_dataSource; }
    bool hasDataSource() const { return m_hasDataSource; }

    QLabel* titleLab() const { return m_titleLab; }
    KTCollectionView* collectionView() const { return m_collectionView; }

    // Collection view.
    int numberOfSections(KTCollectionView* collectionView) override;
    int numberOfItems(KTCollectionView* collectionView, int section) override;
    KTCollectionViewCell* cellForItem(KTCollectionView* collectionView,
                                      const KTIndexPath& indexPath) override;
    void didSelectItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) override;
    QSizeF sizeForItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) override;
    double minimumLineSpacingForSection(KTCollectionView*, int) override { return 10; }
    double minimumInteritemSpacingForSection(KTCollectionView*, int) override { return 0; }
    QSizeF referenceSizeForHeader(KTCollectionView*, int) override { return {0, 0}; }
    QSizeF referenceSizeForFooter(KTCollectionView*, int) override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();
    void refreshItem(const KTIndexPath& indexPath);

    QLabel* m_titleLab;
    KTCollectionView* m_collectionView;
    QList<KOQuilOvenFunMoreSetViewModelPtr> m_dataSource;
    bool m_hasDataSource = false;
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    ItemSelectedBlock m_moreSetItemSelectedBlock;
};
