/*
 * Pins down the text that the network logger builds for requests, responses and signatures, and
 * checks what is masked before a dump reaches the console. The layout tests compare the returned
 * strings, tabs and banners included, so a change of spacing in the logger fails here. The masking
 * tests capture the console while the logger writes and search the captured text. No request is
 * sent: the requests, replies and errors are built by hand.
 */
#include <gtest/gtest.h>

#include "KPNetworkLogger.h"
#include "KPNetworkRequest.h"
#include "KPNetworkTestSupport.h"
#include "KTLog.h"
#include "TestConsole.h"

#include <functional>

namespace {

// The settings are shared by the whole process, so they are reset on both sides of a test. The
// general server set here is the address that the request dump is expected to show.
class KPNetworkLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KPNetworkTestSupport::resetSettings();
        KPNetworkConfigure::shareInstance()->setGeneralServer("https://api.example.test/app");
    }
    void TearDown() override { KPNetworkTestSupport::resetSettings(); }
};

// 62 is the full width of a banner: in "Request Start", 23 + 13 + 24 characters plus the two
// stars.
QString rule(char c) {
    return QString(62, QLatin1Char(c));
}

// What the logger writes to the console while fn runs, at every level.
QString consoleOf(const std::function<void()>& fn) {
    // The minimum level is shared too, so it is kept and put back. Without lowering it, debug
    // lines could be dropped and a search for unmasked text would prove nothing.
    const KTLog::Level level = KTLog::minimumLevel();
    KTLog::setMinimumLevel(KTLog::LevelDebug);
    TestConsole console;
    fn();
    KTLog::setMinimumLevel(level);
    return console.lines().join(QLatin1Char('\n'));
}

} // namespace

TEST_F(KPNetworkLoggerTest, RequestDump) {
    KPNetworkRequest r;
    r.setRequestURL("/v1.0/users/infos");
    const QString text = KPNetworkLogger::debugInfoWithRequest(&r);
    const QString head = "\n\n" + rule('*') + "\n*" + QString(23, ' ') + "Request Start" + QString(24, ' ') +
                         "*\n" + rule('*') + "\n\n";
    const QString tail = "\n\n" + rule('*') + "\n*" + QString(25, ' ') + "Request End" + QString(24, ' ') +
                         "*\n" + rule('*') + "\n";
    EXPECT_TRUE(text.startsWith(head));
    EXPECT_TRUE(text.endsWith(tail));
    EXPECT_TRUE(text.contains("Method:\t\t\tPOST\nApiVersion:\t\t1.0\nService:\t\t/v1.0/users/infos\n"
                              "EncryptParams:\n(null)\n\nHTTP URL:\n\thttps://api.example.test/app"));
    // The request was given no base URL of its own, so it reports the general server from SetUp.
    EXPECT_EQ(r.baseURL(), "https://api.example.test/app");
}

TEST_F(KPNetworkLoggerTest, BodyTextTable) {
    const QString inner = "a=%E7%83%A4&b=1";
    const QByteArray b64 = inner.toUtf8().toBase64();
    // The 15 bytes of inner encode to exactly 20 characters without padding. This matters because
    // the table expects a params2 value that ends in "=" to give no text.
    ASSERT_FALSE(b64.endsWith('='));
    const QByteArray padded = QByteArray("ab").toBase64(); // "YWI="
    struct Case {
        QByteArray body;
        QString expected; // null: N/A
    };
    // Plain forms are percent-decoded, and a params2 value is decoded from Base64 first and then
    // shown alone, without the x=1 before it. Padding, characters outside Base64, a "%" without
    // two hex digits after it and an empty body all give no text.
    const std::vector<Case> cases = {
        {"a=1&b=x%20y", "a=1&b=x y"},
        {"x=1&params2=" + b64, "a=烤&b=1"},
        {"params2=" + padded, QString()},
        {"params2=!!!!", QString()},
        {R"({"rate":"100%"})", QString()},
        {"a=%4", QString()},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(KPNetworkLogger::bodyText(c.body), c.expected);
    }
}

