/*
 * Shows the current unit's modes as a two-column grid under a title bar and opens the mode page
 * for a tapped tile. Oven reports pass through updateSmartShadow() to the cooking view model,
 * whose error value puts up or removes a fault banner that moves with the grid. A tap stores the
 * index path and the tile, and the zoom callbacks at the end use them to supply a copy of the
 * tile, its place and its hiding. The catalogue is shared with the mode page, so the selection
 * must be made before that page is pushed.
 */
#include "modes/KOQuilOvenMenuController.h"
#include "modes/KOModesFaultBanner.h"
#include "modes/KOModesLook.h"

#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunMenuCell.h"
#include "widgets/KOCollectionViewHeaderFloatingLayout.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOView.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>

#include <QEvent>
#include <QLabel>

namespace {
const QString kMenuCellIdentifier = QStringLiteral("KOQuilOvenFunMenuCell");
} // namespace

KOQuilOvenMenuController::KOQuilOvenMenuController(QObject* parent) : KTViewController(parent) {}

KOQuilOvenMenuController::~KOQuilOvenMenuController() {
    // The observer's callback holds a plain pointer to this object, so it must be gone before the
    // object is.
    KTNotificationCenter::defaultCenter().removeObserver(this);
    m_bag.disposeAll();
}

// Made on first use and owned by this controller through its parent. The mode page receives this
// same instance.
KOQuilOvenFunViewModel* KOQuilOvenMenuController::viewModel() {
    if (!m_viewModel)
        m_viewModel = new KOQuilOvenFunViewModel(this);
    return m_viewModel;
}

KOCookingViewModel* KOQuilOvenMenuController::cookingViewModel() {
    if (!m_cookingViewModel)
        m_cookingViewModel = new KOCookingViewModel(this);
    return m_cookingViewModel;
}

// The ending added to each picture name, "_n_new" for the light theme and "_n" otherwise; a
// setting that was never stored counts as light. It is cached because every tile asks for it, and
// reloadDataNotifi() clears it.
QString KOQuilOvenMenuController::themeSubfix() {
    if (m_themeSubfix.isEmpty()) {
        const QVariant theme = KTUserDefaults::standard().object(QStringLiteral("KOAppThemeImage"));
        const bool light = !theme.isValid() || theme.toString() == QLatin1String("1");
        m_themeSubfix = light ? QStringLiteral("_n_new") : QStringLiteral("_n");
    }
    return m_themeSubfix;
}

void KOQuilOvenMenuController::viewDidLoad() {
    QWidget* page = view();
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, KOModesLook::pageBackground());
    page->setPalette(palette);
    page->setAttribute(Qt::WA_AcceptTouchEvents, false);
    setPrefersNavigationBarHidden(true);
    navigationItem()->setTitle(QString());
    // The grid is created before the bar, so the bar ends up above it.
    viewLayout();
    setupNavigationBar();
    bindSingals();
    // The page is a plain widget, so its size changes are picked up through a filter instead of an
    // override.
    page->installEventFilter(this);
    KTNotificationCenter::defaultCenter().addObserver(QStringLiteral("KOAppThemeImage"), this,
                                                      [this](const KTNotification&) { reloadDataNotifi(); });
}

void KOQuilOvenMenuController::viewLayout() {
    auto* layout = new KOCollectionViewHeaderFloatingLayout;
    layout->setFloatingType(2);
    // The grid ends clear of the tab bar's floating ball: 99 pt beyond the last row.
    layout->setSectionInset(QMarginsF(16, 16, 16, 99 + KOModesLook::tabBarHeight()));
    layout->setScrollDirection(KTCollectionViewFlowLayout::ScrollDirectionVertical);
    // Two tiles fill a row with 13 pt between them; the same gap keeps a last row of two
    // tiles aligned with the rows above.
    layout->setMinimumInteritemSpacing(13);
    layout->setMinimumLineSpacing(KTScale(13));
    m_collectionView = new KTCollectionView(layout, view());
    m_collectionView->setObjectName(QStringLiteral("modesCollection"));
    m_collectionView->setBackgroundColor(KOModesLook::pageBackground());
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setBounces(true);
    m_collectionView->setPagingEnabled(false);
    m_collectionView->setScrollEnabled(true);
    // cellForItem() casts to this class without a check, so the factory under this identifier must
    // keep making this type.
    m_collectionView->registerCell(kMenuCellIdentifier,
                                   [] { return new KOQuilOvenFunMenuCell(kMenuCellIdentifier); });
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    connect(m_collectionView, &KTScrollView::didScroll, this,
            [this](QPointF offset) { scrollViewDidScroll(offset.y()); });
    layoutViews();
}

