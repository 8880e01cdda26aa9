#include "mine/KOMineCoordinator.h"

#include "messages/KOMessageCenterController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOHelpAndFeedBackViewController.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineModel.h"
#include "recipes/KOMenuDetailPage.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"

#include <KTAnimator.h>
#include <KTNavigationController.h>
#include <KTSnapshotView.h>
#include <KTView.h>
#include <KTViewController.h>

#include <QPointer>

namespace {
// A removed row slides out to the left over the rows that close up behind it, as long as a
// row animation of the phone.
constexpr qint64 kMineCoordinatorSlideMs = 300;

struct KOMineCoordinatorLeavingRow {
    QPixmap picture;
    QRect frame; // in the table's content
};

// Pictures of the rows of these sections that are on screen, taken before the table reloads.
QList<KOMineCoordinatorLeavingRow> mineCoordinatorLeavingRows(KTTableView* table,
                                                              const QList<int>& sections) {
    QList<KOMineCoordinatorLeavingRow> rows;
    QWidget* content = table ? table->contentWidget() : nullptr;
    if (!content)
        return rows;
    for (int section : sections)
        if (KTTableViewCell* cell = table->cellForRow(KTIndexPath(section, 0)))
            if (cell->isVisible())
                rows.append({KTView::snapshot(cell), KTView::frameIn(cell, content)});
    return rows;
}

// Each picture stands where its row was and slides out of the table to the left, then goes.
void mineCoordinatorSlideOut(KTTableView* table, const QList<KOMineCoordinatorLeavingRow>& rows) {
    QWidget* content = table ? table->contentWidget() : nullptr;
    if (!content)
        return;
    for (const KOMineCoordinatorLeavingRow& row : rows) {
        auto* leaving = new KTSnapshotView(row.picture, content);
        leaving->setObjectName(QStringLiteral("removedRowSlidingOut"));
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        leaving->setGeometry(row.frame);
        leaving->show();
        leaving->raise();
        QPointer<KTSnapshotView> guard(leaving);
        KTAnimator::geometry(leaving, row.frame.translated(-(row.frame.x() + row.frame.width()), 0),
                             kMineCoordinatorSlideMs, KTTiming::easeInOut(), [guard](bool) {
                                 if (guard)
                                     guard->deleteLater();
                             });
    }
}
} // namespace

KOMineCoordinator::KOMineCoordinator(KTViewController* root, QObject* parent) : QObject(parent) {
    if (root)
        m_navigationController = root->navigationController();
}

KTNavigationController* KOMineCoordinator::navigationController() const {
    return m_navigationController;
}

KTViewController*
KOMineCoordinator::instantiateMessageListControllerWithDelegate(KOMessageListsControllerDelegate* delegate) {
    auto* page = new KOMessageCenterController;
    page->setDelegate(delegate);
    return page;
}

KOCollectController*
KOMineCoordinator::instantiateCollectControllerWithDelegate(KOCollectControllerDelegate* delegate) {
    auto* page = new KOCollectController;
    page->setDelegate(delegate);
    return page;
}

void KOMineCoordinator::push(KTViewController* page) {
    if (!m_navigationController) {
        delete page;
        return;
    }
    m_navigationController->pushViewController(page, true);
}

void KOMineCoordinator::didSelecteMenuIndexPath(const KTIndexPath& indexPath, const QVariant&) {
    // No guards here: the opened pages check what they need themselves.
    if (!m_navigationController)
        return;
    switch (indexPath.section) {
    case MineMenuIndexProfile:
        push(new KOInfosEditController);
        break;
    case MineMenuIndexDeviceShare:
        push(KOPageFactory::create(QStringLiteral("KODeviceShareController")));
        break;
    case MineMenuIndexMessageCenter:
        push(instantiateMessageListControllerWithDelegate(this));
        break;
    case MineMenuIndexSettings:
        push(new KOAppSetupController);
        break;
    case MineMenuIndexDeviceInfo:
        push(KOPageFactory::create(QStringLiteral("KODeviceAboutController")));
        break;
    case MineMenuIndexHelp:
        if (indexPath.row == 0)
            push(new KOHelpAndFeedBackViewController);
        break;
    default:
        break;
    }
}

void KOMineCoordinator::didSelecteCollectIndexPath(const KTIndexPath&, const KOCollectModelPtr& parameters) {
    if (parameters)
        didSelecteCollect(parameters->name, parameters->cookId, parameters->cookTime);
}

void KOMineCoordinator::didSelecteCollect(const QString& name, const QString& cookId,
                                          const QString& cookTime) {
    KTViewController* page = KOPageFactory::create(QStringLiteral("KOMenuDetailController"));
    // The recipe page takes what it shows through its own setters; a page that cannot is not
    // opened blank.
    auto* detail = dynamic_cast<KOMenuDetailPage*>(page);
    if (!detail) {
        delete page;
        return;
    }
    page->setHidesBottomBarWhenPushed(true);
    detail->setTitleStr(name);
    detail->setCookId(cookId);
    // The bound oven, not the one of this run: favourites belong to the account's oven.
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    detail->setDeviceId(oven ? oven->did() : QString());
    detail->setCookTime(cookTime);
    detail->setFavorite(true);
    push(page);
}

void KOMineCoordinator::deleteCollect(KTTableView* table, QList<KOCollectModelPtr>& source,
                                      const QList<KTIndexPath>& selectRows) {
    removeRows(table, removeSections(source, selectRows));
}

void KOMineCoordinator::deleteCenter(KTTableView* table, KOMessageList& source,
                                     const QList<KTIndexPath>& selectRows) {
    removeRows(table, removeSections(source, selectRows));
}

void KOMineCoordinator::removeRows(KTTableView* table, const QList<int>& removed) {
    if (!table || removed.isEmpty())
        return;
    const QList<KOMineCoordinatorLeavingRow> leaving = mineCoordinatorLeavingRows(table, removed);
    // The table takes the sections out itself, so the rows still chosen keep their marks and
    // the rows that move up into the removed places are not marked in their stead.
    table->deleteSections(removed);
    mineCoordinatorSlideOut(table, leaving);
}
