#include "messages/KOMessageListsController.h"
#include "widgets/KOPageLook.h"

#include "KTButton.h"
#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsCell.h"
#include "session/KODateText.h"
#include "widgets/KOChooseView.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTAnimator.h>
#include <KTFont.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <functional>

KOMessageListsController::KOMessageListsController(KORequestSender* sender, QObject* parent)
    : KOMineBaseController(parent), m_sender(sender) {}

KOMessageListsController::~KOMessageListsController() {
    m_bag.disposeAll();
}

KOMessageListsViewModel* KOMessageListsController::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOMessageListsViewModel>(m_messageType, m_sender);
    return m_viewModel.get();
}

void KOMessageListsController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(m_messageType == MessageTypeDevice ? KOLocalized(QStringLiteral("设备提醒"))
                                                           : KOLocalized(QStringLiteral("系统提醒")));
    KOFillBackground(baseNavigationBar(), QColor(245, 246, 248));
    KOFillBackground(view(), QColor(245, 246, 248));
    setBaseNavRightTitle(KOLocalized(QStringLiteral("编辑")));
    KOBarButton* right = baseNavigationRightItem();
    right->setTitleFont(KTFont::medium(16));
    right->setTitleColorForState(QColor(255, 63, 0), KOBarButton::StateNormal);
    // The title ends at the button's right edge, 8 inside the bar's (viewDidLayoutSubviews).
    right->setTitleRightInset(0);
    right->hide();
    connect(right, &QAbstractButton::clicked, this, [this]() { toggleEditing(!m_editing); });

    m_chooseView = new KOChooseView(view());
    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("messageTable"));
    m_tableView->setBackgroundColor(QColor(245, 246, 248));
    m_tableView->setSeparatorHidden(true);
    m_tableView->setAllowsMultipleSelectionDuringEditing(true);
    m_tableView->registerCell(KOMessageListsCell::ReuseIdentifier, []() { return new KOMessageListsCell; });
    m_tableView->setDataSource(this);

    QPointer<KOMessageListsController> weak(this);
    // Device reminders and notices are two lists, each with the time of its own last refresh.
    m_header = KORefreshNormalHeader::headerWithRefreshingBlock(
        [weak]() {
            if (weak)
                weak->collectListRequestWithFirstLoad(true);
        },
        m_messageType == MessageTypeDevice ? QStringLiteral("messages-device")
                                           : QStringLiteral("messages-system"));
    m_header->attachToScrollView(m_tableView);
    m_footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([weak]() {
        if (weak)
            weak->collectListRequestWithFirstLoad(false);
    });
    m_footer->attachToTableView(m_tableView);
    m_tableView->setDelegate(this);

    connect(m_chooseView->chooseBtn(), &QAbstractButton::clicked, this,
            [this]() { toggleTableViewCellAllSelected(!isChooseAllSelected()); });
    connect(m_chooseView->commitBtn(), &QAbstractButton::clicked, this,
            [this]() { showDeleteConfirmation(); });

    KOView::ex_prepareToShow(m_tableView);

    KOMessageListsViewModel* vm = viewModel();
    m_bag += vm->messageListCommand().values().subscribe([weak](const std::optional<KOMessagePage>& page) {
        if (!weak)
            return;
        KOView::ex_makeViewVisible(weak->m_tableView);
        KPTipsUtil::hideHUDWithView(weak->view());
        weak->m_loadFailed = false;
        weak->m_noMoreData = page && page->noMoreData;
        weak->m_endedByCap = page && page->capped;
        weak->m_askWhenShort = page && page->added > 0;
        if (page && page->noMoreData) {
            weak->m_footer->endRefreshingWithNoMoreData();
        } else {
            // A refresh may find more again after the end was reached.
            weak->m_footer->resetNoMoreData();
            weak->m_footer->endRefreshing();
        }
        weak->m_header->endRefreshing();
        weak->reloadKeepingChoices();
        weak->loadMoreIfShort();
    });
    m_bag += vm->messageListCommand().errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        weak->m_header->endRefreshing();
        KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
        if (error.code == ServerCodeNoMoreData) {
            // The server has nothing more for the list: it stands as it is, and once pages came
            // says it is empty when it is, once the toast is gone. Before any page there is no
            // list to show: it stays out of sight, and pulling down asks again.
            weak->m_noMoreData = true;
            weak->m_endedByCap = false;
            weak->m_footer->endRefreshingWithNoMoreData();
            if (weak->viewModel()->hasSeenPage() && weak->viewModel()->messageList().isEmpty()) {
                KOView::ex_makeViewVisible(weak->m_tableView);
                weak->showEmptyState(true);
            }
            return;
        }
        weak->m_footer->endRefreshing();
        // Without a first page there is nothing to show but the failure: the list comes into
        // view with it, and pulling down or tapping it asks again.
        if (!weak->viewModel()->hasMessageList())
            weak->showLoadFailure(KOLocalized(error.domain));
    });
    m_bag += vm->listEmptyCommand().values().subscribe([weak](const bool& empty) {
        if (weak)
            weak->showEmptyState(empty);
    });
    m_bag += vm->deleteMessageListCommand().values().subscribe([weak](const QList<KTIndexPath>& rows) {
        if (!weak)
            return;
        // Asked from the bar by keyboard: the delete button greys out as its rows go, and the
        // focus goes on to the row now in the place of the first one deleted rather than back to
        // the page's start.
        const bool fromBar = weak->deleteHasKeyboardFocus();
        int firstGone = -1;
        for (const KTIndexPath& ip : rows)
            if (firstGone < 0 || ip.section < firstGone)
                firstGone = ip.section;
        if (!rows.isEmpty()) {
            if (KOMessageListsControllerDelegate* delegate = weak->delegate()) {
                delegate->deleteCenter(weak->m_tableView, weak->viewModel()->messageList(), rows);
            } else {
                // Opened on its own: the page removes what the server deleted itself.
                QList<int> sections;
                for (const KTIndexPath& ip : rows)
                    sections.append(ip.section);
                std::sort(sections.begin(), sections.end(), std::greater<int>());
                sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
                KOMessageList& list = weak->viewModel()->messageList();
                QList<int> removed;
                for (int section : sections)
                    if (section >= 0 && section < list.size()) {
                        list.removeAt(section);
                        removed.append(section);
                    }
                weak->m_tableView->deleteSections(removed);
            }
        }
        if (fromBar && firstGone >= 0)
            weak->focusRowNear(firstGone);
        weak->updateChooseViewStatus();
        // Rows gone make room: a list that stopped asking may ask again, and one that stopped at
        // the most rows it keeps has not reached the server's end.
        if (!rows.isEmpty() && weak->m_endedByCap) {
            weak->m_endedByCap = false;
            weak->m_noMoreData = false;
            weak->m_footer->resetNoMoreData();
        }
        weak->m_askWhenShort = true;
        weak->loadMoreIfShort();
    });
    m_bag += vm->deleteMessageListCommand().errors().subscribe([weak](const KTError& error) {
        if (weak)
            KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
    });
    m_bag += vm->messageReadCommand().values().subscribe([weak](const KTIndexPath& indexPath) {
        if (weak && weak->m_tableView && indexPath.section >= 0)
            weak->m_tableView->reloadRows({KTIndexPath(indexPath.section, 0)});
    });

    layoutForEditing(false);
    KPTipsUtil::showHUDWithMessage(QString(), view());
    collectListRequestWithFirstLoad(true);
}

