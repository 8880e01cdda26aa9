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
