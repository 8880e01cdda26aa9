#include <gtest/gtest.h>

#include "KTLog.h"
#include "TestConsole.h"

TEST(RedactTest, MasksSecretsInJsonFormsAndHeaders) {
    struct Case {
        const char* input;
        const char* mustNotContain;
        const char* mustContain;
    };
    const Case cases[] = {
        {R"({"token":"eyJhbGciOiJIUzI1NiJ9.abcdef","lang":"zh"})", "eyJhbGciOiJIUzI1NiJ9.abcdef",
         "\"lang\":\"zh\""},
        {R"({"phone":"13800000001","member_name":"x"})", "13800000001", "\"member_name\":\"x\""},
        {"telephone=13800000002&type=1", "13800000002", "type=1"},
        {"mobile: 13800000003\nlang: en", "13800000003", "lang: en"},
        {R"({"password" : "p@ss,word", "code": 0})", "p@ss,word", "\"code\": 0"},
        {"phone=138&verifyCode=123456&x=1", "123456", "x=1"},
        {"token: abcdefghijkl\nlang: en", "abcdefghijkl", "lang: en"},
        {R"({"Authorization":"Bearer zzzzzzzzzz"})", "zzzzzzzzzz", "Authorization"},
    };
    for (const Case& c : cases) {
        const QString out = KTRedact::text(QString::fromUtf8(c.input));
        EXPECT_FALSE(out.contains(QString::fromUtf8(c.mustNotContain))) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.mustContain))) << out.toStdString();
    }
    EXPECT_EQ(KTRedact::text("plain text"), "plain text");
    KTRedact::addSensitiveKey("member_nick");
    EXPECT_FALSE(KTRedact::text(R"({"member_nick":"小明的名字"})").contains(QStringLiteral("小明的名字")));
    EXPECT_FALSE(KTRedact::secret("0123456789abcdef").contains("0123456789abcdef"));
}

// A secret is masked in every form a line carries it, and only the secret: the key, the quotes,
// the scheme and whatever stands beside it are written as they came.
TEST(RedactTest, MasksTheSecretInEveryFormALineCarriesIt) {
    struct Case {
        const char* line;
        const char* masked;
    };
    const Case cases[] = {
        {"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig", "Authorization: Bearer ***(28)"},
        {"authorization=Bearer abcdef123456&lang=zh", "authorization=Bearer ***(12)&lang=zh"},
        {R"j({"params":"{\"token\":\"abc123\",\"lang\":\"zh\"}"})j",
         R"j({"params":"{\"token\":\"***(6)\",\"lang\":\"zh\"}"})j"},
        {R"j({\\\"password\\\":\\\"hunter2\\\"})j", R"j({\\\"password\\\":\\\"***(7)\\\"})j"},
        {R"j({\"pwd\":123456,\"code\":0})j", R"j({\"pwd\":***(6),\"code\":0})j"},
        {"password = hunter2 accepted", "password = ***(7) accepted"},
        {"password =\thunter2", "password =\t***(7)"},
        {"body password%3Dhunter2%26lang%3Dzh", "body password%3D***(7)%26lang%3Dzh"},
        {"q=a%26token%3Dab%2Fcd%26lang%3Dzh", "q=a%26token%3D***(7)%26lang%3Dzh"},
        {R"j(QMap(("lang", QVariant(QString, "zh"))("token", QVariant(QString, "abc123"))))j",
         R"j(QMap(("lang", QVariant(QString, "zh"))("token", QVariant(QString, "***(6)"))))j"},
        {R"j(QMap(("pwd", QVariant(int, 123456))("type", QVariant(int, 1))))j",
         R"j(QMap(("pwd", QVariant(int, ***(6)))("type", QVariant(int, 1))))j"},
        {R"j(QHash(("token", "abc123")))j", R"j(QHash(("token", "***(6)")))j"},
        {"{'token': 'abc123', 'lang': 'zh'}", "{'token': '***(6)', 'lang': 'zh'}"},
        {"{'pwd': 123456}", "{'pwd': ***(6)}"},
        {"nick_name: John Smith\nlang: en", "nick_name: ***(10)\nlang: en"},
        {"nickname: Anna Maria Lopez, lang: en", "nickname: ***(16), lang: en"},
        {"nick_name=John Smith&lang=en", "nick_name=***(10)&lang=en"},
        {"nickname: Anna Maria lang: en", "nickname: ***(10) lang: en"},
        {"nick_name%3DJohn%20Smith%26lang%3Dzh", "nick_name%3D***(12)%26lang%3Dzh"},
        // A cookie header's pairs end at "; ", a set-cookie's at its attributes; a ";" glued to
        // the value may be its own and goes with it.
        {"Cookie: a=1; token=x; b=2", "Cookie: a=1; token=***(1); b=2"},
        {"Set-Cookie: token=abc; HttpOnly; path=/", "Set-Cookie: token=***(3); HttpOnly; path=/"},
        {"password=ab;cd&lang=zh", "password=***(5)&lang=zh"},
    };
    for (const Case& c : cases) {
        const QString once = KTRedact::text(QString::fromUtf8(c.line));
        EXPECT_EQ(once.toStdString(), c.masked);
        EXPECT_EQ(KTRedact::text(once).toStdString(), once.toStdString());
    }
    // Words that only look like a key or a scheme are no secret.
    for (const char* kept : {"monkey = banana", "the Bearer of news", "tokens: 3 left", "donkey: grey",
                             R"j(("lang", QVariant(QString, "zh")))j", "passwords %3D unchanged"})
        EXPECT_EQ(KTRedact::text(QString::fromUtf8(kept)).toStdString(), kept);
}

