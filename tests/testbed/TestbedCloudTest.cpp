// The cloud over real HTTPS on loopback: envelope, sign-in, sessions, devices, events.
#include "TBCloudCrypto.h"
#include "TBCloudServer.h"
#include "TBTestKit.h"
#include "TestSupport.h"
#include "TestTextCheck.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zbar.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

using nlohmann::json;

namespace {

// Wall-clock milliseconds since the epoch. A steady clock would not do: the number travels
// encrypted beside a password, and the cloud judges its age.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// One reply reduced to what the tests compare. A request that got no response at all keeps status
// 0, an empty body and an empty token.
struct Answer {
    int status = 0;
    json body;
    std::string token; // the "token" response header
    // Gives -1 when there is no envelope: no response, a body that is not JSON, or an object
    // without "code". A test expecting a real code then fails with a plain mismatch instead of an
    // exception.
    int code() const { return body.is_object() && body.contains("code") ? body["code"].get<int>() : -1; }
};

// Runs a real TBCloudServer on a thread of its own and talks to it over HTTPS with a client that
// trusts only its certificate. Each test gets its own temporary folder. Within a test, stopCloud
// followed by startCloud restarts the server with other options over the same data folder, so
// accounts, sessions and bindings carry over.
class CloudFixture : public ::testing::Test {
protected:
    void SetUp() override { startCloud(); }
    void TearDown() override { stopCloud(); }

    // The assertions in here leave only this function, not the test that called it. Called from
    // SetUp, a fatal failure makes the framework skip the test body but still run TearDown, so
    // stopCloud has to cope with a half-finished start.
    void startCloud(int brokerPort = 0, long long ttlMs = 60000, const QString& ovensFile = QString()) {
        TBCloudOptions o;
        o.dataDir = m_dir.filePath(QStringLiteral("data")).toStdString();
        o.ovensFile =
            (ovensFile.isEmpty() ? KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json")
                                 : ovensFile)
                .toStdString();
        o.brokerPort = brokerPort;
        o.sessionTtlMs = ttlMs;
        o.codeResendMs = 0; // tests ask for several codes in a row
        o.qrDir = m_dir.filePath(QStringLiteral("qr")).toStdString();
        m_server = std::make_unique<TBCloudServer>();
        std::string error;
        ASSERT_TRUE(m_server->start(o, &error)) << error;
        // Must be cleared before the thread starts. A value of true left by an earlier run would
        // make stopCloud skip its wait and send the stop too early.
        m_runReturned = false;
        // run() blocks until the server is stopped. The flag is raised after it returns, so
        // stopCloud does not wait for serving to begin when run() has already given up.
        m_thread = std::thread([this] {
            m_server->run();
            m_runReturned = true;
        });
        // Made anew for each start, as the port may have changed. With verification on and only
        // this authority file, each request also proves that the certificate fits 127.0.0.1.
        m_client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_server->port());
        m_client->set_ca_cert_path(m_server->certificatePath().c_str());
        m_client->enable_server_certificate_verification(true);
        // The thread may not be serving yet, so early tries fail with status 0 and are repeated
        // until the health route answers.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return get("/testbed/health").status == 200; }));
    }

    // May be called again when nothing runs: tests stop the cloud themselves and TearDown does so
    // once more. The client goes first, then the server is told to stop, then its thread is
    // joined.
    void stopCloud() {
        m_client.reset();
        if (m_server) {
            // A stop that comes before the server's thread serves is lost, and the thread would
            // serve for ever (a start whose health check failed gets here that early).
            while (m_thread.joinable() && !m_server->isServing() && !m_runReturned)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_server->stop();
        }
        // The thread still uses m_server inside run(), so the join has to come before the reset
        // below.
        if (m_thread.joinable())
            m_thread.join();
        m_server.reset();
    }

    // Turns a response into an Answer. A body that is not JSON becomes a discarded value rather
    // than an exception, and a missing token header becomes an empty string.
    Answer finish(const httplib::Result& r) {
        Answer a;
        if (!r)
            return a;
        a.status = r->status;
        a.body = json::parse(r->body, nullptr, false);
        a.token = r->get_header_value("token");
        return a;
    }
    // Headers sent with the helpers' requests. An empty token or an empty m_lang leaves its header
    // out altogether, which is how tests ask as a signed-out user or without naming a language.
    httplib::Headers headers(const std::string& token) {
        httplib::Headers h = {{"platform", "iOS"}, {"version", "1.0.0"}};
        if (!m_lang.empty())
            h.emplace("lang", m_lang);
        if (!token.empty())
            h.emplace("token", token);
        return h;
    }
    Answer get(const std::string& path, const std::string& token = "") {
        return finish(m_client->Get(path.c_str(), headers(token)));
    }
    Answer post(const std::string& path, const json& body, const std::string& token = "") {
        return finish(m_client->Post(path.c_str(), headers(token), body.dump(), "application/json"));
    }
    Answer del(const std::string& path, const std::string& token = "") {
        return finish(m_client->Delete(path.c_str(), headers(token)));
    }
    // The form goes out as given, so the caller percent-encodes the values itself.
    Answer putForm(const std::string& path, const std::string& form, const std::string& token) {
        return finish(m_client->Put(path.c_str(), headers(token), form, "application/x-www-form-urlencoded"));
    }

    // Reads back the code the cloud "sent" to the phone, from the testbed's outbox route. Empty
    // when the answer carries no data object, so the sign-in that uses it is refused rather than
    // the helper throwing.
    std::string codeFor(const std::string& phone) {
        Answer a = get("/testbed/outbox?phone=" + phone);
        return a.body["data"].is_object() ? a.body["data"]["code"].get<std::string>() : "";
    }
    // Encrypts the password joined to a time by a comma. With "secret1" and 1700000000000 the
    // plain text is "secret1,1700000000000". The time is a parameter so that tests can make stale
    // and future logins.
    std::string encrypt(const std::string& password, long long ms) {
        return *TBCloudCrypto::encryptWithPublicKey(m_server->accountPublicKey(),
                                                    password + "," + std::to_string(ms));
    }
    // A new or returning user signed in by code from the given phone identifier.
    std::string signIn(const std::string& phone, const std::string& mobileId = "phone-A") {
        EXPECT_EQ(
            post("/app/v1.0/users/code/send-mobile-code", {{"phone", phone}, {"flag", 1}, {"third_type", 0}})
                .code(),
            0);
        // The confirm flag is true, so a second sign-in of the same phone number from another
        // mobileId takes the account over instead of being answered with 60015.
        Answer a = post("/app/v1.0/users/login-by-code", {{"phone", phone},
                                                          {"mobile_code", codeFor(phone)},
                                                          {"login_confirm_flag", true},
                                                          {"mobile_id", mobileId}});
        EXPECT_EQ(a.code(), 0) << a.body.dump();
        // The checks above do not end the test, so after a failed sign-in the returned token is
        // empty.
        return a.token;
    }

    // The app's language as each request names it; empty: no "lang" header.
    std::string m_lang = "zh_CN";
    // Outlives each stopCloud and startCloud within a test, which is what lets restart tests find
    // their data again.
    QTemporaryDir m_dir;
    std::unique_ptr<TBCloudServer> m_server;
    std::thread m_thread;
    // Written by the server's thread and read by the test's thread while that thread is still
    // running, hence atomic.
    std::atomic<bool> m_runReturned{false};
    std::unique_ptr<httplib::SSLClient> m_client;
};

// The content of a code as a camera reads it from the PNG the cloud sent (Base64).
std::string scannedCode(const std::string& base64Png) {
    const std::string png = TBCloudCrypto::base64Decode(base64Png);
    // The scanner takes one grey byte per pixel (its "Y800" format), so whatever the PNG's own
    // format is, it is converted first. Bytes that are no picture give a null image and an empty
    // result.
    const QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()))
            .convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    zbar::ImageScanner scanner;
    zbar::Image zimg(image.width(), image.height(), "Y800", image.constBits(), image.sizeInBytes());
    // scan() gives the number of symbols found. Zero or a negative error both count as nothing
    // readable.
    return scanner.scan(zimg) > 0 ? zimg.symbol_begin()->get_data() : std::string();
}

// The key and device id of one and the same oven in testbed/ovensim/ovens.json: binding with this
// key must list this id. If that file changes, both have to follow.
const std::string kOvenKey = "bk-7f3a9c41e2d84b06";
const std::string kOvenDid = "KRV8A1C2E0001";

} // namespace

