/*
 * Tests how the signed-in session is stored, restored and ended, and how the server environment is
 * chosen. The tests act on process-wide state (the shared user record, the defaults, the secret
 * store, the network settings), so the fixture empties the stores and rebuilds the record before
 * each test. Calling restoreShared() in the middle of a test plays an app restart: what was not
 * saved is lost. Delayed work runs when a test advances the manual clock, and work on the main
 * queue when it drains the event loop; a test of delayed behaviour needs the right one of the two.
 */
#include "ShellTestPresenter.h"

#include "session/KOServerEnvironment.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "session/KRVConstant.h"
#include "shell/NetworkLaunch.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkError.h>
#include <KPNetworkModule.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTPropertyList.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Only the id varies. No organisation name is given, and the round-trip test relies on that field
// staying null.
KOOvenDeviceModelPtr oven(const QString& did) {
    return KOOvenDeviceModel::fromDictionary({{"did", did},
                                              {"custom_device_name", "Kitchen"},
                                              {"device_status", 1},
                                              {"product_id", 7},
                                              {"bind_status", 1}});
}

// Signs in without a server by filling the shared record and saving it. cacheInfo() comes last
// because it stores the record as it stands, so a field set afterwards needs another save.
void signIn(const QString& token = QStringLiteral("tok-1")) {
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(token);
    info->setMember_id(QStringLiteral("42"));
    info->setPhone(QStringLiteral("13800000000"));
    info->setDeviceModel(oven(QStringLiteral("oven-1")));
    info->setCurrDeviceModel(info->deviceModel());
    KOUserInfo::cacheInfo(info);
}

// Makes several passes, so that work queued by an earlier queued step gets its turn too. Time on
// the manual clock does not move here.
void drainMainQueue() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class ShellSession : public ::testing::Test {
protected:
    // The defaults, the token and the local environment list have to be gone before
    // restoreShared(), which rebuilds the shared record from what is stored; otherwise a test
    // would start with the session of the one before it.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        presenter = ShellTestPresenter::install();
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        QFile::remove(KOServerEnvironment::localEnvironmentsFile());
        KOUserInfo::restoreShared();
        KOSessionNotifications::globalNoti();
    }
    // The presenter and the scheduler are installed process-wide, so they are taken out again here
    // rather than left in place for whatever runs next.
    void TearDown() override {
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
        KTLocalization::reload();
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<ShellTestPresenter> presenter;
};

} // namespace

