// The account flows against the local testbed cloud, reached the way a deployment reaches any
// server: through the environment entry the cloud writes (address, certificate, login key).
#include "ShellTestPresenter.h"

#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOServerEnvironment.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "session/KRVConstant.h"
#include "session/KRVUrlCode.h"
#include "shell/NetworkLaunch.h"

#include <KPNetworkModule.h>
#include <KTManualScheduler.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFirstOvenKey = QStringLiteral("bk-7f3a9c41e2d84b06");
const QString kFirstOven = QStringLiteral("KRV8A1C2E0001");
const QString kSecondOvenKey = QStringLiteral("bk-2d51e8b0c7a94f13");

// One cloud for the suite (its start costs a new certificate and database).

// A device request of the device pages, here only to meet the cloud's "device cleared" answer.
class RenameOvenRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString did READ did WRITE setDid)
    Q_PROPERTY(QString custom_device_name READ custom_device_name WRITE setCustom_device_name)
public:
    // Q_OBJECT in a source file is why the matching .moc file is included at the very end.
    RenameOvenRequest() { setRequestURL(KRVUrlCode::m_users_user_bind_name()); }
    QString did() const { return m_did; }
    void setDid(const QString& v) { m_did = v; }
    QString custom_device_name() const { return m_name; }
    void setCustom_device_name(const QString& v) { m_name = v; }

private:
    QString m_did;
    QString m_name;
};

// The cloud runs on from test to test, and so do its accounts and bindings. Each test therefore
// signs in with a phone number of its own; a new test should take an unused one.
class ShellTestbed : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN))); }
    static void TearDownTestSuite() { TestbedCloud::stop(); }

    void SetUp() override {
        // The cloud checks that an encrypted password is fresh against its own clock.
        clock = KTManualScheduler::installNew();
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        presenter = ShellTestPresenter::install();

        // Wiped before restoreShared(), which would otherwise bring back the session a previous
        // test left in storage and start this one signed in.
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KOSessionNotifications::globalNoti();
        NetworkLaunch::shareLaunch()->executeCommand();
        NetworkLaunch::shareLaunch()->setUpdateRootViewController([this] { ++rootRebuilds; });
    }
    void TearDown() override {
        // The callback holds this fixture's address, and the next test gets a new fixture object,
        // so it must be taken out here.
        NetworkLaunch::shareLaunch()->setUpdateRootViewController({});
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
    }

    // Turns the asynchronous call into a blocking one by waiting until the callback has filled
    // result. If no answer comes, the failure is recorded and the caller gets a default response
    // instead of an empty optional.
    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    // The text message the cloud "sent", read from its outbox.
    QString lastCode(const QString& phone) {
        auto request = std::make_shared<KPNetworkRequest>();
        QString root = KOServerEnvironment::currentServer();
        root.chop(4); // "/app"
        // The testbed's own paths lie beside the app's, not below them, so this one request gets
        // the server root as its base.
        request->setBaseURL(root);
        request->setRequestURL(QStringLiteral("/testbed/outbox"));
        request->setRequestMethod(RequestMethodGet);
        request->setNormalParams(QJsonObject{{"phone", phone}});
        // A reply without a code gives an empty string, which shows up as a failure of the request
        // that uses it.
        return send(request).data().toObject().value(QStringLiteral("code")).toString();
    }

    // The tests pass purpose 1 for signing in and 2 for the forgotten password. A failed ASSERT in
    // here leaves only this helper; the calling test runs on.
    void sendCode(const QString& phone, qint64 purpose) {
        auto request = std::make_shared<KOSendMsgRequest>();
        request->setPhone(phone);
        request->setFlag(purpose);
        const KPNetworkResponse response = send(request);
        ASSERT_TRUE(response.isSuccess()) << response.message().toStdString();
    }

    // Nothing here stores the token: handling the login answer must already have put it in
    // KOUserInfo, which the last check proves. The account itself is not loaded yet; that takes
    // loadUser().
    void signInByCode(const QString& phone) {
        sendCode(phone, 1);
        auto login = std::make_shared<KOVerCodeLoginRequest>();
        login->setTelephone(phone);
        login->setMobileCode(lastCode(phone));
        const KPNetworkResponse response = send(login);
        ASSERT_TRUE(response.isSuccess()) << response.message().toStdString();
        ASSERT_FALSE(response.token().isEmpty());
        EXPECT_EQ(KOUserInfo::userInfo()->token(), response.token());
    }

    struct UserInfoResult {
        int calls = 0;
        bool success = false, listLoaded = false, hasOvens = false;
    };
    // Waits for the first callback whatever it reports. The calls count tells a failed load, which
    // has been answered, from one still under way.
    UserInfoResult loadUser() {
        UserInfoResult r;
        KOLoginModViewModel::getuserInfoCallback([&](bool s, bool l, bool h, const QString&, const QString&) {
            ++r.calls;
            r.success = s, r.listLoaded = l, r.hasOvens = h;
        });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return r.calls > 0; }));
        return r;
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<ShellTestPresenter> presenter;
    // Counts rebuilds asked for through NetworkLaunch. The presenter has a counter of the same
    // name for those asked for through KOShellPresenter.
    int rootRebuilds = 0;
};

} // namespace

