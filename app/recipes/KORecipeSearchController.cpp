#include "recipes/KORecipeSearchController.h"

#include "KTButton.h"
#include "KTView.h"
#include "recipes/KOMenuDetailPage.h"
#include "recipes/KOMenuTabCell.h"
#include "session/KOUserInfo.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kSearchPageSize = 10;
}

KORecipeSearchController::KORecipeSearchController(QObject* parent) : KTViewController(parent) {}

KORecipeSearchController::~KORecipeSearchController() {
    KTNotificationCenter::defaultCenter().removeObserver(m_favoriteToken);
}

QString KORecipeSearchController::historyKey() {
    const QString member = KOUserInfo::userInfo()->member_id();
    return QStringLiteral("KOHistoryForRecipeSearchKey") + (member.isEmpty() ? QStringLiteral("0") : member);
}

void KORecipeSearchController::viewDidLoad() {
    QWidget* root = view();
    root->setObjectName(QStringLiteral("recipeSearchPage"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    if (navigationController())
        navigationController()->setNavigationBarHidden(true);
    QPointer<KORecipeSearchController> weak(this);

    m_bar = new KOMenuSearchNavigationBar(root);
    m_bar->setObjectName(QStringLiteral("recipeSearchBar"));
    m_bar->setBackgroundColor(Qt::white);
    m_bar->bgView()->setBackgroundColor(QColor(245, 246, 248));
    m_bar->cancelBtnBlock = [weak]() {
        if (weak)
            weak->back();
    };
    connect(m_bar->textField(), &QLineEdit::textEdited, this, [this]() { searchTFContentChanged(); });
    connect(m_bar->textField(), &QLineEdit::returnPressed, this, [this]() {
        QString text = m_bar->textField()->text();
        text.remove(QLatin1Char(' '));
        queryAssociativeKeywordsWithKeyword(text);
    });

    m_tableView = new KTTableView(KTTableView::StylePlain, root);
    m_tableView->setObjectName(QStringLiteral("recipeSearchResults"));
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->registerCell(KOMenuTabCell::ReuseIdentifier, []() { return new KOMenuTabCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([weak]() {
        if (weak)
            weak->loadMore();
    });
    m_footer->attachToTableView(m_tableView);
    m_footer->setTitle(KOLocalized(QStringLiteral("没有更多了")),
                       KORefreshAutoNormalFooter::RefreshStateNoMoreData);
    KOView::ex_prepareToShow(m_tableView);

    m_historyView = new QWidget(root);
    m_historyView->setObjectName(QStringLiteral("recipeSearchHistory"));
    m_historyView->setAutoFillBackground(true);
    m_historyView->setPalette(palette);
    m_historyTitle = new QLabel(KOLocalized(QStringLiteral("历史搜索")), m_historyView);
    m_historyTitle->setFont(KTFont::medium(16));
    m_historyTitle->setStyleSheet(QStringLiteral("color: #1F1F1F;"));
    m_clearBtn = new KTButton(m_historyView);
    m_clearBtn->setObjectName(QStringLiteral("recipeSearchClear"));
    m_clearBtn->setTitle(KOLocalized(QStringLiteral("清空")));
    m_clearBtn->setTitleColor(QColor(0x8A, 0x8A, 0x8A));
    m_clearBtn->setTitleFont(KTFont::regular(14));
    connect(m_clearBtn, &QAbstractButton::clicked, this, [this]() {
        m_bar->textField()->clearFocus();
        QPointer<KORecipeSearchController> weakPage(this);
        KPAlertView::showSmartOvenAlertWithTitle(KOLocalized(QStringLiteral("确定删除全部历史搜索？")), true,
                                                 QString(), KOLocalized(QStringLiteral("取消")), {},
                                                 KOLocalized(QStringLiteral("确定")), [weakPage]() {
                                                     if (weakPage)
                                                         weakPage->clearHistory();
                                                 });
    });

    m_bag += m_viewModel.menuCommand().values().subscribe([weak](const QVariant&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        KOView::hideBlank(weak->m_tableView);
        KOView::ex_makeViewVisible(weak->m_tableView);
        weak->m_footer->endRefreshing();
        weak->m_tableView->reloadData();
        if (weak->m_viewModel.dataSourceArray().isEmpty()) {
            KOView::showBlankWithMessage(weak->m_tableView, KOLocalized(QStringLiteral("没有找到相关菜谱~")));
            KOView::setaBlankBgColor(weak->m_tableView, Qt::white);
            weak->m_footer->hide();
        } else {
            // A search that finds recipes after one that found none offers loading more again.
            weak->m_footer->show();
        }
        if (weak->m_viewModel.isShowAllPage())
            weak->m_footer->endRefreshingWithNoMoreData();
        else
            weak->m_footer->resetNoMoreData();
    });
    m_bag += m_viewModel.menuCommand().errors().subscribe([weak](const KTError&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        KOView::ex_makeViewVisible(weak->m_tableView);
        weak->m_footer->endRefreshing();
    });
    m_favoriteToken = KTNotificationCenter::defaultCenter().addObserver(
        KOFavoriteListNotification, this, [weak](const KTNotification& n) {
            if (!weak)
                return;
            weak->m_isRefresh = true;
            weak->m_refreshAry = n.userInfo.value(QStringLiteral("object")).toList();
        });
    loadSearchHistory();
    showHistory(true);
    // The search layout: the large title moves out and the cancel button comes in.
    m_bar->animateToTitleLeftOffset(0, 0, {});
    KTView::setAlpha(m_bar->cancelBtn(), 1);
    viewDidLayoutSubviews();
}

void KORecipeSearchController::viewDidLayoutSubviews() {
    if (!m_bar)
        return;
    const int w = view()->width();
    const int barH = KTPhoneProfile::current().statusBarHeight + 55;
    m_bar->setGeometry(0, 0, w, barH);
    m_tableView->setGeometry(0, barH, w, qMax(0, view()->height() - barH));
    m_historyView->setGeometry(0, barH, w, qMax(0, view()->height() - barH));
    rebuildTags();
}

void KORecipeSearchController::viewWillAppear(bool) {
    if (!m_isRefresh)
        return;
    for (const QVariant& change : m_refreshAry) {
        const QVariantMap map = change.toMap();
        const auto list = m_viewModel.dataSourceArray();
        for (int i = 0; i < list.size(); ++i) {
            if (list[i]->menuID == map.value(QStringLiteral("cookId")).toString()) {
                list[i]->setFavorite(map.value(QStringLiteral("favorite")).toBool());
                break;
            }
        }
    }
}

void KORecipeSearchController::viewDidAppear(bool) {
    if (m_bar && m_bar->textField()->text().isEmpty())
        m_bar->textField()->setFocus();
}

void KORecipeSearchController::viewWillDisappear(bool) {
    if (m_bar)
        m_bar->textField()->clearFocus();
    m_isRefresh = false;
}

void KORecipeSearchController::showHistory(bool show) {
    m_historyView->setVisible(show);
    m_tableView->setVisible(!show);
}

void KORecipeSearchController::loadSearchHistory() {
    m_history.clear();
    for (const QVariant& v : KTUserDefaults::standard().array(historyKey()))
        m_history.append(v.toString());
    rebuildTags();
}

void KORecipeSearchController::updateHistoryWithKeyword(const QString& keyword) {
    m_history.removeAll(keyword);
    m_history.prepend(keyword);
    KTUserDefaults::standard().setObject(historyKey(), QVariant(m_history));
    KTUserDefaults::standard().synchronize();
    rebuildTags();
    showHistory(false);
}

void KORecipeSearchController::clearHistory() {
    m_history.clear();
    KTUserDefaults::standard().setObject(historyKey(), QVariant(QStringList()));
    KTUserDefaults::standard().synchronize();
    rebuildTags();
}

void KORecipeSearchController::rebuildTags() {
    if (!m_historyView)
        return;
    qDeleteAll(m_tagButtons);
    m_tagButtons.clear();
    const bool any = !m_history.isEmpty();
    m_historyTitle->setVisible(any);
    m_clearBtn->setVisible(any);
    const int w = m_historyView->width() > 0 ? m_historyView->width() : KTPhoneProfile::current().width;
    m_historyTitle->setGeometry(16, 24, w - 100, 26);
    m_clearBtn->setGeometry(w - 76, 24, 60, 26);
    int x = 16;
    int y = 75;
    const QFont font = KTFont::regular(14);
    for (const QString& tag : m_history) {
        auto* b = new KTButton(m_historyView);
        b->setObjectName(QStringLiteral("historyTag"));
        b->setTitle(tag);
        b->setTitleFont(font);
        b->setTitleColor(QColor(0x1F, 0x1F, 0x1F));
        b->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
        b->setCornerRadius(15);
        const int bw = qMin(w - 32, QFontMetrics(font).horizontalAdvance(tag) + 28);
        if (x + bw > w - 16 && x > 16) {
            x = 16;
            y += 40;
        }
        b->setGeometry(x, y, bw, 30);
        x += bw + 10;
        connect(b, &QAbstractButton::clicked, this, [this, tag]() { searchGoodsWithKeyword(tag); });
        b->show();
        m_tagButtons.append(b);
    }
}

void KORecipeSearchController::searchTFContentChanged() {
    if (m_bar->textField()->text().isEmpty()) {
        m_viewModel.dataSourceArray().clear();
        showHistory(true);
    } else if (!m_viewModel.dataSourceArray().isEmpty()) {
        m_tableView->reloadData();
    }
}

void KORecipeSearchController::searchGoodsWithKeyword(const QString& tag) {
    m_bar->textField()->setText(tag);
    m_bar->textField()->clearFocus();
    queryAssociativeKeywordsWithKeyword(tag);
}

void KORecipeSearchController::queryAssociativeKeywordsWithKeyword(const QString& keyword) {
    if (keyword.isEmpty())
        return;
    m_searchKey = keyword;
    updateHistoryWithKeyword(keyword);
    showHistory(false);
    KPTipsUtil::showHUDWithMessage(QString(), view());
    KOView::ex_prepareToShow(m_tableView);
    viewsDataRequest(1);
}

void KORecipeSearchController::viewsDataRequest(int page) {
    if (m_searchKey.isEmpty())
        return;
    m_page = page;
    KOMenuRequest* request = m_viewModel.menuRequest();
    request->setPageSize(kSearchPageSize);
    request->setPageNo(m_page);
    request->setRecipeName(m_searchKey);
    request->setDid(m_deviceId);
    m_viewModel.menuCommand().execute(QVariant());
}

void KORecipeSearchController::loadMore() {
    viewsDataRequest(m_page + 1);
}

void KORecipeSearchController::back() {
    m_bar->textField()->setText(QString());
    m_bar->textField()->clearFocus();
    QPointer<KORecipeSearchController> weak(this);
    m_bar->animateToTitleLeftOffset(16, -16, [weak]() {
        KTScheduler::shared().after(20, [weak]() {
            if (weak && weak->navigationController())
                weak->navigationController()->popViewController(false);
        });
    });
}

int KORecipeSearchController::numberOfSections(KTTableView*) {
    return int(m_viewModel.dataSourceArray().size());
}

double KORecipeSearchController::heightForRow(KTTableView*, const KTIndexPath&) {
    return KOMenuTabCell::cardHeight() + 20;
}

KTTableViewCell* KORecipeSearchController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOMenuTabCell*>(table->dequeueReusableCell(KOMenuTabCell::ReuseIdentifier));
    const KOMenuModelPtr model = m_viewModel.dataSourceArray().value(indexPath.section);
    cell->setModel(model);
    const QString text = m_bar->textField()->text();
    cell->refreshTLabelForString(text.isEmpty() ? m_searchKey : text);
    QPointer<KORecipeSearchController> weak(this);
    std::weak_ptr<KOMenuModel> weakModel = model;
    cell->favoritesCallBack = [weak, weakModel](KTButton* button) {
        if (weak)
            KOMenuViewModel::addOrDeleteCollectionWith(weakModel.lock(), weak->m_deviceId, button, true);
    };
    return cell;
}

void KORecipeSearchController::didSelectRow(KTTableView*, const KTIndexPath& indexPath) {
    const KOMenuModelPtr model = m_viewModel.dataSourceArray().value(indexPath.section);
    if (!model)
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
    detail->setDeviceId(m_deviceId);
    detail->setFavorite(model->isFavorite());
    page->setTransitioningDelegate(this);
    page->view();
    page->setModalPresentationStyle(KTModalPresentationCustom);
    if (auto* cell = qobject_cast<KOMenuTabCell*>(m_tableView->cellForRow(indexPath)))
        detail->setHeaderImage(cell->iconView()->grab().toImage());
    if (!m_animator) {
        m_animator = std::make_shared<KOCardModalTranstionAnimator>();
        m_animator->setPresentSource(this);
        m_animator->setModalStatus(0);
    }
    detail->setPresentAnimator(m_animator);
    presentViewController(page, true);
}

std::shared_ptr<KTAnimatedTransitioning>
KORecipeSearchController::animationControllerForPresented(KTViewController* presented, KTViewController*) {
    auto* detail = dynamic_cast<KOMenuDetailPage*>(presented);
    if (!detail || !m_animator)
        return nullptr;
    m_animator->setDismissSource(detail->cardTransitionSource());
    return m_animator;
}

QRect KORecipeSearchController::selectedCellFrameInWindow() {
    auto* cell =
        qobject_cast<KOMenuTabCell*>(m_tableView ? m_tableView->cellForRow(m_selectedIndexPath) : nullptr);
    if (!cell)
        return {};
    return QRect(cell->bgView()->mapTo(view()->window(), QPoint(0, 0)), cell->bgView()->size());
}

void KORecipeSearchController::hideSelectedCell() {
    if (QWidget* cell = m_tableView ? m_tableView->cellForRow(m_selectedIndexPath) : nullptr)
        cell->setVisible(false);
}

void KORecipeSearchController::unHideSelectedCell() {
    if (QWidget* cell = m_tableView ? m_tableView->cellForRow(m_selectedIndexPath) : nullptr)
        cell->setVisible(true);
}
