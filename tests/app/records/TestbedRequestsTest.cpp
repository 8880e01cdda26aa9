// The message centre's and the personal centre's requests against the local testbed cloud,
// reached through the environment entry it writes.
#include "ShellUiFixture.h"

#include "mine/KOInfosEditViewModel.h"
#include "mine/KOLanguageViewModel.h"
#include "mine/KOMineViewModel.h"
#include "records/KOMessageListsViewModel.h"
#include "shell/KOAccountRequests.h"
#include "shell/KOLoginModViewModel.h"
#include "shell/KONetworkBaseRequest.h"
#include "shell/KOServerEnvironment.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <TestSupport.h>

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// These three are shared by the whole suite. One cloud process and its data directory serve all
// the tests, so what one test leaves on the server is still there for the next.
QTemporaryDir* g_state = nullptr;
QProcess* g_cloud = nullptr;
int g_phone = 0;
} // namespace

// Each test signs in with an account of its own, which keeps the message counts and linked
// accounts it checks independent of the tests before it.
class RecordsTestbed : public ShellUiTest {
protected:
    static void SetUpTestSuite() {
        g_state = new QTemporaryDir;
        g_cloud = new QProcess;
        // The cloud's error output goes straight to the test's own, so its complaints show up in
        // the test log.
        g_cloud->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString envFile = g_state->filePath(QStringLiteral("env.json"));
        g_cloud->start(QStringLiteral(TESTBED_CLOUD_BIN),
                       {QStringLiteral("--data"), g_state->filePath(QStringLiteral("data")),
                        QStringLiteral("--ovens"),
                        KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json"),
                        QStringLiteral("--ready-file"), envFile});
        ASSERT_TRUE(g_cloud->waitForStarted());
        // A started process may not be ready yet, so this waits up to 15 seconds for the ready
        // file. It tests the size rather than existence, because a file can exist before anything
        // is written to it.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return QFile(envFile).size() > 0; }, 15000));
        // Set before the first SetUp runs, so launch() already finds the variable in place.
        qputenv("KORVEL_ENV_FILE", envFile.toLocal8Bit());
    }
    static void TearDownTestSuite() {
        g_cloud->terminate();
        // The cloud gets three seconds to end by itself before it is killed. The second wait reaps
        // it, so that the QProcess is not destroyed while its child still runs.
        if (!g_cloud->waitForFinished(3000)) {
            g_cloud->kill();
            g_cloud->waitForFinished(1000);
        }
        // The process goes before the directory: deleting the QTemporaryDir removes the files the
        // cloud was working on.
        delete g_cloud;
        delete g_state;
        qunsetenv("KORVEL_ENV_FILE");
    }
    void SetUp() override {
        ShellUiTest::SetUp();
        // The cloud is a separate process running on real time, so the fixture's wall clock is
        // brought to the same time before the app launches.
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        launch();
        // A failed assertion in here leaves only signInFresh, but googletest skips the test body
        // after a fatal failure during SetUp.
        signInFresh();
    }

    // Turns the callback into a blocking call. With no answer in 10 seconds the test is marked
    // failed and a default response comes back, so callers still check isSuccess.
    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(KPNetworkResponse());
    }

    // A new account for each test, signed in with a text-message code.
    void signInFresh() {
        // The counter is raised first, so the first account is 13900004101 and the next
        // 13900004102.
        const QString phone = QStringLiteral("1390000%1").arg(4100 + (++g_phone));
        auto code = std::make_shared<KOSendMsgRequest>();
        code->setPhone(phone);
        code->setFlag(1);
        ASSERT_TRUE(send(code).isSuccess());
        auto outbox = std::make_shared<KPNetworkRequest>();
        QString base = KOServerEnvironment::currentServer();
        // Drops the last four characters of the server address, so the outbox path is joined to
        // the shortened base. This holds only while that suffix is exactly four characters long.
        base.chop(4);
        outbox->setBaseURL(base);
        outbox->setRequestURL(QStringLiteral("/testbed/outbox"));
        outbox->setRequestMethod(RequestMethodGet);
        outbox->setNormalParams(QJsonObject{{"phone", phone}});
        auto login = std::make_shared<KOVerCodeLoginRequest>();
        login->setTelephone(phone);
        // The code has to be requested before the outbox is read. If the answer holds none, this
        // is an empty string and the login is sent with it.
        login->setMobileCode(send(outbox).data().toObject().value(QStringLiteral("code")).toString());
        const KPNetworkResponse answer = send(login);
        ASSERT_TRUE(answer.isSuccess()) << answer.message().toStdString();
        int calls = 0;
        // The callback counts whatever its flags say; whether the sign-in took effect is judged by
        // isLogin below.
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
        // Lets events still queued after the command stopped executing be delivered before the
        // result is read.
        QApplication::processEvents();
        return ok;
    }
};

