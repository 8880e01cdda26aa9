#include "mine/KOMineCoordinator.h"

#include "messages/KOMessageCenterController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOHelpAndFeedBackViewController.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"

#include <KTNavigationController.h>
#include <KTViewController.h>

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

void KOMineCoordinator::didSelecteCollect(const QString& name, const QString& cookId,
                                          const QString& cookTime) {
    KTViewController* page = KOPageFactory::create(QStringLiteral("KOMenuDetailController"));
    page->setHidesBottomBarWhenPushed(true);
    page->setProperty("titleStr", name);
    page->setProperty("cookId", cookId);
    // The bound oven, not the one of this run: favourites belong to the account's oven.
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    page->setProperty("deviceId", oven ? oven->did() : QString());
    page->setProperty("cookTime", cookTime);
    page->setProperty("favorite", true);
    push(page);
}

void KOMineCoordinator::deleteCenter(KTTableView* table, KOMessageList& source,
                                     const QList<KTIndexPath>& selectRows) {
    const QList<int> removed = removeSections(source, selectRows);
    // The table keeps no section count of its own: a reload after the data changed shows the
    // remaining sections.
    if (table && !removed.isEmpty())
        table->reloadData();
}
