#pragma once

#include "recipes/KOMenuModel.h"
#include "widgets/KOCardModalTranstionAnimator.h"
#include "widgets/KOCardPresentTranstionAnimating.h"

#include <KTTableView.h>

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class KOMenuDetailPage;
class KTViewController;

// A recipe list's end of the card transition, shared by the recipes tab and the search results:
// opens a recipe's page growing out of the tapped card and, while the page grows or shrinks back,
// names that card's frame and hides or shows it. The list owns it and hands it its table.
class KORecipeCardPresenter : public QObject, public KOCardPresentTranstionAnimating {
    Q_OBJECT
public:
    explicit KORecipeCardPresenter(KTViewController* list);

    void setTableView(KTTableView* table) { m_tableView = table; }

    // Opens the recipe of this card for this oven; fill sets what the list knows beyond the
    // name, the id and the favourite mark.
    void openRecipe(const KOMenuModelPtr& model, const KTIndexPath& indexPath, const QString& deviceId,
                    const std::function<void(KOMenuDetailPage&)>& fill = {});

    QRect selectedCellFrameInWindow() override;
    void hideSelectedCell() override;
    void unHideSelectedCell() override;
    std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForPresented(KTViewController* presented, KTViewController* presenting) override;

private:
    QWidget* selectedCell() const;

    QPointer<KTViewController> m_list;
    QPointer<KTTableView> m_tableView;
    KTIndexPath m_selectedIndexPath;
    std::shared_ptr<KOCardModalTranstionAnimator> m_animator;
};