// A mobile number is masked by its shape wherever it stands: in paths, under keys nobody listed,
// inside escaped JSON and in what the server says. Other runs of digits are left alone.
TEST(RedactTest, MasksMobileNumbersByTheirShapeAnywhere) {
    struct Case {
        const char* input;
        const char* number;
    };
    const Case cases[] = {
        {"https://api.example.test/app/v1.0/users/13800000002/infos", "13800000002"},
        {R"({"new_phone":"13800000003"})", "13800000003"},
        {"account=13800000004&type=1", "13800000004"},
        {R"({"phoneNumber":13800000005})", "13800000005"},
        {"tel: 13800000006", "13800000006"},
        {R"({"params":"{\"member\":\"13800000007\"}"})", "13800000007"},
        {R"({"code":1,"msg":"手机号13800000008已注册"})", "13800000008"},
        {"+8613800000009 called", "13800000009"},
    };
    for (const Case& c : cases) {
        const QString out = KTRedact::text(QString::fromUtf8(c.input));
        EXPECT_FALSE(out.contains(QString::fromUtf8(c.number))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("***(11)"))) << out.toStdString();
    }
    // Timestamps, ids and short codes keep their digits.
    for (const char* kept : {"time=1700000000000", "id=23800000000", "seconds 1700000000",
                             "device KRV8A1C2E0001", "order 138000000021"})
        EXPECT_EQ(KTRedact::text(QString::fromUtf8(kept)), QString::fromUtf8(kept));
}

