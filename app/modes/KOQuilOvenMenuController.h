/*
 * Declares a page controller that serves as data source, delegate and layout delegate of its own
 * collection view and as the source side of a zoom transition. Because both roles sit on one
 * object, the transition overrides can draw on the tile and index path kept as members. The
 * accessors hand out pointers the controller keeps, and some of these can be null.
 */
#pragma once

#include "cooking/KOCookingViewModel.h"
#include "modes/KOQuilOvenFunMenuCell.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOZoomTransitionAnimating.h"

#include <KTCollectionView.h>
#include <KTCollectionViewFlowLayout.h>
#include <KTDisposable.h>
#include <KTIndexPath.h>
#include <KTViewController.h>

#include <QPointer>

// Declaring the name is enough while this header handles just pointers to it; code that calls its
// members has to include the class's own header.
class KOMenuSearchNavigationBar;

// The modes tab: the catalogue's modes as a two-column grid of tiles. A tap selects the mode
// and opens its detail page with the zoom transition; a reported fault shows the fault banner.
class KOQuilOvenMenuController : public KTViewController,
                                 public KTCollectionViewDataSource,
                                 public KTCollectionViewDelegate,
                                 public KTCollectionViewDelegateFlowLayout,
                                 public KOZoomTransitionAnimating,
                                 public KOZoomTransitionDelegate {
    Q_OBJECT
public:
    explicit KOQuilOvenMenuController(QObject* parent = nullptr);
    ~KOQuilOvenMenuController() override;

    KOQuilOvenFunViewModel* viewModel();
    KOCookingViewModel* cookingViewModel();
    KTCollectionView* collectionView() const { return m_collectionView; }
    KOMenuSearchNavigationBar* customNaviView() const { return m_customNaviView; }
    KOStatusHud* errorHud() const { return m_errorHud; }
    // Can return null: the tile is held by a QPointer, which clears itself when the cell is
    // destroyed, so check the result before use.
    KOQuilOvenFunMenuCell* curCell() const { return m_curCell; }
    KTIndexPath selectedIndexPath() const { return m_selectedIndexPath; }
    QString themeSubfix();

    void updateSmartShadow(const KRVShadowSnapshot& snapshot);
    void showDeviceErrorToast(const QString& text, qint64 code);
    void reloadDataNotifi();
    // The banner's shift for a vertical content offset.
    static double errorHudShift(double offsetY);

    // Collection.
    int numberOfItems(KTCollectionView* collectionView, int section) override;
    KTCollectionViewCell* cellForItem(KTCollectionView* collectionView,
                                      const KTIndexPath& indexPath) override;
    void didSelectItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) override;
    QSizeF sizeForItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) override;

    // Zoom transition.
    QWidget* transitionSourceView() override;
    QRectF transitionSourceViewFrameInCornerView(QWidget* view) override;
    QColor transitionSourceMaskColor() override;
    std::optional<double> transitionSourceViewCornerRadius() override { return 12; }
    void zoomTransitionAnimatorWillBeginTransition(KOZoomTransitionAnimator* animator, bool flag) override;
    void zoomTransitionAnimatorDidCompleteTransition(KOZoomTransitionAnimator* animator, bool flag) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Qt calls this for objects on which the controller was installed as an event filter.
    // Returning true stops the event there, so events it has no interest in must go on to the base
    // class.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewLayout();
    void setupNavigationBar();
    void bindSingals();
    void scrollViewDidScroll(double offsetY);
    void layoutViews();
    // Fills a tile with the mode at indexPath; false when there is no such mode.
    bool configureTile(KOQuilOvenFunMenuCell* cell, KTCollectionView* collectionView,
                       const KTIndexPath& indexPath);

    // Plain pointers start null and, unlike the QPointers below, do not reset when their object is
    // destroyed.
    KOQuilOvenFunViewModel* m_viewModel = nullptr;
    KOCookingViewModel* m_cookingViewModel = nullptr;
    KTCollectionView* m_collectionView = nullptr;
    KOMenuSearchNavigationBar* m_customNaviView = nullptr;
    QPointer<KOStatusHud> m_errorHud;
    QPointer<KOQuilOvenFunMenuCell> m_curCell;
    KTIndexPath m_selectedIndexPath;
    QString m_themeSubfix;
    // Declared last and therefore destroyed first among the members, so what it holds is released
    // while the fields above still exist.
    KTDisposeBag m_bag;
};
