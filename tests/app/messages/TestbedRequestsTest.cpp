// The message centre's requests and pages against the local testbed cloud, reached through the
// environment entry it writes.
#include "SignedInTestbedFixture.h"

#include "cooking/KOFloatBallView.h"
#include "cooking/KOSuspendEntrance.h"
#include "messages/KOMessageCenterController.h"
#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsViewModel.h"
#include "mine/KOMineViewController.h"
#include "session/KOAccountRequests.h"
#include "session/KOLanguageViewModel.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOOutsideServices.h"
#include "session/KOServerEnvironment.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOChooseView.h"
#include "widgets/KOModalOverlay.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTButton.h>
#include <KTImageView.h>
#include <KTManualScheduler.h>
#include <KTNavigationController.h>
#include <KTTableViewCell.h>
#include <KTTextField.h>
#include <KTView.h>
#include <KTWindow.h>
#include <TestDimming.h>
#include <TestKeyboardWalk.h>
#include <TestShownText.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QPushButton>
#include <QSet>
#include <QTest>

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

class MessagesTestbed : public SignedInTestbed {
protected:
    // The server's kinds: of the 23 messages a new account holds, 15 are device reminders.
    static constexpr int DeviceMessages = 15;
    static constexpr int SystemMessages = 8;

    static QStringList idsOf(const KOMessageList& list) {
        QStringList ids;
        for (const auto& record : list)
            ids.append(record->messageId);
        return ids;
    }
    static bool unique(const QStringList& ids) {
        return QSet<QString>(ids.begin(), ids.end()).size() == ids.size();
    }
    // A message list (device reminders unless told) opened from the personal centre, whose
    // coordinator removes the deleted rows, once its first page is in.
    static KOMessageListsController* openList(uint kind = MessageTypeDevice) {
        auto* root = new KOMineViewController;
        auto* nav = new KONavigationController(root);
        AppDelegate::shared()->window()->setRootViewController(nav);
        QApplication::processEvents();
        auto* list = new KOMessageListsController;
        list->setMessageType(kind);
        list->setDelegate(root->coordinator());
        nav->pushViewController(list, false);
        KOMessageListsViewModel* vm = list->viewModel();
        EXPECT_TRUE(KTTestSupport::waitUntil([vm] { return loadSettled(vm); }));
        return list;
    }
    // The list holds a first page and no load is running, nor about to: a page that leaves the
    // list short has the list ask for the next a turn later (a posted call), so what is posted is
    // handled before the look. Without that, a loaded machine's event loop could stop between the
    // page and that call, and the list would grow after the case had counted its rows.
    static bool loadSettled(KOMessageListsViewModel* vm) {
        QCoreApplication::sendPostedEvents();
        return vm->hasMessageList() && !vm->messageListCommand().executing().value();
    }
    // Loads pages until the server has no more; every page is checked on the way.
    void loadAll(KOMessageListsViewModel& vm, uint kind) {
        std::optional<KOMessagePage> page;
        ASSERT_TRUE(run(vm.messageListCommand(), true, &page));
        for (int guard = 0; page && !page->noMoreData && guard < 10; ++guard)
            ASSERT_TRUE(run(vm.messageListCommand(), false, &page));
        ASSERT_TRUE(page.has_value());
        EXPECT_TRUE(page->noMoreData);
        for (const auto& record : vm.messageList())
            EXPECT_EQ(record->type, QString::number(kind));
    }
};

TEST_F(MessagesTestbed, EachKindIsPagedWholeAndOnlyOnce) {
    struct Case {
        uint kind;
        int count;
    };
    for (const Case& c : {Case{MessageTypeDevice, DeviceMessages}, Case{MessageTypeSystem, SystemMessages}}) {
        SCOPED_TRACE(c.kind);
        KOMessageListsViewModel vm(c.kind);
        std::optional<KOMessagePage> page;
        ASSERT_TRUE(run(vm.messageListCommand(), true, &page));
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->total, 23);
        EXPECT_FALSE(page->noMoreData);
        EXPECT_FALSE(vm.messageList().isEmpty());
        loadAll(vm, c.kind);
        EXPECT_EQ(vm.messageList().size(), c.count);
        EXPECT_TRUE(unique(idsOf(vm.messageList())));
        // Newest first, as the server orders them.
        for (int i = 1; i < vm.messageList().size(); ++i)
            EXPECT_GE(vm.messageList().at(i - 1)->created_time, vm.messageList().at(i)->created_time);
    }
}