void KOMessageListsController::showEmptyState(bool empty) {
    if (!m_tableView)
        return;
    // Empty for now while the server still holds more: the next page is on its way (or a tap on
    // the footer asks for it), so the list does not say it is empty.
    const bool nothingLeft = empty && m_noMoreData;
    m_footer->setVisible(!nothingLeft);
    m_loadFailed = false;
    if (nothingLeft)
        KOView::showRetryWithMessage(m_tableView->viewport(), KOLocalized(QStringLiteral("消息列表为空～")));
    else
        KOView::hideBlank(m_tableView->viewport());
    if (empty)
        toggleEditing(false);
    baseNavigationRightItem()->setVisible(!empty);
}

void KOMessageListsController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    placeEditButton();
    layoutForEditing(false);
}

void KOMessageListsController::placeEditButton() {
    // This page's "编辑" is a narrow button close to the bar's right edge, unlike the base's. A
    // longer word than the Chinese one widens it leftwards and keeps its last letter a little
    // off the edge, so the title is drawn whole; the Chinese word keeps the design's place.
    constexpr int kNarrow = 46;
    constexpr int kOverhang = 2;
    KOBarButton* edit = baseNavigationRightItem();
    edit->setTitleRightInset(0);
    const bool wide = edit->sizeHint().width() > kNarrow - 2 * kOverhang;
    edit->setTitleRightInset(wide ? kOverhang : 0);
    const int width = wide ? edit->sizeHint().width() + kOverhang : kNarrow;
    const int status = KTPhoneProfile::current().statusBarHeight;
    edit->setGeometry(view()->width() - 8 - width, status, width, barHeight() - status);
}

