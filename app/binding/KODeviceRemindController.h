#pragma once

#include "binding/KODeviceMenuViewModel.h"
#include "widgets/KOInsetGroupedCell.h"
#include "widgets/KOMineBaseController.h"

#include <KTNotificationSettings.h>
#include <KTScheduler.h>
#include <KTTableView.h>

#include <QCheckBox>

class QLabel;
class QPushButton;

// The reminder switch: a small on/off toggle in the app's orange.
class RemindSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit RemindSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {41, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// One reminder row: title on the left, switch on the right, a thin line below.
class KODeviceRemindCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    explicit KODeviceRemindCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    RemindSwitch* switchView() const { return m_switchView; }
    QWidget* lineView() const { return m_lineView; }
    // The flip handler of the row the cell shows now; a reused cell gets a new one.
    std::function<void(bool on)> onFlip;
    void prepareForReuse() override;
    QSize sizeHint() const override { return {375, 70}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel;
    RemindSwitch* m_switchView;
    QWidget* m_lineView;
};

// The oven's five push reminders, read once and switched one at a time, with the banner that
// leads to the notification settings while notifications are off.
class KODeviceRemindController : public KOMineBaseController,
                                 public KTTableViewDataSource,
                                 public KTTableViewDelegate {
    Q_OBJECT
public:
    // Asks the system's notification settings (KTNotificationSettings::shared()).
    explicit KODeviceRemindController(QObject* parent = nullptr);
    // settings: whether the system shows the app's notifications, asked when the page loads and
    // each time the app comes back to the front.
    explicit KODeviceRemindController(std::shared_ptr<KTNotificationSettings> settings,
                                      QObject* parent = nullptr);
    ~KODeviceRemindController() override;

    KTTableView* tableView() const { return m_tableView; }
    QWidget* alertView() const { return m_alertView; }
    QWidget* maskView() const { return m_maskView; }
    QPushButton* closeBtn() const { return m_closeBtn; }
    QPushButton* startOpenBtn() const { return m_startOpenBtn; }
    QVariantList status() const { return m_status; }
    KODeviceMenuViewModel& viewModel() { return m_viewModel; }
    // The value the switch of that index shows now.
    bool switchShowsOn(int index) const;
    // Shown below the cards while the switches could not be read; tapping it reads them again.
    QPushButton* readRetryBtn() const { return m_readRetryBtn; }
    bool isReadFailed() const { return m_readFailed; }
    QLabel* noticeLabel() const { return m_noticeLabel; }
    void clickRemindControllerBtn(QPushButton* sender);
    void applicationDidBecomeActiveNotification();
    // Reads a reminder value as the server sends it: a non-zero number, or a text beginning
    // (after blanks, a sign and zeros) with 1-9 or Y/y/T/t.
    static bool isOn(const QVariant& value);

    int numberOfSections(KTTableView*) override { return 2; }
    int numberOfRows(KTTableView*, int section) override { return section == 0 ? 4 : 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 70; }
    double heightForHeader(KTTableView*, int) override { return 46; }
    double heightForFooter(KTTableView*, int) override { return 20; }
    QWidget* viewForHeader(KTTableView*, int section) override;
    bool shouldSelectRow(KTTableView*, const KTIndexPath&) override { return false; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // What the system answers about the app's notifications: allowed; refused by the user (the
    // switches are kept out of reach until they are allowed); or no service on this system that
    // would show them (said in the banner, the switches stay in reach).
    enum Permission : int { PermissionAllowed = 0, PermissionDenied = 1, PermissionNoService = 2 };
    Permission askPermission() const;
    void applyPermission(Permission permission, bool animated);
    void readSwitches();
    // Reads the switches without a spinner or a tip, after an update that failed: the cloud may
    // have taken it all the same. Failed reads are tried again until the cloud answers.
    void readSwitchesQuietly();
    // After any read has answered: the quiet read that waited for it goes now.
    void runQueuedQuietRead();
    void showReadFailure(bool failed);
    void layoutViews();
    void updateMaskReach();
    // Slides the banner over 0.25 s, the list with it, down below the bar (1) or up behind it
    // (0), where it is then hidden.
    void slideBanner(double reveal);

    KTTableView* m_tableView = nullptr;
    QList<QStringList> m_titles;
    QStringList m_headTitles;
    QVariantList m_status;
    QWidget* m_alertView = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QPushButton* m_startOpenBtn = nullptr;
    QWidget* m_maskView = nullptr;
    // How much of the banner shows below the bar: 1 in full, 0 slid up behind it (and hidden),
    // now and at the end of the slide under way. The list starts at the banner's bottom, so it
    // follows every step of a slide.
    double m_bannerReveal = 1;
    double m_bannerTarget = 1;
    // The list's footer: the retry offer, clear of the cards, or nothing.
    QWidget* m_readRetryFooter = nullptr;
    QPushButton* m_readRetryBtn = nullptr;
    bool m_readFailed = false;
    // The read under way is a quiet one; a quiet read waits for the read under way; reads still
    // to come after the next quiet answer, to catch an update the cloud takes late.
    bool m_quietRead = false;
    bool m_quietReadQueued = false;
    int m_confirmReads = 0;
    KTScopedTimer m_quietReadTimer;
    KODeviceMenuViewModel m_viewModel;
    KTDisposeBag m_bag;
    std::shared_ptr<KTNotificationSettings> m_notificationSettings;
};