TEST_F(MessagesTestbed, LoadingMoreAfterDeletesShowsEachMessageOnce) {
    KOMessageListsViewModel all(MessageTypeDevice);
    loadAll(all, MessageTypeDevice);
    const QStringList expected = idsOf(all.messageList());

    KOMessageListsViewModel vm(MessageTypeDevice);
    ASSERT_TRUE(run(vm.messageListCommand(), true));
    ASSERT_TRUE(run(vm.messageListCommand(), false));
    ASSERT_GE(vm.messageList().size(), 9);
    // Three go on the server; the delegate's part is played here.
    const QStringList gone{vm.messageList().at(0)->messageId, vm.messageList().at(4)->messageId,
                           vm.messageList().at(8)->messageId};
    QList<KTIndexPath> rows;
    ASSERT_TRUE(run(vm.deleteMessageListCommand(), gone, &rows));
    EXPECT_EQ(rows, (QList<KTIndexPath>{{0, 0}, {4, 0}, {8, 0}}));
    for (int i = rows.size() - 1; i >= 0; --i)
        vm.messageList().removeAt(rows.at(i).section);

    std::optional<KOMessagePage> page;
    for (int guard = 0; guard < 10 && !(page && page->noMoreData); ++guard)
        ASSERT_TRUE(run(vm.messageListCommand(), false, &page));
    const QStringList ids = idsOf(vm.messageList());
    EXPECT_TRUE(unique(ids));
    QStringList rest = expected;
    for (const QString& id : gone)
        rest.removeAll(id);
    EXPECT_EQ(ids, rest);
}

TEST_F(MessagesTestbed, AFullListIsDeletedInRequestsTheServiceTakes) {
    // The longest list the page can hold, all chosen: the account's own device reminders at the
    // end, so that every request deletes some of them; the rest are ids the server does not know.
    KOMessageListsViewModel vm(MessageTypeDevice);
    loadAll(vm, MessageTypeDevice);
    const QStringList own = idsOf(vm.messageList());
    ASSERT_EQ(own.size(), DeviceMessages);
    const int longest = KOMessageListsViewModel::ListCap + KOMessageListsViewModel::PageSize;
    QStringList ids;
    for (int i = 0; ids.size() < longest - own.size(); ++i)
        ids.append(QString::number(990000000 + i));
    ids += own;

    QList<QList<KTIndexPath>> deleted;
    QStringList errors;
    KTDisposeBag bag;
    bag += vm.deleteMessageListCommand().values().subscribe(
        [&](const QList<KTIndexPath>& rows) { deleted.append(rows); });
    bag += vm.deleteMessageListCommand().errors().subscribe(
        [&](const KTError& error) { errors.append(error.domain); });
    vm.deleteMessages(ids);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return deleted.size() + errors.size() == 2 && vm.pendingDeletes() == 0 &&
               !vm.deleteMessageListCommand().executing().value();
    }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(deleted.size(), 2);
    const int inFirst = KOMessageListsViewModel::DeleteBatchMax - (longest - DeviceMessages);
    EXPECT_EQ(deleted.at(0).size(), inFirst);
    EXPECT_EQ(deleted.at(1).size(), DeviceMessages - inFirst);

    KOMessageListsViewModel after(MessageTypeDevice);
    std::optional<KOMessagePage> page;
    ASSERT_TRUE(run(after.messageListCommand(), true, &page));
    EXPECT_TRUE(after.messageList().isEmpty());
}