// Malformed requests have to end in an envelope with a code the app can read. The health check at
// the end shows the server still answers after all of them.
TEST_F(CloudFixture, EnvelopeForErrorsWithoutCrashing) {
    // Missing session: HTTP 401 with an envelope; the app treats it as an ended session.
    Answer a = get("/app/v1.0/users/infos");
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.code(), 401);
    // Bad JSON and a body that is not an object: an error envelope, and the server stays up.
    for (const std::string body : {"{bad", "[1,2]", "\"text\""}) {
        // Sent through the client directly, because post() takes a JSON value and could not
        // produce the broken text.
        auto r = m_client->Post("/app/v1.0/users/login-by-code", body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(json::parse(r->body)["code"], 10001) << body;
    }
    // Missing fields answer their own codes.
    EXPECT_EQ(post("/app/v1.0/users/login-by-code", json::object()).code(), 60016);
    // Without a flag the request is incomplete and answers 10001. With a flag, the ten-digit
    // number fails the phone check instead and answers 60016.
    EXPECT_EQ(post("/app/v1.0/users/code/send-mobile-code", {{"phone", "13800000000"}}).code(), 10001);
    EXPECT_EQ(post("/app/v1.0/users/code/send-mobile-code", {{"phone", "2380000000"}, {"flag", 1}}).code(),
              60016);
    Answer unknown = get("/app/v1.0/nowhere");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.code(), 404);
    EXPECT_EQ(get("/testbed/health").code(), 0);
}

// Walks one account through its sessions: first sign-in, a second phone that is refused and then
// confirmed, and logout. A token that was taken over or logged out answers 231, unlike the 401 for
// a request that has none.
TEST_F(CloudFixture, CodeSignInRegistersAndTakesOverOtherPhones) {
    const std::string phone = "13800000001";
    // No code was requested for this number yet, so whatever is entered is wrong.
    EXPECT_EQ(post("/app/v1.0/users/login-by-code", {{"phone", phone}, {"mobile_code", "000000"}}).code(),
              60013);
    const std::string tokenA = signIn(phone, "phone-A");
    ASSERT_FALSE(tokenA.empty());
    Answer info = get("/app/v1.0/users/infos", tokenA);
    ASSERT_EQ(info.code(), 0);
    EXPECT_EQ(info.body["data"]["phone"], phone);
    EXPECT_TRUE(info.body["data"]["id"].is_string());
    EXPECT_TRUE(info.token.empty()) << "only sign-ins hand out a token header";

    // A second phone is told the account is in use and gets no token until it confirms; the code
    // of the first attempt still works for the confirmed repeat.
    post("/app/v1.0/users/code/send-mobile-code", {{"phone", phone}, {"flag", 1}});
    const std::string code = codeFor(phone);
    json login = {
        {"phone", phone}, {"mobile_code", code}, {"login_confirm_flag", false}, {"mobile_id", "phone-B"}};
    // The code is right, so 60015 is about the other phone's session and not about the code. The
    // refusal must not use the code up, since the same login is repeated below with only the flag
    // changed.
    Answer refused = post("/app/v1.0/users/login-by-code", login);
    EXPECT_EQ(refused.code(), 60015);
    EXPECT_TRUE(refused.token.empty());
    login["login_confirm_flag"] = true;
    Answer taken = post("/app/v1.0/users/login-by-code", login);
    EXPECT_EQ(taken.code(), 0);
    EXPECT_FALSE(taken.token.empty());
    // The first phone's session ended at the takeover, while the new token works at the same
    // moment.
    EXPECT_EQ(get("/app/v1.0/users/infos", tokenA).code(), 231);
    EXPECT_EQ(get("/app/v1.0/users/infos", taken.token).code(), 0);

    EXPECT_EQ(del("/app/v1.0/users/logout", taken.token).code(), 0);
    EXPECT_EQ(get("/app/v1.0/users/infos", taken.token).code(), 231);
}

// The service answers its texts in the language each request names, the way the real one does;
// Chinese where none or one it does not offer is named.
TEST_F(CloudFixture, AnswersItsTextsInTheLanguageOfTheRequest) {
    const std::string phone = "13800000063";
    const std::string token = signIn(phone);
    ASSERT_FALSE(token.empty());
    // The texts expected for one value of the "lang" header: a wrong code, a malformed phone
    // number, a success and an unknown path.
    struct Case {
        std::string lang, wrongCode, badPhone, ok, unknownPath;
    };
    const std::vector<Case> cases = {
        {"zh_CN", "验证码错误或已过期", "手机号格式不正确", "请求成功", "接口不存在"},
        {"", "验证码错误或已过期", "手机号格式不正确", "请求成功", "接口不存在"},
        {"fr_FR", "验证码错误或已过期", "手机号格式不正确", "请求成功", "接口不存在"},
        {"zh_TW", "驗證碼錯誤或已過期", "手機號碼格式不正確", "請求成功", "介面不存在"},
        {"en_US", "Incorrect or expired verification code", "Incorrect phone number format", "Success",
         "This service does not exist"},
        {"es_US", "Código de verificación incorrecto o caducado", "Formato de número de teléfono incorrecto",
         "Solicitud correcta", "Este servicio no existe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The helpers read m_lang for each request, so from here on the same session asks in this
        // language. The empty entry sends no header at all.
        m_lang = c.lang;
        Answer wrong = post("/app/v1.0/users/login-by-code", {{"phone", phone}, {"mobile_code", "000000"}});
        EXPECT_EQ(wrong.code(), 60013);
        EXPECT_EQ(wrong.body["msg"], c.wrongCode);
        // The code is wrong here as well, but the malformed number is reported first.
        Answer badPhone =
            post("/app/v1.0/users/login-by-code", {{"phone", "123"}, {"mobile_code", "000000"}});
        EXPECT_EQ(badPhone.code(), 60016);
        EXPECT_EQ(badPhone.body["msg"], c.badPhone);
        Answer info = get("/app/v1.0/users/infos", token);
        EXPECT_EQ(info.code(), 0);
        EXPECT_EQ(info.body["msg"], c.ok);
        Answer unknown = get("/app/v1.0/nowhere");
        EXPECT_EQ(unknown.code(), 404);
        EXPECT_EQ(unknown.body["msg"], c.unknownPath);
    }
    // A new account's first nickname is in the language it registered in.
    const std::vector<std::pair<std::string, std::string>> nicknames = {
        {"zh_CN", "用户0071"}, {"zh_TW", "使用者0072"}, {"en_US", "User 0073"}, {"es_US", "Usuario 0074"}};
    // Appended to the ten digits below, so the numbers end in 71 to 74. The nickname carries the
    // last four digits: 13800000071 registered under zh_CN becomes "用户0071".
    int last = 1;
    for (const auto& [lang, nickname] : nicknames) {
        m_lang = lang;
        const std::string fresh = signIn("1380000007" + std::to_string(last++));
        EXPECT_EQ(get("/app/v1.0/users/infos", fresh).body["data"]["nick_name"], nickname) << lang;
    }
}

// Covers sign-in by password: an account without one, setting it through the forgotten-password
// flow, and then each way a login can be refused.
TEST_F(CloudFixture, PasswordSignInChecksFreshnessAndSecret) {
    const std::string phone = "13800000002";
    // The same encrypted login is sent twice, before and after the account exists. Both answers
    // are 60011, as in both cases there is no password to compare with.
    json login = {{"phone", phone}, {"password", encrypt("secret1", nowMs())}, {"mobile_id", "phone-A"}};
    EXPECT_EQ(post("/app/v1.0/users/login-by-pwd", login).code(), 60011) << "unknown phone: use a code";
    signIn(phone);
    EXPECT_EQ(post("/app/v1.0/users/login-by-pwd", login).code(), 60011) << "no password yet";

    // Forgotten-password flow: code, verification, then the new password.
    EXPECT_EQ(
        post("/app/v1.0/users/reset-password", {{"phone", phone}, {"password", encrypt("secret1", nowMs())}})
            .code(),
        60013);
    // The code is requested and verified under flag 2. The reset after it carries no code itself,
    // so it depends on the cloud remembering that this phone was just verified; the same reset
    // without that step was refused with 60013 above.
    post("/app/v1.0/users/code/send-mobile-code", {{"phone", phone}, {"flag", 2}});
    EXPECT_EQ(post("/app/v1.0/users/code/verify-mobile-code",
                   {{"type", 0}, {"phone", phone}, {"mobile_code", codeFor(phone)}, {"flag", 2}})
                  .code(),
              0);
    const Answer reset =
        post("/app/v1.0/users/reset-password", {{"phone", phone}, {"password", encrypt("secret1", nowMs())}});
    EXPECT_EQ(reset.code(), 0);
    // The reset signs the user in: a new session's token comes back in the header.
    EXPECT_FALSE(reset.token.empty());
    EXPECT_EQ(get("/app/v1.0/users/infos", reset.token).code(), 0);

    struct Case {
        const char* name;
        std::string cipher;
        int code;
    };
    // The time inside the password is checked both ways: 600000 ms is ten minutes, too old in one
    // case and too far ahead in the other. The first case cuts the time to a whole second, so
    // 1700000012345 becomes 1700000012000, which must still count as fresh. A text without a time,
    // or one that is not encrypted, answers 60014 like a stale one.
    const Case cases[] = {
        {"fresh and right", encrypt("secret1", nowMs() / 1000 * 1000), 0},
        {"wrong password", encrypt("secret2", nowMs()), 60012},
        {"ten minutes old", encrypt("secret1", nowMs() - 600000), 60014},
        {"from the future", encrypt("secret1", nowMs() + 600000), 60014},
        {"no time", *TBCloudCrypto::encryptWithPublicKey(m_server->accountPublicKey(), "secret1"), 60014},
        {"not encrypted", "secret1", 60014},
    };
    for (const auto& c : cases) {
        // The reset above left a session open, so the login is sent as confirmed. Otherwise a
        // 60015 could hide the code the case is about.
        Answer a = post("/app/v1.0/users/login-by-pwd", {{"phone", phone},
                                                         {"password", c.cipher},
                                                         {"mobile_id", "phone-A"},
                                                         {"login_confirm_flag", true}});
        EXPECT_EQ(a.code(), c.code) << c.name;
        // A token comes back exactly when the login succeeded.
        EXPECT_EQ(a.token.empty(), c.code != 0) << c.name;
    }
}

// The alias has to be the member's own id followed by "_testbed", so member 7 may ask only for
// "7_testbed". The cases try no session, another member's id, the bare id, a registration id with
// a slash in it (a%2Fb), no registration id, and a token the cloud never issued.
TEST_F(CloudFixture, APushStreamOpensOnlyUnderItsOwnMembersAlias) {
    const std::string token = signIn("13800000031");
    const std::string member = get("/app/v1.0/users/infos", token).body["data"]["id"].get<std::string>();
    // Any id other than the member's own will do here; no such account has to exist.
    const std::string other = std::to_string(std::stoll(member) + 1000);
    struct Case {
        std::string query;
        std::string token;
        int code;
    };
    // Each is answered at once: a stream that opened would hold the request open.
    for (const Case& c : {Case{"registrationId=abc-1&alias=" + member + "_testbed", "", 401},
                          Case{"registrationId=abc-1&alias=" + other + "_testbed", token, 10001},
                          Case{"registrationId=abc-1&alias=" + member, token, 10001},
                          Case{"registrationId=a%2Fb&alias=" + member + "_testbed", token, 10001},
                          Case{"alias=" + member + "_testbed", token, 10001},
                          Case{"registrationId=abc-1&alias=" + member + "_testbed", "not-a-session", 231}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(get("/push/v1/stream?" + c.query, c.token).code(), c.code);
    }
}

TEST_F(CloudFixture, SessionsExpireAfterTheirTime) {
    stopCloud();
    // The lifetime is read when the server starts, hence the restart. 400 ms is long enough for
    // the first request to succeed and short enough to wait out.
    startCloud(0, 400);
    const std::string token = signIn("13800000003");
    EXPECT_EQ(get("/app/v1.0/users/infos", token).code(), 0);
    // An expired session has a code of its own, 1003, apart from 231 for one that was ended and
    // 401 for none at all.
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return get("/app/v1.0/users/infos", token).code() == 1003; }));
}

