/*
 * Lists two entries and opens a page for the one tapped. The table reads its rows from m_titles,
 * and didSelectRow decides by row number which page to ask KOPageFactory for. The manual also
 * needs an address, taken from the current oven at the moment of the tap and handed over as a
 * property before the page is pushed.
 */
#include "mine/KOHelpAndFeedBackViewController.h"
#include "widgets/KOPageLook.h"

#include "mine/KOAppSetupController.h"
#include "session/KOUserInfo.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOPageFactory.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>

KOHelpAndFeedBackViewController::KOHelpAndFeedBackViewController(QObject* parent)
    : KOMineBaseController(parent) {}

void KOHelpAndFeedBackViewController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("帮助与反馈")));
    KOFillBackground(baseNavigationBar(), QColor(0xF5, 0xF6, 0xF8));
    KOFillBackground(view(), QColor(0xF5, 0xF6, 0xF8));
    // Row 1 must stay the manual, as didSelectRow tests for that number and treats any other row
    // as feedback.
    m_titles = {KOLocalized(QStringLiteral("意见反馈")), KOLocalized(QStringLiteral("智能烤箱_说明书"))};
    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("helpTable"));
    m_tableView->setBackgroundColor(QColor(0xF5, 0xF6, 0xF8));
    m_tableView->setSeparatorHidden(true);
    m_tableView->registerCell(QStringLiteral("KOAppSetupCell"),
                              []() { return new KOAppSetupCell(QStringLiteral("KOAppSetupCell")); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    // Places the new table, which an earlier layout pass would have skipped.
    viewDidLayoutSubviews();
}

void KOHelpAndFeedBackViewController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

KTTableViewCell* KOHelpAndFeedBackViewController::cellForRow(KTTableView* table,
                                                             const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOAppSetupCell*>(table->dequeueReusableCell(QStringLiteral("KOAppSetupCell")));
    cell->configureCardRow(m_titles.value(indexPath.row), indexPath.row, int(m_titles.size()));
    return cell;
}

void KOHelpAndFeedBackViewController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    KTNavigationController* nav = navigationController();
    // Checked before a page is created, since without a stack to push it on nothing would take the
    // new page over.
    if (!nav)
        return;
    if (indexPath.row == 1) {
        KTViewController* manual = KOPageFactory::create(QStringLiteral("KODeviceSpecificationsController"));
        // Before the oven list has arrived there is no current oven and so no address.
        const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->currDeviceModel();
        // The page is known here only as a KTViewController, so the address goes in by property
        // name. The compiler does not check that name: a misspelt one would just leave the address
        // unset. It is set before the push so that the page has it when it is shown.
        manual->setProperty("url", oven ? oven->deviceExplain() : QString());
        nav->pushViewController(manual, true);
        return;
    }
    nav->pushViewController(KOPageFactory::create(QStringLiteral("KODeviceFeedBackController")), true);
}