TEST_F(RecordsTestbed, MessagesArePagedReadAndDeleted) {
    KOMessageListsViewModel vm;
    std::optional<KOMessagePage> page;
    QList<bool> empties;
    KTDisposeBag bag;
    bag += vm.listEmptyCommand().values().subscribe([&](const bool& e) { empties.append(e); });

    // True loads the first page and false the next one. The account's 23 messages arrive as 10, 20
    // and 23 rows, and noMoreData turns true only with the last.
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
    // Forced to unread so that the "1" checked below can only come from the read command.
    unread->read_flag = QStringLiteral("0");
    KTIndexPath read;
    ASSERT_TRUE(run(vm.messageReadCommand(), KTIndexPath(0, 0), &read));
    EXPECT_EQ(read, KTIndexPath(0, 0));
    EXPECT_EQ(unread->read_flag, QStringLiteral("1"));

    // Rows 0 and 2 go; the page's delegate removes them, then a fresh first page shows the rest.
    const QString first = vm.messageList().at(0)->messageId;
    // The ids are kept because the row numbers no longer name the same messages after the
    // deletion.
    const QString third = vm.messageList().at(2)->messageId;
    QList<KTIndexPath> deleted;
    ASSERT_TRUE(run(vm.deleteMessageListCommand(), QList<KTIndexPath>{{0, 0}, {2, 0}}, &deleted));
    EXPECT_EQ(deleted.size(), 2);
    ASSERT_TRUE(run(vm.messageListCommand(), true, &page));
    EXPECT_EQ(page->total, 21);
    // This sees only the rows loaded so far; the total of 21, two fewer than 23, covers the rest.
    for (const auto& record : vm.messageList()) {
        EXPECT_NE(record->messageId, first);
        EXPECT_NE(record->messageId, third);
    }
}

TEST_F(RecordsTestbed, ServerRefusalsReachTheErrorStream) {
    KOMessageListsViewModel vm;
    ASSERT_TRUE(run(vm.messageListCommand(), true));
    // The row stays in the list but carries an id the server refuses, so the command gets as far
    // as the server's answer.
    vm.messageList().first()->messageId = QStringLiteral("999999");
    KTError error;
    // The cast is needed because a bare nullptr gives the template nothing to deduce Out from.
    EXPECT_FALSE(run(vm.messageReadCommand(), KTIndexPath(0, 0), (KTIndexPath*)nullptr, &error));
    EXPECT_EQ(error.code, 10001);
    EXPECT_FALSE(error.domain.isEmpty());

    KOLanguageViewModel language;
    QString code;
    EXPECT_TRUE(run(language.modifyLanguageCommand(), QStringLiteral("en_US"), &code));
    EXPECT_EQ(code, QStringLiteral("en_US"));
    EXPECT_FALSE(run(language.modifyLanguageCommand(), QStringLiteral("fr_FR"), (QString*)nullptr, &error));
}

TEST_F(RecordsTestbed, LinkedAccountsAreListedAndUnlinked) {
    KOMineViewModel vm;
    bool none = false;
    ASSERT_TRUE(run(vm.associatedInfoCommand(), false, &none));
    // True with an empty list: it tells that the answer has arrived, not that any account is
    // linked.
    EXPECT_TRUE(vm.hasAssociatedInfos());
    EXPECT_TRUE(vm.associatedInfos().isEmpty());

    // 0 means still waiting and -1 failed, so a refusal ends the wait at once instead of running
    // into the timeout.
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

TEST_F(RecordsTestbed, NicknameAndAvatarChangeOnTheServer) {
    KOInfosEditViewModel vm;
    bool saved = false;
    // A name of three spaces is accepted and, as checked at the end, kept untrimmed.
    ASSERT_TRUE(run(vm.modifyNickNameCommand(), QStringLiteral("   "), &saved));
    KOUploadedPhoto photo;
    // Large and not square, so the 120 by 120 result shows that the picture was both scaled and
    // made square.
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(QColor(0xFF, 0x7A, 0x2F));
    ASSERT_TRUE(run(vm.uploadUserPhotoCommand(), big, &photo));
    EXPECT_EQ(photo.image.size(), QSize(120, 120));
    EXPECT_FALSE(photo.address.isEmpty());

    int calls = 0;
    // Fetches the user again, so that the name and photo address compared below are the ones the
    // server holds.
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool, bool, bool, const QString&, const QString&) { ++calls; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }, 10000));
    EXPECT_EQ(KOUserInfo::userInfo()->nick_name(), QStringLiteral("   "));
    EXPECT_EQ(KOUserInfo::userInfo()->photo(), photo.address);
}