void KOMessageListsController::layoutForEditing(bool animated) {
    if (!m_tableView || !m_chooseView)
        return;
    const int w = view()->width();
    const int h = view()->height();
    const int barH = m_chooseView->barHeight();
    const QRect barFrame(0, m_editing ? h - barH : h, w, barH);
    const int top = barHeight();
    const QRect tableFrame(0, top, w, barFrame.top() - top);
    // Off screen there is nothing to slide.
    if (!animated || !view()->isVisible() || w <= 0 || h <= 0) {
        m_chooseView->setGeometry(barFrame);
        m_tableView->setGeometry(tableFrame);
        return;
    }
    KTAnimator::geometry(m_chooseView, barFrame, 250);
    KTAnimator::geometry(m_tableView, tableFrame, 250);
}

void KOMessageListsController::reloadKeepingChoices() {
    // A load may replace or move every row: the choices are kept by message, not by row.
    const QSet<QString> chosen = m_chosenMessageIds;
    m_tableView->reloadData();
    if (!m_editing)
        return;
    if (isChooseAllSelected()) {
        // Messages that just arrived join a select-all.
        toggleTableViewCellAllSelected(true);
        return;
    }
    const KOMessageList& list = viewModel()->messageList();
    for (int s = 0; s < list.size(); ++s)
        if (chosen.contains(list.at(s)->messageId))
            m_tableView->selectRow(KTIndexPath(s, 0), false);
    updateChooseViewStatus();
}

bool KOMessageListsController::isChooseAllSelected() const {
    return m_chooseView && m_chooseView->chooseBtn()->isSelected();
}

void KOMessageListsController::collectListRequestWithFirstLoad(bool firstLoad) {
    // A load already running answers for this one too: the controls that asked stop with it.
    // Except a refresh during a load-more, which may go on for many pages: the refresh replaces
    // the list anyway, so the load-more is dropped and the first page asked now.
    auto& command = viewModel()->messageListCommand();
    if (firstLoad && command.executing().value() && !m_loadingFirst)
        command.cancel();
    if (command.execute(firstLoad))
        m_loadingFirst = firstLoad;
}

void KOMessageListsController::loadMoreIfShort() {
    // Rows that end above the list's foot leave nothing to scroll up to the footer with: the
    // next page is asked at once, until the rows fill the list or the server has no more. Run
    // a turn later, once the table has laid out what just changed.
    QPointer<KOMessageListsController> weak(this);
    KTScheduler::runOnMain([weak]() {
        if (!weak || !weak->m_tableView || weak->m_noMoreData || weak->m_loadFailed ||
            !weak->m_askWhenShort || !weak->viewModel()->hasMessageList() ||
            weak->viewModel()->messageListCommand().executing().value() || weak->m_footer->isRefreshing() ||
            weak->m_footer->isHidden())
            return;
        const int rowsEnd = weak->m_tableView->contentSize().height() - weak->m_footer->height();
        if (rowsEnd > weak->m_tableView->viewport()->height())
            return;
        weak->m_footer->beginRefreshing();
    });
}

