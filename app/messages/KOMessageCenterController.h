#pragma once

#include "messages/KOMessageListsControllerDelegate.h"
#include "widgets/KOInsetGroupedCell.h"
#include "widgets/KOMineBaseController.h"

#include <KTDisposable.h>
#include <KTTableView.h>
#include <KTWeakDelegate.h>

#include <QPointer>

class KTImageView;
class QLabel;

// A row of the message centre: icon, title and the new-reminder dot.
class KOMessageCenterTypeCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMessageCenterTypeCell"
    explicit KOMessageCenterTypeCell(QWidget* parent = nullptr);
    KTImageView* iconView() const { return m_icon; }
    QLabel* titleLab() const { return m_title; }
    QWidget* redNoteV() const { return m_dot; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTImageView* m_icon;
    QLabel* m_title;
    QWidget* m_dot;
};

// The message centre: device reminders and system notices, each leading to its list, and the
// way to the reminder switches. The device row carries a dot while the shared mark says new
// device reminders arrived.
class KOMessageCenterController : public KOMineBaseController,
                                  public KTTableViewDataSource,
                                  public KTTableViewDelegate {
    Q_OBJECT
public:
    // The mark another component of the phone writes when device reminders arrive.
    static const QString SuiteName;             // "group.NotificationServiceExtension"
    static const QString DeviceNotificationKey; // "KODeviceNotification"

    explicit KOMessageCenterController(QObject* parent = nullptr);
    ~KOMessageCenterController() override;

    KOMessageListsControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KOMessageListsControllerDelegate* delegate) { m_delegate.set(delegate); }
    KTTableView* tableView() const { return m_tableView; }

    static bool isHadNewDeviceNotice();
    // The shared suite's file (next to the app's own defaults).
    static QString suitePath();
    void reloadUI();
    void openReminderSwitches();

    int numberOfSections(KTTableView*) override { return 2; }
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 90; }
    double heightForHeader(KTTableView*, int section) override { return section == 0 ? 20 : 16; }
    double heightForFooter(KTTableView*, int) override { return 0.01; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    KTWeakDelegate<KOMessageListsControllerDelegate> m_delegate;
    QPointer<KTTableView> m_tableView;
};
