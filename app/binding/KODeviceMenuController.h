#pragma once

#include "binding/KODeviceMenuViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTTableView.h>

class QPushButton;

// The hub of the bound oven: rename, progress reminders, device information and feedback, and
// the button that unbinds the oven (after which the root becomes the binding start page).
class KODeviceMenuController : public KOMineBaseController,
                               public KTTableViewDataSource,
                               public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KODeviceMenuController(QObject* parent = nullptr);
    ~KODeviceMenuController() override;

    KTTableView* tableView() const { return m_tableView; }
    QPushButton* unbindButton() const { return m_exitBtn; }
    KODeviceMenuViewModel& viewModel() { return m_viewModel; }
    void unbindConfirm();

    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 60; }
    double heightForHeader(KTTableView*, int section) override { return section == 0 ? 32 : 0.01; }
    double heightForFooter(KTTableView*, int) override { return 0.01; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    KTTableView* m_tableView = nullptr;
    QPushButton* m_exitBtn = nullptr;
    QStringList m_titles;
    QStringList m_images;
    KODeviceMenuViewModel m_viewModel;
    // Set once the oven is unbound, while the toast says so before the root is rebuilt.
    bool m_unbound = false;
    KTDisposeBag m_bag;
};
