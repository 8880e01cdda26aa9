// The message centre's and the personal centre's requests against the local testbed cloud,
// reached through the environment entry it writes.
#include "ShellUiFixture.h"

#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsViewModel.h"
#include "mine/KOInfosAssociatedCell.h"
#include "mine/KOInfosAssociatedController.h"
#include "mine/KOInfosEditCell.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOInfosEditNameController.h"
#include "mine/KOInfosEditViewModel.h"
#include "mine/KOLanguageViewModel.h"
#include "mine/KOMineViewController.h"
#include "mine/KOMineViewModel.h"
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

namespace {
int g_phone = 0;
} // namespace

class MessagesTestbed : public ShellUiTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN))); }
    static void TearDownTestSuite() { TestbedCloud::stop(); }
    void SetUp() override {
        ShellUiTest::SetUp();
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        launch();
        signInFresh();
    }

    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(KPNetworkResponse());
    }

    // A new account for each test, signed in with a text-message code.
    void signInFresh() {
        const QString phone = QStringLiteral("1390000%1").arg(4100 + (++g_phone));
        auto code = std::make_shared<KOSendMsgRequest>();
        code->setPhone(phone);
        code->setFlag(1);
        ASSERT_TRUE(send(code).isSuccess());
        auto outbox = std::make_shared<KPNetworkRequest>();
        QString base = KOServerEnvironment::currentServer();
        base.chop(4);
        outbox->setBaseURL(base);
        outbox->setRequestURL(QStringLiteral("/testbed/outbox"));
        outbox->setRequestMethod(RequestMethodGet);
        outbox->setNormalParams(QJsonObject{{"phone", phone}});
        auto login = std::make_shared<KOVerCodeLoginRequest>();
        login->setTelephone(phone);
        login->setMobileCode(send(outbox).data().toObject().value(QStringLiteral("code")).toString());
        const KPNetworkResponse answer = send(login);
        ASSERT_TRUE(answer.isSuccess()) << answer.message().toStdString();
        int calls = 0;
        KOLoginModViewModel::getuserInfoCallback(
            [&](bool, bool, bool, const QString&, const QString&) { ++calls; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }, 10000));
        ASSERT_TRUE(KOUserInfo::isLogin());
    }

    // Runs one execution to its end; true on a value, false on an error.
    template <class In, class Out>
    bool run(KTCommand<In, Out>& command, const In& input, Out* value = nullptr, KTError* error = nullptr) {
        bool ok = false;
        KTDisposeBag bag;
        bag += command.values().subscribe([&](const Out& v) {
            ok = true;
            if (value)
                *value = v;
        });
        bag += command.errors().subscribe([&](const KTError& e) {
            if (error)
                *error = e;
        });
        EXPECT_TRUE(command.execute(input));
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !command.executing().value(); }, 10000));
        QApplication::processEvents();
        return ok;
    }
};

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

TEST_F(MessagesTestbed, LinkedAccountsAreListedAndUnlinked) {
    KOMineViewModel vm;
    bool none = false;
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    EXPECT_TRUE(vm.hasAssociatedInfos());
    EXPECT_TRUE(vm.associatedInfos().isEmpty());

    int linked = 0;
    KOLoginModViewModel::bindPhoneNumWithOpenId(
        QStringLiteral("qq-open-1"), ThirdLoginTypeQQ, false,
        [&](bool success, qint64, const QJsonValue&, const QString&) { linked = success ? 1 : -1; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return linked != 0; }, 10000));
    ASSERT_EQ(linked, 1);
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    ASSERT_EQ(vm.associatedInfos().size(), 1);
    EXPECT_EQ(vm.associatedInfos().first().value(QStringLiteral("third_type")).toInt(), 1);

    int unlinked = -1;
    ASSERT_TRUE(run(vm.unassociatedInfoCommand(), 1, &unlinked));
    EXPECT_EQ(unlinked, 1);
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    EXPECT_TRUE(vm.associatedInfos().isEmpty());
}

TEST_F(MessagesTestbed, NicknameAndAvatarChangeOnTheServer) {
    KOInfosEditViewModel vm;
    bool saved = false;
    ASSERT_TRUE(run(vm.modifyNickNameCommand(), QStringLiteral("   "), &saved));
    KOUploadedPhoto photo;
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(QColor(0xFF, 0x7A, 0x2F));
    ASSERT_TRUE(run(vm.uploadUserPhotoCommand(), big, &photo));
    EXPECT_EQ(photo.image.size(), QSize(120, 120));
    EXPECT_FALSE(photo.address.isEmpty());

    int calls = 0;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool, bool, bool, const QString&, const QString&) { ++calls; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }, 10000));
    EXPECT_EQ(KOUserInfo::userInfo()->nick_name(), QStringLiteral("   "));
    EXPECT_EQ(KOUserInfo::userInfo()->photo(), photo.address);
}