// A round trip through storage: the token is kept apart from the defaults, the member id is stored
// under "id", and the current oven is not stored at all.
TEST_F(ShellSession, SavedAndRestoredWithoutCurrentOvenOrTokenInTheDefaults) {
    signIn(QStringLiteral("secret-token"));
    KOUserInfo::userInfo()->setMsgType(3);
    // signIn() saved before the message type was set, so a second save is needed to store the 3.
    KOUserInfo::cacheInfo(KOUserInfo::userInfo());

    const QVariantMap stored = KTUserDefaults::standard().dictionary(KOUserInfo::DefaultsKey);
    EXPECT_FALSE(stored.contains(QStringLiteral("currDeviceModel")));
    EXPECT_FALSE(stored.contains(QStringLiteral("token")));
    EXPECT_FALSE(stored.contains(QStringLiteral("member_id")));
    EXPECT_EQ(stored.value(QStringLiteral("id")).toString(), QStringLiteral("42"));
    EXPECT_EQ(stored.value(QStringLiteral("deviceModel")).toMap().value(QStringLiteral("did")).toString(),
              QStringLiteral("oven-1"));
    // Searches the raw file as well, which would also catch the token written under some other
    // key.
    QFile file(KTUserDefaults::standard().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret-token"));

    // The record is fetched after the restore, so the checks below read what came from storage and
    // not what the test set.
    KOUserInfo::restoreShared();
    KOUserInfo* info = KOUserInfo::userInfo();
    EXPECT_EQ(info->token(), QStringLiteral("secret-token"));
    EXPECT_EQ(info->member_id(), QStringLiteral("42"));
    EXPECT_EQ(info->msgType(), 3);
    ASSERT_TRUE(info->deviceModel());
    EXPECT_EQ(info->deviceModel()->did(), QStringLiteral("oven-1"));
    EXPECT_EQ(info->deviceModel()->custom_device_name(), QStringLiteral("Kitchen"));
    EXPECT_EQ(info->deviceModel()->device_status().toInt(), 1);
    EXPECT_EQ(info->deviceModel()->product_id(), 7);
    // A field that was never given comes back null after the round trip, not as some filled-in
    // default.
    EXPECT_TRUE(info->deviceModel()->orgName().isNull());
    // The bound oven returns after a restart but the current one does not, although signIn() had
    // set both to the same oven.
    EXPECT_FALSE(info->currDeviceModel());
}

// Writes the stored entry by hand instead of through cacheInfo(), to restore from shapes that the
// present save would not produce.
TEST_F(ShellSession, StoredIdentityAndOlderEntriesRestore) {
    // An entry written before the token moved out of the defaults: the token moves over.
    KTUserDefaults::standard().setObject(KOUserInfo::DefaultsKey,
                                         QVariantMap{{"id", "42"}, {"token", "old-token"}, {"status", 2}});
    KOUserInfo::restoreShared();
    EXPECT_EQ(KOUserInfo::userInfo()->member_id(), QStringLiteral("42"));
    EXPECT_EQ(KOUserInfo::userInfo()->status(), 2);
    EXPECT_TRUE(KOUserInfo::isLogin());
    // The move has two halves: the token leaves the defaults and appears in the secret store.
    // Without the first check a plain copy would pass.
    EXPECT_FALSE(
        KTUserDefaults::standard().dictionary(KOUserInfo::DefaultsKey).contains(QStringLiteral("token")));
    EXPECT_EQ(KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount),
              QByteArray("old-token"));

    // Something that is not a dictionary: logged out.
    KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
    // The secret store has just been emptied, so the token moved over above cannot influence this
    // half of the test.
    KTUserDefaults::standard().setObject(KOUserInfo::DefaultsKey, QStringLiteral("garbage"));
    KOUserInfo::restoreShared();
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_TRUE(KOUserInfo::userInfo()->member_id().isNull());
}

// Null and empty tokens both count as signed out. Nothing is saved here, so isLogin() has to
// follow the record in memory.
TEST_F(ShellSession, LoginMeansANonEmptyToken) {
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QString());
    EXPECT_FALSE(KOUserInfo::isLogin());
    info->setToken(QStringLiteral(""));
    EXPECT_FALSE(KOUserInfo::isLogin());
    info->setToken(QStringLiteral("x"));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// A local logout removes what belongs to the account and keeps what belongs to the device: the
// message type in memory and the chosen language survive.
TEST_F(ShellSession, LocalLogoutClearsSessionAndTheAccountsCaches) {
    signIn();
    KOUserInfo::userInfo()->setMsgType(4);
    KTUserDefaults& defaults = KTUserDefaults::standard();
    // Each of these keys is stored by hand first, so its absence further down shows that the
    // logout removed it.
    defaults.setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("1"));
    defaults.setObject(KRVConstant::USERDEFAUITS_DEVICE_DATA(), QByteArray("[{\"did\":\"oven-1\"}]"));
    defaults.setObject(KRVConstant::USERDEFAUITS_MQCONFIG_DATA(), QByteArray("[]"));
    defaults.setObject(KRVConstant::USERDEFAUITS_CACHE_MEMBER(), QStringLiteral("42"));
    defaults.setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    bool completed = false;
    // The completion is checked with no clock step or queue drain in between, so it has to run
    // before clearInfoCompletion() returns.
    KOUserInfo::userInfo()->clearInfoCompletion([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->msgType(), 4);
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    for (const QString& key :
         {KOUserInfo::DefaultsKey, QStringLiteral("KOAppThemeImage"), KRVConstant::USERDEFAUITS_DEVICE_DATA(),
          KRVConstant::USERDEFAUITS_MQCONFIG_DATA(), KRVConstant::USERDEFAUITS_CACHE_MEMBER()})
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
    EXPECT_TRUE(defaults.contains(QStringLiteral("KOLanguage")));
    // Starts as true so that the check passes only if get() itself reports the token as missing.
    bool found = true;
    KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount, &found);
    EXPECT_FALSE(found);
    // A restart must not bring the session back from anything left in storage.
    KOUserInfo::restoreShared();
    EXPECT_FALSE(KOUserInfo::isLogin());
}

