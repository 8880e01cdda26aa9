// The account commands against the testbed cloud: what each sends, what arrives as a value
// and what as an error, and the one-execution-at-a-time rule.
#include "AccountTestbed.h"

#include "account/KOAccountViewModels.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "shell/NetworkLaunch.h"

#include <KTManualScheduler.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>

#include <QDateTime>
#include <QJsonObject>

namespace {

// Runs one execution to its end and records what the two streams said.
struct Outcome {
    int values = 0;
    int errors = 0;
    KPNetworkResponse value;
    KTError error;
};

Outcome run(KOAccountCommand* command) {
    Outcome o;
    KTDisposeBag bag;
    bag += command->values().subscribe([&](const KPNetworkResponse& r) {
        ++o.values;
        o.value = r;
    });
    bag += command->errors().subscribe([&](const KTError& e) {
        ++o.errors;
        o.error = e;
    });
    EXPECT_TRUE(command->execute(QVariant()));
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !command->executing().value(); }));
    return o;
}

QString sendCode(const QString& phone, int purpose) {
    KOSendMsgViewModel vm;
    vm.sendMsgReq()->setPhone(phone);
    vm.sendMsgReq()->setFlag(purpose);
    const Outcome o = run(vm.sendMsgCommand());
    EXPECT_EQ(o.values, 1) << o.error.domain.toStdString();
    return AccountTestbed::lastCode(phone);
}

} // namespace

class AccountCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AccountTestbed::start(); }

    void SetUp() override {
        clock = KTManualScheduler::installNew();
        // The cloud checks an encrypted password's time against its own clock.
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KOSessionNotifications::globalNoti();
        NetworkLaunch::shareLaunch()->executeCommand();
        NetworkLaunch::shareLaunch()->setUpdateRootViewController([] {});
    }
    void TearDown() override {
        NetworkLaunch::shareLaunch()->setUpdateRootViewController({});
        KTScheduler::install(nullptr);
    }

    // A fresh account signed in by code on this phone; returns its phone.
    QString signUpByCode(const QString& phone) {
        const QString code = sendCode(phone, VerifyCodeTypeLogin);
        KOVerCodeLoginViewModel vm;
        vm.verCodeLoginReq()->setTelephone(phone);
        vm.verCodeLoginReq()->setMobileCode(code);
        const Outcome o = run(vm.verCodeLoginCommand());
        EXPECT_EQ(o.values, 1) << o.error.domain.toStdString();
        EXPECT_FALSE(o.value.token().isEmpty());
        return phone;
    }

    std::shared_ptr<KTManualScheduler> clock;
};

TEST_F(AccountCommands, CodeLoginSignsInAndAWrongCodeFailsWithTheServersMessage) {
    const QString phone = QStringLiteral("13800000101");
    const QString code = sendCode(phone, VerifyCodeTypeLogin);
    ASSERT_EQ(code.size(), 6);

    KOVerCodeLoginViewModel vm;
    vm.verCodeLoginReq()->setTelephone(phone);
    vm.verCodeLoginReq()->setMobileCode(code == QStringLiteral("000000") ? QStringLiteral("111111")
                                                                         : QStringLiteral("000000"));
    Outcome wrong = run(vm.verCodeLoginCommand());
    EXPECT_EQ(wrong.errors, 1);
    EXPECT_EQ(wrong.values, 0);
    EXPECT_EQ(wrong.error.code, 60013);
    EXPECT_FALSE(wrong.error.domain.isEmpty());

    vm.verCodeLoginReq()->setMobileCode(code);
    Outcome ok = run(vm.verCodeLoginCommand());
    ASSERT_EQ(ok.values, 1) << ok.error.domain.toStdString();
    EXPECT_TRUE(ok.value.isSuccess());
    // The token header reaches the session before the page hears of the sign-in.
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_EQ(KOUserInfo::userInfo()->token(), ok.value.token());
}

TEST_F(AccountCommands, SignInElsewhereArrivesAsAValueOnlyForTheSignInCommands) {
    const QString phone = QStringLiteral("13800000102");
    // Another phone holds the account's session; this phone's identifier differs.
    KOVerCodeLoginViewModel other;
    other.verCodeLoginReq()->setTelephone(phone);
    other.verCodeLoginReq()->setMobile_id(QStringLiteral("another-phone"));
    other.verCodeLoginReq()->setMobileCode(sendCode(phone, VerifyCodeTypeLogin));
    const Outcome first = run(other.verCodeLoginCommand());
    ASSERT_EQ(first.values, 1);
    ASSERT_TRUE(first.value.isSuccess());
    KOUserInfo::userInfo()->setToken(QString());

    KOVerCodeLoginViewModel vm;
    vm.verCodeLoginReq()->setTelephone(phone);
    vm.verCodeLoginReq()->setMobileCode(sendCode(phone, VerifyCodeTypeLogin));
    const Outcome asked = run(vm.verCodeLoginCommand());
    ASSERT_EQ(asked.values, 1);
    EXPECT_EQ(asked.errors, 0);
    EXPECT_EQ(asked.value.statueCode(), ServerCodeLoggedInElsewhere);
    EXPECT_FALSE(asked.value.isSuccess());
    EXPECT_FALSE(KOUserInfo::isLogin());

    // The confirmed repeat sends the first attempt's code again (the page writes none).
    vm.verCodeLoginReq()->setLogin_confirm_flag(true);
    const Outcome confirmed = run(vm.verCodeLoginCommand());
    ASSERT_EQ(confirmed.values, 1) << confirmed.error.domain.toStdString();
    EXPECT_TRUE(confirmed.value.isSuccess());
    EXPECT_TRUE(KOUserInfo::isLogin());
}

