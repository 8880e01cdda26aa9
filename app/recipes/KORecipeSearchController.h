#pragma once

#include "recipes/KOMenuViewModel.h"

#include "widgets/KOCardModalTranstionAnimator.h"
#include "widgets/KOCardPresentTranstionAnimating.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTTableView.h>
#include <KTViewController.h>

#include <QImage>
#include <QStringList>
#include <memory>

class KOMenuSearchNavigationBar;
class KORefreshAutoNormalFooter;
class KTButton;
class QLabel;

// Recipe search: a history of searched keywords as tags (per user), and the results as recipe
// cards with the keyword highlighted. A result opens the recipe detail as a card.
class KORecipeSearchController : public KTViewController,
                                 public KTTableViewDataSource,
                                 public KTTableViewDelegate,
                                 public KOCardPresentTranstionAnimating {
    Q_OBJECT
public:
    explicit KORecipeSearchController(QObject* parent = nullptr);
    ~KORecipeSearchController() override;

    void setDeviceId(const QString& did) { m_deviceId = did; }
    void startAnimateWithImage(const QImage& image) { m_snapshot = image; }

    // The defaults key of the signed-in user's history ("0" when nobody is signed in).
    static QString historyKey();

    KOMenuViewModel* viewModel() { return &m_viewModel; }
    KOMenuSearchNavigationBar* searchBar() const { return m_bar; }
    KTTableView* resultsTable() const { return m_tableView; }
    QWidget* historyView() const { return m_historyView; }
    QStringList historySearchs() const { return m_history; }
    QList<KTButton*> tagButtons() const { return m_tagButtons; }
    QString searchKey() const { return m_searchKey; }

    void queryAssociativeKeywordsWithKeyword(const QString& keyword);
    void searchGoodsWithKeyword(const QString& tag);
    void clearHistory();
    void searchTFContentChanged();
    void loadMore();
    void back();

    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override;
    double heightForFooter(KTTableView*, int) override { return 5; }
    void didSelectRow(KTTableView*, const KTIndexPath& indexPath) override;

    QRect selectedCellFrameInWindow() override;
    void hideSelectedCell() override;
    void unHideSelectedCell() override;
    std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForPresented(KTViewController* presented, KTViewController* presenting) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void viewsDataRequest(int page);
    void loadSearchHistory();
    void updateHistoryWithKeyword(const QString& keyword);
    void rebuildTags();
    void showHistory(bool show);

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
    QWidget* m_historyView = nullptr;
    QLabel* m_historyTitle = nullptr;
    KTButton* m_clearBtn = nullptr;
    QList<KTButton*> m_tagButtons;
    KTIndexPath m_selectedIndexPath;
    std::shared_ptr<KOCardModalTranstionAnimator> m_animator;
    KTDisposeBag m_bag;
    KTObserverToken m_favoriteToken;
};