// A nickname full of SQL punctuation must come back letter for letter. An empty one and one with
// invalid bytes are refused, and the last profile request shows the session and its data still
// work.
TEST_F(CloudFixture, NicknameLooksLikeSqlButIsStoredAsText) {
    const std::string token = signIn("13800000004");
    const std::string nasty = "';DROP TABLE users--";
    // Percent-encoding keeps the quote and the semicolon from being read as part of the form's own
    // syntax.
    const std::string form =
        "nick_name=" + QUrl::toPercentEncoding(QString::fromStdString(nasty)).toStdString();
    Answer a = putForm("/app/v1.0/users/modify-nickname", form, token);
    EXPECT_EQ(a.code(), 0);
    EXPECT_EQ(get("/app/v1.0/users/infos", token).body["data"]["nick_name"], nasty);
    EXPECT_EQ(putForm("/app/v1.0/users/modify-nickname", "nick_name=", token).code(), 10001);
    EXPECT_EQ(putForm("/app/v1.0/users/modify-nickname", "nick_name=%FF%FEabc", token).code(), 10001)
        << "bytes that are not UTF-8 never reach the store";
    EXPECT_EQ(get("/app/v1.0/users/infos", token).code(), 0);
    // The language is named in the path as well as in the form. What counts is that the profile
    // reports it afterwards.
    EXPECT_EQ(finish(m_client->Put("/app/v1.0/users/lang/en_US", headers(token), "lang=en_US",
                                   "application/x-www-form-urlencoded"))
                  .code(),
              0);
    EXPECT_EQ(get("/app/v1.0/users/infos", token).body["data"]["lang"], "en_US");
}

TEST_F(CloudFixture, AnOvenKeyThatIsANumberBindsAsTheNumberItIs) {
    // Ovens whose codes carry their keys as JSON numbers.
    stopCloud();
    const QString ovens = m_dir.filePath(QStringLiteral("number-ovens.json"));
    QFile file(ovens);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The oven file holds the keys as strings, while the bind requests below send JSON numbers.
    // Binding works only if 42 and 0.1 are turned into exactly "42" and "0.1".
    file.write(json::array({{{"did", "KRV-N1"}, {"key", "42"}, {"product_id", 6001}},
                            {{"did", "KRV-N2"}, {"key", "0.1"}, {"product_id", 6001}}})
                   .dump()
                   .c_str());
    file.close();
    // The ovens file is the last parameter, so the broker port and session time are given their
    // usual values to reach it.
    startCloud(0, 60000, ovens);
    const std::string token = signIn("13800000041");
    const std::string bind = "/app/v1.0/users/user-bind/bind-device";
    EXPECT_EQ(post(bind, {{"key", 42}}, token).code(), 0);
    // Parsed from text, as the app would get the number from a scanned code.
    EXPECT_EQ(post(bind, json::parse(R"({"key":0.1})"), token).code(), 0);
    // Neither a truth value nor an object is a key.
    EXPECT_EQ(post(bind, {{"key", true}}, token).code(), 60104);
    EXPECT_EQ(post(bind, {{"key", {{"k", 42}}}}, token).code(), 60104);
    Answer list = get("/app/v1.0/users/user-bind/bind-device-list", token);
    // Only the two real keys made a binding, and the list keeps the order in which they were
    // bound.
    ASSERT_EQ(list.body["data"].size(), 2u);
    EXPECT_EQ(list.body["data"][0]["did"], "KRV-N1");
    EXPECT_EQ(list.body["data"][1]["did"], "KRV-N2");
}

