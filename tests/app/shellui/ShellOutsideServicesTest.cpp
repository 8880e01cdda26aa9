// The sign-in providers' stand-ins: scripted answers, the installed flag, and WeChat and QQ
// answering through their callback URLs into the app's URL routing.
#include "ShellUiFixture.h"

#include "session/KOServiceKeys.h"
#include "widgets/KPAlertView.h"

#include <QUrlQuery>

// Drives KOSignInProvider with scripted answers and checks what the caller's callback and the
// app's URL router receive. The fixture's router records each URL in routed and returns true. A
// test sets the script, calls authorize and then advances the clock, because a scripted answer
// arrives on the clock and not inside the call. Provider settings are static, so they are reset
// before and after each test.
class ShellOutsideServices : public ShellUiTest {
protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        KOSignInProvider::resetForTesting();
        // The lambda captures this, so it must not be called once the fixture is gone.
        KOSignInProvider::setUrlRouter([this](const QUrl& url) {
            routed.append(url);
            return true;
        });
    }
    void TearDown() override {
        KOSignInProvider::resetForTesting();
        ShellUiTest::TearDown();
    }
    QList<QUrl> routed;
};

TEST_F(ShellOutsideServices, ScriptedAnswersReachTheCallerAfterTheRoundTrip) {
    struct Case {
        KOSignInProvider::Kind kind;
        KOSignInProvider::Answer answer;
        bool routedUrl;
        QString credentialKey;
    };
    // A WeChat or QQ grant passes through one routed URL and yields openId, while an Apple grant
    // yields user with no URL. A refusal routes nothing, even for WeChat.
    const Case cases[] = {
        {KOSignInProvider::KindWeChat, KOSignInProvider::AnswerGrant, true, "openId"},
        {KOSignInProvider::KindQQ, KOSignInProvider::AnswerGrant, true, "openId"},
        {KOSignInProvider::KindApple, KOSignInProvider::AnswerGrant, false, "user"},
        {KOSignInProvider::KindWeChat, KOSignInProvider::AnswerDeny, false, QString()},
        {KOSignInProvider::KindApple, KOSignInProvider::AnswerCancel, false, QString()},
    };
    KOSignInProvider::setGrantedOpenId(QStringLiteral("open-1"));
    for (const Case& c : cases) {
        // The list is shared by all rows, so without this the count below would include earlier
        // grants.
        routed.clear();
        KOSignInProvider::setScriptedAnswer(c.answer);
        std::optional<KOSignInProvider::Answer> got;
        QVariantMap credentials;
        KOSignInProvider::authorize(c.kind, [&](KOSignInProvider::Answer a, const QVariantMap& cred) {
            got = a;
            credentials = cred;
        });
        EXPECT_FALSE(got.has_value()); // never inside the call
        // No time passes, but work already due runs, which is enough for a scripted answer.
        clock->advance(0);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.answer);
        EXPECT_EQ(routed.size(), c.routedUrl ? 1 : 0);
        if (c.credentialKey.isEmpty())
            EXPECT_TRUE(credentials.isEmpty());
        else
            EXPECT_EQ(credentials.value(c.credentialKey).toString(), QStringLiteral("open-1"));
    }
}

TEST_F(ShellOutsideServices, GrantedWeChatSignInComesBackUnderTheAppIdScheme) {
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::authorize(KOSignInProvider::KindWeChat, {});
    clock->advance(0);
    // Fatal on failure, since the next lines index routed[0].
    ASSERT_EQ(routed.size(), 1);
    EXPECT_EQ(routed[0].scheme(), KOServiceKeys::weChatAppId());
    EXPECT_EQ(routed[0].host(), QStringLiteral("oauth"));
    EXPECT_FALSE(QUrlQuery(routed[0]).queryItemValue(QStringLiteral("code")).isEmpty());
}

// A request the missing app cannot take is not sent: the call says so, and nothing answers it.
TEST_F(ShellOutsideServices, AProviderMarkedNotInstalledSendsNothingAndNeverAnswers) {
    // With a grant scripted, the silence below can only come from the installed flag.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, false);
    EXPECT_FALSE(KOSignInProvider::isInstalled(KOSignInProvider::KindQQ));
    EXPECT_TRUE(KOSignInProvider::isInstalled(KOSignInProvider::KindWeChat));
    std::optional<KOSignInProvider::Answer> got;
    EXPECT_FALSE(KOSignInProvider::authorize(
        KOSignInProvider::KindQQ, [&](KOSignInProvider::Answer a, const QVariantMap&) { got = a; }));
    // A full second instead of zero, so that a late answer would be caught too.
    clock->advance(1000);
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(routed.isEmpty());
}

TEST_F(ShellOutsideServices, WithoutAScriptTheDeveloperIsAskedOnTheKeyWindow) {
    launch();
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerAsk);
    std::optional<KOSignInProvider::Answer> got;
    KOSignInProvider::authorize(KOSignInProvider::KindApple,
                                [&](KOSignInProvider::Answer a, const QVariantMap&) { got = a; });
    // The clock has not moved since authorize, so the alert must already exist when that call
    // returns.
    auto* alert = AppDelegate::shared()->window()->findChild<KPAlertView*>();
    ASSERT_TRUE(alert);
    alert->destructiveTapped();
    clock->advance(1000);
    // An optional without a value compares unequal, so a missing answer fails here as well.
    EXPECT_EQ(got, KOSignInProvider::AnswerGrant);
}