// clearDeviceModel() called on any record clears the ovens of the shared one: the separate record
// keeps its own oven, the shared one loses both of its, and the session stays open.
TEST_F(ShellSession, ClearingOvensAlwaysActsOnTheSharedRecord) {
    signIn();
    KOUserInfo other;
    other.setDeviceModel(oven(QStringLiteral("elsewhere")));
    other.clearDeviceModel();
    EXPECT_TRUE(other.deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    EXPECT_TRUE(KOUserInfo::isLogin());
    // No cacheInfo() was called after the clearing, so the call itself has to bring the stored
    // entry up to date.
    EXPECT_FALSE(KTUserDefaults::standard()
                     .dictionary(KOUserInfo::DefaultsKey)
                     .contains(QStringLiteral("deviceModel")));
}

// Here an account is already saved, so a renewed token is stored at once. The next test covers the
// same notification with no saved account.
TEST_F(ShellSession, RenewedTokenIsKeptAcrossARestart) {
    signIn(QStringLiteral("first"));
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::UpdateTokenNotification, nullptr,
                                               {{"token", "renewed"}});
    EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("renewed"));
    KOUserInfo::restoreShared(); // no cacheInfo in between
    EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("renewed"));

    // A notification without a token ends the session in memory only.
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::UpdateTokenNotification);
    EXPECT_FALSE(KOUserInfo::isLogin());
    KOUserInfo::restoreShared();
    // The store was not touched by the empty notification, so the restart signs in again with the
    // last stored token.
    EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("renewed"));

    // The reset-login signal changes nothing.
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::ResetLoginNotification);
    EXPECT_TRUE(KOUserInfo::isLogin());
}

// A sign-in answer's token opens no session on its own: until the account arrives and is saved,
// a restart (the app ended while the account was being asked for) starts signed out.
TEST_F(ShellSession, ASignInTokenIsKeptOnlyWithItsAccount) {
    // There is no signIn() before this, so no account is saved and the token lives in the shared
    // record alone.
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::UpdateTokenNotification, nullptr,
                                               {{"token", "signed-in"}});
    EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("signed-in"));
    KOUserInfo::restoreShared();
    EXPECT_FALSE(KOUserInfo::isLogin());
    // Looks into the secret store as well: the token must not have been written there at all,
    // rather than merely be ignored on restore.
    bool found = true;
    KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount, &found);
    EXPECT_FALSE(found);

    // Once the account is filled in and saved, the session survives a restart.
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::UpdateTokenNotification, nullptr,
                                               {{"token", "signed-in"}});
    // The member id has to be set before cacheInfo(), since the saved account is what lets the
    // token be kept.
    KOUserInfo::userInfo()->setMember_id(QStringLiteral("42"));
    KOUserInfo::cacheInfo(KOUserInfo::userInfo());
    KOUserInfo::restoreShared();
    EXPECT_EQ(KOUserInfo::userInfo()->token(), QStringLiteral("signed-in"));
    EXPECT_EQ(KOUserInfo::userInfo()->member_id(), QStringLiteral("42"));
}

