#pragma once

#include "widgets/KOMineBaseController.h"

#include <KTTableView.h>

#include <QPointer>
#include <QStringList>
#include <functional>

// The settings list: language, clearing the caches, and the about page.
class KOAppSetupController : public KOMineBaseController,
                             public KTTableViewDataSource,
                             public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KOAppSetupController(QObject* parent = nullptr);

    KTTableView* tableView() const { return m_tableView; }
    QStringList titles() const { return m_titles; }

    void showCacheConfirmation();
    // Empties the picture cache on disk and every kind of web data, then says so.
    // finished (tests) gets what could not be removed once the toast is up.
    static void purgeCaches(std::function<void(const QStringList& failed)> finished = {});

    int numberOfRows(KTTableView*, int) override { return int(m_titles.size()); }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 70; }
    double heightForHeader(KTTableView*, int) override { return 20; }
    double heightForFooter(KTTableView*, int) override { return 0; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<KTTableView> m_tableView;
    QStringList m_titles;
};
