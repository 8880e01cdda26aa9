#pragma once

#include "recipes/KOCollectViewModel.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTTableView.h>
#include <KTTableViewCell.h>
#include <KTViewController.h>

#include <QPointer>

class KOChooseView;
class KORefreshAutoNormalFooter;
class KORefreshNormalHeader;
class KTButton;
class KTImageView;
class QLabel;

// One favourite: a white card with the picture, the name and when it was kept.
class KOCollectCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOCollectCell"
    explicit KOCollectCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* timeLabel() const { return m_time; }
    KTImageView* imageView() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_card = nullptr;
    KTImageView* m_image = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_time = nullptr;
};

class KOCollectController;

// Who opens the favourites page opens the recipe detail for a row and takes removed rows out.
class KOCollectControllerDelegate {
public:
    virtual ~KOCollectControllerDelegate() = default;
    virtual void didSelecteCollectIndexPath(const KTIndexPath& indexPath,
                                            const KOCollectModelPtr& parameters) = 0;
    virtual void deleteCollect(KTTableView* table, QList<KOCollectModelPtr>& source,
                               const QList<KTIndexPath>& selectRows) = 0;
};

// "我的收藏": the favourites of the bound oven, 20 a page, with an edit mode to remove several or
// all of them and a swipe to remove one. No screen opens it yet; its opener sets the delegate.
class KOCollectController : public KTViewController,
                            public KTTableViewDataSource,
                            public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KOCollectController(QObject* parent = nullptr);
    ~KOCollectController() override;

    KOCollectControllerDelegate* delegate = nullptr;
    KOCollectViewModel* viewModel() { return &m_viewModel; }
    KTTableView* tableView() const { return m_tableView; }
    KOChooseView* chooseView() const { return m_chooseView; }
    KTButton* editButton() const { return m_editBtn; }

    void collectListRequestWithFirstLoad(bool firstLoad);
    void collectListDeleteRequestWithIndexPaths(const std::optional<QList<KTIndexPath>>& indexPaths);
    void toggleEditing(bool editing);
    void toggleTableViewCellAllSelected(bool selected);
    void updateChooseViewStatus();
    void commitDeletion();
    // Applies a first-page answer as a finished load does (pages shown without a server use it).
    void applyAnswer(const KPNetworkResponse& response);

    int numberOfSections(KTTableView*) override { return int(m_viewModel.collectList().size()); }
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 96; }
    double heightForHeader(KTTableView*, int section) override { return section == 0 ? 32 : 0.01; }
    double heightForFooter(KTTableView*, int) override { return 20; }
    bool canEditRow(KTTableView*, const KTIndexPath&) override { return true; }
    void commitDelete(KTTableView*, const KTIndexPath& indexPath) override;
    void didSelectRow(KTTableView*, const KTIndexPath& indexPath) override;
    void didDeselectRow(KTTableView*, const KTIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QString deviceId() const;
    void pageArrived(const KOCollectViewModel::Page& page);

    KOCollectViewModel m_viewModel;
    KTTableView* m_tableView = nullptr;
    KOChooseView* m_chooseView = nullptr;
    KTButton* m_editBtn = nullptr;
    KORefreshNormalHeader* m_header = nullptr;
    KORefreshAutoNormalFooter* m_footer = nullptr;
    QList<KTIndexPath> m_indexPathsForSelectedRows;
    KTDisposeBag m_bag;
    KTObserverToken m_token;
};
