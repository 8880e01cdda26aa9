#pragma once

#include "binding/KODeviceMenuViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTTableView.h>

#include <QWidget>
#include <functional>

class KOLoadingCover;
class LinkLabel;
class QLabel;

// The oven picture above the device information rows.
class KODeviceAboutHeader : public QWidget {
    Q_OBJECT
public:
    explicit KODeviceAboutHeader(const QRect& frame, QWidget* parent = nullptr);
    QLabel* logoView() const { return m_logoView; }
    void setLogo(const QPixmap& picture);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_logoView;
};

// The two document links under the device information rows.
class KODeviceAboutFootView : public QWidget {
    Q_OBJECT
public:
    explicit KODeviceAboutFootView(const QRect& frame, QWidget* parent = nullptr);
    LinkLabel* linkLabel() const { return m_linkLabel; }
    std::function<void(const QString&)> clickAboutFootView;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LinkLabel* m_linkLabel;
};

// The current oven's picture, model and software version, and its unbinding.
class KODeviceAboutController : public KOMineBaseController,
                                public KTTableViewDataSource,
                                public KTTableViewDelegate {
    Q_OBJECT
public:
    explicit KODeviceAboutController(QObject* parent = nullptr);

    KTTableView* tableView() const { return m_tableView; }
    KODeviceAboutHeader* header() const { return m_header; }
    QStringList versionsArray() const { return m_versionsArray; }
    KODeviceMenuViewModel& viewModel() { return m_viewModel; }
    // The version row's text: app a.b.c, system x.y and the ECU version, or empty when the
    // app or system version has too few parts.
    static QString versionText(const QString& app, const QString& os, const QString& ecu);

    int numberOfSections(KTTableView*) override { return 2; }
    int numberOfRows(KTTableView*, int section) override { return section == 0 ? 2 : 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath& indexPath) override {
        return indexPath.section == 0 ? 60 : 50;
    }
    double heightForHeader(KTTableView*, int) override { return 0.01; }
    double heightForFooter(KTTableView*, int section) override { return section == 1 ? 0.001 : 20; }
    bool shouldSelectRow(KTTableView*, const KTIndexPath& indexPath) override {
        return indexPath.section != 0;
    }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void openDeviceMenu();
    // Opens the document named by the footer word that was pressed ("用户协议" or "隐私政策").
    void openDocument(const QString& clicked);
    void showInfo(const QVariant& value);

    KTTableView* m_tableView = nullptr;
    // Over the table while the device information is on its way.
    KOLoadingCover* m_loadingCover = nullptr;
    KODeviceAboutHeader* m_header = nullptr;
    QList<QStringList> m_titles;
    QStringList m_versionsArray;
    KODeviceMenuViewModel m_viewModel;
    KTDisposeBag m_bag;
};
