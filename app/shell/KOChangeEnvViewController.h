#pragma once

#include "widgets/KOMineBaseController.h"

#include <KTTableView.h>
#include <KTTableViewCell.h>

#include <QPointer>
#include <QVariantList>

class QLabel;
#include <QCheckBox>

// One environment: its name over its base address.
class KOEnvTabelViewCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOEnvTabelViewCell"
    explicit KOEnvTabelViewCell(QWidget* parent = nullptr);
    QLabel* envNameLabel() const { return m_name; }
    QLabel* envValueLabel() const { return m_value; }
    void setMarked(bool marked);

private:
    QLabel* m_name;
    QLabel* m_value;
};

// The hidden page that switches the REST server: lists the shipped environments (and those the
// deployment adds), marks the one in use, and on saving another one forgets everything stored,
// signs out locally, points the HTTP module at the new server and rebuilds the root screen. It
// also carries the switch of the debugging aids for builds that hide them.
class KOChangeEnvViewController : public KOMineBaseController,
                                  public KTTableViewDataSource,
                                  public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KOChangeEnvViewController(QObject* parent = nullptr);

    KTTableView* tableView() const { return m_tableView; }
    QVariantList dataSource() const { return m_dataSource; }
    QString currEnvValue() const { return m_currEnvValue; }
    QString currType() const { return m_currType; }
    QCheckBox* debugToolsSwitch() const { return m_debugSwitch; }

    void clickRightBtn();

    int numberOfRows(KTTableView* table, int section) override;
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<KTTableView> m_tableView;
    QVariantList m_dataSource;
    QString m_currEnvValue;
    QString m_currType;
    QPointer<QCheckBox> m_debugSwitch;
};
