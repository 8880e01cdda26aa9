/*
 * Lists four entries for the bound oven, one per section, with an unbind button in the table's
 * footer. A tap on a row pushes the page for that section, and the button leads through a
 * confirming alert to the unbind command. While that command runs, a flag in the session marks the
 * unbinding; success, failure and the destruction of the page each lower it. After a success
 * m_unbound blocks further actions until the root view is rebuilt.
 */
#include "binding/KODeviceMenuController.h"

#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceEditNameController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceRemindController.h"
#include "mine/KOAppSetupFooter.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOPageLook.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// The same id registers the cell, is given to its constructor and is used to dequeue it. The cast
// in cellForRow depends on it standing for KOAppSetupCell.
const QString kMenuCellId = QStringLiteral("KOAppSetupCell");
}

KODeviceMenuController::KODeviceMenuController(QObject* parent) : KOMineBaseController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// An unbind still on its way goes with the page (its request is cancelled): the oven's own word
// on its binding counts again.
KODeviceMenuController::~KODeviceMenuController() {
    // The view model is still alive here, because members are destroyed after this body. With no
    // unbind running the session flag is left as it is.
    if (m_viewModel.unbindCommand().executing().value())
        KOUserInfo::userInfo()->setUnbindingDevice(false);
}

void KODeviceMenuController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("设备菜单")));
    view()->setObjectName(QStringLiteral("deviceMenuPage"));
    // Filled, not styled: a style sheet here would reach the table and grey its white out.
    KOFillBackground(view(), QColor(0xFC, 0xFC, 0xFC));
    // The position in this list is the section number that didSelectRow switches on, so a new or
    // moved title needs its case changed as well.
    m_titles = {KOLocalized(QStringLiteral("编辑名称")), KOLocalized(QStringLiteral("进度提醒")),
                KOLocalized(QStringLiteral("设备信息")), KOLocalized(QStringLiteral("意见反馈"))};
    m_images = {QStringLiteral("my_list_icon_edit"), QStringLiteral("my_list_icon_reminder"),
                QStringLiteral("my_list_icon_device"), QStringLiteral("my_list_icon_feedback")};

    m_tableView = new KTTableView(KTTableView::StyleGrouped, view());
    m_tableView->setObjectName(QStringLiteral("deviceMenuTable"));
    m_tableView->setEstimatedRowHeight(60);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setSeparatorHidden(true);
    m_tableView->registerCell(kMenuCellId, [] { return new KOAppSetupCell(kMenuCellId); });

    // The view may have no width yet at this point, and then 375 serves as the starting width.
    auto* footer = new KOAppSetupFooter(QRect(0, 0, view()->width() > 0 ? view()->width() : 375, 119));
    footer->setObjectName(QStringLiteral("deviceMenuFooter"));
    footer->setFixedHeight(119);
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#deviceMenuFooter { background: white; }"));
    m_exitBtn = footer->exitBtn();
    m_exitBtn->setObjectName(QStringLiteral("deviceUnbindBtn"));
    m_exitBtn->setText(KOLocalized(QStringLiteral("设备解绑")));
    m_tableView->setTableFooterView(footer);
    connect(m_exitBtn, &QPushButton::clicked, this, [this] { unbindConfirm(); });

    // Unbinding ends this page's life: the root is rebuilt without an oven. The rebuild takes
    // every overlay of the window with the old root, so it waits until the success toast has
    // been read over this page; meanwhile the page starts nothing more for the oven it no longer
    // has.
    QPointer<KODeviceMenuController> weak(this);
    m_bag.add(m_viewModel.unbindCommand().values().subscribe([weak](const QVariant&) {
        if (weak)
            weak->m_unbound = true;
        // This and the steps below concern the session rather than the page, so they are not tied
        // to the weak pointer.
        KOUserInfo::userInfo()->setUnbindingDevice(false);
        KPTipsUtil::showSuccessWithTips(KOLocalized(QStringLiteral("解绑成功")));
        // The order matters: the oven is cleared first, and only its completion starts the wait
        // for the rebuild. Neither block captures the page, so the rebuild does not depend on it.
        KOUserInfo::userInfo()->clearDeviceModel([] {
            KTScheduler::shared().after(int(KPTipsUtil::kToastSeconds * 1000),
                                        [] { KOShellPresenter::shared().updateRootViewController(); });
        });
    }));
    // The flag is lowered even when the page has gone; only the message needs its view. m_unbound
    // stays false, so the user can try again.
    m_bag.add(m_viewModel.unbindCommand().errors().subscribe([weak](const KTError& error) {
        KOUserInfo::userInfo()->setUnbindingDevice(false);
        if (weak)
            KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
    }));

    // The titles and the cell are set up before this, because the reload asks this page for both.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    viewDidLayoutSubviews();
}

