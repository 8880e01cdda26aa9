#include <gtest/gtest.h>

#include "KTLog.h"
#include "TestConsole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamWriter>

#include <functional>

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
        // A secret is masked by its key, whatever its value holds: a list, an object, a dump of
        // Qt's containers, nested or cut short with the line; brackets inside its strings are
        // the strings' own.
        {R"j({"token": ["ab12","cd34"], "lang": "zh"})j", R"j({"token": ***(15), "lang": "zh"})j"},
        {R"j({"token":{"a":"x]","b":[1,2]},"lang":"zh"})j", R"j({"token":***(20),"lang":"zh"})j"},
        {R"j({"data":{"key":{"did":"KRV1","key":"S1"},"ids":[1,2]}})j",
         R"j({"data":{"key":***(25),"ids":[1,2]}})j"},
        {R"j({"token":[{"n":[1,[2]]}],"code":0})j", R"j({"token":***(15),"code":0})j"},
        {R"j({"params":"{\"token\":[\"a]\",\"b\"],\"lang\":\"zh\"}"})j",
         R"j({"params":"{\"token\":***(14),\"lang\":\"zh\"}"})j"},
        {"{'token': ['a', 'b'], 'lang': 'zh'}", "{'token': ***(10), 'lang': 'zh'}"},
        {R"j(QMap(("lang", QVariant(QString, "zh"))("token", QVariant(QStringList, QList("a", "b")))))j",
         R"j(QMap(("lang", QVariant(QString, "zh"))("token", QVariant(QStringList, ***(15)))))j"},
        {R"j(("token", QVariant(QVariantList, QList(QVariant(QString, "a"), QVariant(int, 1)))))j",
         R"j(("token", QVariant(QVariantList, ***(47))))j"},
        {R"j(token: QList("a", "b") lang: zh)j", "token: ***(15) lang: zh"},
        {R"j(token QList("a", "b"))j", "token ***(15)"},
        {R"j(token: QMap(("a", QVariant(int, 1))("b", QVariant(QString, "x)"))) lang: zh)j",
         "token: ***(59) lang: zh"},
        {R"j(token: QJsonArray(["a","b"]))j", "token: ***(21)"},
        {R"j(token: QJsonValue(array, QJsonArray(["a"])))j", "token: QJsonValue(array, ***(17))"},
        {R"j({"token":["abc","de)j", R"j({"token":***(10))j"},
        {"token: [a, b]\nlang: en", "token: ***(6)\nlang: en"},
    };
    for (const Case& c : cases) {
        const QString once = KTRedact::text(QString::fromUtf8(c.line));
        EXPECT_EQ(once.toStdString(), c.masked);
        EXPECT_EQ(KTRedact::text(once).toStdString(), once.toStdString());
    }
    // Words that only look like a key or a scheme are no secret.
    for (const char* kept :
         {"monkey = banana", "the Bearer of news", "tokens: 3 left", "donkey: grey",
          R"j(("lang", QVariant(QString, "zh")))j", "passwords %3D unchanged", R"j(monkey "banana")j",
          R"j(tokens "3 left")j", "the token expired", "<tokens>3</tokens> <keyboard>us</keyboard>",
          "%22monkey%22%3A%22banana%22", "&quot;tokens&quot;:&quot;3&quot;", "token: QJsonValue(null)",
          // Lists and objects under keys that are no secret, and keys that only begin like one.
          R"j({"tokens": ["ab12","cd34"], "steps": [180, 200, 220]})j", "tokens_count: 3",
          R"j({"version":[1,38,13],"token_ids":[1,2]})j", R"j(monkey: QList("a", "b"))j",
          R"j(QMap(("keys", QVariant(QStringList, QList("a"))))("steps", QVariant(QVariantList, QList()))))j",
          "the token (expired)", R"j({'tokens': ['a']})j"})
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
    // Grouped as a column, an address's query, a list or a form writes it.
    {"call 138   0013   8000 back", "138   0013   8000"},
    {"call?to=138%200013%208000&lang=zh", "138%200013%208000"},
    {"call 138·0013·8000 back", "138·0013·8000"},
    {"call 138 · 0013 · 8000 back", "138 · 0013 · 8000"},
    {"call 138,0013,8000 back", "138,0013,8000"},
    {"call 138，0013，8000 back", "138，0013，8000"},
    {"to=138+0013+8000&lang=zh", "138+0013+8000"},
    // Glued to a word on one side only, or after a dot that ends a sentence.
    {"signed in as user13800138000", "13800138000"},
    {"file 13800138000avatar.png", "13800138000"},
    {"see v.13800138000", "13800138000"},
    // Broken across lines, between its groups or inside one.
    {"phone 138 0013\n8000", "138 0013\n8000"},
    {"call 138 0013\r\n8000 back", "138 0013\r\n8000"},
    {"number 138-0013-\n8000 in use", "138-0013-\n8000"},
    {"手机号1380013\n8000已注册", "1380013\n8000"},
    {"from +86 13800\r\n138000", "13800\r\n138000"},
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
    // Digits that a line break joins into no number, or into one inside a word or a fraction.
    "order 1380\n0138000021 paid",
    "lines 138\n0013\n800",
    "trace a1380013\n8000b",
    "price 0.1380013\n8000",
    // An indented list's items, each on a line of its own after a comma.
    "curve [\n    138,\n    1013,\n    8000\n]",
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