TEST_F(MessagesTestbed, DeletesAndReadReportsFindTheirMessagesByIdAndWaitTheirTurn) {
    // The newest device reminders are the unread ones.
    KOMessageListsViewModel vm(MessageTypeDevice);
    ASSERT_TRUE(run(vm.messageListCommand(), true));
    ASSERT_GE(vm.messageList().size(), 4);
    KOMessageListsModelPtr first = vm.messageList().at(0);
    KOMessageListsModelPtr second = vm.messageList().at(1);
    KOMessageListsModelPtr third = vm.messageList().at(2);
    KOMessageListsModelPtr fourth = vm.messageList().at(3);
    first->read_flag = second->read_flag = QStringLiteral("0");

    QList<QList<KTIndexPath>> deleted;
    QList<KTIndexPath> reads;
    KTDisposeBag bag;
    bag += vm.deleteMessageListCommand().values().subscribe([&](const QList<KTIndexPath>& rows) {
        deleted.append(rows);
        // The page's delegate removes what the answer names.
        for (int i = rows.size() - 1; i >= 0; --i)
            vm.messageList().removeAt(rows.at(i).section);
    });
    bag += vm.messageReadCommand().values().subscribe([&](const KTIndexPath& row) { reads.append(row); });

    // Two reports and two deletes asked at once: none is dropped.
    vm.reportRead(first);
    vm.reportRead(second);
    // Reports and deletes run side by side, so they name different messages: a delete could
    // otherwise reach the service before the report of the same message.
    vm.deleteMessages({third->messageId});
    vm.deleteMessages({fourth->messageId});
    // A refresh-like move before the answers: a new message on top shifts every row.
    vm.messageList().prepend(KOMessageListsModel::fromJson(QJsonObject{{"id", "987654"}, {"type", "0"}}));
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return deleted.size() == 2 && reads.size() == 2 && vm.pendingReads() == 0; }));
    EXPECT_EQ(first->read_flag, QStringLiteral("1"));
    EXPECT_EQ(second->read_flag, QStringLiteral("1"));
    // third was row 2 when asked and is row 3 after the move; fourth was row 3, is row 4 after the
    // move and row 3 once third has gone.
    EXPECT_EQ(deleted.at(0), (QList<KTIndexPath>{{3, 0}}));
    EXPECT_EQ(deleted.at(1), (QList<KTIndexPath>{{3, 0}}));
    EXPECT_EQ(vm.indexOfMessage(third->messageId), -1);
    EXPECT_EQ(vm.indexOfMessage(fourth->messageId), -1);
    EXPECT_EQ(vm.indexOfMessage(first->messageId), 1);
    EXPECT_EQ(vm.indexOfMessage(second->messageId), 2);

    // The server agrees: a fresh list has neither deleted message, and both reports were taken.
    KOMessageListsViewModel fresh(MessageTypeDevice);
    loadAll(fresh, MessageTypeDevice);
    const QStringList ids = idsOf(fresh.messageList());
    EXPECT_FALSE(ids.contains(third->messageId));
    EXPECT_FALSE(ids.contains(fourth->messageId));
    for (const KOMessageListsModelPtr& read : {first, second}) {
        const int at = fresh.indexOfMessage(read->messageId);
        ASSERT_GE(at, 0);
        EXPECT_EQ(fresh.messageList().at(at)->read_flag, QStringLiteral("1"));
    }
}

TEST_F(MessagesTestbed, ServerRefusalsReachTheErrorStream) {
    KOMessageListsViewModel vm;
    ASSERT_TRUE(run(vm.messageListCommand(), true));
    vm.messageList().first()->messageId = QStringLiteral("999999");
    KTError error;
    EXPECT_FALSE(run(vm.messageReadCommand(), vm.messageList().first(), (KTIndexPath*)nullptr, &error));
    EXPECT_EQ(error.code, 10001);
    EXPECT_FALSE(error.domain.isEmpty());

    KOLanguageViewModel language;
    QString code;
    EXPECT_TRUE(run(language.modifyLanguageCommand(), QStringLiteral("en_US"), &code));
    EXPECT_EQ(code, QStringLiteral("en_US"));
    EXPECT_FALSE(run(language.modifyLanguageCommand(), QStringLiteral("fr_FR"), (QString*)nullptr, &error));
}

