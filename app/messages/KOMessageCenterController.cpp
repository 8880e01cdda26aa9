/*
 * Builds a page of two table sections with one row apiece, device reminders first and system
 * notices second, and opens the matching list when a row is tapped. The section index decides both
 * how a row looks and which message type its list gets, so those two choices must stay in step.
 * The dot's state is not kept in the controller: filling the device row reads it from a settings
 * file that another component writes. A notification therefore just reloads the table, and the
 * reload picks up the current mark.
 */
#include "messages/KOMessageCenterController.h"
#include "widgets/KOPageLook.h"

#include "messages/KOMessageListsController.h"
#include "widgets/KOPageFactory.h"

#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNotificationCenter.h>
#include <KTPaths.h>
#include <KTUserDefaults.h>

#include <QFileInfo>
#include <QLabel>

const QString KOMessageCenterTypeCell::ReuseIdentifier = QStringLiteral("KOMessageCenterTypeCell");
const QString KOMessageCenterController::SuiteName = QStringLiteral("group.NotificationServiceExtension");
// One string serves as both the key in the shared settings file and the name of the notification
// observed in viewDidLoad.
const QString KOMessageCenterController::DeviceNotificationKey = QStringLiteral("KODeviceNotification");

KOMessageCenterTypeCell::KOMessageCenterTypeCell(QWidget* parent)
    : KOInsetGroupedCell(ReuseIdentifier, parent) {
    m_icon = new KTImageView(contentView());
    m_icon->setContentMode(KTImageView::Center);
    m_title = new QLabel(contentView());
    m_title->setObjectName(QStringLiteral("titleLab"));
    m_title->setFont(KTFont::regular(16));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_dot = new QWidget(contentView());
    m_dot->setObjectName(QStringLiteral("redNoteV"));
    // A radius of 4 is half the 8 by 8 size set in resizeEvent, which makes the square a round
    // dot.
    m_dot->setStyleSheet(QStringLiteral("background: rgb(255, 63, 0); border-radius: 4px;"));
    m_dot->hide();
    setLeftRightMagin(16);
    setBackgroundColor(Qt::white);
    setLayerCornerRadius(12);
    setCellCornerType(CellCornerTypeAll);
    setSelectionStyle(SelectionStyleNone);
}

void KOMessageCenterTypeCell::resizeEvent(QResizeEvent* event) {
    KOInsetGroupedCell::resizeEvent(event);
    const int w = contentView()->width();
    // With the margin of 16 from the constructor, m is 32. In a content view 375 wide the title
    // runs from 83 to 323 and the dot starts at 335, so a long title stops 12 short of it.
    const int m = int(leftRightMagin()) + 16;
    m_icon->setGeometry(m, 27, 35, 35);
    m_title->setGeometry(m + 35 + 16, 27, w - 2 * m - 35 - 16 - 20, 35);
    m_dot->setGeometry(w - m - 8, 27 + 35 / 2 - 4, 8, 8);
}

KOMessageCenterController::KOMessageCenterController(QObject* parent) : KOMineBaseController(parent) {}

KOMessageCenterController::~KOMessageCenterController() {
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

// Swaps the file name but keeps the folder: defaults at /data/app.ini give
// /data/group.NotificationServiceExtension.ini. The writer must use the same path for its mark to
// be seen.
QString KOMessageCenterController::suitePath() {
    const QString standard = KTUserDefaults::standard().filePath();
    return QFileInfo(standard).absolutePath() + QLatin1Char('/') + SuiteName + QStringLiteral(".ini");
}

bool KOMessageCenterController::isHadNewDeviceNotice() {
    // Opened afresh each time: the writer is another component.
    KTUserDefaults suite(suitePath());
    return suite.object(DeviceNotificationKey).toBool();
}

void KOMessageCenterController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("消息中心")));
    setBaseNavRightTitle(KOLocalized(QStringLiteral("设置")));
    baseNavigationRightItem()->setTitleFont(KTFont::medium(16));
    KOFillBackground(baseNavigationBar(), QColor(245, 246, 248));
    KOFillBackground(view(), QColor(245, 246, 248));
    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("messageCenterTable"));
    m_tableView->setBackgroundColor(QColor(245, 246, 248));
    m_tableView->setSeparatorHidden(true);
    m_tableView->registerCell(KOMessageCenterTypeCell::ReuseIdentifier,
                              []() { return new KOMessageCenterTypeCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The callback holds a weak pointer, so a call that outlives the page does nothing.
    QPointer<KOMessageCenterController> weak(this);
    KTNotificationCenter::defaultCenter().addObserver(DeviceNotificationKey, this,
                                                      [weak](const KTNotification&) {
                                                          if (weak)
                                                              weak->reloadUI();
                                                      });
    connect(baseNavigationRightItem(), &QAbstractButton::clicked, this, [this]() { openReminderSwitches(); });
    m_tableView->reloadData();
    viewDidLayoutSubviews();
}

void KOMessageCenterController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // The table is null until viewDidLoad makes it, so an earlier layout pass must skip this.
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

void KOMessageCenterController::reloadUI() {
    if (m_tableView)
        m_tableView->reloadData();
}

void KOMessageCenterController::openReminderSwitches() {
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(KOPageFactory::create(QStringLiteral("KODeviceRemindController")), true);
}

KTTableViewCell* KOMessageCenterController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    // The cast relies on viewDidLoad having registered a factory for this class under the same
    // identifier.
    auto* cell = static_cast<KOMessageCenterTypeCell*>(
        table->dequeueReusableCell(KOMessageCenterTypeCell::ReuseIdentifier));
    if (indexPath.section == 0) {
        cell->iconView()->setImageName(QStringLiteral("profile_message_icon_device"));
        cell->titleLab()->setText(KOLocalized(QStringLiteral("设备提醒")));
        // Cells are reused, so both branches set icon, title and dot; otherwise a system row could
        // keep a device row's dot.
        cell->redNoteV()->setVisible(isHadNewDeviceNotice());
    } else {
        cell->iconView()->setImageName(QStringLiteral("profile_message_icon_system"));
        cell->titleLab()->setText(KOLocalized(QStringLiteral("系统提醒")));
        cell->redNoteV()->setVisible(false);
    }
    return cell;
}

void KOMessageCenterController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    auto* page = new KOMessageListsController;
    page->setMessageType(indexPath.section == 0 ? MessageTypeDevice : MessageTypeSystem);
    page->setDelegate(delegate());
    // A pushed page passes to the navigation controller; with none to take it, the page is deleted
    // here.
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}
