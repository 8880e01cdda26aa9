#include "recipes/KOMenuHomeViewController.h"

#include "recipes/KOMenuDetailPage.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KORecipeCardPresenter.h"
#include "recipes/KORecipeSearchController.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"
#include "widgets/KPTipsUtil.h"

#include <KTAnimator.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>
#include <KTTabBarController.h>
#include <KTView.h>
#include <QCoreApplication>
#include <QKeyEvent>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
const QColor kListBackground(245, 246, 248);
constexpr int kPageSize = 10;
} // namespace

KOMenuHomeViewController::KOMenuHomeViewController(KORequestSender* sender, QObject* parent)
    : KTViewController(parent), m_sender(sender), m_viewModel(sender),
      m_cardPresenter(new KORecipeCardPresenter(this)) {}

KOMenuHomeViewController::~KOMenuHomeViewController() {
    KTNotificationCenter::defaultCenter().removeObserver(m_favoriteToken);
    KTNotificationCenter::defaultCenter().removeObserver(m_emptyToken);
}

void KOMenuHomeViewController::viewDidLoad() {
    navigationItem()->setTitle(QString());
    if (KOOvenDeviceModelPtr device = KOUserInfo::userInfo()->deviceModel())
        m_deviceId = device->did();
    view()->setStyleSheet(QString());
    view()->setAutoFillBackground(true);
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, QColor(244, 243, 244));
    view()->setPalette(palette);
    // The page draws its own search bar; the system bar is hidden for this page only, so a page
    // pushed on top keeps its own.
    setPrefersNavigationBarHidden(true);

    m_customNaviView = new KOMenuSearchNavigationBar(view());
    m_customNaviView->setObjectName(QStringLiteral("menuSearchBar"));
    m_customNaviView->setBackgroundColor(kListBackground);
    // The tab's field never takes typing: touching it opens the search page. Tab reaches the
    // search box around it as the page's first control, ringed along the box with its glass and
    // its words (Return and Space tap the field at the box's middle); a click leaves no focus.
    m_customNaviView->textField()->setReadOnly(true);
    m_customNaviView->textField()->setFocusPolicy(Qt::NoFocus);
    m_customNaviView->bgView()->setFocusPolicy(Qt::TabFocus);
    m_searchField = m_customNaviView->textField();
    m_searchField->installEventFilter(this);
    // What the person types on the box is the start of a search: it opens the search page and
    // goes into its field.
    m_customNaviView->bgView()->installEventFilter(this);

    m_page = 1;
    QPointer<KOMenuHomeViewController> weak(this);
    m_bag += m_viewModel.menuCommand().values().subscribe([weak](const QVariant&) {
        if (weak)
            weak->loadSucceeded();
    });
    m_bag += m_viewModel.menuCommand().errors().subscribe([weak](const KTError&) {
        if (weak)
            weak->loadFailed();
    });

    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("menuTableView"));
    m_tableView->setBackgroundColor(kListBackground);
    m_tableView->registerCell(KOMenuTabCell::ReuseIdentifier, []() { return new KOMenuTabCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_header = KORefreshNormalHeader::headerWithRefreshingBlock(
        [weak]() {
            if (weak)
                weak->pullToRefresh();
        },
        QStringLiteral("recipes"));
    m_header->attachToScrollView(m_tableView);
    m_footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([weak]() {
        if (weak)
            weak->loadMore();
    });
    // The list runs on under the tab bar: the footer keeps room below its text, so that the last
    // card and "没有更多了" rest above the bar. (The footer is the table's footer view; a separate
    // spacer would take its place.)
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const bool notched = phone.width >= 375 && phone.height >= 812;
    m_footer->setBottomSpace(qRound(25.0 * phone.width / 375.0) + (notched ? 83 : 49));
    m_footer->attachToTableView(m_tableView);
    m_footer->stateLabel()->setFont(KTFont::regular(12));
    m_footer->stateLabel()->setStyleSheet(QStringLiteral("color: rgb(136,136,136);"));
    m_footer->setTitle(KOLocalized(QStringLiteral("没有更多了")),
                       KORefreshAutoNormalFooter::RefreshStateNoMoreData);
    getDeviceList();

    KPTipsUtil::showHUDWithMessage(QString(), view());
    KOView::ex_prepareToShow(m_tableView);
    viewsDataRequest(m_page);

    m_emptyToken = KTNotificationCenter::defaultCenter().addObserver(
        CollectListEmptyNotification, this, [weak](const KTNotification& n) {
            if (weak)
                weak->refreshViewsData(n.userInfo.value(QStringLiteral("object")).toStringList());
        });
    m_favoriteToken = KTNotificationCenter::defaultCenter().addObserver(
        KOFavoriteListNotification, this, [weak](const KTNotification& n) {
            if (weak)
                weak->refreshMenuDetailData(n.userInfo.value(QStringLiteral("object")).toList());
        });
    viewDidLayoutSubviews();
}

void KOMenuHomeViewController::viewDidLayoutSubviews() {
    if (!m_tableView)
        return;
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const int barH = phone.statusBarHeight + 55;
    m_customNaviView->setGeometry(0, 0, view()->width(), barH);
    m_tableView->setGeometry(0, barH, view()->width(), qMax(0, view()->height() - barH));
}

KOMenuSearchNavigationBar* KOMenuHomeViewController::customNaviView() const {
    return m_customNaviView;
}

bool KOMenuHomeViewController::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the bar passes events on while the page is torn down, its members first.
    if (event->type() == QEvent::MouseButtonRelease && m_searchField && watched == m_searchField.data()) {
        textFieldBeginEditingCallBack();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_customNaviView && watched == m_customNaviView->bgView()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!typed)
            return KTViewController::eventFilter(watched, event);
        if (KORecipeSearchController* search = textFieldBeginEditingCallBack()) {
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat());
            QCoreApplication::sendEvent(search->searchBar()->textField(), &again);
        }
        return true;
    }
    return KTViewController::eventFilter(watched, event);
}

