#pragma once

#include "recipes/KOMenuViewModel.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTTableView.h>
#include <KTViewController.h>

#include <QPointer>
#include <memory>

class KOMenuSearchNavigationBar;
class KORecipeSearchController;
class KORefreshNormalHeader;
class KORefreshAutoNormalFooter;
class KORecipeCardPresenter;

// The recipes tab: the current oven's cloud recipes as large picture cards, ten per page, with
// pull-to-refresh and load-more. The search field opens the search page; a card opens the recipe
// detail as a card growing out of it. Favourite changes made elsewhere reach the list through the
// two favourite notifications. An account left without an oven goes back to the binding page.
class KOMenuHomeViewController : public KTViewController,
                                 public KTTableViewDataSource,
                                 public KTTableViewDelegate {
    Q_OBJECT
public:
    // The list loads go through sender (the shared HTTP module when null).
    explicit KOMenuHomeViewController(KORequestSender* sender = nullptr, QObject* parent = nullptr);
    ~KOMenuHomeViewController() override;

    KOMenuViewModel* viewModel() { return &m_viewModel; }
    int page() const { return m_page; }
    QString deviceId() const { return m_deviceId; }
    KTTableView* tableView() const { return m_tableView; }
    KOMenuSearchNavigationBar* customNaviView() const;
    KORefreshAutoNormalFooter* footer() const { return m_footer; }
    KORefreshNormalHeader* header() const { return m_header; }

    // Steps the page and its tests drive.
    void viewsDataRequest(int page);
    void loadMore();
    void pullToRefresh();
    void openRecipeAt(int section);
    // Opens the search page; null where the tab is in no navigation.
    KORecipeSearchController* textFieldBeginEditingCallBack();
    void refreshMenuDetailData(const QVariantList& changes);
    void refreshViewsData(const QStringList& removedIds);

    // KTTableViewDataSource / KTTableViewDelegate
    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override;
    double heightForHeader(KTTableView*, int section) override { return section == 0 ? 10 : 0.01; }
    double heightForFooter(KTTableView*, int) override { return 0.01; }
    void willDisplayCell(KTTableView* table, KTTableViewCell* cell, const KTIndexPath& indexPath) override;
    void didSelectRow(KTTableView*, const KTIndexPath& indexPath) override {
        openRecipeAt(indexPath.section);
    }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadSucceeded();
    void loadFailed();
    void getDeviceList();

    KORequestSender* m_sender;
    KOMenuViewModel m_viewModel;
    int m_page = 1;
    QString m_deviceId;
    KTTableView* m_tableView = nullptr;
    QPointer<KOMenuSearchNavigationBar> m_customNaviView;
    // The bar's field, which this controller filters. Held on its own, weakly and as a plain
    // object: the field gets its last events while it and the bar around it are being destroyed,
    // when neither answers as what it was.
    QPointer<QObject> m_searchField;
    KORefreshNormalHeader* m_header = nullptr;
    KORefreshAutoNormalFooter* m_footer = nullptr;
    KORecipeCardPresenter* m_cardPresenter = nullptr;
    QVariantList m_refreshAry;
    KTDisposeBag m_bag;
    KTObserverToken m_favoriteToken;
    KTObserverToken m_emptyToken;
};
