#pragma once

#include "session/KOLanguageViewModel.h"
#include "widgets/KOInsetGroupedCell.h"
#include "widgets/KOMineBaseController.h"

#include <KTTableView.h>

#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;

// A row of the language list: the language's own name and a round mark.
class KOAppLanguageTableViewCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOAppLanguageTableViewCell"
    explicit KOAppLanguageTableViewCell(QWidget* parent = nullptr);
    QLabel* contentLabel() const { return m_content; }
    QPushButton* selectedBtn() const { return m_mark; }
    QWidget* lineView() const { return m_line; }
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_content;
    QPushButton* m_mark;
    QWidget* m_line;
    bool m_marked = false;
};

// Chooses the interface language. Saving a new one stores it, rebuilds the whole interface in
// it (landing back on the settings page), reconnects the device link and tells the server.
class KOAppLanguageViewController : public KOMineBaseController,
                                    public KTTableViewDataSource,
                                    public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KOAppLanguageViewController(QObject* parent = nullptr);

    QStringList titles() const { return m_titles; }
    QStringList languages() const { return m_languages; }
    int selectedIndex() const { return m_selectedIndex; }
    // The row whose mark is on now; -1 before the first tap moved it.
    int markedRow() const { return m_markedRow; }
    KTTableView* tableView() const { return m_tableView; }
    KOLanguageViewModel* viewModel();

    void clickRightBtn();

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
    QStringList m_languages;
    int m_selectedIndex = 0;
    int m_markedRow = -1;
    std::unique_ptr<KOLanguageViewModel> m_viewModel;
};