void KOMenuHomeViewController::viewsDataRequest(int page) {
    KOMenuRequest* request = m_viewModel.menuRequest();
    request->setPageSize(kPageSize);
    request->setPageNo(page);
    request->setDid(m_deviceId);
    m_viewModel.menuCommand().execute(QVariant());
}

void KOMenuHomeViewController::pullToRefresh() {
    m_page = 1;
    viewsDataRequest(m_page);
}

void KOMenuHomeViewController::loadMore() {
    // The page after the last one that arrived: a failed or refused load is asked for again.
    m_page = int(m_viewModel.loadedPageNo()) + 1;
    viewsDataRequest(m_page);
}

void KOMenuHomeViewController::loadSucceeded() {
    KPTipsUtil::hideHUDWithView(view());
    KOView::hideBlank(m_tableView);
    KOView::ex_makeViewVisible(m_tableView);
    m_header->endRefreshing();
    m_footer->endRefreshing();
    m_tableView->reloadData();
    if (m_viewModel.dataSourceArray().isEmpty()) {
        KOView::showBlankWithMessage(m_tableView, KOLocalized(QStringLiteral("没有找到相关菜谱~")));
        // In the middle of the area below the navigation bar rather than of the list.
        KOView::setBlankTitleLift(m_tableView, (KTPhoneProfile::current().statusBarHeight + 55) / 2.0);
        m_footer->hide();
    } else {
        // A later load with recipes brings the footer back (an empty answer had hidden it).
        m_footer->show();
    }
    if (m_viewModel.isShowAllPage())
        m_footer->endRefreshingWithNoMoreData();
    else
        m_footer->resetNoMoreData();
}

void KOMenuHomeViewController::loadFailed() {
    KPTipsUtil::hideHUDWithView(view());
    KOView::ex_makeViewVisible(m_tableView);
    // A failed load ends whichever refresh asked for it; a footer left spinning would never load again.
    m_header->endRefreshing();
    m_footer->endRefreshing();
}