TEST_F(MessagesTestbed, MessageListPagesDeletesThroughTheCoordinatorAndEndsEmpty) {
    KOMessageListsController* list = openList();
    KTNavigationController* nav = list->navigationController();
    KOMessageListsViewModel* vm = list->viewModel();
    auto settled = [&] { return loadSettled(vm); };
    ASSERT_TRUE(settled());
    const int firstPage = list->tableView()->numberOfSections();
    ASSERT_GT(firstPage, 0);
    EXPECT_EQ(firstPage, vm->messageList().size());
    // The edit item follows the list's emptiness, which the view model reports a turn later.
    EXPECT_TRUE(
        KTTestSupport::waitUntil([&] { return list->baseNavigationRightItem()->isVisibleTo(list->view()); }));
    EXPECT_EQ(list->tableView()->rectForHeader(0).height(), 20);
    EXPECT_EQ(list->tableView()->rectForHeader(1).height(), 16);
    // "编辑" stands in a button 46 wide whose right edge is 8 inside the bar's.
    const QRect edit = list->baseNavigationRightItem()->geometry();
    EXPECT_EQ(edit.width(), 46);
    EXPECT_EQ(edit.right() + 1, list->view()->width() - 8);

    // Outside the edit mode a tap opens the message and reports it read.
    KOMessageListsModelPtr first = vm->messageList().first();
    first->read_flag = QStringLiteral("0");
    list->tableView()->tapRow({0, 0});
    auto* detail = qobject_cast<KOMessageDetailController*>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->messageModel(), first);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return first->read_flag == QStringLiteral("1"); }));
    nav->popViewController(false);
    clock->advance(500);
    QApplication::processEvents();

    list->toggleEditing(true);
    list->toggleTableViewCellAllSelected(true);
    EXPECT_TRUE(list->isChooseAllSelected());
    // More rows arrive selected while everything is chosen.
    list->collectListRequestWithFirstLoad(false);
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return settled() && list->tableView()->numberOfSections() > firstPage; }));
    const int loaded = list->tableView()->numberOfSections();
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows().size(), loaded);
    // While the server holds more than is loaded, the confirmation says what goes.
    EXPECT_EQ(list->deleteConfirmationTitle(),
              list->isShowingEverything() ? QStringLiteral("确认清空全部记录？")
                                          : QStringLiteral("确认删除已加载的%1条记录？").arg(loaded));
    list->toggleTableViewCellAllSelected(false);
    list->tableView()->tapRow({0, 0});
    EXPECT_FALSE(list->isChooseAllSelected());
    EXPECT_EQ(list->deleteConfirmationTitle(), QStringLiteral("确认删除当前记录？"));

    // The loaded ones go, as the confirmation said; a refresh shows the rest of the server's.
    list->toggleTableViewCellAllSelected(true);
    list->messageListDeleteRequestWithIndexPaths(list->tableView()->indexPathsForSelectedRows());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->tableView()->numberOfSections() == 0; }));
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return !list->baseNavigationRightItem()->isVisibleTo(list->view()); }));
    EXPECT_FALSE(list->tableView()->isEditing());
    list->collectListRequestWithFirstLoad(true);
    ASSERT_TRUE(KTTestSupport::waitUntil(settled));
    for (int guard = 0; guard < 5 && !list->isShowingEverything(); ++guard) {
        list->collectListRequestWithFirstLoad(false);
        ASSERT_TRUE(KTTestSupport::waitUntil(settled));
    }
    EXPECT_EQ(list->tableView()->numberOfSections(), DeviceMessages - loaded);
    // Now all that the server holds is loaded: choosing all clears all.
    if (loaded < DeviceMessages) {
        list->toggleEditing(true);
        list->toggleTableViewCellAllSelected(true);
        EXPECT_EQ(list->deleteConfirmationTitle(), QStringLiteral("确认清空全部记录？"));
        list->messageListDeleteRequestWithIndexPaths(list->tableView()->indexPathsForSelectedRows());
    }
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->viewModel()->messageList().isEmpty(); }));
    QApplication::processEvents();
    QWidget* blank = KOView::viewWithTag(list->tableView(), KOView::kBlankViewTag);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isVisibleTo(list->tableView()));
    // The system notices are untouched.
    KOMessageListsViewModel system(MessageTypeSystem);
    loadAll(system, MessageTypeSystem);
    EXPECT_EQ(system.messageList().size(), SystemMessages);
}

