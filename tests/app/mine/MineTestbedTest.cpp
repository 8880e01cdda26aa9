// The personal centre's account and settings work against the local testbed cloud.
#include "SignedInTestbedFixture.h"

#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOInfosEditViewModel.h"
#include "session/KOLanguageSync.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTLocalization.h>
#include <KTReachability.h>
#include <KTUserDefaults.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QImage>
#include <QJsonObject>
#include <QScopeGuard>
#include <QUrl>

class MineTestbed : public SignedInTestbed {
protected:
    // The documents are among the testbed's static files.
    static void SetUpTestSuite() {
        TestbedCloud::Options options;
        options.staticFiles = true;
        ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), options));
    }
    void TearDown() override {
        KPNetworkConfigure::shareInstance()->setGeneralServer(m_server);
        KTUserDefaults::standard().removeObject(KOLanguageSync::PendingLanguageKey);
        SignedInTestbed::TearDown();
    }
    // Points every request at a port nothing listens on: the server cannot be reached.
    void goOffline() {
        m_server = KPNetworkConfigure::shareInstance()->generalServer();
        KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:9/app"));
    }
    void goOnline() { KPNetworkConfigure::shareInstance()->setGeneralServer(m_server); }
    // The account as the server holds it, asked with the given token.
    KPNetworkResponse userInfoWith(const QString& token) {
        auto request = std::make_shared<KPNetworkRequest>();
        request->setRequestURL(QStringLiteral("/v1.0/users/infos"));
        request->setRequestMethod(RequestMethodGet);
        request->setRequestHeader({{QStringLiteral("token"), token}});
        return send(request);
    }
    // The language the server holds for the account of that token.
    QString languageWith(const QString& token) {
        return userInfoWith(token).data().toObject().value(QStringLiteral("lang")).toString();
    }
    QString m_server = KPNetworkConfigure::shareInstance()->generalServer();
};

TEST_F(MineTestbed, SigningOutEndsTheSessionHereAndOnTheServer) {
    const QString token = KOUserInfo::userInfo()->token();
    ASSERT_TRUE(userInfoWith(token).isSuccess());
    KOInfosEditController::signOut();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::isLogin(); }));
    // The phone signs out once the server has: the old token is refused already.
    EXPECT_FALSE(userInfoWith(token).isSuccess());
}

TEST_F(MineTestbed, ALanguageTheServerDidNotTakeIsSentAgainLaterAtTheNextStartAndSignIn) {
    allowWarning(QStringLiteral("[mine] language"));
    const QString token = KOUserInfo::userInfo()->token();
    auto serverLanguage = [&] { return languageWith(token); };
    goOffline();
    KOLanguageSync::shared().syncLanguage(QStringLiteral("en_US"));
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    EXPECT_EQ(KOLanguageSync::pendingLanguage(), QStringLiteral("en_US"));

    // The network comes back: the kept choice goes.
    goOnline();
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return KOLanguageSync::pendingLanguage().isEmpty(); }));
    EXPECT_EQ(serverLanguage(), QStringLiteral("en_US"));

    // A choice left from an earlier run goes at the start of this one.
    KTUserDefaults::standard().setObject(KOLanguageSync::PendingLanguageKey, QStringLiteral("zh_TW"));
    KOLanguageSync::shared().start();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return KOLanguageSync::pendingLanguage().isEmpty(); }));
    EXPECT_EQ(serverLanguage(), QStringLiteral("zh_TW"));

    // One kept while signed out goes with the next sign-in.
    KOInfosEditController::signOut();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::isLogin(); }));
    KTUserDefaults::standard().setObject(KOLanguageSync::PendingLanguageKey, QStringLiteral("es_US"));
    KOLanguageSync::shared().syncPendingLanguage();
    EXPECT_EQ(KOLanguageSync::pendingLanguage(), QStringLiteral("es_US"));
    signInFresh();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return KOLanguageSync::pendingLanguage().isEmpty(); }));
    EXPECT_EQ(languageWith(KOUserInfo::userInfo()->token()), QStringLiteral("es_US"));
}

// The cloud writes an account's nickname and its reminders in the language it holds for it. An
// account made with the app in Traditional Chinese is told so as it is made, and an account
// signed into with the app in another language is told that one, with no visit to the settings.
TEST_F(MineTestbed, TheCloudHearsTheLanguageShownWhenTheAccountIsMadeAndAtEachSignIn) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    KOInfosEditController::signOut();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::isLogin(); }));
    KTLocalization::setLanguage(QStringLiteral("zh_TW"));
    signInFresh();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    EXPECT_TRUE(KOLanguageSync::pendingLanguage().isEmpty());
    EXPECT_EQ(languageWith(KOUserInfo::userInfo()->token()), QStringLiteral("zh_TW"));
    EXPECT_TRUE(KOUserInfo::userInfo()->nick_name().startsWith(QStringLiteral("使用者")))
        << KOUserInfo::userInfo()->nick_name().toStdString();

    // The same account signed into again (through a QQ account linked to it: a second code for the
    // number would wait out the cloud's minute) with the app in Spanish.
    const QString openId = QStringLiteral("qq-made-") + KOUserInfo::userInfo()->member_id();
    ASSERT_TRUE(linkOutsideAccount(openId, ThirdLoginTypeQQ));
    KOInfosEditController::signOut();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOUserInfo::isLogin(); }));
    KTLocalization::setLanguage(QStringLiteral("es_US"));
    std::optional<bool> signedIn;
    KOLoginModViewModel::thirdLoginWithOpenId(
        openId, ThirdLoginTypeQQ, false,
        [&](bool success, qint64, const QJsonValue&, const QString&) { signedIn = success; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return signedIn.has_value(); }));
    ASSERT_TRUE(*signedIn);
    ASSERT_TRUE(KOUserInfo::isLogin());
    // The account loaded as every sign-in goes on.
    int calls = 0;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool, bool, bool, const QString&, const QString&) { ++calls; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    EXPECT_TRUE(KOLanguageSync::pendingLanguage().isEmpty());
    EXPECT_EQ(languageWith(KOUserInfo::userInfo()->token()), QStringLiteral("es_US"));
}