namespace {
// The alert card shown last on any window.
KPAlertView* shownAlert() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const auto cards = top->findChildren<KPAlertView*>();
        if (!cards.isEmpty())
            return cards.last();
    }
    return nullptr;
}
QString rootClass(KTViewController* root) {
    auto* nav = qobject_cast<KTNavigationController*>(root);
    return nav ? KOPageFactory::classNameOf(nav->rootViewController()) : KOPageFactory::classNameOf(root);
}
} // namespace

TEST_F(MessagesTestbed, AccountPageChangesTheAvatarAndSignsOut) {
    const auto savedPicker = KOInfosEditController::imagePicker();
    KOInfosEditController::imagePicker() = [](bool camera, QWidget*,
                                              std::function<void(const QImage&)> picked) {
        EXPECT_FALSE(camera);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(0x1F, 0x1F, 0x1F));
        picked(image);
    };
    auto* page = new KOInfosEditController;
    AppDelegate::shared()->window()->setRootViewController(new KONavigationController(page));
    clock->advance(500);
    QApplication::processEvents();
    page->pickImage(false);
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::userInfo()->photo().isEmpty(); }, 10000));
    ASSERT_TRUE(page->cellPictureView());
    EXPECT_TRUE(page->cellPictureView()->hasImage());
    // The new address is kept for the next start.
    const QString address = KOUserInfo::userInfo()->photo();
    KOUserInfo::restoreShared();
    EXPECT_EQ(KOUserInfo::userInfo()->photo(), address);
    KOInfosEditController::imagePicker() = savedPicker;

    // "取消" sends nothing and keeps the session.
    page->showLogoutConfirmation();
    KPAlertView* alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->dismissTapped();
    clock->advance(500);
    QApplication::processEvents();
    EXPECT_TRUE(KOUserInfo::isLogin());

    page->showLogoutConfirmation();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->destructiveTapped();
    clock->advance(500);
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::isLogin(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(rootClass(root()), QStringLiteral("KOInputPhoneNumVC"));
}

TEST_F(MessagesTestbed, LinkedAccountsPageLinksAndUnlinksQQ) {
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, true);
    auto* page = new KOInfosAssociatedController;
    AppDelegate::shared()->window()->setRootViewController(new KONavigationController(page));
    QApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->hasAssociatedInfos(); }, 10000));
    EXPECT_FALSE(page->isLinked(1));
    EXPECT_EQ(page->tableView()->numberOfRows(0), 3);

    auto* cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isBindSelected());
    cell->bindBtn()->click();
    clock->advance(10);  // the sign-in answers
    clock->advance(600); // the link request follows half a second later
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->isLinked(1); }, 10000));
    QApplication::processEvents();
    cell = qobject_cast<KOInfosAssociatedCell*>(page->tableView()->cellForRow({0, 1}));
    EXPECT_TRUE(cell->isBindSelected());

    // On: a tap asks first, and "取消" keeps the link.
    cell->bindBtn()->click();
    KPAlertView* alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->dismissTapped();
    clock->advance(500);
    EXPECT_TRUE(page->isLinked(1));
    cell->bindBtn()->click();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->destructiveTapped();
    clock->advance(500);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isLinked(1); }, 10000));
    KOSignInProvider::resetForTesting();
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

TEST_F(MessagesTestbed, NicknamePageSavesAndReturnsToTheAccountPage) {
    auto* account = new KOInfosEditController;
    auto* nav = new KONavigationController(account);
    AppDelegate::shared()->window()->setRootViewController(nav);
    QApplication::processEvents();
    auto* page = new KOInfosEditNameController;
    page->setNickName(QStringLiteral("old"));
    QString changed;
    page->changeBlock = [&](const QString& name) { changed = name; };
    nav->pushViewController(page, false);
    QApplication::processEvents();
    page->nickNameTextF()->setText(QStringLiteral("新的昵称"));
    page->clickRightBtn();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !changed.isEmpty(); }, 10000));
    EXPECT_EQ(changed, QStringLiteral("新的昵称"));
    clock->advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(nav->topViewController(), account);
    KOUserInfo::restoreShared();
    EXPECT_EQ(KOUserInfo::userInfo()->nick_name(), QStringLiteral("新的昵称"));
    auto* row = qobject_cast<KOInfosEditCell*>(account->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subLabel()->text(), QStringLiteral("新的昵称"));
}
