#pragma once

#include "mine/KOMineCoordinator.h"
#include "mine/KOMineViewModel.h"

#include <KTDisposable.h>
#include <KTTableView.h>
#include <KTViewController.h>
#include <KTWeakDelegate.h>

#include <QPointer>
#include <memory>

// The root page of the personal tab: the profile header above the menu. It refreshes the user
// fields each time it comes on screen and reports every selection to its delegate, the
// coordinator it makes for itself; it decides nothing about navigation.
class KOMineViewController : public KTViewController,
                             public KTTableViewDataSource,
                             public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KOMineViewController(QObject* parent = nullptr);
    ~KOMineViewController() override;

    KOMineViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KOMineViewControllerDelegate* delegate) { m_delegate.set(delegate); }
    KOMineCoordinator* coordinator() const { return m_coordinator; }
    KOMineViewModel* viewModel();
    KTTableView* collectionView() const { return m_list; }

    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath& indexPath) override;
    double heightForHeader(KTTableView*, int) override { return 0; }
    double heightForFooter(KTTableView*, int) override { return 0; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    KTWeakDelegate<KOMineViewControllerDelegate> m_delegate;
    QPointer<KOMineCoordinator> m_coordinator;
    std::unique_ptr<KOMineViewModel> m_viewModel;
    QPointer<KTTableView> m_list;
    KTDisposeBag m_bag;
};
