/*
 * Declares a table page that acts as its own data source and delegate, so the table calls back
 * into it for rows, heights and taps. The titles filled on loading drive the row count.
 */
#pragma once

#include "widgets/KOMineBaseController.h"

#include <KTTableView.h>

#include <QPointer>
#include <QStringList>

// Help and feedback: the feedback page and the current oven's manual.
class KOHelpAndFeedBackViewController : public KOMineBaseController,
                                        public KTTableViewDataSource,
                                        public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KOHelpAndFeedBackViewController(QObject* parent = nullptr);
    // Null until viewDidLoad has made the table.
    KTTableView* tableView() const { return m_tableView; }
    QStringList titles() const { return m_titles; }

    // Gives 0 until viewDidLoad has filled the titles.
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
    // The table is a child of the page's view and is deleted with it; QPointer then turns null,
    // which the layout code tests for.
    QPointer<KTTableView> m_tableView;
    QStringList m_titles;
};