void KODeviceMenuController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // The base class may lay out before the table exists. Afterwards the table fills all the
    // height under the bar: a view 800 high with a bar of 88 leaves it 712.
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

int KODeviceMenuController::numberOfSections(KTTableView*) {
    // One section per title, which is why the row index plays no part in the title or in the
    // choice of page.
    return int(m_titles.size());
}

KTTableViewCell* KODeviceMenuController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOAppSetupCell*>(table->dequeueReusableCell(kMenuCellId));
    cell->titleLabel()->setText(m_titles.value(indexPath.section));
    // The row widget shows a picture only when one is set; the icons stay unset, as the rows
    // are plain text rows.
    cell->lineView()->hide();
    return cell;
}

void KODeviceMenuController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    KTNavigationController* nav = navigationController();
    // The row is already deselected by now, so a tap that leads nowhere does not leave it
    // highlighted.
    if (!nav || m_unbound)
        return;
    switch (indexPath.section) {
    case 0: {
        auto* page = new KODeviceEditNameController;
        const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
        // The edit page reads its name when its view loads, so the name is set before the push.
        // Without an oven it starts empty.
        page->setNickName(oven ? KOOvenDeviceModel::shownCustomName(oven->custom_device_name()) : QString());
        nav->pushViewController(page, true);
        QPointer<KODeviceMenuController> weak(this);
        // Called only after a successful rename, so setting it after the push is early enough. The
        // weak pointer covers a menu that has gone by then.
        page->setChangeBlock([weak](const QString&) {
            if (weak && weak->m_tableView)
                weak->m_tableView->reloadData();
        });
        break;
    }
    case 1:
        nav->pushViewController(new KODeviceRemindController, true);
        break;
    case 2:
        nav->pushViewController(new KODeviceAboutController, true);
        break;
    case 3:
        nav->pushViewController(new KODeviceFeedBackController, true);
        break;
    default:
        break;
    }
}

void KODeviceMenuController::unbindConfirm() {
    // The page stays visible while the success message is read, and this keeps a second unbind
    // from starting in that time.
    if (m_unbound)
        return;
    // The alert is shown by the shared presenter, so its confirm block checks that the page still
    // exists before using its view and its view model.
    QPointer<KODeviceMenuController> weak(this);
    KOShellPresenter::shared().showDestroyingAlert(
        KOLocalized(QStringLiteral("设备解绑")), true,
        KOLocalized(QStringLiteral("解绑后，该用户将不能再使用手机端控制设备")),
        KOLocalized(QStringLiteral("取消")), {}, KOLocalized(QStringLiteral("确定")), [weak] {
            if (!weak)
                return;
            KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("设备解绑")), weak->view());
            const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
            // Raised before the command starts, so that the handlers that lower it run afterwards.
            // The other way round, a reply given at once would leave the flag raised.
            KOUserInfo::userInfo()->setUnbindingDevice(true);
            // The did and the member id are read when the user confirms, not when the alert opens.
            // Without an oven the did is empty.
            weak->m_viewModel.unbindCommand().execute(
                {oven ? oven->did() : QString(), KOUserInfo::userInfo()->member_id()});
        });
}