namespace {

struct MinimumLevel {
    KTLog::Level saved = KTLog::minimumLevel();
    explicit MinimumLevel(KTLog::Level level) { KTLog::setMinimumLevel(level); }
    ~MinimumLevel() { KTLog::setMinimumLevel(saved); }
};

struct NumberShape {
    const char* line;
    const char* number; // as the line writes it
};

// The ways a mobile number turns up in what callers log: whole, grouped, behind a country code,
// in full-width digits, inside a path or a server's message.
const NumberShape kNumberShapes[] = {
    {"sign-out not confirmed by the server: 手机号13800138000未注册", "13800138000"},
    {"Failed to open https://cdn.example/live/13800138000.m3u8", "13800138000"},
    {"language refused by the server: 138-0013-8000 is no member", "138-0013-8000"},
    {"call 138 0013 8000 back", "138 0013 8000"},
    {"number 138.0013.8000 in use", "138.0013.8000"},
    {"from 008613800138000", "13800138000"},
    {"from +86 138-0013-8000", "138-0013-8000"},
    {"from 8613800138000", "13800138000"},
    {"from ００８６１３８００１３８０００", "１３８００１３８０００"},
    {"手机号１３８００１３８０００已注册", "１３８００１３８０００"},
    {"手机号１３８－００１３－８０００", "１３８－００１３－８０００"},
    {R"({"phone":"138 0013 8000","lang":"zh"})", "138 0013 8000"},
    {"phone: 138 0013 8000", "0013 8000"},
    // 用户 and the number in an address: the escape before it ends in a digit.
    {"Failed to open https://cdn.example/live/%E7%94%A8%E6%88%B713800138000.m3u8", "13800138000"},
    {"call 138\u00A00013\u00A08000 back", "138\u00A00013\u00A08000"},
    {"call 138\u20090013\u20098000 back", "138\u20090013\u20098000"},
    {"call 138\u202F0013\u202F8000 back", "138\u202F0013\u202F8000"},
    {"path /users/138/0013/8000/infos", "138/0013/8000"},
    {"file avatar_138_0013_8000.png", "138_0013_8000"},
    {"number 138--0013--8000 in use", "138--0013--8000"},
    {"dialled 013800138000", "13800138000"},
    {"dialled 0138 0013 8000", "0013 8000"},
    {"from +86 (138) 0013-8000", "(138) 0013-8000"},
    {"call 138 - 0013 - 8000 back", "138 - 0013 - 8000"},
    {"call 138  0013  8000 back", "138  0013  8000"},
    {"number 138. 0013. 8000 in use", "138. 0013. 8000"},
    {"call 138\u200B0013\u200B8000 back", "138\u200B0013\u200B8000"},
    {"call 1380 0138 000 back", "1380 0138 000"},
    {"call 1380-0138-000 back", "1380-0138-000"},
    {"手机号١٣٨٠٠١٣٨٠٠٠已注册", "١٣٨٠٠١٣٨٠٠٠"},
    {"call ١٣٨ ٠٠١٣ ٨٠٠٠ back", "١٣٨ ٠٠١٣ ٨٠٠٠"},
    // Glued to a word on one side only, or after a dot that ends a sentence.
    {"signed in as user13800138000", "13800138000"},
    {"file 13800138000avatar.png", "13800138000"},
    {"see v.13800138000", "13800138000"},
};

// Lines that hold digits but no mobile number: written as they came.
const char* const kLinesWithoutNumbers[] = {
    "order 138000000021 paid",
    "time=1700000000000",
    "device KRV8A1C2E0001",
    "version 1.38.0013",
    "version 10.138.0013 build 1.138.0013.80001",
    "call 138 0013 800 back",
    "ids 138-0013-80001",
    "order 0138000000021",
    "at 2026-12-16 21:03:20.138 (+08:00)",
    "date 2026/12/16 13:08:00",
    "2026-12-16T21:03:20Z took 1380 ms",
    "uuid 123e4567-e89b-12d3-a456-426614174000",
    "user_id=1234_5678_9012",
    "https://cdn.example/%E7%94%A81380013800.png",
    "https://cdn.example/%E7%94%A8138001380001.png",
    "frame 1380013800 of 13800138",
    "request 3f2a1380-0138-4000-8000-00000000abcd done",
    "device 3F2A1380-0138-4000-8000-0000000000AB",
    // Inside a word, or a decimal fraction's digits.
    "trace a13800138000b",
    "price 0.13800138000",
};

} // namespace

