#include "recipes/KORecipeSearchController.h"

#include "KTBackKeys.h"
#include "KTButton.h"
#include "KTView.h"
#include "recipes/KOMenuDetailPage.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KORecipeCardPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTAnimator.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTPresentationController.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int kSearchPageSize = 10;
constexpr qint64 kSearchPageSlideMs = 300;
constexpr int kSearchPageHistoryHeader = 75;

// Moves a widget by dy from its resting place (its frame is the layout's; dy = 0 is at rest).
void searchPageSetOffset(QWidget* widget, double dy) {
    if (!widget)
        return;
    widget->setProperty("ko_restY", widget->property("ko_restY").isValid() ? widget->property("ko_restY")
                                                                           : QVariant(widget->y()));
    widget->setProperty("ko_offsetY", dy);
    widget->move(widget->x(), widget->property("ko_restY").toInt() + qRound(dy));
}

double searchPageOffset(const QWidget* widget) {
    return widget ? widget->property("ko_offsetY").toDouble() : 0;
}

void searchPageAnimateOffset(QWidget* widget, double to) {
    QPointer<QWidget> weak(widget);
    KTAnimator::value(widget, "offsetY", searchPageOffset(widget), to, kSearchPageSlideMs,
                      KTTiming::easeInOut(), [weak](double v) { searchPageSetOffset(weak, v); });
}

} // namespace

KORecipeSearchController::KORecipeSearchController(KORequestSender* sender, QObject* parent)
    : KTViewController(parent), m_viewModel(sender), m_cardPresenter(new KORecipeCardPresenter(this)) {}

KORecipeSearchController::~KORecipeSearchController() {
    KTNotificationCenter::defaultCenter().removeObserver(m_favoriteToken);
}

QString KORecipeSearchController::historyKey() {
    // Only a signed-in user has a history of their own: a record left without a session shares
    // the signed-out history rather than showing the last account's searches.
    const QString member = KOUserInfo::isLogin() ? KOUserInfo::userInfo()->member_id() : QString();
    return QStringLiteral("KOHistoryForRecipeSearchKey") + (member.isEmpty() ? QStringLiteral("0") : member);
}