void KOMessageListsController::messageListDeleteRequestWithIndexPaths(const QList<KTIndexPath>& indexPaths) {
    // The rows are named by their messages now, so that a refresh before the answer cannot
    // turn them into other rows.
    const KOMessageList& list = viewModel()->messageList();
    QStringList ids;
    for (const KTIndexPath& ip : indexPaths)
        if (ip.section >= 0 && ip.section < list.size() && !ids.contains(list.at(ip.section)->messageId))
            ids.append(list.at(ip.section)->messageId);
    viewModel()->deleteMessages(ids);
}

void KOMessageListsController::showLoadFailure(const QString& message) {
    if (!m_tableView)
        return;
    m_loadFailed = true;
    KPTipsUtil::hideHUDWithView(view());
    KOView::ex_makeViewVisible(m_tableView);
    m_footer->setVisible(false);
    baseNavigationRightItem()->setVisible(false);
    // In the list's viewport: a finger pulling down on the text still pulls the list.
    KOView::showRetryWithMessage(m_tableView->viewport(),
                                 message + QLatin1Char('\n') +
                                     KOLocalized(QStringLiteral("加载失败，点击重试")));
    if (QWidget* blank = KOView::viewWithTag(m_tableView, KOView::kBlankViewTag))
        blank->installEventFilter(this);
}

bool KOMessageListsController::eventFilter(QObject* watched, QEvent* event) {
    // A release far away is the end of a pull taken over by the list, not a tap.
    if (m_loadFailed && event->type() == QEvent::MouseButtonRelease && m_tableView &&
        watched == KOView::viewWithTag(m_tableView, KOView::kBlankViewTag) &&
        static_cast<QWidget*>(watched)->rect().contains(
            static_cast<QMouseEvent*>(event)->position().toPoint())) {
        KPTipsUtil::showHUDWithMessage(QString(), view());
        collectListRequestWithFirstLoad(true);
        return true;
    }
    return KOMineBaseController::eventFilter(watched, event);
}

void KOMessageListsController::toggleEditing(bool editing) {
    if (!m_tableView)
        return;
    const bool changed = m_editing != editing;
    m_editing = editing;
    m_tableView->setEditing(editing, true);
    setBackSwipeEnabled(!editing);
    // Escape leaves the edit mode first, as "完成" does; only the next one leaves the page.
    setBackControl(editing ? nullptr : baseNavigationLeftItem());
    setBackAction(editing ? std::function<void()>([this]() { toggleEditing(false); })
                          : std::function<void()>());
    setBaseNavRightTitle(editing ? KOLocalized(QStringLiteral("完成")) : KOLocalized(QStringLiteral("编辑")));
    placeEditButton();
    updateChooseViewStatus();
    layoutForEditing(changed);
}

void KOMessageListsController::toggleTableViewCellAllSelected(bool selected) {
    if (!m_tableView)
        return;
    if (selected) {
        const int count = int(viewModel()->messageList().size());
        for (int s = 0; s < count; ++s)
            m_tableView->selectRow(KTIndexPath(s, 0), false);
    } else {
        for (const KTIndexPath& ip : m_tableView->indexPathsForSelectedRows())
            m_tableView->deselectRow(ip, false);
    }
    updateChooseViewStatus();
}

void KOMessageListsController::updateChooseViewStatus() {
    if (!m_chooseView || !m_tableView)
        return;
    const KOMessageList& list = viewModel()->messageList();
    const QList<KTIndexPath> rows = m_tableView->indexPathsForSelectedRows();
    // Every change of the choice comes through here while the rows still match the list.
    m_chosenMessageIds.clear();
    for (const KTIndexPath& ip : rows)
        if (ip.section < list.size())
            m_chosenMessageIds.insert(list.at(ip.section)->messageId);
    const int count = int(list.size());
    const int selected = int(rows.size());
    m_chooseView->chooseBtn()->setSelected(count > 0 && selected == count);
    m_chooseView->commitBtn()->setEnabled(selected > 0);
}