void KOMenuHomeViewController::getDeviceList() {
    KOLoginModViewModel::getDeviceListCallback(false, [](bool success, bool hasOvens, const QString&) {
        if (success && !hasOvens)
            KOUserInfo::userInfo()->clearDeviceModel(
                []() { KOShellPresenter::shared().updateRootViewController(); });
    });
}

int KOMenuHomeViewController::numberOfSections(KTTableView*) {
    return int(m_viewModel.dataSourceArray().size());
}

double KOMenuHomeViewController::heightForRow(KTTableView*, const KTIndexPath&) {
    return KOMenuTabCell::cardHeight() + 20;
}

KTTableViewCell* KOMenuHomeViewController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOMenuTabCell*>(table->dequeueReusableCell(KOMenuTabCell::ReuseIdentifier));
    const KOMenuModelPtr model = m_viewModel.dataSourceArray().value(indexPath.section);
    cell->setModel(model);
    QPointer<KOMenuHomeViewController> weak(this);
    std::weak_ptr<KOMenuModel> weakModel = model;
    cell->favoritesCallBack = [weak, weakModel](KTButton* button) {
        if (weak)
            KOMenuViewModel::addOrDeleteCollectionWith(weakModel.lock(), weak->m_deviceId, button, true);
    };
    return cell;
}

void KOMenuHomeViewController::willDisplayCell(KTTableView*, KTTableViewCell* cell, const KTIndexPath&) {
    // A card stands on the list's own colour: its row is clear, so the sides and the gaps
    // between the cards are not white.
    if (cell)
        cell->setBackgroundColor(Qt::transparent);
}

void KOMenuHomeViewController::openRecipeAt(int section) {
    const KOMenuModelPtr model = m_viewModel.dataSourceArray().value(section);
    if (!model)
        return;
    m_cardPresenter->setTableView(m_tableView);
    m_cardPresenter->openRecipe(model, KTIndexPath(section, 0), m_deviceId,
                                [&model](KOMenuDetailPage& detail) {
                                    detail.setCookTime(model->cook_time);
                                    detail.setPrepareTime(model->prepare_time);
                                    detail.setTotalTime(model->total_time);
                                    detail.setFoodWeight(model->food_weight);
                                });
}

KORecipeSearchController* KOMenuHomeViewController::textFieldBeginEditingCallBack() {
    KTNavigationController* nav = navigationController();
    if (!nav)
        return nullptr;
    QImage snapshot;
    if (KTTabBarController* tabs = tabBarController())
        snapshot = tabs->view()->grab().toImage();
    auto* search = new KORecipeSearchController(m_sender);
    search->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(search, false);
    search->startAnimateWithImage(snapshot);
    return search;
}

void KOMenuHomeViewController::refreshMenuDetailData(const QVariantList& changes) {
    m_refreshAry = changes;
    for (const QVariant& change : changes) {
        const QVariantMap map = change.toMap();
        const QString cookId = map.value(QStringLiteral("cookId")).toString();
        for (const KOMenuModelPtr& model : m_viewModel.dataSourceArray()) {
            if (model->menuID == cookId) {
                model->setFavorite(map.value(QStringLiteral("favorite")).toBool());
                break;
            }
        }
    }
}

void KOMenuHomeViewController::refreshViewsData(const QStringList& removedIds) {
    m_refreshAry.clear();
    for (const QString& id : removedIds)
        m_refreshAry.append(id);
    if (removedIds.isEmpty()) {
        m_page = 1;
        viewsDataRequest(m_page);
        return;
    }
    for (const QString& id : removedIds) {
        for (const KOMenuModelPtr& model : m_viewModel.dataSourceArray()) {
            if (model->menuID == id) {
                model->setFavorite(false);
                break;
            }
        }
    }
    if (m_tableView)
        m_tableView->reloadData();
}