TEST_F(KPNetworkLoggerTest, ResponseDump) {
    KPNetworkURLRequest get;
    get.setUrlText("https://api.example.test/app/x");
    // Without a reply or an error, the dump falls back to its placeholders and leaves out the
    // error section.
    QString text = KPNetworkLogger::debugInfoWithTask(get, 0, nullptr, nullptr);
    EXPECT_TRUE(text.contains("\nHTTP URL:\n\thttps://api.example.test/app/x"));
    EXPECT_TRUE(text.contains("\n\nHTTP Header:\n\t\t\t\t\tN/A"));
    EXPECT_TRUE(text.contains("\n\nHTTP Body:\t\t\t\t\tN/A"));
    EXPECT_TRUE(text.contains("\nStatus:\t0\t("));
    EXPECT_TRUE(text.contains("Content:\n\t(null)\n"));
    EXPECT_FALSE(text.contains("Error Domain"));
    EXPECT_TRUE(text.endsWith(rule('=') + "\n"));

    KPNetworkURLRequest post;
    post.setUrlText("https://api.example.test/app/login");
    post.setValue("token", "abcdefghijklmnopqrstuvwxyz");
    post.setHttpBody("phone=13800000000&password=hunter2hunter2&mobile_code=493817");
    const QByteArray reply = R"({"code":0,"data":{"token":"zyxwvutsrqponmlkjihgfedcba"}})";
    const KPNetworkError error("网络连接失败", 401, {{KPNetworkError::DescriptionKey, "unauthorized"}});
    text = KPNetworkLogger::debugInfoWithTask(post, 401, &reply, &error);
    EXPECT_TRUE(text.contains("Error Domain:\t\t\t\t\t\t\t网络连接失败\nError Domain Code:\t\t\t\t\t\t401\n"
                              "Error Localized Description:\t\t\tunauthorized\n"
                              "Error Localized Failure Reason:\t\t\t(null)\n"));
    // What reaches the console is masked.
    const QString redacted =
        consoleOf([&] { KPNetworkLogger::logDebugInfoWithTask(post, 401, &reply, &error); });
    // Proves that the dump did reach the console; on an empty capture, the searches below would
    // all pass.
    EXPECT_TRUE(redacted.contains("Error Domain:\t\t\t\t\t\t\t网络连接失败")) << redacted.toStdString();
    // These values stand in a header, in three form fields and in the reply's JSON, so each of
    // those places has to be masked.
    for (const char* secret : {"abcdefghijklmnopqrstuvwxyz", "hunter2hunter2", "493817",
                               "zyxwvutsrqponmlkjihgfedcba", "13800000000"})
        EXPECT_FALSE(redacted.contains(secret)) << secret;
}

TEST_F(KPNetworkLoggerTest, SignatureDump) {
    // With nothing to show, the closing banner follows the opening one directly, so the whole text
    // can be compared.
    const QString text = KPNetworkLogger::signInfoWithString(QString());
    const QString head = "\n\n" + rule('*') + "\n*" + QString(23, ' ') + "签名参数" + QString(30, ' ') +
                         "*\n" + rule('*') + "\n\n";
    const QString tail = "\n\n" + rule('*') + "\n*" + QString(25, ' ') + "签名参数" + QString(28, ' ') +
                         "*\n" + rule('*') + "\n\n\n\n";
    EXPECT_EQ(text, head + tail);
}

// With the debug switch on, the dump that reaches the console names no mobile number, whatever
// key, path or message carries it.
TEST_F(KPNetworkLoggerTest, DumpsNameNoMobileNumberWhereverItStands) {
    KPNetworkURLRequest post;
    post.setUrlText("https://api.example.test/app/v1.0/users/13800000002/infos");
    // The number stands under differently named keys, once as a bare JSON number and once inside
    // JSON that is itself escaped in a string. Masking by key name or by quotes alone would miss
    // some of them.
    post.setHttpBody(R"({"new_phone":"13800000003","account":"13800000004","phoneNumber":13800000005,)"
                     R"("tel":"13800000006","params":"{\"member\":\"13800000007\"}"})");
    const QByteArray reply = R"({"code":1,"msg":"手机号13800000008已被绑定","time":1700000000000})";
    const QString redacted =
        consoleOf([&] { KPNetworkLogger::logDebugInfoWithTask(post, 200, &reply, nullptr); });
    for (const char* number : {"13800000002", "13800000003", "13800000004", "13800000005", "13800000006",
                               "13800000007", "13800000008"})
        EXPECT_FALSE(redacted.contains(number)) << number << "\n" << redacted.toStdString();
    // Only the number may go: the path around it must stay readable.
    EXPECT_TRUE(redacted.contains("/v1.0/users/")) << redacted.toStdString();
    // The first eleven of these thirteen digits look like a mobile number, so the masking must
    // leave longer runs of digits whole.
    EXPECT_TRUE(redacted.contains("1700000000000")) << redacted.toStdString();
}