TEST_F(ShellTestbed, SignInByCodeLoadsTheAccountAndKeepsItAcrossARestart) {
    // Stops the test before any request goes out if the testbed's environment entry was not picked
    // up and the app still points at production.
    ASSERT_NE(KOServerEnvironment::currentServer(), KOServerEnvironment::productionServer());
    signInByCode(QStringLiteral("13900000001"));
    const QString token = KOUserInfo::userInfo()->token();
    ASSERT_FALSE(token.isEmpty());
    // The token is stored with the account it opens, not before.
    bool stored = true;
    // The flag starts as true, so the check passes only if get() itself reports that nothing is
    // stored.
    KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount, &stored);
    EXPECT_FALSE(stored);

    UserInfoResult first = loadUser();
    // The list counts as loaded although it is empty: a new account without ovens is a success,
    // not a failed load.
    EXPECT_TRUE(first.success && first.listLoaded);
    EXPECT_FALSE(first.hasOvens);
    EXPECT_FALSE(KOUserInfo::userInfo()->member_id().isEmpty());
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), QStringLiteral("13900000001"));
    EXPECT_EQ(KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount), token.toUtf8());

    // 0 means no answer yet, 1 success and -1 failure, so the wait below ends on a refusal too and
    // does not run into its time limit.
    int bound = 0;
    KOLoginModViewModel::bindDevice(kFirstOvenKey, [&](bool s, qint64, const QJsonValue&, const QString& m) {
        bound = s ? 1 : -1;
        EXPECT_TRUE(s) << m.toStdString();
    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }));
    // The oven is looked up only after the account has been loaded again, as that load reports
    // whether there are ovens.
    UserInfoResult second = loadUser();
    EXPECT_TRUE(second.hasOvens);
    KOUserInfo* info = KOUserInfo::userInfo();
    ASSERT_TRUE(info->currDeviceModel());
    EXPECT_EQ(info->currDeviceModel()->did(), kFirstOven);
    EXPECT_EQ(info->deviceModel()->product_id(), 6001);
    EXPECT_EQ(
        KOLoginModViewModel::parseBindDeviceData().toArray().first().toObject().value(QStringLiteral("did")),
        QJsonValue(kFirstOven));

    // A restart: the session comes back from storage, without the current oven, and still works.
    const QString member = info->member_id();
    // The info pointer taken earlier stays in use, so the test relies on restoreShared() refilling
    // the shared object in place. The oven returns as deviceModel, while currDeviceModel stays
    // null until the next loadUser().
    KOUserInfo::restoreShared();
    EXPECT_EQ(info->token(), token);
    EXPECT_EQ(info->member_id(), member);
    EXPECT_EQ(info->deviceModel()->did(), kFirstOven);
    EXPECT_FALSE(info->currDeviceModel());
    UserInfoResult third = loadUser();
    EXPECT_TRUE(third.success && third.hasOvens);
    EXPECT_EQ(info->currDeviceModel()->did(), kFirstOven);

    // Signing out: the server ends the session, the app forgets it and the account's caches.
    int signedOut = 0;
    // The server is told first, while the app still holds the token; the local session is cleared
    // only after the answer.
    KOLoginModViewModel::loginOutWithCallback([&](bool s, const QString&) { signedOut = s ? 1 : -1; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return signedOut != 0; }));
    EXPECT_EQ(signedOut, 1);
    info->clearInfoCompletion({});
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_TRUE(KOLoginModViewModel::parseBindDeviceData().isUndefined());
    EXPECT_FALSE(KTUserDefaults::standard().contains(KRVConstant::USERDEFAUITS_DEVICE_DATA()));
    // Restoring once more shows that storage was emptied too, not just the object in memory.
    KOUserInfo::restoreShared();
    EXPECT_FALSE(KOUserInfo::isLogin());
}