TEST_F(AccountCommands, PasswordLoginEncryptsBeforeEachSendAndFallsBackToCodes) {
    const QString phone = QStringLiteral("13800000103");
    // A new account has no password yet: the server asks for a code login (an error).
    signUpByCode(phone);
    KOPwdLoginViewModel vm;
    vm.pwdLoginReq()->setTelephone(phone);
    vm.pwdLoginReq()->setPassword(QStringLiteral("secret12"));
    const Outcome noPassword = run(vm.pwdLoginCommand());
    EXPECT_EQ(noPassword.errors, 1);
    EXPECT_EQ(noPassword.error.code, ServerCodeUsePhoneCode);
    // Only what goes out is encrypted: the request keeps the page's password.
    EXPECT_EQ(vm.pwdLoginReq()->password(), QStringLiteral("secret12"));
    const QString sent = vm.pwdLoginReq()->normalParams().value(QStringLiteral("password")).toString();
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_NE(sent, QStringLiteral("secret12"));
    EXPECT_EQ(vm.pwdLoginReq()->requestMethod(), uint(RequestMethodPost));

    // Set one through the change command: PUT with a form body, the password encrypted.
    KOChangePwdViewModel change;
    change.changePwdReq()->setTelephone(phone);
    change.changePwdReq()->setFpassword(QStringLiteral("secret12"));
    // The change needs a verified change-password code first.
    KOForgetPwdViewModel verify;
    verify.forgetPwdReq()->setTelephone(phone);
    verify.forgetPwdReq()->setMobileCode(sendCode(phone, VerifyCodeTypeChangePassword));
    verify.forgetPwdReq()->setType(VerifyCodeTypeChangePassword);
    ASSERT_EQ(run(verify.forgetPwdCommand()).values, 1);
    const Outcome changed = run(change.changePwdCommand());
    ASSERT_EQ(changed.values, 1) << changed.error.domain.toStdString();
    EXPECT_EQ(change.changePwdReq()->password(), QStringLiteral("secret12"));
    EXPECT_EQ(change.changePwdReq()->requestMethod(), uint(RequestMethodPut));
    EXPECT_EQ(change.changePwdReq()->requestContenType(), uint(RequestContentTypeForm));

    // The same view model again, the password not written a second time: it goes out encrypted
    // once, with a fresh time, and signs in.
    const Outcome ok = run(vm.pwdLoginCommand());
    ASSERT_EQ(ok.values, 1) << ok.error.domain.toStdString();
    EXPECT_TRUE(ok.value.isSuccess());
    const QString firstSent = vm.pwdLoginReq()->normalParams().value(QStringLiteral("password")).toString();
    clock->setWallNow(clock->wallNow() + 1000);
    const Outcome twice = run(vm.pwdLoginCommand());
    ASSERT_EQ(twice.values, 1) << twice.error.domain.toStdString();
    EXPECT_TRUE(twice.value.isSuccess());
    EXPECT_NE(vm.pwdLoginReq()->normalParams().value(QStringLiteral("password")).toString(), firstSent);

    // A wrong password is the server's refusal, not a garbled text.
    vm.pwdLoginReq()->setPassword(QStringLiteral("wrong-pass"));
    const Outcome wrong = run(vm.pwdLoginCommand());
    EXPECT_EQ(wrong.errors, 1);
    EXPECT_EQ(wrong.error.code, 60012);
}

TEST_F(AccountCommands, ABusyCommandRefusesASecondExecutionAndReportsNothingForIt) {
    KOSendMsgViewModel vm;
    vm.sendMsgReq()->setPhone(QStringLiteral("13800000104"));
    vm.sendMsgReq()->setFlag(VerifyCodeTypeLogin);
    int values = 0;
    KTDisposeBag bag;
    bag += vm.sendMsgCommand()->values().subscribe([&](const KPNetworkResponse&) { ++values; });
    ASSERT_TRUE(vm.sendMsgCommand()->execute(QVariant()));
    EXPECT_FALSE(vm.sendMsgCommand()->execute(QVariant()));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !vm.sendMsgCommand()->executing().value(); }));
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(vm.sendMsgCommand()->execute(QVariant()));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !vm.sendMsgCommand()->executing().value(); }));
    EXPECT_EQ(values, 2);
}

TEST_F(AccountCommands, ChangePhoneCarriesType5AndAnswersWithTheNewToken) {
    signUpByCode(QStringLiteral("13800000105"));
    const QString newPhone = QStringLiteral("13800000106");
    KOChangeBindPhoneNumViewModel vm;
    EXPECT_EQ(vm.changeBindPhoneNumReq()->type(), QStringLiteral("5"));
    vm.changeBindPhoneNumReq()->setTelephone(newPhone);
    vm.changeBindPhoneNumReq()->setMobileCode(sendCode(newPhone, VerifyCodeTypeChangePhone));
    const Outcome o = run(vm.changeBindPhoneNumCommand());
    ASSERT_EQ(o.values, 1) << o.error.domain.toStdString();
    EXPECT_TRUE(o.value.data().isString());
    EXPECT_FALSE(o.value.data().toString().isEmpty());
}

TEST(AccountCommandErrors, AFailedRecordWithoutAnErrorBecomesCode4001) {
    // The module attaches its own error to every refusal; a record without one (and without a
    // "msg") still fails with the local code and text.
    const KTError error = KOAccountRequestViewModel::errorOf(KPNetworkResponse());
    EXPECT_EQ(error.code, ServerCodeLocalFailure);
    EXPECT_EQ(error.domain, QStringLiteral("网络错误"));
}