void KOQuilOvenMenuController::setupNavigationBar() {
    m_customNaviView = new KOMenuSearchNavigationBar(view());
    m_customNaviView->setObjectName(QStringLiteral("modesNaviBar"));
    m_customNaviView->setBackgroundColor(KOModesLook::pageBackground());
    m_customNaviView->bgView()->hide();
    m_customNaviView->titleLab()->setText(KOLocalized(QStringLiteral("烹饪模式")));
    m_customNaviView->setTitleMinimumWidth(160);
    m_customNaviView->raise();
    layoutViews();
}

// Runs after each of the two views is created and on every resize, hence the null checks. The grid
// starts where the bar ends and stops above the tab bar, with a height never below 0.
void KOQuilOvenMenuController::layoutViews() {
    const QRect bounds = view()->rect();
    const int top = KOModesLook::statusBarHeight() + 55;
    if (m_collectionView)
        m_collectionView->setGeometry(0, top, bounds.width(),
                                      qMax(0, bounds.height() - top - KOModesLook::tabBarHeight()));
    // The bar places its own title, as wide as the language's text needs; a fixed width set here
    // cut a longer translation each time the page was laid out again while the bar kept its size.
    if (m_customNaviView)
        m_customNaviView->setGeometry(0, 0, KTPhoneProfile::current().width, top);
}

bool KOQuilOvenMenuController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::Resize)
        layoutViews();
    // The event is passed on after the layout, so the page still handles its own resize.
    return KTViewController::eventFilter(watched, event);
}

void KOQuilOvenMenuController::bindSingals() {
    QPointer<KOQuilOvenMenuController> weakSelf(this);
    m_bag += KRVMqttMsgService::share()->smartOvenShadow().subscribe(
        [weakSelf](const KRVShadowSnapshot& snapshot) {
            if (weakSelf)
                weakSelf->updateSmartShadow(snapshot);
        },
        this);
    m_bag += cookingViewModel()->errorValue.signal().ignoreNil().distinct().subscribe(
        [weakSelf](qint64 code) {
            if (!weakSelf)
                return;
            // Code 0 stands for no fault and takes the banner down; any other code puts it up.
            if (code == 0)
                KOStatusHud::dismissFormView(weakSelf->view());
            else
                weakSelf->showDeviceErrorToast(QString(), code);
        },
        this);
}

void KOQuilOvenMenuController::updateSmartShadow(const KRVShadowSnapshot& snapshot) {
    // Done before the checks, so the waiting display goes even when the report is empty.
    KPTipsUtil::hideHUDWithView(view());
    // Reports are not passed on while the current unit has no modes.
    if (snapshot.isNull() || viewModel()->modelArr().isEmpty())
        return;
    cookingViewModel()->updateSmartOvenShadow(snapshot);
}

// Both arguments are ignored: the banner asks for the error value through the callback, so it
// follows the current state and not the code that opened it. Once the page is gone the callback
// gives 0.
void KOQuilOvenMenuController::showDeviceErrorToast(const QString& text, qint64 code) {
    Q_UNUSED(text);
    Q_UNUSED(code);
    QPointer<KOQuilOvenMenuController> weakSelf(this);
    const double offsetY = KOModesLook::statusBarHeight() + 55 + 16;
    m_errorHud = KOModesFaultBanner::show(this, offsetY, [weakSelf]() {
        return weakSelf ? KOModesLook::ovenValue(weakSelf->cookingViewModel()->errorValue) : 0;
    });
    // The new banner would otherwise lie over the bar, while it has to slide beneath it. The call
    // below then matches it to a grid that may already be scrolled.
    if (m_customNaviView)
        m_customNaviView->raise();
    if (m_collectionView)
        scrollViewDidScroll(m_collectionView->contentOffset().y());
}