// Follows one oven through its life with an owner and a guest: binding, the refusals, sharing by
// picture, renaming, switches, feedback and unbinding. The steps build on each other, so their
// order matters.
TEST_F(CloudFixture, BindingAndManagingAnOven) {
    const std::string owner = signIn("13800000005");
    // An unknown key and a missing one get the same answer, 60104. Binding an oven the account
    // already has is told apart below, with 20004.
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", "no-such-key"}}, owner).code(), 60104);
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", json::object(), owner).code(), 60104);
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner).code(), 0);
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner).code(), 20004);

    // The userId in the query belongs to nobody here. The list follows the token, so the owner's
    // oven must still come back.
    Answer list = get("/app/v1.0/users/user-bind/bind-device-list?userId=999", owner);
    ASSERT_EQ(list.code(), 0);
    ASSERT_EQ(list.body["data"].size(), 1u);
    const json& d = list.body["data"][0];
    EXPECT_EQ(d["did"], kOvenDid);
    EXPECT_EQ(d["custom_device_name"], "智能烤箱");
    EXPECT_EQ(d["product_id"], 6001);
    EXPECT_EQ(d["device_status"], 1);
    for (const char* k :
         {"warm_up_switch", "cook_finish_switch", "count_down_switch", "system_upgrade_switch", "bind_switch",
          "device_os_version", "device_ecu_version", "device_app_version", "product_model", "product_pic_url",
          "deviceExplain", "user_id", "bind_time"})
        EXPECT_TRUE(d[k].is_string()) << k;
    // rfind with start position 0 can match only at the very beginning, so this checks the prefix
    // without searching the rest. The port after it varies from run to run.
    EXPECT_EQ(d["deviceExplain"].get<std::string>().rfind("https://127.0.0.1:", 0), 0u);

    // Another account cannot take the oven with the code on its screen, only with a shared code.
    // The refusal names the oven as the app does in each language (a toast shows it as it stands).
    const std::string guest = signIn("13800000006", "phone-G");
    const std::vector<std::pair<std::string, std::string>> boundToOther = {
        {"zh_CN", "设备已被其他账号绑定"},
        {"zh_TW", "裝置已被其他帳號綁定"},
        {"en_US", "This oven is paired with another account"},
        {"es_US", "Este horno está vinculado a otra cuenta"}};
    for (const auto& [lang, text] : boundToOther) {
        m_lang = lang;
        Answer refused = post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, guest);
        EXPECT_EQ(refused.code(), 60105) << lang;
        EXPECT_EQ(refused.body["msg"], text) << lang;
    }
    m_lang = "zh_CN";
    // An account that is not bound to the oven cannot make a sharing code for it.
    EXPECT_EQ(get("/app/v1.0/users/user-bind/bind-qr-code?did=" + kOvenDid, guest).code(), 60101);
    Answer share = get("/app/v1.0/users/user-bind/bind-qr-code?did=" + kOvenDid, owner);
    ASSERT_EQ(share.code(), 0);
    // The picture is decoded back to its text, so the test uses what a second phone would read and
    // not some shortcut field of the answer.
    const std::string code = scannedCode(share.body["data"]["binary"].get<std::string>());
    ASSERT_FALSE(code.empty());
    const json shared = json::parse(code);
    EXPECT_EQ(shared["deviceId"], kOvenDid);
    // The same code as a camera would film the sharing page, for a second account on this machine:
    // the code sits in the scan square of the app's page (a third of the width in, a quarter of
    // it down, two thirds of it wide).
    QImage filmed(m_dir.filePath(QStringLiteral("qr/share-%1.png").arg(QString::fromStdString(kOvenDid))));
    ASSERT_FALSE(filmed.isNull());
    // For a picture 600 pixels wide the cut starts 100 from the left and 150 from the top and is
    // 400 on a side, which leaves 100 free on the right as well. All of it is measured by the
    // width, whatever the height.
    const int w = filmed.width();
    filmed = filmed.copy(w / 6, w / 4, 2 * w / 3, 2 * w / 3).convertToFormat(QImage::Format_Grayscale8);
    zbar::ImageScanner scanner;
    zbar::Image square(filmed.width(), filmed.height(), "Y800", filmed.constBits(), filmed.sizeInBytes());
    ASSERT_GT(scanner.scan(square), 0);
    // The picture in the folder and the one in the answer must carry the same content, including
    // the key, so either can be scanned.
    EXPECT_EQ(json::parse(square.symbol_begin()->get_data()), shared);
    // The key from the sharing code binds the oven for the guest although the owner still has it,
    // which the oven's own key could not do above.
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", shared["key"]}}, guest).code(), 0);

    // Rename, switches, information, feedback: each checks the oven belongs to the caller.
    EXPECT_EQ(
        post("/app/v1.0/users/user-bind/name", {{"did", kOvenDid}, {"custom_device_name", "厨房"}}, owner)
            .code(),
        0);
    EXPECT_EQ(
        post("/app/v1.0/users/user-bind/name", {{"did", "KRV-OTHER"}, {"custom_device_name", "x"}}, owner)
            .code(),
        60101);
    EXPECT_EQ(putForm("/app/v1.0/users/user-bind/update-switch",
                      "switchType=warm_up_switch&value=0&product_id=0", owner)
                  .code(),
              0);
    // A switchType that is not one of the switches is refused instead of being taken as the name
    // of something to write.
    EXPECT_EQ(putForm("/app/v1.0/users/user-bind/update-switch", "switchType=name&value=0", owner).code(),
              10001);
    // Reads back the rename and the switch set above. The switch comes as the string "0", not as a
    // number.
    Answer info =
        get("/app/v1.0/users/user-bind/device-infos?did=" + kOvenDid + "&value=0&product_id=0", owner);
    ASSERT_EQ(info.code(), 0);
    EXPECT_EQ(info.body["data"]["custom_device_name"], "厨房");
    EXPECT_EQ(info.body["data"]["warm_up_switch"], "0");
    EXPECT_EQ(info.body["data"]["device_app_version"], "3.1.0");
    EXPECT_EQ(post("/app/v1.0/users/feedback", {{"feedback_content", "很好用"}, {"product_id", 6001}}, owner)
                  .code(),
              0);
    EXPECT_EQ(post("/app/v1.0/users/feedback", {{"feedback_content", ""}}, owner).code(), 10001);

    EXPECT_EQ(del("/app/v1.0/users/user-bind/unbind?did=" + kOvenDid + "&value=0&product_id=0", owner).code(),
              0);
    // The oven no longer belongs to the caller, so a second unbind is refused like a stranger's.
    EXPECT_EQ(del("/app/v1.0/users/user-bind/unbind?did=" + kOvenDid, owner).code(), 60101);
    EXPECT_TRUE(get("/app/v1.0/users/user-bind/bind-device-list", owner).body["data"].empty());
}

// The folder of sharing codes holds what lets another account into an oven: it is the user's
// alone, made so whatever the process's umask, and closed again where an earlier run left it open.
TEST_F(CloudFixture, TheFolderOfSharingCodesIsPrivate) {
    // Sets the process's umask for the test and puts the old one back even when an assertion
    // leaves early. Under 022 a folder made without explicit permissions is open to others for
    // reading, so the test would notice; under a strict umask it would pass without proving
    // anything.
    struct Umask {
        mode_t saved = ::umask(022);
        ~Umask() { ::umask(saved); }
    } umask022;
    const QString qr = m_dir.filePath(QStringLiteral("qr"));
    const QFileDevice::Permissions anyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Two rounds: in the first the folder does not exist when the cloud starts, in the second it
    // exists with permissions that are too wide.
    for (const bool leftOpen : {false, true}) {
        SCOPED_TRACE(leftOpen ? "left open by an earlier run" : "made anew");
        stopCloud();
        // The cloud has to be stopped first, since it sees to the folder when it starts.
        ASSERT_TRUE(QDir(qr).removeRecursively());
        if (leftOpen) {
            ASSERT_TRUE(QDir().mkpath(qr));
            // Qt keeps one hex digit each for owner, user, group and others. 0x7755 therefore
            // gives full rights to the owner and read and enter rights to everyone else, like mode
            // 0755.
            ASSERT_TRUE(QFile::setPermissions(qr, QFileDevice::Permissions(0x7755)));
        }
        startCloud();
        const std::string owner = signIn("13800000035");
        // Not checked, because the data folder survives the restart: in the second round the oven
        // is already bound and this answers 20004. Either way the account has the oven, which the
        // next request needs.
        post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner);
        ASSERT_EQ(get("/app/v1.0/users/user-bind/bind-qr-code?did=" + kOvenDid, owner).code(), 0);
        const QString picture = qr + QStringLiteral("/share-%1.png").arg(QString::fromStdString(kOvenDid));
        ASSERT_TRUE(QFileInfo::exists(picture));
        // Any single right for the group or for others makes the masked value nonzero and fails
        // the check.
        EXPECT_FALSE(QFile::permissions(qr) & anyoneElse) << std::hex << int(QFile::permissions(qr));
        EXPECT_TRUE(QFileInfo(qr).isDir());
    }
    // A link in the folder's place is refused rather than followed.
    stopCloud();
    ASSERT_TRUE(QDir(qr).removeRecursively());
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(QFile::link(elsewhere, qr));
    // Options are filled by hand here because startCloud asserts that the start succeeds, and this
    // one has to fail.
    TBCloudOptions o;
    o.dataDir = m_dir.filePath(QStringLiteral("data")).toStdString();
    o.ovensFile = (KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json")).toStdString();
    o.qrDir = qr.toStdString();
    TBCloudServer refused;
    std::string error;
    EXPECT_FALSE(refused.start(o, &error));
    // The message has to name the folder, so that whoever runs the cloud knows what to clear away.
    EXPECT_NE(error.find(o.qrDir), std::string::npos) << error;
    // The link's target keeps its wide permissions, which shows that nothing was changed through
    // the link.
    EXPECT_EQ(QFile::permissions(elsewhere), QFileDevice::Permissions(0x7755));
    // Removes the link itself and not the folder it points to. With it gone, the same paths must
    // start normally again.
    ASSERT_TRUE(QFile::remove(qr));
    startCloud();
}

// Unbinding ends the oven's open sharing codes: a code made before an account left lets no one
// in afterwards, and neither does one made by an account still bound.
TEST_F(CloudFixture, UnbindingEndsTheOvensOpenSharingCodes) {
    const std::string owner = signIn("13800000036");
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner).code(), 0);
    // Asks for a new sharing code as the given account and returns the key inside it, or null when
    // the picture holds no readable code. Callers check for null first, so that a refused bind
    // cannot come merely from an unreadable code.
    const auto shareKey = [&](const std::string& token) {
        Answer share = get("/app/v1.0/users/user-bind/bind-qr-code?did=" + kOvenDid, token);
        EXPECT_EQ(share.code(), 0);
        const json shared =
            json::parse(scannedCode(share.body["data"]["binary"].get<std::string>()), nullptr, false);
        return shared.is_object() && shared.contains("key") ? shared["key"] : json();
    };
    const json ownersCode = shareKey(owner);
    ASSERT_FALSE(ownersCode.is_null());
    const std::string member = signIn("13800000037", "phone-M");
    // Uses a second code from the owner, so ownersCode is still unused when the owner unbinds. A
    // code that had already been used would be refused anyway and prove nothing.
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", shareKey(owner)}}, member).code(), 0);
    const json membersCode = shareKey(member);
    ASSERT_FALSE(membersCode.is_null());

    // Only the owner leaves; the member stays bound. Both open codes must end here, the owner's
    // and the member's.
    ASSERT_EQ(del("/app/v1.0/users/user-bind/unbind?did=" + kOvenDid, owner).code(), 0);
    const std::string guest = signIn("13800000038", "phone-G");
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", ownersCode}}, guest).code(), 60104);
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", membersCode}}, guest).code(), 60104);
    EXPECT_TRUE(get("/app/v1.0/users/user-bind/bind-device-list", guest).body["data"].empty());

    // The account still bound shares afresh, and that code binds.
    const json fresh = shareKey(member);
    ASSERT_FALSE(fresh.is_null());
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", fresh}}, guest).code(), 0);
    EXPECT_EQ(get("/app/v1.0/users/user-bind/bind-device-list", guest).body["data"].size(), 1u);
}