void KORecipeSearchController::viewDidLoad() {
    // The session's oven now, not the one the tab found at its own load: a rebinding or the tab's
    // device-list check may have replaced it since.
    if (KOOvenDeviceModelPtr device = KOUserInfo::userInfo()->deviceModel())
        m_deviceId = device->did();
    QWidget* root = view();
    root->setObjectName(QStringLiteral("recipeSearchPage"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    // The page draws its own search bar; the system bar is hidden for this page only, so the page
    // below has its own back when this one is popped.
    setPrefersNavigationBarHidden(true);
    // The page leaves only through its own closing animation, never by an edge swipe.
    setBackSwipeEnabled(false);
    QPointer<KORecipeSearchController> weak(this);

    m_bar = new KOMenuSearchNavigationBar(root);
    m_bar->setObjectName(QStringLiteral("recipeSearchBar"));
    m_bar->setBackgroundColor(Qt::white);
    m_bar->cancelBtnBlock = [weak]() {
        if (weak)
            weak->back();
    };
    // The back keys leave the search as its "取消" does.
    setBackControl(m_bar->cancelBtn());
    connect(m_bar->textField(), &QLineEdit::textEdited, this, [this]() { searchTFContentChanged(); });
    // The page's own clear action, so only a tap on it counts as a clear: clearing the text
    // through it emits no edit, and a clear keeps the results where typing them away does not.
    QLineEdit* field = m_bar->textField();
    field->setClearButtonEnabled(false);
    auto* clearText =
        new QAction(field->style()->standardIcon(QStyle::SP_LineEditClearButton), QString(), field);
    clearText->setObjectName(QStringLiteral("recipeSearchClearText"));
    // Like the bar's own clear button, it shows only while the field is edited and holds text.
    // The field's button for an action follows it only when the action changes, and the action
    // starts hidden: the button itself is shown or hidden too, or it stands over the empty field.
    field->addAction(clearText, QLineEdit::TrailingPosition);
    // The keyboard reaches it as a stop after the field (Return and Space press it); the focus
    // moving from the field to it is still editing the field.
    const auto clearButton = [field, clearText]() -> QToolButton* {
        for (QToolButton* button : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (button->defaultAction() == clearText)
                return button;
        return nullptr;
    };
    if (QToolButton* button = clearButton()) {
        button->setFocusPolicy(Qt::TabFocus);
        KTKeyboard::setRoundRing(button);
    }
    const auto showClearText = [field, clearText, clearButton]() {
        QToolButton* button = clearButton();
        const bool editing = field->hasFocus() || (button && button->hasFocus());
        const bool shown = editing && !field->text().isEmpty();
        clearText->setVisible(shown);
        for (QToolButton* other : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            other->setVisible(shown && other == button);
    };
    showClearText();
    connect(field, &QLineEdit::textChanged, clearText, showClearText);
    connect(qApp, &QApplication::focusChanged, clearText, showClearText);
    connect(clearText, &QAction::triggered, this, [this]() {
        m_bar->textField()->clear();
        textFieldShouldClear();
        // The person types the next search: the caret comes back to the field (a key pressed
        // the "×", which goes with the text).
        if (m_bar->textField()->isVisible())
            m_bar->textField()->setFocus(Qt::OtherFocusReason);
    });
    // Return and the end of editing (the field losing focus) both search the text and end
    // editing; Return does both, and the busy command refuses the second start. The spaces around
    // the words and doubled between them go, the one between two words stays: a name of several
    // words ("Salmón al horno") is only found with its space.
    connect(m_bar->textField(), &QLineEdit::editingFinished, this, [this]() {
        // Tab on to a result or a tag leaves what was found in place: the keyboard's Return
        // searches, as a tap elsewhere leaves the field editing.
        if (QWidget* focus = QApplication::focusWidget();
            focus && focus != m_bar->textField() && view()->isAncestorOf(focus))
            return;
        const QString text =
            m_bar->textField()->text().split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        queryAssociativeKeywordsWithKeyword(text);
        m_bar->textField()->clearFocus();
    });

    // The tab's picture, below the bar at the place where the tab showed it.
    m_snapImgBgView = new QWidget(root);
    m_snapImgBgView->setObjectName(QStringLiteral("recipeSearchSnapshot"));
    m_snapImgView = new KTImageView(m_snapImgBgView);
    m_snapImgView->setContentMode(KTImageView::ScaleToFill);
    // The picture is still: dimmed as a backdrop, and a press anywhere on it leaves the search
    // as "取消" does, rather than reaching for a pictured card or tab that cannot answer.
    m_snapImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_snapDimView = new QWidget(m_snapImgBgView);
    m_snapDimView->setObjectName(QStringLiteral("recipeSearchBackdropDim"));
    m_snapDimView->setAttribute(Qt::WA_TransparentForMouseEvents);
    KTView::setBackgroundColor(m_snapDimView, Qt::black);
    KTView::setAlpha(m_snapDimView, 0);
    m_snapImgBgView->installEventFilter(this);

    m_historyTB = new KTTableView(KTTableView::StyleGrouped, root);
    m_historyTB->setObjectName(QStringLiteral("recipeSearchHistory"));
    // The heading and the tags stand on the page's white, never on the tab's picture.
    m_historyTB->setBackgroundColor(Qt::white);
    m_historyTB->setEstimatedRowHeight(50);
    m_historyTB->setDataSource(this);
    m_historyTB->setDelegate(this);
    // A press on the tags or the results leaves the field in editing: taking focus would end it,
    // and the end of editing searches whatever was typed before the tag or the card is handled.
    m_historyTB->setFocusPolicy(Qt::NoFocus);
    // Rows that size themselves change the content's height after a reload too.
    m_historyContent = m_historyTB->contentWidget();
    m_historyContent->installEventFilter(this);

    m_tableView = new KTTableView(KTTableView::StylePlain, root);
    m_tableView->setObjectName(QStringLiteral("recipeSearchResults"));
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setEstimatedRowHeight(415);
    m_tableView->registerCell(KOMenuTabCell::ReuseIdentifier, []() { return new KOMenuTabCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([weak]() {
        if (weak)
            weak->loadMore();
    });
    m_footer->attachToTableView(m_tableView);
    m_header = KORefreshNormalHeader::headerWithRefreshingBlock(
        [weak]() {
            if (weak)
                weak->pullToRefresh();
        },
        QStringLiteral("recipe-search"));
    m_header->attachToScrollView(m_tableView);
    m_footer->setTitle(KOLocalized(QStringLiteral("没有更多了")),
                       KORefreshAutoNormalFooter::RefreshStateNoMoreData);
    m_footer->stateLabel()->setFont(KTFont::regular(12));
    m_footer->stateLabel()->setStyleSheet(QStringLiteral("color: rgb(136,136,136);"));
    KOView::ex_prepareToShow(m_tableView);

    m_bag += m_viewModel.menuCommand().values().subscribe([weak](const QVariant&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        KOView::hideBlank(weak->m_tableView);
        KOView::ex_makeViewVisible(weak->m_tableView);
        weak->m_header->endRefreshing();
        weak->m_footer->endRefreshing();
        weak->m_tableView->reloadData();
        if (weak->m_viewModel.dataSourceArray().isEmpty()) {
            KOView::showBlankWithMessage(weak->m_tableView, KOLocalized(QStringLiteral("没有找到相关菜谱~")));
            KOView::setaBlankBgColor(weak->m_tableView, Qt::white);
            // In the middle of the screen below the bar rather than of the list.
            KOView::setBlankTitleLift(weak->m_tableView,
                                      (63 + KTPhoneProfile::current().statusBarHeight) / 2.0);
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
        // A failed load ends whichever refresh asked for it, as on the recipes tab: a header or
        // footer left spinning would never load again.
        weak->m_header->endRefreshing();
        weak->m_footer->endRefreshing();
    });
    m_favoriteToken = KTNotificationCenter::defaultCenter().addObserver(
        KOFavoriteListNotification, this, [weak](const KTNotification& n) {
            if (!weak)
                return;
            weak->m_isRefresh = true;
            weak->m_refreshAry = n.userInfo.value(QStringLiteral("object")).toList();
        });
    viewDidLayoutSubviews();
    loadSearchHistory();
    showHistory(true);
    // From the bottom: history, results, the tab's picture, the bar.
    m_historyTB->lower();
    m_snapImgBgView->raise();
    m_bar->raise();
}

void KORecipeSearchController::startAnimateWithImage(const QImage& image) {
    view();
    m_snapshot = image;
    // The dimmed picture of the tab is a modal backdrop: what floats over the pages (the cooking
    // ball) goes under it while it shows, as under a dialog's; the field keeps the keys.
    if (auto* window = qobject_cast<KTWindow*>(view()->window()))
        window->addCoveringBackdrop(m_snapImgBgView);
    m_bar->textField()->setFocus();
    m_historyTB->raise();
    const double snapH = m_snapImgBgView->height();
    if (!image.isNull()) {
        m_snapImgView->setImage(image);
        searchPageSetOffset(m_snapImgBgView, -snapH);
    }
    searchPageSetOffset(m_historyTB, 0.3 * snapH);
    KTAnimator::backgroundColor(view(), Qt::white, kSearchPageSlideMs);
    KTAnimator::alpha(m_bar->cancelBtn(), 1, kSearchPageSlideMs);
    KTAnimator::backgroundColor(m_bar->bgView(), QColor(245, 246, 248), kSearchPageSlideMs);
    KTAnimator::backgroundColor(m_bar, Qt::white, kSearchPageSlideMs);
    KTAnimator::alpha(m_snapDimView, KTPresentationController::CardDimAlpha, kSearchPageSlideMs);
    searchPageAnimateOffset(m_snapImgBgView, 0);
    searchPageAnimateOffset(m_historyTB, 0);
    m_bar->animateToTitleLeftOffset(-103, -80, [] {});
}

void KORecipeSearchController::viewDidLayoutSubviews() {
    if (!m_bar)
        return;
    const int w = view()->width();
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const int barH = phone.statusBarHeight + 55;
    const int h = view()->height();
    m_bar->setGeometry(0, 0, w, barH);
    m_tableView->setGeometry(0, barH + 8, w, qMax(0, h - barH - 8));
    m_historyTB->setProperty("ko_restY", barH);
    m_historyTB->setGeometry(0, barH + qRound(searchPageOffset(m_historyTB)), w, qMax(0, h - barH));
    m_snapImgBgView->setProperty("ko_restY", barH);
    m_snapImgBgView->setGeometry(0, barH + qRound(searchPageOffset(m_snapImgBgView)), w, qMax(0, h - barH));
    // The picture is the whole screen; its bottom on the container's shows the part below the bar.
    m_snapImgView->setGeometry(0, m_snapImgBgView->height() - phone.height, w, phone.height);
    m_snapDimView->setGeometry(m_snapImgBgView->rect());
    fitHistoryToContent();
}

void KORecipeSearchController::fitHistoryToContent() {
    if (!m_historyTB || !m_bar)
        return;
    const int barH = m_bar->height();
    const int room = qMax(0, view()->height() - barH);
    m_historyTB->resize(view()->width(), qBound(0, m_historyTB->contentSize().height(), room));
}

bool KORecipeSearchController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && m_historyContent && watched == m_historyContent)
        fitHistoryToContent();
    if (watched == m_snapImgBgView && event->type() == QEvent::MouseButtonPress) {
        if (!m_leaving)
            back();
        return true;
    }
    return KTViewController::eventFilter(watched, event);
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
    m_historyTB->setVisible(show);
    m_tableView->setVisible(!show);
    // The tab's picture rests below the bar once the page has opened, above the results table:
    // the results (or the word that there are none) stand on the page's own white, where the user
    // reads and taps them. The closing slide brings the picture back.
    if (m_snapImgBgView)
        m_snapImgBgView->setVisible(show);
}

void KORecipeSearchController::reloadHistory() {
    if (m_hotSearchCell)
        m_hotSearchCell->setTags(m_history);
    if (m_historyTB)
        m_historyTB->reloadData();
    fitHistoryToContent();
}

void KORecipeSearchController::loadSearchHistory() {
    m_history.clear();
    for (const QVariant& v : KTUserDefaults::standard().array(historyKey()))
        m_history.append(v.toString());
    reloadHistory();
}

void KORecipeSearchController::updateHistoryWithKeyword(const QString& keyword) {
    m_history.removeAll(keyword);
    m_history.prepend(keyword);
    KTUserDefaults::standard().setObject(historyKey(), QVariant(m_history));
    KTUserDefaults::standard().synchronize();
    reloadHistory();
    showHistory(false);
}

void KORecipeSearchController::clearHistory() {
    m_history.clear();
    KTUserDefaults::standard().setObject(historyKey(), QVariant(QStringList()));
    KTUserDefaults::standard().synchronize();
    reloadHistory();
}

void KORecipeSearchController::clearHistoryAction() {
    m_bar->textField()->clearFocus();
    QPointer<KORecipeSearchController> weak(this);
    KPAlertView::showDestroyingAlertWithTitle(KOLocalized(QStringLiteral("确定删除全部历史搜索？")), true,
                                              QString(), KOLocalized(QStringLiteral("取消")), {},
                                              KOLocalized(QStringLiteral("确定")), [weak]() {
                                                  if (weak)
                                                      weak->clearHistory();
                                              });
}

void KORecipeSearchController::textFieldShouldClear() {
    showHistory(true);
}

void KORecipeSearchController::pullToRefresh() {
    // The refresh starts the list again: a page still loading for the old list gives way, as for
    // a new keyword, so its answer cannot land in the emptied list.
    if (m_viewModel.menuCommand().executing().value())
        m_viewModel.menuCommand().cancel();
    m_page = 1;
    m_viewModel.dataSourceArray().clear();
    viewsDataRequest(m_page);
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
    // The newest keyword wins: a load still running for anything else gives way, so its answer
    // cannot show under the new keyword. The same keyword's first page (Return, then the end of
    // editing) is already on its way and goes out once.
    KTCommand<QVariant, QVariant>& command = m_viewModel.menuCommand();
    const KOMenuRequest* running = m_viewModel.menuRequest();
    if (command.executing().value() && (running->recipeName() != keyword || running->pageNo() != 1))
        command.cancel();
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
    // The page after the last one that arrived: a failed or refused load is asked for again.
    viewsDataRequest(int(m_viewModel.loadedPageNo()) + 1);
}

void KORecipeSearchController::back() {
    if (m_leaving)
        return;
    m_leaving = true;
    m_bar->textField()->setText(QString());
    if (!m_snapImgView->hasImage() || m_snapshot.isNull()) {
        // No picture of the tab: nothing slides, the bar still changes back before the pop.
    } else {
        m_snapImgBgView->show();
        m_snapImgBgView->raise();
        const double snapH = m_snapImgBgView->height();
        KTAnimator::backgroundColor(view(), Qt::white, kSearchPageSlideMs);
        KTAnimator::alpha(m_tableView, 0, kSearchPageSlideMs);
        KTAnimator::alpha(m_bar->cancelBtn(), 0, kSearchPageSlideMs);
        KTAnimator::backgroundColor(m_bar->bgView(), QColor(245, 246, 248), kSearchPageSlideMs);
        KTAnimator::backgroundColor(m_bar, Qt::white, kSearchPageSlideMs);
        KTAnimator::alpha(m_snapDimView, 0, kSearchPageSlideMs);
        searchPageAnimateOffset(m_snapImgBgView, -snapH);
        searchPageAnimateOffset(m_historyTB, 0.3 * snapH);
    }
    m_bar->textField()->clearFocus();
    QPointer<KORecipeSearchController> weak(this);
    m_bar->animateToTitleLeftOffset(16, -16, [weak]() {
        KTScheduler::shared().after(20, [weak]() {
            if (weak && weak->navigationController())
                weak->navigationController()->popViewController(false);
        });
    });
}

int KORecipeSearchController::numberOfSections(KTTableView* table) {
    if (table == m_historyTB)
        return 1;
    return int(m_viewModel.dataSourceArray().size());
}

double KORecipeSearchController::heightForRow(KTTableView* table, const KTIndexPath&) {
    if (table == m_historyTB)
        return m_hotSearchCell ? m_hotSearchCell->height() : KTTableView::AutomaticDimension;
    return KOMenuTabCell::cardHeight() + 20;
}

double KORecipeSearchController::heightForHeader(KTTableView* table, int) {
    if (table == m_historyTB)
        return m_history.isEmpty() ? 0 : kSearchPageHistoryHeader;
    return 0;
}

double KORecipeSearchController::heightForFooter(KTTableView* table, int) {
    return table == m_historyTB ? 0.01 : 5;
}

QWidget* KORecipeSearchController::viewForHeader(KTTableView* table, int) {
    if (table != m_historyTB || m_history.isEmpty())
        return nullptr;
    // The history section's header: its title and the delete button.
    const int w = KTPhoneProfile::current().width;
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("recipeSearchHistoryHeader"));
    header->setFixedSize(w, kSearchPageHistoryHeader);
    m_historyTitle = new QLabel(KOLocalized(QStringLiteral("历史搜索")), header);
    m_historyTitle->setFont(KTFont::medium(16));
    m_historyTitle->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_historyTitle->setGeometry(20, 40, qMax(0, w - 80), 17);
    m_clearBtn = new KTButton(header);
    m_clearBtn->setObjectName(QStringLiteral("recipeSearchClear"));
    m_clearBtn->setImageName(QStringLiteral("menu_search_history_btn_delete"), KTButton::StateNormal);
    m_clearBtn->setImageName(QStringLiteral("menu_search_history_btn_delete"), KTButton::StateSelected);
    m_clearBtn->setGeometry(w - 20 - 20, 40 + (17 - 20) / 2, 20, 20);
    connect(m_clearBtn, &KTButton::touchUpInside, this, [this]() { clearHistoryAction(); });
    m_clearHistoryView = header;
    return header;
}

QWidget* KORecipeSearchController::viewForFooter(KTTableView* table, int) {
    if (table == m_historyTB)
        return nullptr;
    auto* clear = new QWidget;
    return clear;
}

KTTableViewCell* KORecipeSearchController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    if (table == m_historyTB) {
        // A new tag cell each time the table asks; the page keeps the last one.
        auto* cell = new KORecipeSearchHistoryCell(QStringLiteral("KPRecipeSearchHistoryCell"));
        cell->setSelectionStyle(KTTableViewCell::SelectionStyleNone);
        // The row is clear on the history's white: only its tags are drawn.
        KTView::setBackgroundColor(cell, Qt::transparent);
        cell->setBackgroundColor(Qt::transparent);
        KTView::setBackgroundColor(cell->contentView(), Qt::transparent);
        cell->setDelegate(this, this);
        cell->setTags(m_history);
        m_hotSearchCell = cell;
        return cell;
    }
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

void KORecipeSearchController::willDisplayCell(KTTableView* table, KTTableViewCell* cell,
                                               const KTIndexPath&) {
    // A result card stands on the page's own background: its row is clear.
    if (table == m_tableView && cell)
        cell->setBackgroundColor(Qt::transparent);
}

void KORecipeSearchController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    if (table == m_historyTB)
        return;
    m_cardPresenter->setTableView(m_tableView);
    m_cardPresenter->openRecipe(m_viewModel.dataSourceArray().value(indexPath.section), indexPath,
                                m_deviceId);
}