TEST_F(MessagesTestbed, ChoicesStayWithTheirMessagesThroughDeletesAndRefreshes) {
    KOMessageListsController* list = openList();
    KOMessageListsViewModel* vm = list->viewModel();
    KTTableView* table = list->tableView();
    auto settled = [&] { return loadSettled(vm); };
    ASSERT_TRUE(settled());
    const int loaded = table->numberOfSections();
    ASSERT_GE(loaded, 5);
    auto chosenIds = [&] {
        QStringList ids;
        for (const KTIndexPath& ip : table->indexPathsForSelectedRows())
            ids.append(vm->messageList().at(ip.section)->messageId);
        return ids;
    };
    KOChooseView* bar = list->chooseView();

    // The first and the third go; the fourth, chosen too, keeps its mark; nothing else is marked.
    list->toggleEditing(true);
    for (int s : {0, 2, 3})
        table->tapRow({s, 0});
    const QString kept = vm->messageList().at(3)->messageId;
    list->messageListDeleteRequestWithIndexPaths({{0, 0}, {2, 0}});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return table->numberOfSections() == loaded - 2; }));
    EXPECT_EQ(chosenIds(), QStringList{kept});
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<KTIndexPath>{KTIndexPath(1, 0)});
    EXPECT_TRUE(bar->commitBtn()->isEnabled());
    EXPECT_FALSE(bar->chooseBtn()->isSelected());
    EXPECT_EQ(list->deleteConfirmationTitle(), QStringLiteral("确认删除当前记录？"));

    // Elsewhere the newest message goes; a refresh moves every row up by one and the mark goes
    // with its message.
    KOMessageListsViewModel other(MessageTypeDevice);
    ASSERT_TRUE(run(other.messageListCommand(), true));
    ASSERT_EQ(other.messageList().first()->messageId, vm->messageList().first()->messageId);
    ASSERT_TRUE(run(other.deleteMessageListCommand(), QStringList{other.messageList().first()->messageId}));
    list->collectListRequestWithFirstLoad(true);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return settled() && vm->indexOfMessage(kept) == 0; }));
    EXPECT_TRUE(list->tableView()->isEditing());
    EXPECT_EQ(chosenIds(), QStringList{kept});
    EXPECT_TRUE(bar->commitBtn()->isEnabled());

    // Once the chosen message is gone, nothing is chosen and "删除" has nothing to delete.
    list->messageListDeleteRequestWithIndexPaths(table->indexPathsForSelectedRows());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return vm->indexOfMessage(kept) == -1; }));
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
    EXPECT_FALSE(bar->commitBtn()->isEnabled());
    EXPECT_FALSE(bar->chooseBtn()->isSelected());
}