// A sharing code lets one more account in, and is then gone from the cloud.
TEST_F(CloudFixture, ASharingCodeBindsOnceAndIsThenGone) {
    const std::string owner = signIn("13800000031");
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner).code(), 0);
    Answer share = get("/app/v1.0/users/user-bind/bind-qr-code?did=" + kOvenDid, owner);
    ASSERT_EQ(share.code(), 0);
    const json shared =
        json::parse(scannedCode(share.body["data"]["binary"].get<std::string>()), nullptr, false);
    ASSERT_TRUE(shared.is_object() && shared.contains("key"));

    const std::string first = signIn("13800000032", "phone-F");
    const std::string second = signIn("13800000033", "phone-S");
    // The first account uses the key up. For the second it is then as unknown as a key that never
    // existed, with the same 60104.
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", shared["key"]}}, first).code(), 0);
    EXPECT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", shared["key"]}}, second).code(), 60104);
    EXPECT_TRUE(get("/app/v1.0/users/user-bind/bind-device-list", second).body["data"].empty());
    ASSERT_EQ(get("/app/v1.0/users/user-bind/bind-device-list", first).body["data"].size(), 1u);

    // The database is opened directly below, so the server that owns it is shut down first.
    stopCloud();
    TBCloudStore store;
    std::string error;
    ASSERT_TRUE(store.open(m_dir.filePath(QStringLiteral("data/cloud.sqlite")).toStdString(), &error))
        << error;
    // The used code must be deleted from its table, not just marked as used.
    EXPECT_EQ(store.queryOne("SELECT COUNT(*) AS n FROM share_keys")["n"], 0);
}

TEST_F(CloudFixture, OutsideAccountsSignInOnceLinkedToAPhone) {
    // The same outside account is used throughout the first half: unknown at first (60009), then
    // linked to a phone number, then enough to sign in by itself.
    json third = {{"third_type", 0}, {"third_code", "wx-open-1"}, {"flag", 0}, {"mobile_id", "phone-A"}};
    EXPECT_EQ(post("/app/v1.0/users/third/login-by-third", third).code(), 60009);
    const std::string phone = "13800000007";
    post("/app/v1.0/users/code/send-mobile-code", {{"phone", phone}, {"flag", 4}, {"third_type", 0}});
    // Linking sends the outside account's fields together with the phone number and the code sent
    // to it, and signs in at once, so a token is expected.
    json bind = third;
    bind["phone"] = phone;
    bind["mobile_code"] = codeFor(phone);
    Answer linked = post("/app/v1.0/users/third/login-by-third/bind-phone", bind);
    EXPECT_EQ(linked.code(), 0);
    EXPECT_FALSE(linked.token.empty());
    Answer again = post("/app/v1.0/users/third/login-by-third", third);
    EXPECT_EQ(again.code(), 0);
    EXPECT_FALSE(again.token.empty());
    // A WeChat code names its account before its one-time part: a later code of the same account
    // signs in, and another account cannot have a code sent to the number already linked.
    json later = third;
    // Everything before the dot names the account: "wx-open-1.f00d" still means wx-open-1, while
    // "wx-open-2.beef" below is someone else. Comparing whole codes would make the linked account
    // unknown at its next sign-in.
    later["third_code"] = "wx-open-1.f00d";
    EXPECT_EQ(post("/app/v1.0/users/third/login-by-third", later).code(), 0);
    EXPECT_EQ(post("/app/v1.0/users/code/send-mobile-code",
                   {{"phone", phone}, {"flag", 4}, {"third_type", 0}, {"third_code", "wx-open-2.beef"}})
                  .code(),
              60004);

    const std::string other = signIn("13800000008", "phone-O");
    // The outside account already belongs to the first user, so a second one cannot attach it.
    EXPECT_EQ(
        post("/app/v1.0/users/third/bind-third", {{"third_type", 0}, {"third_code", "wx-open-1"}}, other)
            .code(),
        60008);
    // Another kind of account that nobody has linked is accepted. The listing after it must show
    // just this one, so the refused attempt left no trace.
    EXPECT_EQ(
        post("/app/v1.0/users/third/bind-third", {{"third_type", 1}, {"third_code", "qq-open-9"}}, other)
            .code(),
        0);
    Answer infos = get("/app/v1.0/users/third/bind-infos", other);
    ASSERT_EQ(infos.body["data"].size(), 1u);
    EXPECT_EQ(infos.body["data"][0]["third_type"], 1);
    EXPECT_EQ(del("/app/v1.0/users/third/unbind-third?third_type=1", other).code(), 0);
    EXPECT_TRUE(get("/app/v1.0/users/third/bind-infos", other).body["data"].empty());
}

TEST_F(CloudFixture, ChangingThePhoneHandsOverANewToken) {
    const std::string token = signIn("13800000009");
    // Makes the second number an existing account, so that it is taken when the first user asks
    // for it.
    signIn("13800000010", "phone-X");
    EXPECT_EQ(post("/app/v1.0/users/code/send-mobile-code", {{"phone", "13800000010"}, {"flag", 5}}).code(),
              60003);
    // The code "1" is wrong too, but the answer is about the number being taken. The modify
    // request checks this itself and does not rely on the earlier refusal to send a code.
    EXPECT_EQ(post("/app/v1.0/users/modify-phone",
                   {{"type", "5"}, {"phone", "13800000010"}, {"mobile_code", "1"}}, token)
                  .code(),
              60003);
    EXPECT_EQ(post("/app/v1.0/users/code/send-mobile-code", {{"phone", "13800000011"}, {"flag", 5}}).code(),
              0);
    Answer a =
        post("/app/v1.0/users/modify-phone",
             {{"type", "5"}, {"phone", "13800000011"}, {"mobile_code", codeFor("13800000011")}}, token);
    ASSERT_EQ(a.code(), 0);
    // The new token comes as the plain data string here, not in the response header as with a
    // sign-in.
    const std::string fresh = a.body["data"].get<std::string>();
    // Changing the number ends the old session, so an app that kept the old token would find
    // itself signed out.
    EXPECT_EQ(get("/app/v1.0/users/infos", token).code(), 231);
    EXPECT_EQ(get("/app/v1.0/users/infos", fresh).body["data"]["phone"], "13800000011");
}

TEST_F(CloudFixture, BrokerConfigurationAndVersionCheck) {
    Answer config = get("/app/v1.0/sys/config/infos?type=APP");
    ASSERT_EQ(config.code(), 0);
    ASSERT_EQ(config.body["data"].size(), 1u);
    EXPECT_EQ(config.body["data"][0]["type"], "APP");
    // param_value is a string that holds JSON of its own, so it is parsed a second time. The port
    // inside is a string as well.
    const json broker = json::parse(config.body["data"][0]["param_value"].get<std::string>());
    EXPECT_EQ(broker["host"], "127.0.0.1");
    EXPECT_TRUE(broker["port"].is_string());

    json check = {{"current_type", 1}, {"current_version", "1.0.0"}};
    // Here code 1 means there is nothing to update to, and 0 comes with an offer.
    EXPECT_EQ(post("/app/v1.0/apps/upgrade-detect", check).code(), 1) << "no update by default";
    // A testbed route puts an offer in place, so the same check can be asked again and get the
    // other answer.
    post("/testbed/upgrade",
         {{"upgrade_mode", 0}, {"upgrade_prompt", ""}, {"url", "https://example.invalid/app"}});
    Answer offered = post("/app/v1.0/apps/upgrade-detect", check);
    EXPECT_EQ(offered.code(), 0);
    EXPECT_EQ(offered.body["data"]["upgrade_mode"], 0);
}

TEST_F(CloudFixture, DataAndKeysSurviveARestart) {
    const std::string token = signIn("13800000012");
    const std::string key = m_server->accountPublicKey();
    EXPECT_EQ(key.size(), 392u);
    // The restart keeps m_dir, so the second server finds the first one's files. A new key would
    // make passwords encrypted with the old one unreadable, and lost sessions would sign everybody
    // out.
    stopCloud();
    startCloud();
    EXPECT_EQ(m_server->accountPublicKey(), key);
    EXPECT_EQ(get("/app/v1.0/users/infos", token).code(), 0);
}

