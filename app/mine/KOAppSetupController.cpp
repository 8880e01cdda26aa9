#include "mine/KOAppSetupController.h"
#include "widgets/KOPageLook.h"

#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOWebDataStore.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTImageCache.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>

#include <QDir>
#include <QLabel>

KOAppSetupController::KOAppSetupController(QObject* parent) : KOMineBaseController(parent) {}

void KOAppSetupController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("设置")));
    KOFillBackground(baseNavigationBar(), QColor(245, 246, 248));
    KOFillBackground(view(), QColor(245, 246, 248));
    m_titles = {KOLocalized(QStringLiteral("语言设置")), KOLocalized(QStringLiteral("清除缓存")),
                KOLocalized(QStringLiteral("关于应用"))};
    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("setupTable"));
    m_tableView->setBackgroundColor(QColor(245, 246, 248));
    m_tableView->setSeparatorHidden(true);
    m_tableView->registerCell(QStringLiteral("KOAppSetupCell"),
                              []() { return new KOAppSetupCell(QStringLiteral("KOAppSetupCell")); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    viewDidLayoutSubviews();
}

void KOAppSetupController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

KTTableViewCell* KOAppSetupController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOAppSetupCell*>(table->dequeueReusableCell(QStringLiteral("KOAppSetupCell")));
    cell->configureCardRow(m_titles.value(indexPath.row), indexPath.row, int(m_titles.size()));
    return cell;
}

void KOAppSetupController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    KTNavigationController* nav = navigationController();
    switch (indexPath.row) {
    case 0:
        if (nav)
            nav->pushViewController(new KOAppLanguageViewController, true);
        break;
    case 1:
        showCacheConfirmation();
        break;
    case 2:
        if (nav)
            nav->pushViewController(new KOAppAboutController, true);
        break;
    default:
        break;
    }
}

void KOAppSetupController::showCacheConfirmation() {
    KPAlertView::showSmartOvenAlertWithTitle(KOLocalized(QStringLiteral("是否清除应用缓存？")), true,
                                             QString(), KOLocalized(QStringLiteral("否")), {},
                                             KOLocalized(QStringLiteral("确定")), []() { purgeCaches(); });
}

void KOAppSetupController::purgeCaches() {
    KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("清除缓存")));
    // Pictures on disk only: those in memory stay until the app ends.
    const QString folder = KTImageCache::shared().folder();
    if (!folder.isEmpty()) {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot))
            dir.remove(name);
    }
    KOWebDataStore::removeAllData([]() {
        KTScheduler::shared().after(
            500, []() { KPTipsUtil::showSuccessWithTips(KOLocalized(QStringLiteral("清除成功"))); });
    });
}
