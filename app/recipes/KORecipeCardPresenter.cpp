/*
 * Opens a recipe's detail page from a list and answers the animator's questions about the tapped
 * cell. openRecipe stores the index path, and the frame, hide and unhide calls each look the cell
 * up again from it, so no cell pointer is kept. Without a table set beforehand the page still
 * opens, but with no header image and an empty source frame.
 */
#include "recipes/KORecipeCardPresenter.h"

#include "recipes/KOMenuDetailPage.h"
#include "recipes/KOMenuTabCell.h"
#include "widgets/KOPageFactory.h"

#include <KTAnimator.h>
#include <KTImageView.h>
#include <KTView.h>
#include <KTViewController.h>

KORecipeCardPresenter::KORecipeCardPresenter(KTViewController* list) : QObject(list), m_list(list) {}

void KORecipeCardPresenter::openRecipe(const KOMenuModelPtr& model, const KTIndexPath& indexPath,
                                       const QString& deviceId,
                                       const std::function<void(KOMenuDetailPage&)>& fill) {
    if (!model || !m_list)
        return;
    m_selectedIndexPath = indexPath;
    KTViewController* page = KOPageFactory::create(QStringLiteral("KOMenuDetailController"));
    auto* detail = dynamic_cast<KOMenuDetailPage*>(page);
    if (!detail) {
        delete page;
        return;
    }
    detail->setTitleStr(model->name);
    detail->setCookId(model->menuID);
    detail->setDeviceId(deviceId);
    if (fill)
        fill(*detail);
    // Set after fill, so the model's favourite mark wins over one that fill may have set.
    detail->setFavorite(model->isFavorite());
    page->setTransitioningDelegate(this);
    page->view();
    page->setModalPresentationStyle(KTModalPresentationCustom);
    if (auto* cell = qobject_cast<KOMenuTabCell*>(selectedCell()))
        detail->setHeaderImage(cell->iconView()->grab().toImage());
    // Created at the first opening and reused for later ones; this presenter stays its present
    // source.
    if (!m_animator) {
        m_animator = std::make_shared<KOCardModalTranstionAnimator>();
        m_animator->setPresentSource(this);
        m_animator->setModalStatus(0);
    }
    detail->setPresentAnimator(m_animator);
    m_list->presentViewController(page, true);
}

std::shared_ptr<KTAnimatedTransitioning>
KORecipeCardPresenter::animationControllerForPresented(KTViewController* presented, KTViewController*) {
    auto* detail = dynamic_cast<KOMenuDetailPage*>(presented);
    if (!detail || !m_animator)
        return nullptr;
    // The animator outlives a single page, so its dismiss source is replaced with each presented
    // page's own.
    m_animator->setDismissSource(detail->cardTransitionSource());
    return m_animator;
}

QWidget* KORecipeCardPresenter::selectedCell() const {
    return m_tableView ? m_tableView->cellForRow(m_selectedIndexPath) : nullptr;
}

QRect KORecipeCardPresenter::selectedCellFrameInWindow() {
    auto* cell = qobject_cast<KOMenuTabCell*>(selectedCell());
    if (!cell || !m_list)
        return {};
    return QRect(cell->bgView()->mapTo(m_list->view()->window(), QPoint(0, 0)), cell->bgView()->size());
}

void KORecipeCardPresenter::hideSelectedCell() {
    // The card leaves its place in the list: the tapped card fades out while the page grows.
    if (QWidget* cell = selectedCell())
        KTAnimator::alpha(cell, 0, 500);
}

void KORecipeCardPresenter::unHideSelectedCell() {
    if (QWidget* cell = selectedCell()) {
        // A fade from hideSelectedCell may still be running within its 500 ms; left alone, it
        // would lower the alpha again after this reset.
        KTAnimator::stopAll(cell, "alpha");
        KTView::setAlpha(cell, 1);
    }
}