TEST_F(ShellTestbed, PasswordEncryptedByTheAppDecryptsInTheCloud) {
    const QString phone = QStringLiteral("13900000002");
    signInByCode(phone);
    // Set a password through the forgotten-password flow.
    sendCode(phone, 2);
    // The code is checked by a request of its own. The reset that follows carries just the phone
    // number and the new password, so the order of the two matters.
    auto verify = std::make_shared<KOForgetPwdRequest>();
    verify->setTelephone(phone);
    verify->setMobileCode(lastCode(phone));
    verify->setType(2);
    ASSERT_TRUE(send(verify).isSuccess());
    auto reset = std::make_shared<KOResetPwdRequest>();
    reset->setTelephone(phone);
    reset->setFpassword(KOLoginUtil::encryptPassword(QStringLiteral("oven-pass1")));
    const KPNetworkResponse resetAnswer = send(reset);
    ASSERT_TRUE(resetAnswer.isSuccess()) << resetAnswer.message().toStdString();

    // Ends the session from the code sign-in; otherwise isLogin() would be true below whatever the
    // password login did.
    KOUserInfo::userInfo()->clearInfoCompletion({});
    auto login = std::make_shared<KOPwdLoginRequest>();
    login->setTelephone(phone);
    login->setFpassword(KOLoginUtil::encryptPassword(QStringLiteral("wrong-pass")));
    const KPNetworkResponse wrong = send(login);
    EXPECT_FALSE(wrong.isSuccess());
    EXPECT_EQ(wrong.statueCode(), 60012);
    EXPECT_FALSE(KOUserInfo::isLogin());

    // The same request object again, with a freshly encrypted password.
    login->setFpassword(KOLoginUtil::encryptPassword(QStringLiteral("oven-pass1")));
    const KPNetworkResponse right = send(login);
    EXPECT_TRUE(right.isSuccess()) << right.message().toStdString();
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->token(), right.token());
}

// Three requests go out with a token the server has already ended. Each caller gets its own 1003
// answer, but the app may react once only: one rebuild and one tip for three answers.
TEST_F(ShellTestbed, ExpiryEndsTheSessionOnceForRequestsInFlight) {
    signInByCode(QStringLiteral("13900000003"));
    ASSERT_TRUE(loadUser().success);
    // Zeroed after signing in and loading, so the final count covers the expiry alone.
    rootRebuilds = 0;
    auto expire = std::make_shared<KPNetworkRequest>();
    QString root = KOServerEnvironment::currentServer();
    root.chop(4);
    expire->setBaseURL(root);
    expire->setRequestURL(QStringLiteral("/testbed/sessions/expire"));
    expire->setRequestMethod(RequestMethodPost);
    // This ends the session on the server only; the app learns of it from the answers to the next
    // requests.
    ASSERT_TRUE(send(expire).isSuccess());

    int answered = 0;
    // Sent without waiting in between, so all three are under way before the first answer can end
    // the session.
    for (int i = 0; i < 3; ++i)
        KONetworkBaseRequest::send(std::make_shared<KOGetuserInfoRequest>(), [&](const KPNetworkResponse& r) {
            ++answered;
            EXPECT_EQ(r.statueCode(), 1003);
        });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return answered == 3; }));
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(rootRebuilds, 1);
    // The tip is shown with a delay on the manual clock, so time must be moved on by hand.
    // Comparing the whole list also rules out a second tip.
    clock->advance(400);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("用户登录超时")});
    bool found = true;
    KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount, &found);
    EXPECT_FALSE(found);
}

// Binds with the second key, so the account does hold an oven, but a different one from the oven
// renamed below.
TEST_F(ShellTestbed, DeviceClearedAnswerDropsTheOven) {
    signInByCode(QStringLiteral("13900000004"));
    int bound = 0;
    KOLoginModViewModel::bindDevice(
        kSecondOvenKey, [&](bool s, qint64, const QJsonValue&, const QString&) { bound = s ? 1 : -1; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }));
    ASSERT_TRUE(loadUser().hasOvens);
    ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
    rootRebuilds = 0;

    // Renaming an oven this account does not hold: the cloud answers that the device is gone.
    auto rename = std::make_shared<RenameOvenRequest>();
    rename->setDid(kFirstOven);
    rename->setCustom_device_name(QStringLiteral("厨房"));
    const KPNetworkResponse response = send(rename);
    // The answer concerns kFirstOven, yet the account's own oven is dropped as well: both device
    // models become null and the screens are rebuilt once. Unlike after 1003, the user stays
    // signed in.
    EXPECT_EQ(response.statueCode(), 60101);
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    EXPECT_EQ(rootRebuilds, 1);
    // Well past the 400 that the expiry test allows for its tip, so an empty list means no tip was
    // shown, not that one is still due.
    clock->advance(1000);
    EXPECT_TRUE(presenter->tips.isEmpty());
}

#include "ShellTestbedTest.moc"