namespace {

// A self-signed certificate with the given constraints and names, valid from notBefore seconds
// from now.
X509* makeOldCertificate(EVP_PKEY* key, const char* constraints, const char* names, long notBefore) {
    X509* cert = X509_new();
    // Version numbers are stored counting from zero, so 2 means version 3, the one that may carry
    // the extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Counted in seconds from now: -3600 makes it valid since an hour ago, a positive value only
    // later. The end is 365 days from now in either case.
    X509_gmtime_adj(X509_getm_notBefore(cert), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    // The common name is localhost whatever the names argument says, so a certificate for another
    // host differs only in its alternative names. Code that looked at the common name alone would
    // be fooled.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer and subject are the same, as a self-signed certificate needs.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const auto& [name, value] :
         {std::pair{"basicConstraints", constraints}, {"subjectAltName", names}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, name, value);
        // Adds a copy at the end of the list, so the extension made here still has to be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers everything set above and therefore comes last. The caller owns the
    // returned certificate.
    X509_sign(cert, key, EVP_sha256());
    return cert;
}

// Such a certificate and its key, as a data folder of an older testbed holds them, or as someone
// left them there: with an authority of another key after it, when asked.
void writeOldCertificate(const QString& dir, const char* constraints, const char* names,
                         long notBefore = -3600, bool authorityAfter = false) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = makeOldCertificate(key, constraints, names, notBefore);
    // Certificate and key go into the two file names that ensureServerCertificate looks for in its
    // folder.
    FILE* f = std::fopen((dir + "/cert.pem").toLocal8Bit().constData(), "wb");
    PEM_write_X509(f, cert);
    if (authorityAfter) {
        // The authority gets a key of its own that is thrown away afterwards. It has nothing to do
        // with the server's key; all that matters is that the file holds a second certificate.
        EVP_PKEY* authorityKey = EVP_RSA_gen(2048);
        X509* authority =
            makeOldCertificate(authorityKey, "critical,CA:TRUE", "DNS:localhost,IP:127.0.0.1", -3600);
        PEM_write_X509(f, authority);
        X509_free(authority);
        EVP_PKEY_free(authorityKey);
    }
    std::fclose(f);
    f = std::fopen((dir + "/key.pem").toLocal8Bit().constData(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Gives the whole file, or nothing when it cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A data folder from before the cloud's certificate was a leaf keeps working: a certificate that
// is an authority, lacks the server's names or is not valid yet, or a file that holds more than
// the one certificate, is made anew as the server's own leaf; a sound one is kept as it is, so an
// app that trusts it keeps trusting it.
TEST(CloudCertificate, AnythingButTheServersOneSoundLeafIsReplaced) {
    // One certificate to find in the folder. The constraints and names are in OpenSSL's
    // configuration syntax, notBefore is in seconds from now, and kept tells whether the file must
    // stay byte for byte the same.
    struct Case {
        const char* what;
        const char* constraints;
        const char* names;
        long notBefore;
        bool authorityAfter;
        bool kept;
    };
    const char* const both = "DNS:localhost,IP:127.0.0.1";
    // Each case but the last breaks a single condition and is otherwise sound, so a failure points
    // at the check that is missing. 3600L * 24 puts the start of validity a day ahead.
    const Case cases[] = {
        {"an authority", "critical,CA:TRUE", both, -3600, false, false},
        {"another host's leaf", "critical,CA:FALSE", "DNS:example.test", -3600, false, false},
        {"a leaf without the address", "critical,CA:FALSE", "DNS:localhost", -3600, false, false},
        {"the server's leaf with an authority after it", "critical,CA:FALSE", both, -3600, true, false},
        {"the server's leaf, not valid yet", "critical,CA:FALSE", both, 3600L * 24, false, false},
        {"the server's leaf", "critical,CA:FALSE", both, -3600, false, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        writeOldCertificate(dir.path(), c.constraints, c.names, c.notBefore, c.authorityAfter);
        const QByteArray before = fileBytes(dir.filePath(QStringLiteral("cert.pem")));
        std::string error;
        ASSERT_TRUE(TBCloudCrypto::ensureServerCertificate(dir.path().toStdString(), &error)) << error;
        const QByteArray after = fileBytes(dir.filePath(QStringLiteral("cert.pem")));
        // Compared as bytes, since an app that pinned the old certificate would stop trusting even
        // an equivalent new one.
        EXPECT_EQ(after == before, c.kept) << c.what;

        // Whatever was there, the folder now holds one certificate, valid now: a leaf for both
        // names, of the key beside it.
        EXPECT_EQ(after.count("-----BEGIN "), 1) << c.what;
        // The buffer is read in place without a copy, so after has to stay alive until the BIO is
        // freed.
        BIO* bio = BIO_new_mem_buf(after.constData(), int(after.size()));
        X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        ASSERT_NE(cert, nullptr) << c.what;
        FILE* f = std::fopen(dir.filePath(QStringLiteral("key.pem")).toLocal8Bit().constData(), "rb");
        ASSERT_NE(f, nullptr) << c.what;
        EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
        std::fclose(f);
        // Zero means the certificate cannot act as an authority.
        EXPECT_EQ(X509_check_ca(cert), 0) << c.what;
        // The flag keeps the common name out of the check, so localhost has to be among the
        // alternative names.
        EXPECT_EQ(X509_check_host(cert, "localhost", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr), 1)
            << c.what;
        EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1) << c.what;
        // A key that could not be read counts as a failed match instead of being passed on as
        // null.
        EXPECT_EQ(key ? X509_check_private_key(cert, key) : 0, 1) << c.what;
        // A negative result means the start of validity lies in the past.
        EXPECT_LT(X509_cmp_current_time(X509_get0_notBefore(cert)), 0) << c.what;
        EVP_PKEY_free(key);
        X509_free(cert);
    }
}

TEST_F(CloudFixture, EventsReachTheBrokerForUnbindAndTakeOver) {
    TBTestKit::Broker broker;
    ASSERT_TRUE(broker.start());
    // The broker's port is taken only at a start, so the cloud that SetUp started without one is
    // replaced.
    stopCloud();
    startCloud(broker.port());
    TBTestKit::Client listener;
    ASSERT_TRUE(listener.connect(broker.port()));
    // Both subscriptions are in place before anything happens, so no event can slip by.
    listener.subscribe("$krv/iot/#");
    listener.subscribe("$krv/testbed/+/users");

    const std::string token = signIn("13800000013", "phone-A");
    const std::string uid = get("/app/v1.0/users/infos", token).body["data"]["id"];
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, token).code(), 0);
    // Binding makes the cloud publish the oven's accounts, as a JSON array of id strings. With one
    // account bound it must hold just this member.
    auto users =
        listener.waitFor([](const auto& m) { return m.topic == "$krv/testbed/" + kOvenDid + "/users"; });
    ASSERT_TRUE(users);
    EXPECT_EQ(users->json(), json::array({uid}));

    // For a member with id 7 this is "$krv/iot/7/KRV8A1C2E0001/biz/event", a topic of its own for
    // each pair of member and oven.
    const std::string eventTopic = "$krv/iot/" + uid + "/" + kOvenDid + "/biz/event";
    // The same account signs in from another phone. The event names phone-A, the one being
    // replaced, so that phone can tell the message is meant for it.
    const std::string tokenB = signIn("13800000013", "phone-B");
    auto login = listener.waitFor([&](const auto& m) { return m.topic == eventTopic; });
    ASSERT_TRUE(login);
    EXPECT_EQ(login->json()["eventType"], "loginType");
    EXPECT_EQ(login->json()["body"]["mobile_id"], "phone-A");

    // The unbind event comes on the same topic as the login event. Without clearing, the wait
    // below would find the old one at once.
    listener.clear();
    ASSERT_EQ(del("/app/v1.0/users/user-bind/unbind?did=" + kOvenDid, tokenB).code(), 0);
    auto unbind = listener.waitFor([&](const auto& m) { return m.topic == eventTopic; });
    ASSERT_TRUE(unbind);
    EXPECT_EQ(unbind->json()["eventType"], "bindType");
    EXPECT_EQ(unbind->json()["body"], json({{"bind", false}}));
    // The last account is gone, so the oven's list of users is published as empty.
    EXPECT_TRUE(listener.waitFor(
        [](const auto& m) { return m.topic.find("/users") != std::string::npos && m.payload == "[]"; }));
}

// The upload carries a file name full of parent folders. The name in the returned address must owe
// nothing to it, and the bytes served there must be the ones sent.
TEST_F(CloudFixture, ProfilePictureIsStoredUnderItsOwnNameAndServedBack) {
    const std::string token = signIn("13800000014");
    // Starts with the bytes that open a JPEG file, while the part below claims to be a PNG. The
    // content is otherwise plain text, so acceptance cannot depend on decoding a picture.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 not really a picture";
    httplib::MultipartFormDataItems parts = {{"file", jpeg, "../../etc/passwd", "image/png"}};
    Answer a = finish(m_client->Post("/app/v1.0/users/modify-photo", {{"token", token}}, parts));
    ASSERT_EQ(a.code(), 0) << a.body.dump();
    const std::string url = a.body["data"];
    EXPECT_EQ(get("/app/v1.0/users/infos", token).body["data"]["photo"], url);
    // Cuts the scheme, host and port off the full address, since the client is already tied to the
    // server and takes only a path.
    const std::string path = url.substr(url.find("/app/"));
    EXPECT_EQ(path.find(".."), std::string::npos);
    // Asked without a token: the picture's address works by itself.
    auto r = m_client->Get(path.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, jpeg);
    // The same picture under the part name "photo" is refused, as the service looks for "file".
    EXPECT_EQ(finish(m_client->Post("/app/v1.0/users/modify-photo", {{"token", token}},
                                    httplib::MultipartFormDataItems{{"photo", jpeg, "a.png", "image/png"}}))
                  .code(),
              10001);
}

// The app's own HTTP stack (Qt Network) accepts the cloud when it trusts just this certificate.
TEST_F(CloudFixture, QtNetworkTrustsThePinnedCertificate) {
    QFile pem(QString::fromStdString(m_server->certificatePath()));
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list of authorities, so the system's own cannot help the connection
    // succeed.
    ssl.setCaCertificates(QSslCertificate::fromData(pem.readAll(), QSsl::Pem));
    QNetworkAccessManager manager;
    // The address and the host name are checked separately, because each has its own entry in the
    // certificate.
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        QNetworkRequest request(QUrl(QStringLiteral("https://%1:%2/app/v1.0/sys/config/infos?type=APP")
                                         .arg(host)
                                         .arg(m_server->port())));
        request.setSslConfiguration(ssl);
        QNetworkReply* reply = manager.get(request);
        // Waiting this way keeps the event loop turning, without which the reply would never
        // finish.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return reply->isFinished(); })) << host.toStdString();
        EXPECT_EQ(reply->error(), QNetworkReply::NoError)
            << host.toStdString() << reply->errorString().toStdString();
        reply->deleteLater();
    }
}

// The book is the same for every account, but favourites belong to an oven and show only to
// accounts bound to it.
TEST_F(CloudFixture, RecipeBookPagesSearchesAndKeepsFavouritesPerOven) {
    EXPECT_EQ(get("/app/v1.0/scene/app/recipes").status, 401);
    const std::string owner = signIn("13800000091");
    const std::string stranger = signIn("13800000092");
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner).code(), 0);

    // Twelve recipes at ten a page leave two for page 2. The ids run on from 10001, so the first
    // one there is 10011, while total still counts all twelve.
    Answer page = get("/app/v1.0/scene/app/recipes?pageNo=2&pageSize=10&did=" + kOvenDid, owner);
    ASSERT_EQ(page.code(), 0);
    EXPECT_EQ(page.body["total"], 12);
    ASSERT_EQ(page.body["data"].size(), 2u);
    const json item = page.body["data"][0];
    EXPECT_EQ(item["id"], "10011");
    EXPECT_TRUE(item["app_pic_url"].get<std::string>().rfind("https://127.0.0.1:", 0) == 0);
    EXPECT_EQ(item["favorite"], false);
    // The percent-encoded query is 牛排, which just one recipe has in its name.
    Answer found =
        get("/app/v1.0/scene/app/recipes?pageNo=1&pageSize=10&recipeName=%E7%89%9B%E6%8E%92", owner);
    ASSERT_EQ(found.body["data"].size(), 1u);
    EXPECT_EQ(found.body["data"][0]["name"], "香煎牛排");

    // The favourites service reads a form body under a JSON content type and answers 200.
    auto form = [&](const std::string& path, const std::string& body, const std::string& token) {
        return finish(m_client->Post(path.c_str(), headers(token), body, "application/json"));
    };
    EXPECT_EQ(form("/app/cloudcookbook/insertdevicefavoritelist", "cookId=10002&deviceId=" + kOvenDid, owner)
                  .code(),
              200);
    // The stranger is not bound to this oven and may not change its favourites.
    EXPECT_EQ(
        form("/app/cloudcookbook/insertdevicefavoritelist", "cookId=10002&deviceId=" + kOvenDid, stranger)
            .code(),
        60101);
    // The second recipe of the first page is 10002, the one just marked. The stranger names the
    // same oven below and still sees it unmarked.
    EXPECT_EQ(get("/app/v1.0/scene/app/recipes?pageNo=1&pageSize=2&did=" + kOvenDid, owner)
                  .body["data"][1]["favorite"],
              true);
    EXPECT_EQ(get("/app/v1.0/scene/app/recipes?pageNo=1&pageSize=2&did=" + kOvenDid, stranger)
                  .body["data"][1]["favorite"],
              false);
    Answer detail = get("/app/v1.0/scene/app/recipes/10002/infos", owner);
    ASSERT_EQ(detail.code(), 0);
    // The recipe's own page gives the mark as the string "1" or "0", where the list uses true and
    // false.
    EXPECT_EQ(detail.body["data"]["favorite"], "1");
    EXPECT_TRUE(detail.body["data"]["control_steps"][0]["control_step"].is_string());
    // The ids decode to ["10002"], a JSON array inside a form field. The text "oops" below is no
    // such array and answers 10001.
    EXPECT_EQ(form("/app/cloudcookbook/deletedevicefavoritelist",
                   "cookIds=%5B%2210002%22%5D&deviceId=" + kOvenDid, owner)
                  .code(),
              200);
    EXPECT_EQ(get("/app/v1.0/scene/app/recipes/10002/infos", owner).body["data"]["favorite"], "0");
    EXPECT_EQ(form("/app/cloudcookbook/deletedevicefavoritelist", "cookIds=oops&deviceId=" + kOvenDid, owner)
                  .code(),
              10001);
    EXPECT_EQ(get("/app/v1.0/scene/app/recipes/99999/infos", owner).code(), 10001);
}