TEST_F(MessagesTestbed, ARefreshAskingSeveralPagesKeepsTheRowsAndTheirChoicesUntilItsAnswer) {
    // The server keeps messages of both kinds in one order: the notices are 3rd, 4th, 8th, 9th,
    // 13th, 14th, 18th and 19th from the newest.
    KOMessageListsController* list = openList(MessageTypeSystem);
    KOMessageListsViewModel* vm = list->viewModel();
    KTTableView* table = list->tableView();
    auto settled = [&] { return loadSettled(vm); };
    ASSERT_TRUE(settled());
    for (int guard = 0; guard < 5 && !list->isShowingEverything(); ++guard) {
        list->collectListRequestWithFirstLoad(false);
        ASSERT_TRUE(KTTestSupport::waitUntil(settled));
    }
    const QStringList shown = idsOf(vm->messageList());
    ASSERT_EQ(shown.size(), SystemMessages);
    list->toggleEditing(true);
    table->tapRow({6, 0});
    const QString kept = shown.at(6);

    // Elsewhere the six newest notices go: the ten newest messages are now all reminders, so a
    // refresh asks a second page before it answers.
    KOMessageListsViewModel other(MessageTypeSystem);
    ASSERT_TRUE(run(other.deleteMessageListCommand(), shown.mid(0, 6)));
    list->collectListRequestWithFirstLoad(true);
    // Until the answer the rows shown are the list's, and a choice changed meanwhile (a row
    // picked and put back) names the messages shown.
    int polls = 0;
    bool matched = true;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        if (!vm->messageListCommand().executing().value())
            return true;
        ++polls;
        matched = matched && table->numberOfSections() == vm->messageList().size();
        table->tapRow({0, 0});
        table->tapRow({0, 0});
        return false;
    }));
    EXPECT_GT(polls, 0);
    EXPECT_TRUE(matched);
    EXPECT_EQ(idsOf(vm->messageList()), shown.mid(6));
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<KTIndexPath>{KTIndexPath(0, 0)});
    EXPECT_EQ(vm->messageList().first()->messageId, kept);
    EXPECT_TRUE(list->chooseView()->commitBtn()->isEnabled());
    EXPECT_FALSE(list->chooseView()->chooseBtn()->isSelected());
}

TEST_F(MessagesTestbed, AFailedFirstLoadShowsTheFailureAndATapLoadsAgain) {
    KPNetworkConfigure* settings = KPNetworkConfigure::shareInstance();
    const QString server = settings->generalServer();
    // Nothing listens on port 9 of this machine.
    settings->setGeneralServer(QStringLiteral("https://127.0.0.1:9/app"));
    auto* list = new KOMessageListsController;
    list->setMessageType(MessageTypeSystem);
    auto* nav = new KONavigationController(list);
    AppDelegate::shared()->window()->setRootViewController(nav);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->isShowingLoadFailure(); }));
    clock->advance(400);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(KTView::alpha(list->tableView()), 1.0);
    QWidget* blank = KOView::viewWithTag(list->tableView(), KOView::kBlankViewTag);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isVisibleTo(list->tableView()));
    auto* blankView = qobject_cast<KOBlankView*>(blank);
    ASSERT_TRUE(blankView);
    EXPECT_TRUE(blankView->titleLabel()->text().contains(QStringLiteral("加载失败，点击重试")));
    EXPECT_FALSE(list->baseNavigationRightItem()->isVisibleTo(list->view()));

    settings->setGeneralServer(server);
    QTest::mouseClick(blank, Qt::LeftButton, {}, blank->rect().center());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->tableView()->numberOfSections() > 0; }));
    QApplication::processEvents();
    EXPECT_FALSE(list->isShowingLoadFailure());
    EXPECT_FALSE(blank->isVisibleTo(list->tableView()));
}

