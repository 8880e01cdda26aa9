#include <gtest/gtest.h>

#include "KTLog.h"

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