namespace {

// Every text inside a document, with where it sits.
void collectTexts(const json& value, const std::string& path,
                  std::vector<std::pair<std::string, std::string>>* out) {
    // Walks objects and arrays to any depth and skips numbers, truth values and nulls. The path
    // grows on the way down, as in "10001.setings[0].paramName", so a failed check can say where
    // the text sits.
    if (value.is_string())
        out->push_back({path, value.get<std::string>()});
    else if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it)
            collectTexts(it.value(), path + "." + it.key(), out);
    else if (value.is_array())
        for (size_t i = 0; i < value.size(); ++i)
            collectTexts(value[i], path + "[" + std::to_string(i) + "]", out);
}

// Whether a UTF-8 text holds a Chinese character (the CJK ideographs and their punctuation).
bool hasChinese(const std::string& text) {
    const QString s = QString::fromStdString(text);
    // Looks at UTF-16 units, so rare ideographs beyond the basic plane are not noticed. The last
    // range takes in full-width forms such as the comma "，" (U+FF0C), which would betray a text
    // left half translated.
    for (const QChar ch : s)
        if ((ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF) ||
            (ch.unicode() >= 0x3000 && ch.unicode() <= 0x303F) ||
            (ch.unicode() >= 0xFF00 && ch.unicode() <= 0xFFEF))
            return true;
    return false;
}

} // namespace

