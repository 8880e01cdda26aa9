// The message centre's requests and pages against the local testbed cloud, reached through the
// environment entry it writes.
#include "SignedInTestbedFixture.h"

#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsViewModel.h"
#include "mine/KOLanguageViewModel.h"
#include "mine/KOMineViewController.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOOutsideServices.h"
#include "session/KOServerEnvironment.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTImageView.h>
#include <KTNavigationController.h>
#include <KTTextField.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QPushButton>

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

class MessagesTestbed : public SignedInTestbed {};

TEST_F(MessagesTestbed, MessagesArePagedReadAndDeleted) {
    KOMessageListsViewModel vm;
    std::optional<KOMessagePage> page;
    QList<bool> empties;
    KTDisposeBag bag;
    bag += vm.listEmptyCommand().values().subscribe([&](const bool& e) { empties.append(e); });

    ASSERT_TRUE(run(vm.messageListCommand(), true, &page));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->total, 23);
    EXPECT_FALSE(page->noMoreData);
    ASSERT_EQ(vm.messageList().size(), 10);
    const QString newest = vm.messageList().first()->created_time;
    EXPECT_FALSE(vm.messageList().first()->alert.isEmpty());
    EXPECT_FALSE(vm.messageList().first()->messageId.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(empties, QList<bool>{false});

    ASSERT_TRUE(run(vm.messageListCommand(), false, &page));
    EXPECT_EQ(vm.messageList().size(), 20);
    EXPECT_FALSE(page->noMoreData);
    ASSERT_TRUE(run(vm.messageListCommand(), false, &page));
    EXPECT_EQ(vm.messageList().size(), 23);
    EXPECT_TRUE(page->noMoreData);
    EXPECT_EQ(vm.messageList().first()->created_time, newest);

    KOMessageListsModelPtr unread = vm.messageList().first();
    unread->read_flag = QStringLiteral("0");
    KTIndexPath read;
    ASSERT_TRUE(run(vm.messageReadCommand(), KTIndexPath(0, 0), &read));
    EXPECT_EQ(read, KTIndexPath(0, 0));
    EXPECT_EQ(unread->read_flag, QStringLiteral("1"));

    // Rows 0 and 2 go; the page's delegate removes them, then a fresh first page shows the rest.
    const QString first = vm.messageList().at(0)->messageId;
    const QString third = vm.messageList().at(2)->messageId;
    QList<KTIndexPath> deleted;
    ASSERT_TRUE(run(vm.deleteMessageListCommand(), QList<KTIndexPath>{{0, 0}, {2, 0}}, &deleted));
    EXPECT_EQ(deleted.size(), 2);
    ASSERT_TRUE(run(vm.messageListCommand(), true, &page));
    EXPECT_EQ(page->total, 21);
    for (const auto& record : vm.messageList()) {
        EXPECT_NE(record->messageId, first);
        EXPECT_NE(record->messageId, third);
    }
}

TEST_F(MessagesTestbed, ServerRefusalsReachTheErrorStream) {
    KOMessageListsViewModel vm;
    ASSERT_TRUE(run(vm.messageListCommand(), true));
    vm.messageList().first()->messageId = QStringLiteral("999999");
    KTError error;
    EXPECT_FALSE(run(vm.messageReadCommand(), KTIndexPath(0, 0), (KTIndexPath*)nullptr, &error));
    EXPECT_EQ(error.code, 10001);
    EXPECT_FALSE(error.domain.isEmpty());

    KOLanguageViewModel language;
    QString code;
    EXPECT_TRUE(run(language.modifyLanguageCommand(), QStringLiteral("en_US"), &code));
    EXPECT_EQ(code, QStringLiteral("en_US"));
    EXPECT_FALSE(run(language.modifyLanguageCommand(), QStringLiteral("fr_FR"), (QString*)nullptr, &error));
}

TEST_F(MessagesTestbed, MessageListPagesDeletesThroughTheCoordinatorAndEndsEmpty) {
    auto* root = new KOMineViewController;
    auto* nav = new KONavigationController(root);
    AppDelegate::shared()->window()->setRootViewController(nav);
    QApplication::processEvents();
    auto* list = new KOMessageListsController;
    list->setDelegate(root->coordinator());
    nav->pushViewController(list, false);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->tableView()->numberOfSections() == 10; }, 10000));
    // The edit item follows the list's emptiness, which the view model reports a turn later.
    EXPECT_TRUE(
        KTTestSupport::waitUntil([&] { return list->baseNavigationRightItem()->isVisibleTo(list->view()); }));
    EXPECT_EQ(list->tableView()->rectForHeader(0).height(), 20);
    EXPECT_EQ(list->tableView()->rectForHeader(1).height(), 16);

    // Outside the edit mode a tap opens the message and reports it read.
    KOMessageListsModelPtr first = list->viewModel()->messageList().first();
    first->read_flag = QStringLiteral("0");
    list->tableView()->tapRow({0, 0});
    auto* detail = qobject_cast<KOMessageDetailController*>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->messageModel(), first);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return first->read_flag == QStringLiteral("1"); }, 10000));
    nav->popViewController(false);
    clock->advance(500);
    QApplication::processEvents();

    list->toggleEditing(true);
    list->toggleTableViewCellAllSelected(true);
    EXPECT_TRUE(list->isChooseAllSelected());
    EXPECT_EQ(list->deleteConfirmationTitle(), QStringLiteral("确认清空全部记录？"));
    // More rows arrive selected while everything is chosen.
    list->collectListRequestWithFirstLoad(false);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->tableView()->numberOfSections() == 20; }, 10000));
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows().size(), 20);
    list->toggleTableViewCellAllSelected(false);
    list->tableView()->tapRow({0, 0});
    EXPECT_FALSE(list->isChooseAllSelected());
    EXPECT_EQ(list->deleteConfirmationTitle(), QStringLiteral("确认删除当前记录？"));

    // Delete all that are loaded, then refresh: three remain on the server.
    list->toggleTableViewCellAllSelected(true);
    list->messageListDeleteRequestWithIndexPaths(list->tableView()->indexPathsForSelectedRows());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->tableView()->numberOfSections() == 0; }, 10000));
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return !list->baseNavigationRightItem()->isVisibleTo(list->view()); }, 10000));
    EXPECT_FALSE(list->tableView()->isEditing());
    list->collectListRequestWithFirstLoad(true);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->tableView()->numberOfSections() == 3; }, 10000));
    list->messageListDeleteRequestWithIndexPaths({{0, 0}, {1, 0}, {2, 0}});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return list->viewModel()->messageList().isEmpty(); }, 10000));
    QApplication::processEvents();
    QWidget* blank = KOView::viewWithTag(list->tableView(), KOView::kBlankViewTag);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isVisibleTo(list->tableView()));
}