// Gives how far the banner moves up for a scroll offset. It stops at 16, the gap between bar and
// banner: 40 gives 16, 10 gives 10, and a pull to -50 gives -30.9, which moves it down.
double KOQuilOvenMenuController::errorHudShift(double y) {
    if (y >= 16)
        return 16;
    if (y < 0)
        return y * 0.618;
    return y;
}

void KOQuilOvenMenuController::scrollViewDidScroll(double offsetY) {
    if (!m_errorHud)
        return;
    // The banner rides up with the list until it meets the bar, and follows a pull at 0.618.
    const QRect card = m_errorHud->cardGeometry();
    const int base = KOModesLook::statusBarHeight() + 55 + 16;
    const int shift = qRound(errorHudShift(offsetY));
    // Moves the banner by the difference between the wanted and the reported place of its card,
    // not by the scroll step, so the steps do not add up. With a 20 pt status bar the base is 91,
    // and an offset of 10 puts the card at 81.
    m_errorHud->move(m_errorHud->x(), m_errorHud->y() + (base - shift) - card.y());
}

void KOQuilOvenMenuController::viewWillAppear(bool animated) {
    KTViewController::viewWillAppear(animated);
    // Brings a banner that is still up back in line with the grid's offset; without a banner the
    // call does nothing.
    if (m_collectionView)
        scrollViewDidScroll(m_collectionView->contentOffset().y());
}

void KOQuilOvenMenuController::reloadDataNotifi() {
    // Cleared before the reload, or the tiles would be filled again with the old theme's pictures.
    m_themeSubfix.clear();
    if (m_collectionView)
        m_collectionView->reloadData();
}

int KOQuilOvenMenuController::numberOfItems(KTCollectionView*, int) {
    return int(viewModel()->modelArr().size());
}

KTCollectionViewCell* KOQuilOvenMenuController::cellForItem(KTCollectionView* collectionView,
                                                            const KTIndexPath& indexPath) {
    auto* cell =
        static_cast<KOQuilOvenFunMenuCell*>(collectionView->dequeueReusableCell(kMenuCellIdentifier));
    // A reused tile still carries another mode's name and picture; both are overwritten here.
    configureTile(cell, collectionView, indexPath);
    return cell;
}

// Returns false and leaves the tile untouched when it is null or the position is outside the
// current list. The zoom relies on this, since its stored position may be older than the list.
bool KOQuilOvenMenuController::configureTile(KOQuilOvenFunMenuCell* cell, KTCollectionView* collectionView,
                                             const KTIndexPath& indexPath) {
    const auto modes = viewModel()->modelArr();
    if (!cell || indexPath.item() < 0 || indexPath.item() >= modes.size())
        return false;
    const auto mode = modes.at(indexPath.item());
    cell->setCollectionView(collectionView);
    cell->setImageName(mode->imageUrl() + themeSubfix());
    cell->nameLab()->setText(mode->modeName());
    // Not shown here: a new tile has no parent yet, and shown it would open as a window of its
    // own. The grid shows each tile it places (one hidden by a zoom too), the zoom its own.
    return true;
}

QSizeF KOQuilOvenMenuController::sizeForItem(KTCollectionView* collectionView, const KTIndexPath&) {
    // The 32 and 13 are the side insets and the tile gap set in viewLayout(); change them
    // together, or two tiles no longer fill a row. A 375 pt wide grid gives (375 - 45) / 2 = 165
    // by 110.
    const float width = float((collectionView->width() - 32 - 13) * 0.5);
    const float height = float(double(width) * 2 / 3);
    return QSizeF(width, height);
}