// Follows the forced logout through both kinds of waiting: the logout itself runs on the main
// queue, and the alert appears 100 clock units after it.
TEST_F(ShellSession, ForcedLogoutFromAnotherPhone) {
    signIn();
    // Neither a different object value nor a missing one may sign the user out. Advancing by 200
    // goes past the alert's delay, so a dialog that was merely late would show up here.
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::LogoutNotification, nullptr,
                                               {{KOSessionNotifications::LogoutObjectKey, "somethingElse"}});
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::LogoutNotification);
    drainMainQueue();
    clock->advance(200);
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_TRUE(presenter->dialogs.isEmpty());

    // An alert is already open when the logout arrives, to show that it is dismissed and not
    // stacked under the new one.
    presenter->showSmartOvenAlert(QStringLiteral("older"), true, QString(), QString(), {},
                                  QStringLiteral("ok"), {});
    KTNotificationCenter::defaultCenter().post(KOSessionNotifications::LogoutNotification, nullptr,
                                               {{KOSessionNotifications::LogoutObjectKey, "loginType"}});
    EXPECT_TRUE(KOUserInfo::isLogin()); // continued on the main queue
    drainMainQueue();
    EXPECT_FALSE(KOUserInfo::isLogin());
    // The root is rebuilt together with the logout, before the clock has moved.
    EXPECT_EQ(presenter->rootRebuilds, 1);
    // Checks the delay at its edge: at 99 the older alert is still there, and at 100 it is
    // dismissed and replaced, so the number of dialogs stays at one.
    clock->advance(99);
    EXPECT_EQ(presenter->dialogs.size(), 1); // the older alert still
    clock->advance(1);
    EXPECT_EQ(presenter->dismissCount, 1);
    ASSERT_EQ(presenter->dialogs.size(), 1);
    EXPECT_EQ(presenter->dialogs[0].title, QStringLiteral("您的账号已在其它设备登录"));
    EXPECT_EQ(presenter->dialogs[0].buttons, QStringList{QStringLiteral("知道了")});
}

