/*
 * Shows the settings list and carries out what its rows stand for. didSelectRow matches the row
 * number against the order of the titles set in viewDidLoad. Two rows push a page; the middle one
 * asks first and then runs purgeCaches, which deletes picture files directly, hands the web data
 * to KOWebDataStore and reports both results in one toast. The purge is static and its callbacks
 * hold copies, so it does not depend on the page staying open.
 */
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
#include <KTLog.h>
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
    // The order is fixed by the switch in didSelectRow: a title moved here without its case would
    // open the wrong page.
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
    // The layout method skips a table that does not exist yet, so it is run again now that there
    // is one.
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
    // May be null when the page is not on a navigation stack. The two page rows then do nothing,
    // while clearing the cache still works.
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
    // Only the handler of the confirming button starts the purge; the other button is given an
    // empty one.
    KPAlertView::showSmartOvenAlertWithTitle(KOLocalized(QStringLiteral("是否清除应用缓存？")), true,
                                             QString(), KOLocalized(QStringLiteral("否")), {},
                                             KOLocalized(QStringLiteral("确定")), []() { purgeCaches(); });
}

void KOAppSetupController::purgeCaches(std::function<void(const QStringList& failed)> finished) {
    KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("清除缓存")));
    // Pictures on disk only: those in memory stay until the app ends.
    QStringList failedPictures;
    const QString folder = KTImageCache::shared().folder();
    // An empty path would make QDir stand for the current working directory, and the loop would
    // delete the files there.
    if (!folder.isEmpty()) {
        QDir dir(folder);
        // The names are listed before the first removal, so deleting does not disturb the loop.
        // Subfolders are left alone. Failures are assigned, not appended: ten stuck files still
        // give the single entry "pictures".
        for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot))
            if (!dir.remove(name))
                failedPictures = {QStringLiteral("pictures")};
    }
    // Both captures are by value, since the callbacks may run after this function has returned and
    // its locals are gone.
    KOWebDataStore::removeAllData([failedPictures, finished](const QStringList& failedWeb) {
        // One stuck picture file and no web failure give a list of one entry, which is enough for
        // the error toast and the log line.
        const QStringList failed = failedPictures + failedWeb;
        KTScheduler::shared().after(500, [failed, finished]() {
            if (failed.isEmpty()) {
                KPTipsUtil::showSuccessWithTips(KOLocalized(QStringLiteral("清除成功")));
            } else {
                KTLog::warning(QStringLiteral("mine"),
                               QStringLiteral("cache purge left: %1").arg(failed.join(QStringLiteral(", "))));
                KPTipsUtil::showErrorWithTips(KOLocalized(QStringLiteral("部分缓存未能清除")));
            }
            // The settings alert passes no callback, and calling an empty std::function would
            // throw.
            if (finished)
                finished(failed);
        });
    });
}