// The logger masks every line itself, at every level: a caller that hands over a mobile number,
// in whatever shape, never gets it onto the console.
TEST(LogTest, EveryLineIsMaskedOnItsWayOut) {
    const MinimumLevel all(KTLog::LevelDebug);
    for (const KTLog::Level level :
         {KTLog::LevelDebug, KTLog::LevelInfo, KTLog::LevelWarning, KTLog::LevelError}) {
        for (const NumberShape& shape : kNumberShapes) {
            SCOPED_TRACE(shape.line);
            TestConsole console;
            KTLog::log(level, QStringLiteral("mine"), QString::fromUtf8(shape.line));
            const QStringList lines = console.lines();
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[mine] "))) << lines[0].toStdString();
            EXPECT_FALSE(lines[0].contains(QString::fromUtf8(shape.number))) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("***(11)"))) << lines[0].toStdString();
        }
    }
    // What is no mobile number is written as it came.
    for (const char* kept : kLinesWithoutNumbers) {
        TestConsole console;
        KTLog::info(QStringLiteral("mine"), QString::fromUtf8(kept));
        EXPECT_EQ(console.lines().join(QLatin1Char('\n')).toStdString(), std::string("[mine] ") + kept);
    }
}

// Masked text masked again stays as it was: a line that passes the logger and then a message
// handler that masks is written the same.
TEST(RedactTest, MaskingTwiceChangesNothing) {
    for (const NumberShape& shape : kNumberShapes) {
        const QString once = KTRedact::text(QString::fromUtf8(shape.line));
        EXPECT_EQ(KTRedact::text(once), once);
    }
    for (const char* line : {R"({"token":"eyJhbGciOiJIUzI1NiJ9.abcdef","phone":"13800000001"})",
                             "token: abcdefghijkl\nmobile: 13800000003", "password=hunter2&pwd=x"}) {
        const QString once = KTRedact::text(QString::fromUtf8(line));
        EXPECT_NE(once, QString::fromUtf8(line));
        EXPECT_EQ(KTRedact::text(once), once) << once.toStdString();
    }
    // A value that happens to end like a masked one is masked whole, once.
    struct Case {
        const char* line;
        const char* masked;
    };
    const Case cases[] = {
        {"password=a*secret123", "password=***(11)"},
        {"password=ab***(3)", "password=***(8)"},
        {R"j({"token":"x****(40)"})j", R"j({"token":"***(9)"})j"},
        {"token: ***(12)", "token: ***(12)"},
    };
    for (const Case& c : cases) {
        const QString once = KTRedact::text(QString::fromUtf8(c.line));
        EXPECT_EQ(once, QString::fromUtf8(c.masked));
        EXPECT_EQ(KTRedact::text(once), once);
    }
}

// A secret shows its length and nothing of itself: no leading characters, whatever its length.
TEST(RedactTest, ASecretShowsOnlyItsLength) {
    struct Case {
        QString value;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("a"), QStringLiteral("***(1)")},
        {QStringLiteral("hunter2"), QStringLiteral("***(7)")},
        {QStringLiteral("eyJhbGciOiJIUzI1NiJ9.abcdef"), QStringLiteral("***(27)")},
        {QStringLiteral("推送别名_13800138000"), QStringLiteral("***(16)")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KTRedact::secret(c.value), c.shown) << c.value.toStdString();
}

// With the logger in front of Qt's message handler, what Qt or a library writes through it is
// masked as well, and the logger's own lines are masked once, not twice.
TEST(LogTest, LinesThroughQtsHandlerAreMaskedOnceTheLoggerIsInFront) {
    TestConsole console;
    KTLog::installMessageHandler();
    qWarning().noquote() << QStringLiteral("QNetworkReply: 手机号138-0013-8000 unreachable");
    qInfo().noquote() << QStringLiteral("token: abcdefghijkl");
    KTLog::warning(QStringLiteral("mine"), QStringLiteral("phone: 13800000001"));
    KTLog::removeMessageHandler();
    qWarning().noquote() << QStringLiteral("after 13800000009");
    const QStringList lines = console.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("QNetworkReply: 手机号***(11) unreachable"));
    EXPECT_EQ(lines[1], QStringLiteral("token: ***(12)"));
    EXPECT_EQ(lines[2], QStringLiteral("[mine] phone: ***(11)"));
    // Removed, the logger's handler no longer stands in front.
    EXPECT_EQ(lines[3], QStringLiteral("after 13800000009"));
}