// The notices of the first page of ten fill a third of the screen: the list goes on asking by
// itself until its rows reach the foot of the screen or the server has no more, so choosing all
// and deleting never leaves the list saying it is empty while notices remain. Once the server
// has none the list says so, and a finger pulling the empty list down still refreshes it.
TEST_F(MessagesTestbed, AShortListAsksOnUntilTheServerHasNoMoreAndAPullAlwaysRefreshes) {
    KOMessageListsController* list = openList(MessageTypeSystem);
    KOMessageListsViewModel* vm = list->viewModel();
    KTTableView* table = list->tableView();
    auto blank = [&]() -> QWidget* { return KOView::viewWithTag(table, KOView::kBlankViewTag); };
    auto blankShown = [&] { return blank() && blank()->isVisible(); };
    // No load runs, and the rows reach the foot of the list or the server has no more.
    auto filled = [&] {
        return loadSettled(vm) && !list->refreshFooter()->isRefreshing() &&
               (list->isShowingEverything() || table->contentSize().height() > table->viewport()->height());
    };
    auto onServer = [&] {
        KOMessageListsViewModel all(MessageTypeSystem);
        loadAll(all, MessageTypeSystem);
        return int(all.messageList().size());
    };
    ASSERT_TRUE(KTTestSupport::waitUntil(filled));
    EXPECT_GT(table->numberOfSections(), 4);
    EXPECT_FALSE(blankShown());

    // Every loaded notice goes, twice over: the rest take their place until none remain.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QStringList shown = idsOf(vm->messageList());
        ASSERT_FALSE(shown.isEmpty());
        list->toggleEditing(true);
        list->toggleTableViewCellAllSelected(true);
        list->messageListDeleteRequestWithIndexPaths(table->indexPathsForSelectedRows());
        ASSERT_TRUE(KTTestSupport::waitUntil(
            [&] { return vm->indexOfMessage(shown.first()) < 0 && vm->pendingDeletes() == 0 && filled(); }));
        QApplication::processEvents();
        const int remaining = onServer();
        EXPECT_EQ(table->numberOfSections(), remaining);
        EXPECT_EQ(blankShown(), remaining == 0);
        if (remaining == 0)
            break;
    }
    ASSERT_TRUE(blankShown());
    EXPECT_EQ(qobject_cast<KOBlankView*>(blank())->titleLabel()->text(), QStringLiteral("消息列表为空～"));

    // A finger on the empty list, where the text says so, pulls it down and lets go.
    KTWindow* window = AppDelegate::shared()->window();
    const QPoint from = blank()->mapTo(window, blank()->rect().center());
    QWidget* under = window->childAt(from);
    ASSERT_TRUE(under);
    int loads = 0;
    KTDisposeBag bag;
    bag += vm->messageListCommand().executing().subscribe([&](const bool& busy) { loads += busy ? 1 : 0; });
    const int before = loads;
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPoint local = under->mapFrom(window, at);
        QMouseEvent e(type, QPointF(local), under->mapToGlobal(QPointF(local)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(under, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        clock->advance(16);
        send(QEvent::MouseMove, from + QPoint(0, 30 * i), Qt::LeftButton);
        QApplication::processEvents();
    }
    KTTestSupport::waitUntil(
        [&] { return list->refreshHeader()->state() == KORefreshStateHeader::RefreshStatePulling; });
    EXPECT_EQ(list->refreshHeader()->state(), KORefreshStateHeader::RefreshStatePulling);
    send(QEvent::MouseButtonRelease, from + QPoint(0, 300), Qt::NoButton);
    clock->advance(KORefreshStateHeader::FastAnimationMs + 20);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return loads > before && loadSettled(vm); }));
    EXPECT_TRUE(blankShown());
}

namespace {
bool isOrIsIn(const QWidget* hit, const QWidget* owner) {
    return hit && owner && (hit == owner || owner->isAncestorOf(hit));
}
} // namespace

