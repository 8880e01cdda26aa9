#pragma once

#include "recipes/KOCollectViewModel.h"
#include "widgets/KOChooseView.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTTableView.h>
#include <KTTableViewCell.h>
#include <KTViewController.h>
#include <KTWeakDelegate.h>

#include <QColor>
#include <QPointer>

class KORefreshAutoNormalFooter;
class KORefreshNormalHeader;
class KTButton;
class KTImageView;
class QLabel;

// One favourite: a white card with the picture on the left, the name and when it was kept on the
// right. In multiple-selection editing it shows the app's own round marks, and a row swiped left
// shows the app's delete picture in place of a titled button.
class KOCollectCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOCollectCell"
    explicit KOCollectCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* timeLabel() const { return m_time; }
    KTImageView* imageView() const { return m_image; }
    // The picture of the edit mark the cell shows now ("mine_records_select_s" / "_n"), empty
    // outside editing.
    QString editMarkImageName() const;
    static constexpr int EditMarkSize = 20;

    // Restyles a swipe action button: as wide as 0.9375 times its height, the delete picture as
    // its background, its title invisible.
    static void resetSwipView(KTButton* button, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutRow();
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
    // The list loads and removals go through sender (the shared HTTP module when null).
    explicit KOCollectController(KORequestSender* sender = nullptr, QObject* parent = nullptr);
    ~KOCollectController() override;

    // Not owned; held weakly.
    KOCollectControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KOCollectControllerDelegate* delegate) { m_delegate.set(delegate); }
    KOCollectViewModel* viewModel() { return &m_viewModel; }
    KTTableView* tableView() const { return m_tableView; }
    KOChooseView* chooseView() const { return m_chooseView; }
    KTButton* editButton() const { return m_editBtn; }
    KTButton* backBtn() const { return m_backBtn; }
    // The stored selection: the favourites a removal will name, by id, and the rows they are on now.
    QStringList selectedRecipeIds() const { return m_selectedRecipeIds; }
    QList<KTIndexPath> indexPathsForSelectedRows() const;

    void collectListRequestWithFirstLoad(bool firstLoad);
    // Removes the favourites on these rows (nothing: all favourites of the oven). The rows are
    // turned into ids at once; the answer is matched to the list by id.
    void collectListDeleteRequestWithIndexPaths(const std::optional<QList<KTIndexPath>>& indexPaths);
    void collectListDeleteRequestWithRecipeIds(const std::optional<QStringList>& recipeIds);
    void toggleEditing(bool editing);
    void fitEditButton();
    void toggleTableViewCellAllSelected(bool selected);
    void selectIndexPathsForSelectedRows();
    void updateChooseViewStatus();
    void commitDeletion();
    KORefreshNormalHeader* header() const { return m_header; }
    KORefreshAutoNormalFooter* footer() const { return m_footer; }
    void back();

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
    QWidget* trailingSwipeActionsView(KTTableView*, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString deviceId() const;
    void pageArrived(const KOCollectViewModel::Page& page);
    void removalArrived(const KOCollectViewModel::Removal& removal);
    void requestFailed(const KTError& error);
    void storeTableSelection();
    // Where the select-all bar waits (below the window) and where it shows (on its bottom edge).
    QRect chooseViewFrame(bool shown);
    QRect tableFrame(bool editing);

    KOCollectViewModel m_viewModel;
    KTWeakDelegate<KOCollectControllerDelegate> m_delegate;
    KTTableView* m_tableView = nullptr;
    QPointer<KOChooseView> m_chooseView;
    KTButton* m_backBtn = nullptr;
    KTButton* m_editBtn = nullptr;
    KORefreshNormalHeader* m_header = nullptr;
    KORefreshAutoNormalFooter* m_footer = nullptr;
    QStringList m_selectedRecipeIds;
    KTDisposeBag m_bag;
    KTObserverToken m_token;
    QColor m_previousBarTint; // the bar's colour before this page took the bar
};