// What Qt's own writers make of an account's secrets reaches the console masked where each secret
// stands, and whatever the writer put around it stays: qDebug()'s labels, quotes and wrappers, a
// query as Qt writes it and fully encoded, JSON percent-encoded whole or in an address that is
// itself a parameter, JSON, an address and XML written into HTML.
TEST(LogTest, SecretsAsQtsWritersWriteThemAreMaskedWhereTheyStand) {
    const QString token = QStringLiteral("eyJhbGciOi.J9x");
    const QString name = QStringLiteral("John Smith");
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("nick_name"), name}, {QStringLiteral("token"), token}})
            .toJson(QJsonDocument::Compact);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("json"), QString::fromUtf8(json));
    query.addQueryItem(QStringLiteral("msg"), QStringLiteral("手机号 138 0013 8000 已注册"));
    QUrl address(QStringLiteral("https://cloud.example/app"));
    address.setQuery(query);
    QString xml;
    QXmlStreamWriter(&xml).writeTextElement(QStringLiteral("token"), token);

    struct Row {
        std::function<void()> write;
        const char* console;
    };
    const Row rows[] = {
        {[&] { qDebug() << "token:" << token; }, R"j(token: "***(14)")j"},
        {[&] { qDebug() << "token" << token; }, R"j(token "***(14)")j"},
        {[&] { qDebug() << QStringLiteral("token") << token; }, R"j("token" "***(14)")j"},
        {[&] { qDebug() << "nick_name:" << name; }, R"j(nick_name: "***(10)")j"},
        {[&] { qDebug() << "token:" << QJsonValue(token); }, R"j(token: QJsonValue(string, "***(14)"))j"},
        {[&] { qDebug() << "pwd:" << QJsonValue(123456); }, "pwd: QJsonValue(double, ***(6))"},
        {[&] {
             qDebug() << "token:"
                      << QByteArray("ab\x01"
                                    "cd");
         },
         R"j(token: "***(10)")j"},
        {[&] { qDebug().noquote() << query.toString(); },
         "json=%7B%22nick_name%22:%22***(10)%22,%22token%22:%22***(14)%22%7D&msg=手机号 ***(11) 已注册"},
        {[&] { qDebug().noquote() << query.toString(QUrl::FullyEncoded); },
         "json=%7B%22nick_name%22:%22***(12)%22,%22token%22:%22***(14)%22%7D"
         "&msg=%E6%89%8B%E6%9C%BA%E5%8F%B7%20***(11)%20%E5%B7%B2%E6%B3%A8%E5%86%8C"},
        {[&] { qDebug().noquote() << QUrl::toPercentEncoding(QString::fromUtf8(json)); },
         "%7B%22nick_name%22%3A%22***(12)%22%2C%22token%22%3A%22***(14)%22%7D"},
        {[&] {
             qDebug().noquote() << "redirect=" +
                                       QUrl::toPercentEncoding(address.toString(QUrl::FullyEncoded));
         },
         "redirect=https%3A%2F%2Fcloud.example%2Fapp%3Fjson%3D%257B%2522nick_name%2522%3A%2522***(14)%2522%2C"
         "%2522token%2522%3A%2522***(14)%2522%257D%26msg%3D%25E6%2589%258B%25E6%259C%25BA%25E5%258F%25B7%2520"
         "***(11)%2520%25E5%25B7%25B2%25E6%25B3%25A8%25E5%2586%258C"},
        {[&] { qDebug().noquote() << QString::fromUtf8(json).toHtmlEscaped(); },
         "{&quot;nick_name&quot;:&quot;***(10)&quot;,&quot;token&quot;:&quot;***(14)&quot;}"},
        {[&] {
             qDebug().noquote() << QStringLiteral("<a href=\"%1\">")
                                       .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped());
         },
         "<a "
         "href=\"https://cloud.example/app?json=%7B%22nick_name%22:%22***(12)%22,%22token%22:%22***(14)%22%7D"
         "&amp;msg=%E6%89%8B%E6%9C%BA%E5%8F%B7%20***(11)%20%E5%B7%B2%E6%B3%A8%E5%86%8C\">"},
        {[&] { qDebug().noquote() << xml; }, "<token>***(14)</token>"},
        {[&] { qDebug().noquote() << xml.toHtmlEscaped(); }, "&lt;token&gt;***(14)&lt;/token&gt;"},
        // Whatever a secret's value holds, Qt's dumps of lists, maps and JSON containers included.
        {[&] {
             qDebug() << "token:" << QStringList{token, QStringLiteral("x")};
         },
         "token: ***(28)"},
        {[&] {
             qDebug() << QVariantMap{{QStringLiteral("lang"), QStringLiteral("zh")},
                                     {QStringLiteral("token"), QStringList{token}}};
         },
         R"j(QMap(("lang", QVariant(QString, "zh"))("token", QVariant(QStringList, ***(23)))))j"},
        {[&] {
             qDebug() << "token:" << QJsonArray{token, 5};
         },
         "token: ***(32)"},
        {[&] {
             qDebug() << QJsonObject{{QStringLiteral("lang"), QStringLiteral("zh")},
                                     {QStringLiteral("token"), QJsonArray{token}}};
         },
         R"j(QJsonObject({"lang":"zh","token":***(18)}))j"},
        {[&] {
             qDebug() << QVariantMap{{QStringLiteral("token"), QVariantMap{{QStringLiteral("a"), token}}}};
         },
         R"j(QMap(("token", QVariant(QVariantMap, ***(48)))))j"},
        {[&] { qDebug().noquote() << "phone 138 0013\n8000"; }, "phone ***(11)"},
        // Lists under keys that are no secret keep what they hold.
        {[&] {
             qDebug() << QVariantMap{{QStringLiteral("tokens_count"), 3},
                                     {QStringLiteral("steps"), QVariantList{180, 200}}};
         },
         R"j(QMap(("steps", QVariant(QVariantList, QList(QVariant(int, 180), QVariant(int, 200))))("tokens_count", QVariant(int, 3))))j"},
    };
    TestConsole console;
    KTLog::installMessageHandler();
    for (const Row& row : rows)
        row.write();
    KTLog::removeMessageHandler();
    const QStringList lines = console.lines();
    ASSERT_EQ(lines.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].toStdString(), rows[i].console);
        EXPECT_EQ(KTRedact::text(lines[i]).toStdString(), lines[i].toStdString());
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