// With a cook's ball over the pages, the questions the person reaches from 我的 by pressing the
// rows cover and dim the ball as they do the page: deleting a device reminder (消息中心, then
// 设备提醒, 编辑, a message, 删除) and signing out (the account's header, then 退出登录). Where the
// ball lies, the person's finger meets the question's backdrop, and what shone there is darker.
TEST_F(MessagesTestbed, TheQuestionsReachedFromTheMinePageCoverAndDimTheBall) {
    KTWindow* window = AppDelegate::shared()->window();
    ASSERT_TRUE(window);
    const auto settle = [&] {
        for (int t = 0; t < 800; t += 16) {
            clock->advance(16);
            QApplication::processEvents();
        }
    };
    // A finger on w where it shows: false when something else lies over it there.
    const auto press = [&](QWidget* w) {
        if (!w)
            return false;
        const QPoint at = w->mapTo(window, w->rect().center());
        QWidget* hit = window->childAt(at);
        if (!isOrIsIn(hit, w))
            return false;
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
        settle();
        return true;
    };
    struct Route {
        const char* name;
        // Presses the way from 我的 to the question; false where a step is missing.
        std::function<bool(KTNavigationController* nav)> walk;
        const char* question;
    };
    const Route routes[] = {
        {"deleting a device reminder",
         [&](KTNavigationController* nav) {
             if (!press(
                     KTTestSupport::rowShowing(nav->topViewController()->view(), QStringLiteral("消息中心"))))
                 return false;
             auto* centre = qobject_cast<KOMessageCenterController*>(nav->topViewController());
             if (!centre || !press(KTTestSupport::rowShowing(centre->view(), QStringLiteral("设备提醒"))))
                 return false;
             auto* list = qobject_cast<KOMessageListsController*>(nav->topViewController());
             if (!list || !KTTestSupport::waitUntil([&] {
                     return loadSettled(list->viewModel()) && list->baseNavigationRightItem()->isVisible();
                 }))
                 return false;
             settle();
             if (!press(list->baseNavigationRightItem()) || !list->tableView()->isEditing())
                 return false;
             auto* cell = list->tableView()->cellForRow({0, 0});
             return press(cell) && press(list->chooseView()->commitBtn());
         },
         "确认删除当前记录？"},
        {"signing out",
         [&](KTNavigationController* nav) {
             QWidget* header = nullptr;
             for (auto* cell : nav->topViewController()->view()->findChildren<KTTableViewCell*>())
                 if (cell->isVisible() && cell->inherits("KOMineHeader"))
                     header = cell;
             return press(header) && press(KTTestSupport::rowShowing(nav->topViewController()->view(),
                                                                     QStringLiteral("退出登录")));
         },
         "是否确定退出登录？"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto* nav = new KONavigationController(new KOMineViewController);
        window->setRootViewController(nav);
        settle();
        KOSuspendEntrance entrance;
        entrance.setSelectedTabBarIndex(3);
        entrance.updateSmartOvenShadow(QJsonObject{
            {"device_status", 1},
            {"device",
             QJsonObject{{"ovenStatus", 1}, {"remoteControl", 0}, {"tempUnit", 0}, {"cookingStatus", 3}}},
            {"control", QJsonObject{{"recipeMenu", 8}, {"upPipeTime", 600}}},
            {"version", 1}});
        settle();
        ASSERT_TRUE(entrance.isBallShown());
        KOFloatBallView* ball = entrance.floatingBall();
        const QRect ballRect = ball->geometry();
        const QImage bright = window->grab(ballRect).toImage().convertToFormat(QImage::Format_RGB32);

        ASSERT_TRUE(route.walk(nav));
        auto* question = window->overlayOfType<KOModalOverlay>();
        ASSERT_TRUE(question && KTTestSupport::rowShowing(question, QString::fromUtf8(route.question)));
        EXPECT_TRUE(entrance.isBallShown());
        EXPECT_EQ(ball->geometry(), ballRect);
        const QPoint centre = ballRect.center();
        QWidget* hit = QApplication::widgetAt(window->mapToGlobal(centre));
        EXPECT_TRUE(isOrIsIn(hit, question)) << KTTestSupport::describe(hit).toStdString();
        EXPECT_TRUE(isOrIsIn(window->childAt(centre), question));
        // Whatever shone there (the ring, the page beside the plate) is darker now, but for the
        // few pixels the ring's sweep has moved on meanwhile: a ball over the backdrop would keep
        // nearly all of them as they were.
        const QImage dimmed = window->grab(ballRect).toImage().convertToFormat(QImage::Format_RGB32);
        const auto [lit, notDimmed] = KTTestSupport::dimmingOf(bright, dimmed);
        EXPECT_GT(lit, 100);
        EXPECT_LE(notDimmed, lit / 100) << "of " << lit << " lit pixels";

        KPAlertView::dissmiss();
        settle();
        flush();
        EXPECT_TRUE(isOrIsIn(window->childAt(centre), ball)) << "the question gone, the ball is on top again";
        window->setRootViewController(nullptr);
        flush();
    }
}