void KOQuilOvenMenuController::didSelectItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) {
    const auto modes = viewModel()->modelArr();
    if (indexPath.item() < 0 || indexPath.item() >= modes.size())
        return;
    m_selectedIndexPath = indexPath;
    // May be null if the grid has no tile at this position, so each later use checks it.
    m_curCell = qobject_cast<KOQuilOvenFunMenuCell*>(collectionView->cellForItem(indexPath));
    viewModel()->setSelectedModeByModeId(modes.at(indexPath.item())->modeId());
    auto* detail = new KOQuilOvenFunController;
    // The picture of the page is taken before the tile is tinted below, so the mode page's
    // background shows no highlight.
    detail->setBgImage(KOView::convertViewToImage(view()));
    detail->setViewModel(viewModel());
    if (m_curCell)
        m_curCell->setSelectBgColor(QColor(153, 153, 153, 102));
    QPointer<KOQuilOvenMenuController> weakSelf(this);
    QPointer<KOQuilOvenFunController> weakDetail(detail);
    // The push runs later, when either page may be gone. The new page has no parent yet, so if
    // this one is gone or has left its navigation controller, the callback must delete it.
    KTScheduler::shared().after(1, [weakSelf, weakDetail]() {
        if (!weakDetail)
            return;
        if (!weakSelf || !weakSelf->navigationController()) {
            weakDetail->deleteLater();
            return;
        }
        weakSelf->navigationController()->pushViewController(weakDetail, true);
    });
}

// The caller owns the returned tile. Null means there is no grid or the stored position no longer
// matches a mode.
QWidget* KOQuilOvenMenuController::transitionSourceView() {
    // The zoom takes its source view and deletes it when it ends, so it gets a tile of its own
    // built like the grid's: the grid keeps every tile it shows, however the mode page is left.
    if (!m_collectionView)
        return nullptr;
    const auto frame = m_collectionView->layoutAttributesForItem(m_selectedIndexPath);
    auto* tile = new KOQuilOvenFunMenuCell(kMenuCellIdentifier);
    if (!frame || !configureTile(tile, m_collectionView, m_selectedIndexPath)) {
        // The tile has no parent and was not handed over, so nothing else would free it.
        delete tile;
        return nullptr;
    }
    // No grid lays this tile out, so it takes the size from the grid's layout by hand.
    tile->resize(frame->frame.size().toSize());
    QPalette palette = tile->contentView()->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    tile->contentView()->setPalette(palette);
    return tile;
}

// Maps the tile's place from grid content to window and then to the target. With the content's
// origin at y -25 in the window, a tile at y 139 appears at 114 in a target at the window's top.
// Without a frame or target, the whole page is used.
QRectF KOQuilOvenMenuController::transitionSourceViewFrameInCornerView(QWidget* target) {
    const auto frame =
        m_collectionView ? m_collectionView->layoutAttributesForItem(m_selectedIndexPath) : std::nullopt;
    if (!frame || !target)
        return view()->rect();
    // The tile's place in the grid's content, wherever the grid has scrolled to.
    QWidget* content = m_collectionView->contentWidget();
    return frame->frame.translated(content->mapTo(content->window(), QPoint(0, 0)) -
                                   target->mapTo(target->window(), QPoint(0, 0)));
}

QColor KOQuilOvenMenuController::transitionSourceMaskColor() {
    return QColor(137, 137, 137, 153);
}

// Hides the grid's own tile, so it is not seen beside the copy that the zoom moves. The direction
// is ignored, so this happens both on opening and on return.
void KOQuilOvenMenuController::zoomTransitionAnimatorWillBeginTransition(KOZoomTransitionAnimator*, bool) {
    if (m_curCell)
        m_curCell->setVisible(false);
}

void KOQuilOvenMenuController::zoomTransitionAnimatorDidCompleteTransition(KOZoomTransitionAnimator*, bool) {
    if (!m_curCell)
        return;
    // Undoes both changes to the tapped tile: the tint from didSelectItem() and the hiding from
    // the start of the zoom.
    m_curCell->setSelectBgColor(Qt::transparent);
    m_curCell->setVisible(true);
}
