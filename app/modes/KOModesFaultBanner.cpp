/*
 * Puts up the banner with a tap handler that holds the page weakly, so a tap after the page has
 * gone does nothing.
 */
#include "modes/KOModesFaultBanner.h"

#include "widgets/KOPageFactory.h"
#include "widgets/KOStatusHud.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTViewController.h>

namespace KOModesFaultBanner {

// page is dereferenced at once and must not be null; currentCode moves into the handler, so
// whatever it captures must still be usable at a later tap.
KOStatusHud* show(KTViewController* page, double offsetY, std::function<qint64()> currentCode) {
    QPointer<KTViewController> weakPage(page);
    return KOStatusHud::showWithImageName(
        QStringLiteral("common_icon_fault"), KOLocalized(QStringLiteral("烤箱故障")), offsetY, page->view(),
        [weakPage, currentCode = std::move(currentCode)]() {
            // A page outside a navigation stack has nowhere to push, so no detail page is created.
            if (!weakPage || !weakPage->navigationController())
                return;
            // The fault page reads its heading and code from these.
            KTViewController* detail = KOPageFactory::create(QStringLiteral("KOErrorDetailViewController"));
            detail->setProperty("domain", KOLocalized(QStringLiteral("烤箱故障")));
            detail->setProperty("code", currentCode());
            detail->setTitle(KOLocalized(QStringLiteral("智能烤箱")));
            weakPage->navigationController()->pushViewController(detail, true);
        });
}

} // namespace KOModesFaultBanner