// Starts with no stored environment, so the first run of the command has to choose the production
// server.
TEST_F(ShellSession, NetworkSettingsAndHeaders) {
    NetworkLaunch::shareLaunch()->executeCommand();
    KPNetworkConfigure* configure = KPNetworkConfigure::shareInstance();
    EXPECT_EQ(configure->generalServer(), KOServerEnvironment::productionServer());
    EXPECT_TRUE(configure->generalServer().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(configure->generalServer().endsWith(QStringLiteral("/app")));
    EXPECT_EQ(configure->respondeMsgKeys(), (QStringList{"msg", "message"}));
    EXPECT_EQ(configure->respondeDataKeys(), QStringList{"data"});
    EXPECT_EQ(configure->respondeSuccessCode(), QStringLiteral("0"));
    EXPECT_EQ(configure->generalHeaders().value(QStringLiteral("platform")), QStringLiteral("iOS"));
    EXPECT_EQ(configure->generalHeaders().value(QStringLiteral("channel")), QStringLiteral("App Store"));
    EXPECT_EQ(configure->generalHeaders().value(QStringLiteral("version")), KTBundle::version());

    // The dynamic headers come from a function. Signed out, it leaves the token header away, and
    // with no language stored it sends the bundle's default.
    KPHeaderDictionary headers = configure->generalDynamicHeaders()(QJsonObject());
    EXPECT_FALSE(headers.contains(QStringLiteral("token")));
    EXPECT_EQ(headers.value(QStringLiteral("lang")),
              KTBundle::infoValue(QStringLiteral("KOLanguage")).toString());
    signIn(QStringLiteral("tok-9"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("es_US"));
    // The function is called again without another executeCommand(): it must read the token and
    // the language at the time of the call, or requests after a sign-in would go out without the
    // token.
    headers = configure->generalDynamicHeaders()(QJsonObject());
    EXPECT_EQ(headers.value(QStringLiteral("token")), QStringLiteral("tok-9"));
    EXPECT_EQ(headers.value(QStringLiteral("lang")), QStringLiteral("es_US"));

    // The general server, unlike the dynamic headers, is taken up by running the command again
    // after the address was stored.
    KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey,
                                         QStringLiteral("https://other.test/app"));
    NetworkLaunch::shareLaunch()->executeCommand();
    EXPECT_EQ(configure->generalServer(), QStringLiteral("https://other.test/app"));
}

// Covers which answers end a session, then that several such answers together count as one.
TEST_F(ShellSession, ExpiryEndsTheSessionOnceAndTipsOnce) {
    NetworkLaunch* launch = NetworkLaunch::shareLaunch();
    int rebuilds = 0;
    // The callback refers to a local of this test while the launch object is shared, so it has to
    // be replaced before the test returns.
    launch->setUpdateRootViewController([&] { ++rebuilds; });
    // An empty errorCode means the request gave a reply and no error; an undefined content means
    // it gave an error and no reply.
    struct Case {
        const char* name;
        QJsonValue content;
        std::optional<qint64> errorCode;
        bool expires;
    };
    // The same number means different things by its source: 401 as a network error ends the
    // session, while 401 as the code inside a reply does not. Reply codes count as numbers and as
    // strings, as with 1003 and "231".
    const Case cases[] = {
        {"code 1003", QJsonObject{{"code", 1003}}, {}, true},
        {"code \"231\"", QJsonObject{{"code", "231"}}, {}, true},
        {"error 401", QJsonValue(QJsonValue::Undefined), 401, true},
        {"error 403", QJsonValue(QJsonValue::Undefined), 403, true},
        {"error 500", QJsonValue(QJsonValue::Undefined), 500, false},
        {"dictionary code 401", QJsonObject{{"code", 401}}, {}, false},
        {"code 0", QJsonObject{{"code", 0}}, {}, false},
        {"no code", QJsonObject{{"msg", "ok"}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in anew for each case, because an expiring case ends the session and the next one
        // would otherwise start signed out.
        signIn();
        rebuilds = 0;
        presenter->tips.clear();
        // The error object is built in every case but passed on only when the case has an error
        // code, so its 0 is never seen by handleResponse().
        const KPNetworkError error(QStringLiteral("x"), c.errorCode.value_or(0));
        launch->handleResponse(c.content, c.errorCode ? &error : nullptr);
        EXPECT_EQ(KOUserInfo::isLogin(), !c.expires);
        EXPECT_EQ(rebuilds, c.expires ? 1 : 0);
        // The tip is due exactly 400 after the answer: none at 399, one at 400. A case that does
        // not expire must still have none by then.
        clock->advance(399);
        EXPECT_TRUE(presenter->tips.isEmpty());
        clock->advance(1);
        EXPECT_EQ(presenter->tips, c.expires ? QStringList{QStringLiteral("用户登录超时")} : QStringList{});
    }

    // Three requests in flight all come back expired: one logout, one return, one tip.
    signIn();
    rebuilds = 0;
    presenter->tips.clear();
    const KPNetworkError unauthorized(QStringLiteral("x"), 401);
    // The first answer ends the session, so the other two find it already closed and must add
    // neither a rebuild nor a tip.
    launch->handleResponse(QJsonObject{{"code", 1003}}, nullptr);
    launch->handleResponse(QJsonObject{{"code", 231}}, nullptr);
    launch->handleResponse(QJsonValue(QJsonValue::Undefined), &unauthorized);
    // Goes well beyond the delay of 400, so that a second tip would have appeared by the time they
    // are counted.
    clock->advance(1000);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(presenter->tips.size(), 1);
    // Removes the callback, which refers to the local counter and must not outlive it.
    launch->setUpdateRootViewController({});
}

// Code 60101 drops both the bound and the current oven and rebuilds the root once, but leaves the
// user signed in.
TEST_F(ShellSession, ClearedDeviceDropsOnlyTheOven) {
    NetworkLaunch* launch = NetworkLaunch::shareLaunch();
    int rebuilds = 0;
    launch->setUpdateRootViewController([&] { ++rebuilds; });
    signIn();
    launch->handleResponse(QJsonObject{{"code", 60101}}, nullptr);
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    EXPECT_EQ(rebuilds, 1);
    // Waits past the 400 after which an expiry tip would show, so an empty list means that no tip
    // is coming.
    clock->advance(1000);
    EXPECT_TRUE(presenter->tips.isEmpty());
    launch->setUpdateRootViewController({});
}

// Follows the signal through a change of oven, a change of the oven's own id, and the removal of
// the oven.
TEST_F(ShellSession, CurrentOvenIdSignal) {
    KOUserInfo* info = KOUserInfo::userInfo();
    QStringList seen;
    KTDisposable subscription =
        info->currDeviceDidSignal().subscribe([&](const QString& did) { seen.append(did); });
    // Subscribing delivers the present value at once, here the empty id, because no oven is set
    // yet.
    EXPECT_EQ(seen, QStringList{QString()});
    KOOvenDeviceModelPtr a = oven(QStringLiteral("A"));
    info->setCurrDeviceModel(a);
    // The id changes on the oven itself, without a setter call on the user record, and subscribers
    // still have to hear of it.
    a->setDid(QStringLiteral("A2"));
    info->setCurrDeviceModel(a);
    info->setCurrDeviceModel(nullptr);
    a->setDid(QStringLiteral("A3")); // no longer the current oven
    // In order: empty on subscribing, "A" when the oven is set, "A2" from the id change, "A2"
    // again because setting the same oven is not filtered out, and empty on removal. "A3" is
    // missing because the record no longer follows that oven.
    EXPECT_EQ(seen, (QStringList{QString(), "A", "A2", "A2", QString()}));
    subscription.dispose();
    info->setCurrDeviceModel(oven(QStringLiteral("B")));
    // Still five entries: "B" was set after the subscription was disposed of.
    EXPECT_EQ(seen.size(), 5);
}

// Being listed and being chosen are separate steps: an added environment changes the key and the
// certificate only once its address is stored as the current one.
TEST_F(ShellSession, EnvironmentListAndTheEnvironmentsSettings) {
    const QVariantList bundled = KOServerEnvironment::environments();
    ASSERT_FALSE(bundled.isEmpty());
    EXPECT_EQ(bundled.first().toMap().value(QStringLiteral("value")).toString(),
              KOServerEnvironment::productionServer());
    // The length identifies the production key in this test; the added environment's key is far
    // shorter, so the two cannot be confused.
    EXPECT_EQ(KRVConstant::RSA_PUBLIC_KEY().size(), 392);

    // A deployment adds its own environment, with its certificate and login key.
    const QString certificate = QDir::temp().filePath(QStringLiteral("local-cloud.cer"));
    const QVariantList local{QVariantMap{{"name", "Local"},
                                         {"value", "https://127.0.0.1:8443/app"},
                                         {"type", "local"},
                                         {"certificate", certificate},
                                         {"rsaPublicKey", "TESTKEY"}}};
    QFile file(KOServerEnvironment::localEnvironmentsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(KTPropertyList::toXml(local));
    file.close();
    // The local list is added to the bundled one and does not replace it.
    EXPECT_EQ(KOServerEnvironment::environments().size(), bundled.size() + 1);
    EXPECT_EQ(KRVConstant::RSA_PUBLIC_KEY().size(), 392); // not chosen yet

    KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey,
                                         QStringLiteral("https://127.0.0.1:8443/app"));
    // From here the stored address matches the added entry, so the key and the certificate are
    // both taken from it.
    EXPECT_EQ(KRVConstant::RSA_PUBLIC_KEY(), QStringLiteral("TESTKEY"));
    // The name is the file name without its ".cer" ending, while the path is returned as the entry
    // gave it.
    EXPECT_EQ(KOServerEnvironment::certificateName(), QStringLiteral("local-cloud"));
    EXPECT_EQ(KOServerEnvironment::certificatePath(), certificate);

    // An address no entry lists falls back to the production key.
    KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey,
                                         QStringLiteral("https://unlisted.test/app"));
    EXPECT_EQ(KRVConstant::RSA_PUBLIC_KEY().size(), 392);
}

// With nothing stored, production is already the current server, so saving it again returns false,
// runs no callback and does not even store the address.
TEST_F(ShellSession, SavingTheSameEnvironmentWipesNothing) {
    signIn();
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    int rebuilds = 0;
    EXPECT_FALSE(KOServerEnvironment::saveEnvironment(KOServerEnvironment::productionServer(),
                                                      QStringLiteral("prod"), [&] { ++rebuilds; }));
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(KTUserDefaults::standard().string(QStringLiteral("KOLanguage")), QStringLiteral("en_US"));
    EXPECT_FALSE(KTUserDefaults::standard().contains(KOServerEnvironment::CurrentEnvKey));
}

// A real switch ends the session, empties the defaults and then stores just the new choice.
TEST_F(ShellSession, SwitchingEnvironmentForgetsEverythingStored) {
    signIn();
    KTUserDefaults& defaults = KTUserDefaults::standard();
    defaults.setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    defaults.setObject(QStringLiteral("searchHistory"), QStringList{"bread"});
    // Stores the old type on purpose, so that finding "test" later proves it was overwritten and
    // not simply absent before.
    defaults.setObject(KOServerEnvironment::TypeKey, QStringLiteral("prod"));
    // Makes the stored language the active one. The test does not reload after the switch, so the
    // return to the default language has to come from saveEnvironment().
    KTLocalization::reload();
    EXPECT_EQ(KTLocalization::currentLanguage(), QStringLiteral("en_US"));
    int rebuilds = 0;
    bool loggedInAtRebuild = true;
    EXPECT_TRUE(KOServerEnvironment::saveEnvironment(QStringLiteral("https://iot-test.korvel.com/app"),
                                                     QStringLiteral("test"), [&] {
                                                         ++rebuilds;
                                                         // Notes the state at the moment of the callback: the
                                                         // session must already be closed when the screens
                                                         // are rebuilt, or they would be built for the old
                                                         // account.
                                                         loggedInAtRebuild = KOUserInfo::isLogin();
                                                     }));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(loggedInAtRebuild);
    EXPECT_FALSE(KOUserInfo::isLogin());
    // The network settings change within the switch itself, with no executeCommand() in this test.
    EXPECT_EQ(KPNetworkConfigure::shareInstance()->generalServer(),
              QStringLiteral("https://iot-test.korvel.com/app"));
    // The two keys left are the address and the type, so the language, the search history and the
    // account entry are all gone. The message lists the remaining keys if the count differs.
    EXPECT_EQ(defaults.allKeys().size(), 2) << defaults.allKeys().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(defaults.string(KOServerEnvironment::CurrentEnvKey),
              QStringLiteral("https://iot-test.korvel.com/app"));
    EXPECT_EQ(defaults.string(KOServerEnvironment::TypeKey), QStringLiteral("test"));
    EXPECT_EQ(KTLocalization::currentLanguage(),
              KTBundle::infoValue(QStringLiteral("KOLanguage")).toString());

    // A new request goes to the new server at once.
    KOUserInfo::restoreShared();
    EXPECT_FALSE(KOUserInfo::isLogin());

    // An entry without a type stores none.
    EXPECT_TRUE(KOServerEnvironment::saveEnvironment(KOServerEnvironment::productionServer(), QString()));
    // The type "test" from the first switch has to be removed, or it would stay behind beside the
    // production address.
    EXPECT_FALSE(defaults.contains(KOServerEnvironment::TypeKey));
    EXPECT_EQ(KOServerEnvironment::currentServer(), KOServerEnvironment::productionServer());
}

// Which secret store the machine uses outlives a switch: a start after it takes the kept store as
// it stands, where asking the keyring again might answer otherwise and make a new device id.
TEST_F(ShellSession, SwitchingEnvironmentKeepsTheChosenSecretStore) {
    KTUserDefaults& defaults = KTUserDefaults::standard();
    // Stands for a choice made at an earlier start; the test never asks a real keyring for it.
    defaults.setObject(KTSecretStore::BackendDefaultsKey, QStringLiteral("keyring"));
    signIn();
    ASSERT_TRUE(KOServerEnvironment::saveEnvironment(QStringLiteral("https://iot-test.korvel.com/app"),
                                                     QStringLiteral("test")));
    // This key is an exception to the clearing that the test above checks: it survives, although
    // the session does not.
    EXPECT_EQ(defaults.string(KTSecretStore::BackendDefaultsKey), QStringLiteral("keyring"));
    EXPECT_FALSE(KOUserInfo::isLogin());

    // The next start, on a desktop whose keyring would not answer a probe now.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // With the session bus address gone, the answer can come only from the kept choice and not
    // from a fresh probe.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    KTSecretStore::setBackend(KTSecretStore::BackendAuto);
    const KTSecretStore::Backend chosen = KTSecretStore::activeBackend();
    // Leaves the automatic choice again as soon as the answer is taken, so that the tests after
    // this one do not go to the keyring.
    KTSecretStore::setBackend(KTSecretStore::BackendFile);
    // A null value means the variable was not set before, and then it stays unset.
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_EQ(chosen, KTSecretStore::BackendKeyring);
}

// Needs a start with no stored environment, which SetUp() provides, because a stored choice goes
// before the deployment's entry.
TEST_F(ShellSession, DeploymentEnvironmentIsTheDefaultAndBringsItsCertificate) {
    QTemporaryDir folder;
    const QString pem = folder.filePath(QStringLiteral("cert.pem"));
    QFile certificate(pem);
    ASSERT_TRUE(certificate.open(QIODevice::WriteOnly));
    certificate.write("-----BEGIN CERTIFICATE-----\nnot checked here\n-----END CERTIFICATE-----\n");
    // Closing flushes the buffered text, so the code under test finds the whole file when it opens
    // it by path.
    certificate.close();
    const QString entryFile = folder.filePath(QStringLiteral("env.json"));
    QFile entry(entryFile);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QJsonDocument(QJsonObject{{"name", "Deployed"},
                                          {"type", "deployed"},
                                          {"value", "https://127.0.0.1:9443/app"},
                                          {"serverCertificate", pem},
                                          {"rsaPublicKey", "DEPLOYKEY"}})
                    .toJson());
    entry.close();
    // The variable applies to the whole process, so it is unset again at the end of the test.
    qputenv("KORVEL_ENV_FILE", entryFile.toLocal8Bit());

    // The entry from the file becomes the current server although nothing was stored, and it
    // stands last in the list of environments.
    EXPECT_EQ(KOServerEnvironment::currentServer(), QStringLiteral("https://127.0.0.1:9443/app"));
    EXPECT_EQ(KOServerEnvironment::environments().last().toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("Deployed"));
    EXPECT_EQ(KRVConstant::RSA_PUBLIC_KEY(), QStringLiteral("DEPLOYKEY"));
    // Keeps the search paths, because executeCommand() puts the folder with the installed
    // certificate first and the setting is shared by the whole process.
    const QStringList before = KPNetworkModule::certificateSearchPaths();
    NetworkLaunch::shareLaunch()->executeCommand();
    EXPECT_EQ(KPNetworkConfigure::shareInstance()->generalServer(),
              QStringLiteral("https://127.0.0.1:9443/app"));
    // The deployment's "cert.pem" is installed as "cert.cer" in the first search folder, so the
    // security name is "cert".
    EXPECT_EQ(KPNetworkConfigure::shareInstance()->securityCerName(), QStringLiteral("cert"));
    const QString installedFolder = KPNetworkModule::certificateSearchPaths().first();
    EXPECT_TRUE(QFile::exists(QDir(installedFolder).filePath(QStringLiteral("cert.cer"))));
    KPNetworkModule::setCertificateSearchPaths(before);

    // A choice the user stored still wins.
    KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey,
                                         KOServerEnvironment::productionServer());
    // The variable is still set at this point, which is what makes this a contest between the two
    // sources.
    EXPECT_EQ(KOServerEnvironment::currentServer(), KOServerEnvironment::productionServer());
    qunsetenv("KORVEL_ENV_FILE");
    // With the variable gone the default is production again, so the deployment's entry was not
    // remembered.
    EXPECT_EQ(KOServerEnvironment::defaultServer(), KOServerEnvironment::productionServer());
}