TEST_F(MineTestbed, ALanguageChangedAsTheSessionExpiresGoesWithTheNextSignIn) {
    allowWarning(QStringLiteral("[mine] language"));
    // The account signs in again through a QQ account linked to it (a second code for the same
    // number would wait out the service's minute).
    const QString openId = QStringLiteral("qq-lang-") + KOUserInfo::userInfo()->member_id();
    ASSERT_TRUE(linkOutsideAccount(openId, ThirdLoginTypeQQ));

    // The server ends every session; the change is the first request to hear of it.
    ASSERT_TRUE(control(QStringLiteral("/testbed/sessions/expire"), RequestMethodPost).isSuccess());
    KOLanguageSync::shared().syncLanguage(QStringLiteral("en_US"));
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_EQ(KOLanguageSync::pendingLanguage(), QStringLiteral("en_US"));

    // Signed in again, the account gets the language it was changed to.
    std::optional<bool> signedIn;
    KOLoginModViewModel::thirdLoginWithOpenId(
        openId, ThirdLoginTypeQQ, false,
        [&](bool success, qint64, const QJsonValue&, const QString&) { signedIn = success; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return signedIn.has_value(); }));
    ASSERT_TRUE(*signedIn);
    ASSERT_TRUE(KOUserInfo::isLogin());
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return KOLanguageSync::pendingLanguage().isEmpty(); }));
    EXPECT_EQ(languageWith(KOUserInfo::userInfo()->token()), QStringLiteral("en_US"));
}

TEST_F(MineTestbed, ALanguageTheServerRefusesIsDroppedNotSentAgain) {
    allowWarning(QStringLiteral("[mine] language"));
    const QString token = KOUserInfo::userInfo()->token();
    // A code the server does not support: it answers with a refusal (10001).
    KOLanguageSync::shared().syncLanguage(QStringLiteral("xx_XX"));
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    EXPECT_TRUE(KOLanguageSync::pendingLanguage().isEmpty());
    // Nothing waits for the network, a start or a sign-in to send it again.
    KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    KOLanguageSync::shared().start();
    EXPECT_FALSE(KOLanguageSync::shared().isSyncingLanguage());
    EXPECT_NE(languageWith(token), QStringLiteral("xx_XX"));
}

// Each document comes in the app's language, as the service's answers do.
TEST_F(MineTestbed, BothDocumentsAreServedOverHttpsOnTheServerInUseInTheAppsLanguage) {
    struct Case {
        const char* language;
        int type;
        const char* heading;
    };
    const Case cases[] = {
        {"zh_CN", InfoWebTypeUserAgreement, "科维尔App用户协议"},
        {"zh_CN", InfoWebTypePrivacyPolicy, "科维尔App隐私政策"},
        {"zh_TW", InfoWebTypeUserAgreement, "科維爾App使用者協議"},
        {"zh_TW", InfoWebTypePrivacyPolicy, "科維爾App隱私政策"},
        {"en_US", InfoWebTypeUserAgreement, "Korvel App User Agreement"},
        {"en_US", InfoWebTypePrivacyPolicy, "Korvel App Privacy Policy"},
        {"es_US", InfoWebTypeUserAgreement, "Acuerdo de usuario de Korvel App"},
        {"es_US", InfoWebTypePrivacyPolicy, "Política de privacidad de Korvel App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.heading);
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QString::fromLatin1(c.language));
        const QString address = KOInfoWebVC::documentAddress(c.type);
        EXPECT_EQ(QUrl(address).scheme(), QStringLiteral("https"));
        EXPECT_TRUE(address.startsWith(KOServerEnvironment::currentServer())) << address.toStdString();
        auto request = std::make_shared<KPNetworkRequest>();
        request->setBaseURL(address);
        request->setRequestURL(QString());
        request->setRequestMethod(RequestMethodGet);
        const KPNetworkResponse answer = send(request);
        EXPECT_TRUE(QString::fromUtf8(answer.rawData())
                        .contains(QStringLiteral("<h1>") + QString::fromUtf8(c.heading)))
            << address.toStdString();
    }
    KTUserDefaults::standard().removeObject(QStringLiteral("KOLanguage"));
}

TEST_F(MineTestbed, TheAvatarGoesUpLabelledAsTheJpegItIs) {
    KOInfosEditViewModel vm;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::green);
    KOUploadedPhoto photo;
    ASSERT_TRUE(run(vm.uploadUserPhotoCommand(), picture, &photo));
    EXPECT_FALSE(photo.address.isEmpty());
    const QJsonObject part = control(QStringLiteral("/testbed/last-photo-part")).data().toObject();
    EXPECT_EQ(part.value(QStringLiteral("filename")).toString(), QStringLiteral("image.jpg"));
    EXPECT_EQ(part.value(QStringLiteral("content_type")).toString(), QStringLiteral("image/jpeg"));
    EXPECT_TRUE(KOInfosEditViewModel::jpegBytes(picture).startsWith("\xFF\xD8\xFF"));
}