// The seeded messages and the recipe book come in the language each request names, as the
// answers' texts do; the book's card and its page give a recipe the same cooking time.
TEST_F(CloudFixture, ServesItsMessagesAndRecipesInTheLanguageOfTheRequest) {
    const std::string token = signIn("13800000095");
    ASSERT_FALSE(token.empty());
    // The expected texts for one "lang" header. served is the language that really answers, which
    // differs from the request for fr_FR, where Chinese steps in.
    struct Case {
        std::string lang, served, alert, content, wingsName, weightTitle, steakUnit, steakStep, food, tool;
    };
    const std::vector<Case> cases = {
        {"zh_CN", "zh_CN", "预热完成", "您的烤箱已预热完成，请放入食材开始烹饪。", "蜜汁烤鸡翅", "食材重量",
         "成熟", "插入食物探针。", "鸡翅中", "烤盘"},
        {"fr_FR", "zh_CN", "预热完成", "您的烤箱已预热完成，请放入食材开始烹饪。", "蜜汁烤鸡翅", "食材重量",
         "成熟", "插入食物探针。", "鸡翅中", "烤盘"},
        {"zh_TW", "zh_TW", "預熱完成", "您的烤箱已預熱完成，請放入食材開始烹飪。", "蜜汁烤雞翅", "食材重量",
         "分熟", "插入食物探針。", "雞翅中", "烤盤"},
        {"en_US", "en_US", "Preheating complete",
         "Your oven has finished preheating. Put the food in to start cooking.", "Honey Glazed Chicken Wings",
         "Food weight", "/10", "Insert the food probe.", "Chicken wing flats", "Baking tray"},
        {"es_US", "es_US", "Precalentamiento completado",
         "Su horno terminó de precalentar. Coloque los alimentos para empezar a cocinar.",
         "Alitas de pollo glaseadas con miel", "Peso de los alimentos", "/10",
         "Inserte la sonda de alimentos.", "Alitas de pollo", "Bandeja para hornear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        m_lang = c.lang;
        // Gathers all the texts of this round with their places, for the checks of the language at
        // the end of the loop.
        std::vector<std::pair<std::string, std::string>> texts;

        // A page of 50 holds all 23 messages, so total and the number of items must agree. The
        // newest comes first.
        Answer box = get("/app/v1.0/messages/query?pageNo=1&pageSize=50", token);
        ASSERT_EQ(box.code(), 0) << box.body.dump();
        ASSERT_EQ(box.body["total"], 23);
        ASSERT_EQ(box.body["data"].size(), 23u);
        const json newest = box.body["data"][0];
        EXPECT_EQ(newest["alert"], c.alert);
        EXPECT_EQ(newest["content"], c.content);
        for (const json& m : box.body["data"]) {
            EXPECT_EQ(m["lang"], c.served);
            for (const char* k : {"alert", "title", "content"})
                collectTexts(m[k], std::string("message ") + m["id"].dump() + "." + k, &texts);
        }

        Answer list = get("/app/v1.0/scene/app/recipes?pageNo=1&pageSize=20", token);
        ASSERT_EQ(list.code(), 0);
        ASSERT_EQ(list.body["data"].size(), 12u);
        EXPECT_EQ(list.body["data"][0]["name"], c.wingsName);
        // Opens the page of each recipe on the list, so card and page are compared for all twelve
        // and not just for a sample.
        for (const json& card : list.body["data"]) {
            const std::string id = card["id"];
            SCOPED_TRACE(id);
            Answer detail = get("/app/v1.0/scene/app/recipes/" + id + "/infos", token);
            ASSERT_EQ(detail.code(), 0);
            const json& d = detail.body["data"];
            EXPECT_EQ(d["name"], card["name"]);
            EXPECT_EQ(d["lang"], c.served);
            // The card's cooking time is the page's before a pick, and the first programme's.
            EXPECT_EQ(card["total_time"], d["cook_time"]);
            // The programme is a string holding a JSON array and has to be parsed again. Its
            // cookTime is a number while the page's cook_time is a string, hence the conversion
            // before comparing.
            const json first = json::parse(d["control_steps"][0]["control_step"].get<std::string>());
            EXPECT_EQ(std::to_string(first[0]["opts"]["cookTime"].get<int>()), d["cook_time"]);
            // These are the fields with text for the user. The keys are spelled as the service
            // sends them and must not be corrected here alone.
            for (const char* k : {"name", "description", "cook_finish_hint", "setings", "cook_step",
                                  "food_material", "container_info"})
                collectTexts(d[k], id + "." + k, &texts);
            for (const json& programme : d["control_steps"])
                collectTexts(programme["fireGradeLable"], id + ".fireGradeLable", &texts);
            collectTexts(card["name"], id + ".card.name", &texts);
            collectTexts(card["subtitle"], id + ".card.subtitle", &texts);
            // Two recipes are checked word for word in each language. The others are only searched
            // for stray Chinese and informal Spanish.
            if (id == "10001") {
                EXPECT_EQ(d["setings"][0]["paramName"], c.weightTitle);
                EXPECT_EQ(d["food_material"][0]["note"], c.food);
                EXPECT_EQ(d["container_info"][0]["name"], c.tool);
            }
            if (id == "10002") {
                EXPECT_EQ(d["setings"][0]["value"][0]["unit"], c.steakUnit);
                EXPECT_EQ(d["cook_step"][1]["content"], c.steakStep);
            }
        }
        // Nothing of the book or the box stays in Chinese where the request asked for another script,
        // and the Spanish addresses the user as "usted" throughout, as the app's own texts do.
        if (c.served == "en_US" || c.served == "es_US") {
            for (const auto& [where, text] : texts)
                EXPECT_FALSE(hasChinese(text)) << where << ": " << text;
        }
        if (c.served == "es_US") {
            for (const auto& [where, text] : texts)
                EXPECT_TRUE(KTTestSupport::informalSpanishWords(QString::fromStdString(text)).isEmpty())
                    << where << ": " << text;
        }
    }

    // A search looks for the name as the user reads it, in the request's language, whatever the
    // case and the accents the user typed.
    struct Search {
        std::string lang, query; // the query already percent-encoded
        std::vector<std::string> ids;
    };
    // Matching ignores case and accents and accepts any part of the name: "salmon" and
    // "SALM%C3%93N" (SALMÓN) both find 10010, and so does "MON+AL", which becomes "MON AL" and
    // runs across two words. A name from another language finds nothing.
    const std::vector<Search> searches = {
        {"en_US", "Steak", {"10002"}},
        {"en_US", "steak", {"10002"}},
        {"en_US", "STEAK", {"10002"}},
        {"en_US", "wings", {"10001"}},
        {"en_US", "cHiCkEn%20WINGS", {"10001"}},
        {"en_US", "%E7%89%9B%E6%8E%92", {}}, // a Chinese name is not this language's
        {"es_US", "bistec", {"10002"}},
        {"es_US", "ALITAS", {"10001"}},
        {"es_US", "salmon", {"10010"}},
        {"es_US", "SALM%C3%93N", {"10010"}},
        {"es_US", "Salm%C3%B3n", {"10010"}},
        {"es_US", "al%20horno", {"10010"}},
        {"es_US", "MON+AL", {"10010"}}, // a form-encoded space
        {"es_US", "steak", {}},
        {"zh_CN", "%E7%89%9B%E6%8E%92", {"10002"}},          // 牛排
        {"zh_TW", "%E7%83%A4%E9%AE%AD%E9%AD%9A", {"10010"}}, // 烤鮭魚
        {"zh_TW", "%E4%B8%89%E6%96%87%E9%AD%9A", {}},        // the mainland's 三文鱼 is not Taiwan's name
    };
    // The queries go out as written, so a "+" reaches the cloud as the app's form encoding sends it.
    m_client->set_url_encode(false);
    for (const Search& s : searches) {
        m_lang = s.lang;
        Answer found = get("/app/v1.0/scene/app/recipes?pageNo=1&pageSize=20&recipeName=" + s.query, token);
        ASSERT_EQ(found.code(), 0) << s.lang << " " << s.query;
        std::vector<std::string> ids;
        for (const json& item : found.body["data"])
            ids.push_back(item["id"].get<std::string>());
        // Compares the ids themselves, so an extra hit fails the check as much as a missing one.
        // The total must count the hits and not the whole book.
        EXPECT_EQ(ids, s.ids) << s.lang << " " << s.query;
        EXPECT_EQ(found.body["total"], s.ids.size()) << s.lang << " " << s.query;
    }
}

// Two accounts share an oven and ask for its camera in turn, while the test plays the oven by
// publishing its reports. Each answer depends on who asked before and on the last report, so the
// order of steps matters.
TEST_F(CloudFixture, CameraPlayAddressFollowsTheOvensViewer) {
    TBTestKit::Broker broker;
    ASSERT_TRUE(broker.start());
    stopCloud();
    startCloud(broker.port());
    TBTestKit::Client oven;
    ASSERT_TRUE(oven.connect(broker.port()));
    // Publishes a report as the oven would, with the stream's address under "device" and the
    // viewer under "control".
    auto report = [&](const json& device, const json& control) {
        oven.publish(
            "$krv/iot/" + kOvenDid + "/shadow/sub/reported",
            json{{"state", {{"reported", {{"device", device}, {"control", control}}}}}, {"version", 1}}
                .dump());
    };
    const std::string path = "/app/v1.0/scene/app/qvs/rtmp-play-url?did=" + kOvenDid;

    const std::string owner = signIn("13800000031", "phone-A");
    const std::string ownerId = get("/app/v1.0/users/infos", owner).body["data"]["id"];
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", kOvenKey}}, owner).code(), 0);
    const std::string guest = signIn("13800000032", "phone-G");
    // The guest is bound through a sharing code, so both accounts have a right to the camera and
    // differ only in who is watching.
    const std::string code = scannedCode(
        get("/app/v1.0/users/user-bind/bind-qr-code?did=" + kOvenDid, owner).body["data"]["binary"]);
    ASSERT_FALSE(code.empty());
    const json shared = json::parse(code);
    ASSERT_EQ(post("/app/v1.0/users/user-bind/bind-device", {{"key", shared["key"]}}, guest).code(), 0);

    // Nobody watches: the phone's own address comes back, no play address while the oven is quiet.
    Answer first = get(path, owner);
    ASSERT_EQ(first.code(), 0) << first.body.dump();
    EXPECT_EQ(first.body["data"]["ip_address"], "127.0.0.1");
    EXPECT_FALSE(first.body["data"].contains("rtmp_play_url"));
    EXPECT_EQ(get("/app/v1.0/scene/app/qvs/rtmp-play-url?did=KRV-OTHER", owner).code(), 60101);

    // The owner is starting the camera: the guest hears so, with the text under "message".
    Answer starting = get(path, guest);
    EXPECT_EQ(starting.code(), 204);
    // With 204 the text is under "message" and "msg" stays empty. With 202 further down it is
    // under "msg".
    EXPECT_EQ(starting.body["message"], "其他用户正在开启直播");
    EXPECT_EQ(starting.body["msg"], "");

    // The oven streams and names the owner as its viewer.
    const std::string stream = "rtmp://127.0.0.1:1935/live/" + kOvenDid;
    // The viewer is written as the id, a "$" and a name, so member 7 appears as "7$Ann".
    report({{"pullLiveUrl", stream}}, {{"pullLiveUser", ownerId + "$Ann"}});
    // The report travels through the broker and reaches the cloud a little later, so the request
    // is repeated until the answer changes.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return get(path, guest).code() == 202; }));
    Answer watching = get(path, guest);
    EXPECT_EQ(watching.body["msg"], "其他用户正在观看直播");
    Answer again = get(path, owner);
    ASSERT_EQ(again.code(), 0);
    EXPECT_EQ(again.body["data"]["rtmp_play_url"], stream);

    // A viewer whose id only begins with the owner's is someone else.
    report({{"pullLiveUrl", stream}}, {{"pullLiveUser", ownerId + "9$Bob"}});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return get(path, owner).code() == 202; }));

    // The viewer is cleared: the guest may watch now, and is told where.
    report({{"pullLiveUrl", stream}}, {{"pullLiveUser", ""}});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return get(path, guest).code() == 0; }));
    EXPECT_EQ(get(path, guest).body["data"]["rtmp_play_url"], stream);
}