bool KOMessageListsController::deleteHasKeyboardFocus() const {
    const KTKeyboard* keys = m_chooseView ? KTKeyboard::of(m_chooseView->window()) : nullptr;
    return keys && keys->isInUse() && keys->focused() == m_chooseView->commitBtn();
}

void KOMessageListsController::focusRowNear(int section) {
    // A list left empty leaves the focus to the page: the edit mode ends, and with it the bar.
    const int count = m_tableView ? m_tableView->numberOfSections() : 0;
    if (count == 0)
        return;
    const KTIndexPath row(std::min(section, count - 1), 0);
    m_tableView->scrollToRow(row, KTTableView::ScrollPositionNone, false);
    if (KTTableViewCell* cell = m_tableView->cellForRow(row))
        cell->setFocus(Qt::OtherFocusReason);
}

QString KOMessageListsController::deleteConfirmationTitle() const {
    if (!isChooseAllSelected())
        return KOLocalized(QStringLiteral("确认删除当前记录？"));
    // Only loaded messages can be chosen: while the server holds more, the title says that the
    // loaded ones go, not all of them.
    if (m_noMoreData)
        return KOLocalized(QStringLiteral("确认清空全部记录？"));
    return KTFormat::string(KOLocalized(QStringLiteral("确认删除已加载的%d条记录？")),
                            {qlonglong(m_viewModel ? m_viewModel->messageList().size() : 0)});
}

void KOMessageListsController::showDeleteConfirmation() {
    QPointer<KOMessageListsController> weak(this);
    KPAlertView::showDestroyingAlertWithTitle(
        deleteConfirmationTitle(), true, QString(), KOLocalized(QStringLiteral("取消")), {},
        KOLocalized(QStringLiteral("确定")), [weak]() {
            if (weak && weak->m_tableView)
                weak->messageListDeleteRequestWithIndexPaths(weak->m_tableView->indexPathsForSelectedRows());
        });
}

int KOMessageListsController::numberOfSections(KTTableView*) {
    return int(viewModel()->messageList().size());
}

double KOMessageListsController::heightForRow(KTTableView*, const KTIndexPath&) {
    return KOMessageListsCell::RowHeight;
}

KTTableViewCell* KOMessageListsController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell =
        static_cast<KOMessageListsCell*>(table->dequeueReusableCell(KOMessageListsCell::ReuseIdentifier));
    const KOMessageList& list = viewModel()->messageList();
    if (indexPath.section < list.size()) {
        const KOMessageListsModelPtr& record = list.at(indexPath.section);
        cell->titleLabel()->setText(record->content);
        cell->timeLabel()->setText(
            KODateText::kp_timeStringWithDate(record->created_time, QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    return cell;
}

void KOMessageListsController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    if (m_editing) {
        updateChooseViewStatus();
        return;
    }
    table->deselectRow(indexPath, true);
    const KOMessageList& list = viewModel()->messageList();
    if (indexPath.section >= list.size())
        return;
    auto* detail = new KOMessageDetailController;
    detail->setMessageModel(list.at(indexPath.section));
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
    // Queued behind a report still running, so no opened message goes unreported.
    viewModel()->reportRead(list.at(indexPath.section));
}

void KOMessageListsController::didDeselectRow(KTTableView*, const KTIndexPath&) {
    if (m_editing)
        updateChooseViewStatus();
}

QWidget* KOMessageListsController::trailingSwipeActionsView(KTTableView* table,
                                                            const KTIndexPath& indexPath) {
    QPointer<KOMessageListsController> weak(this);
    QPointer<KTTableView> weakTable(table);
    return KOMessageListsCell::makeSwipeDeleteButton(
        KOMessageListsCell::RowHeight, [weak, weakTable, indexPath]() {
            if (!weak)
                return;
            weak->messageListDeleteRequestWithIndexPaths({indexPath});
            if (weakTable)
                weakTable->closeSwipe(true);
        });
}
