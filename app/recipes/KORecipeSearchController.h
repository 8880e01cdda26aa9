#pragma once

#include "recipes/KOMenuViewModel.h"
#include "recipes/KORecipeSearchHistoryCell.h"

#include <KTButton.h>
#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTTableView.h>
#include <KTViewController.h>

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <memory>

class KOMenuSearchNavigationBar;
class KORefreshAutoNormalFooter;
class KORefreshNormalHeader;
class KORecipeCardPresenter;
class KTImageView;

// Recipe search: a history of searched keywords as tags (per user), and the results as recipe
// cards with the keyword highlighted. A result opens the recipe detail as a card.
class KORecipeSearchController : public KTViewController,
                                 public KTTableViewDataSource,
                                 public KTTableViewDelegate,
                                 public KORecipeSearchHistoryCellDelegate {
    Q_OBJECT
public:
    // The list loads go through sender (the shared HTTP module when null).
    explicit KORecipeSearchController(KORequestSender* sender = nullptr, QObject* parent = nullptr);
    ~KORecipeSearchController() override;

    // The oven the page searches for: the session's oven as the page found it when it loaded.
    QString deviceId() const { return m_deviceId; }
    // The opening animation: the tab's picture slides up under the bar while the history
    // slides in and the bar changes to its search layout. A null image skips the picture.
    void startAnimateWithImage(const QImage& image);

    // The defaults key of the signed-in user's history ("0" when nobody is signed in).
    static QString historyKey();

    KOMenuViewModel* viewModel() { return &m_viewModel; }
    KOMenuSearchNavigationBar* searchBar() const { return m_bar; }
    KTTableView* resultsTable() const { return m_tableView; }
    QWidget* historyView() const { return m_historyTB; }
    KTTableView* historyTB() const { return m_historyTB; }
    QWidget* clearHistoryView() const { return m_clearHistoryView; }
    KTButton* clearHistoryButton() const { return m_clearBtn; }
    KORecipeSearchHistoryCell* hotSearchCell() const { return m_hotSearchCell; }
    QWidget* snapImgBgView() const { return m_snapImgBgView; }
    // The dimming over the tab's picture: the picture is a backdrop, not the tab's controls.
    QWidget* snapDimView() const { return m_snapDimView; }
    KTImageView* snapImgView() const { return m_snapImgView; }
    KORefreshNormalHeader* refreshHeader() const { return m_header; }
    KORefreshAutoNormalFooter* refreshFooter() const { return m_footer; }
    QStringList historySearchs() const { return m_history; }
    QString searchKey() const { return m_searchKey; }

    void queryAssociativeKeywordsWithKeyword(const QString& keyword);
    void searchGoodsWithKeyword(const QString& tag);
    void clearHistory();
    // The delete button: asks before the whole history goes.
    void clearHistoryAction();
    void searchTFContentChanged();
    // The field's clear button: back to the history, the results kept for the next search.
    void textFieldShouldClear();
    void pullToRefresh();
    void loadMore();
    void back();

    int numberOfSections(KTTableView* table) override;
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView* table, const KTIndexPath&) override;
    double heightForHeader(KTTableView* table, int) override;
    double heightForFooter(KTTableView* table, int) override;
    QWidget* viewForHeader(KTTableView* table, int) override;
    QWidget* viewForFooter(KTTableView* table, int) override;
    // The history's row is no control of its own: its tags are.
    bool shouldSelectRow(KTTableView* table, const KTIndexPath&) override { return table != m_historyTB; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;
    void willDisplayCell(KTTableView* table, KTTableViewCell* cell, const KTIndexPath& indexPath) override;

    void textTagCollectionView(KTTagCloudView*, const QString& tag, int, bool) override {
        searchGoodsWithKeyword(tag);
    }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewsDataRequest(int page);
    void loadSearchHistory();
    void updateHistoryWithKeyword(const QString& keyword);
    void reloadHistory();
    void showHistory(bool show);
    // The history ends where its content does; the backdrop shows below it.
    void fitHistoryToContent();

    KOMenuViewModel m_viewModel;
    QString m_deviceId;
    QString m_searchKey;
    int m_page = 1;
    QImage m_snapshot;
    QStringList m_history;
    bool m_isRefresh = false;
    QVariantList m_refreshAry;
    KOMenuSearchNavigationBar* m_bar = nullptr;
    KTTableView* m_tableView = nullptr;
    KORefreshAutoNormalFooter* m_footer = nullptr;
    KORefreshNormalHeader* m_header = nullptr;
    KTTableView* m_historyTB = nullptr;
    QPointer<QWidget> m_clearHistoryView;
    QPointer<QLabel> m_historyTitle;
    QPointer<KTButton> m_clearBtn;
    QPointer<KORecipeSearchHistoryCell> m_hotSearchCell;
    QWidget* m_snapImgBgView = nullptr;
    KTImageView* m_snapImgView = nullptr;
    QWidget* m_snapDimView = nullptr;
    QPointer<QWidget> m_historyContent;
    bool m_leaving = false;
    KORecipeCardPresenter* m_cardPresenter = nullptr;
    KTDisposeBag m_bag;
    KTObserverToken m_favoriteToken;
};
