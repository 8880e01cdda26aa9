/*
 * Checks how a server reply becomes a KPNetworkResponse and in which order its side effects
 * happen. The envelope tests construct responses directly from bytes or an error, and the wire
 * tests get them from the local HTTPS server through KPNetworkModule. Constructing a response
 * already posts the notices and runs the unified callback, so EventLog must exist before the
 * response does. Both fixtures apply the app-like settings first and reset them afterwards, which
 * also drops the callback that EventLog installs.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

#include "KPNetworkResponse.h"
#include "KPNetworkTestSupport.h"
#include "KTNotificationCenter.h"
#include "TestSupport.h"

namespace {

// Records the order in which token notice, unified callback, re-login notice and completion
// happen.
class EventLog {
public:
    // Create this after the fixture's SetUp, because resetting the settings would remove the
    // unified callback. The three handlers capture this, so the object must stay where it is while
    // they are installed.
    EventLog() {
        auto& center = KTNotificationCenter::defaultCenter();
        m_tokens.push_back(
            center.addObserver(kUserUpdateTokenNotification, nullptr, [this](const KTNotification& n) {
                events << "token:" + n.userInfo.value(KPNetworkResponseTokenKey).toString();
            }));
        m_tokens.push_back(center.addObserver(kUserResetLoginNotification, nullptr,
                                              [this](const KTNotification&) { events << "relogin"; }));
        KPNetworkConfigure::shareInstance()->setResponseUnifiedCallBack(
            [this](const QJsonValue& content, const KPNetworkError* error) {
                // The callback gets either an error or the parsed content. "none" stands for
                // content that is not a JSON object, as when an HTML page could not be parsed.
                if (error)
                    events << QStringLiteral("unified:error:%1").arg(error->code());
                else
                    events << QStringLiteral("unified:%1").arg(content.isObject() ? "object" : "none");
            });
    }
    // Removes the observers, which would otherwise write to a destroyed list in later tests. The
    // unified callback stays until the fixture's TearDown resets the settings, so no response may
    // be built between the two.
    ~EventLog() {
        for (const auto& t : m_tokens)
            KTNotificationCenter::defaultCenter().removeObserver(t);
    }
    QStringList events;

private:
    std::vector<KTObserverToken> m_tokens;
};

class KPNetworkEnvelopeTest : public ::testing::Test {
protected:
    // These settings supply the keys the table relies on: "msg" before "message" for the text,
    // "data" for the payload and "0" as the success code. They also start the test server,
    // although the envelope tests send nothing to it.
    void SetUp() override { KPNetworkTestSupport::configureLikeTheApp(); }
    void TearDown() override { KPNetworkTestSupport::resetSettings(); }
    // The id 7 is checked later as the text "7". A null token means the reply carried none.
    static KPNetworkResponse answered(const QByteArray& body, const QString& token = QString()) {
        return KPNetworkResponse(7, KPNetworkURLRequest(), body, 0, token);
    }
};

} // namespace

TEST_F(KPNetworkEnvelopeTest, EnvelopeTable) {
    struct Case {
        QByteArray body;
        ResponseStatus status;
        qint64 code;
        QString message;
        QString errorDomain; // when failed
    };
    const QString invalid = QStringLiteral("服务器返回数据格式错误");
    // Codes in text are read as a leading number: " +0x" gives 0 and "-12abc" gives -12, while the
    // number 0.9 is cut to 0. The key "code" is tried before "status", so 0 beside 5 is a success.
    // In a failure the message becomes the error domain, but a reply without a code gets the fixed
    // format text there and still keeps its own message.
    const std::vector<Case> cases = {
        {R"({"code":0,"data":{"a":1},"msg":"ok"})", ResponseStatusSuccess, 0, "ok", {}},
        {R"({"code":"0","msg":"ok"})", ResponseStatusSuccess, 0, "ok", {}},
        {R"({"code":" +0x"})", ResponseStatusSuccess, 0, "", {}},
        {R"({"code":0.9})", ResponseStatusSuccess, 0, "", {}},
        {R"({"status":5})", ResponseStatusFailed, 5, "", ""},
        {R"({"code":0,"status":5})", ResponseStatusSuccess, 0, "", {}},
        {R"({"code":60015,"msg":"M"})", ResponseStatusFailed, 60015, "M", "M"},
        {R"({"code":"-12abc","message":"only message"})", ResponseStatusFailed, -12, "only message",
         "only message"},
        {R"({"code":1,"msg":"first","message":"second"})", ResponseStatusFailed, 1, "first", "first"},
        // Replies without the envelope are failures with a clear message, never successes.
        {"", ResponseStatusFailed, 0, "", invalid},
        {"<html><body>502 Bad Gateway</body></html>", ResponseStatusFailed, 0, "", invalid},
        {R"({"code":0,)", ResponseStatusFailed, 0, "", invalid},
        {R"([{"code":0}])", ResponseStatusFailed, 0, "", invalid},
        {R"({"data":{},"msg":"no code"})", ResponseStatusFailed, 0, "no code", invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const KPNetworkResponse r = answered(c.body);
        EXPECT_EQ(r.status(), c.status);
        EXPECT_EQ(r.statueCode(), c.code);
        EXPECT_EQ(r.message(), c.message);
        // An error exists exactly when the status is failed, so a success must not carry one.
        EXPECT_EQ(r.error().isValid(), c.status == ResponseStatusFailed);
        if (c.status == ResponseStatusFailed) {
            EXPECT_EQ(r.error().domain(), c.errorDomain);
            EXPECT_EQ(r.error().code(), c.code);
        }
        EXPECT_EQ(r.requestId(), "7");
        EXPECT_EQ(r.rawData(), c.body);
        EXPECT_EQ(r.code(), 0);
    }
    const KPNetworkResponse withData = answered(R"({"code":0,"data":{"a":1}})");
    EXPECT_EQ(withData.data().toObject().value("a").toInt(), 1);
    // With no data keys configured the payload is not looked for, so data() is undefined although
    // the body contains it.
    KPNetworkConfigure::shareInstance()->setRespondeDataKeys({});
    EXPECT_TRUE(answered(R"({"code":0,"data":{"a":1}})").data().isUndefined());
    // Pins the numeric value of the failed status, which a comparison with the enumerator would
    // not notice changing.
    EXPECT_EQ(int(answered(R"({"code":3})").status()), -1);
}

TEST_F(KPNetworkEnvelopeTest, TokenThenUnifiedCallbackThenRelogin) {
    EventLog log;
    // The response is discarded at once, since only the side effects of its construction matter.
    // The new token is announced before the callback runs, and the re-login notice that code 1003
    // triggers comes last.
    answered(R"({"code":1003,"msg":"expired"})", "new-token");
    EXPECT_EQ(log.events, (QStringList{"token:new-token", "unified:object", "relogin"}));

    log.events.clear();
    answered(R"({"code":0})");
    EXPECT_EQ(log.events, (QStringList{"unified:object"}));

    log.events.clear();
    // A response built from an error takes the same path. Its status code is copied from the
    // error, but message stays null and content undefined because there was no body to read. Code
    // 401 reaches the callback without asking for a new login.
    const KPNetworkResponse failed(9, KPNetworkURLRequest(), QByteArray(),
                                   KPNetworkError("网络连接失败", 401), "t2");
    EXPECT_EQ(log.events, (QStringList{"token:t2", "unified:error:401"}));
    EXPECT_EQ(failed.status(), ResponseStatusFailed);
    EXPECT_EQ(failed.statueCode(), 401);
    EXPECT_TRUE(failed.message().isNull());
    EXPECT_TRUE(failed.content().isUndefined());

    log.events.clear();
    // Re-login depends on the code alone, so 1003 triggers it from an error just as it does from
    // an envelope.
    KPNetworkResponse(9, KPNetworkURLRequest(), QByteArray(), KPNetworkError("x", 1003), QString());
    EXPECT_EQ(log.events, (QStringList{"unified:error:1003", "relogin"}));
}

// Over the wire: the reply header reaches the token notice, and the order of notices,
// interceptor and completion holds; the app's expiry codes reach the unified callback.
namespace {
// Interceptors are registered by type, so a test cannot pass them its log and shares it through
// this pointer instead. While it is null they record nothing.
QStringList* s_order = nullptr;
class OrderInterceptor : public VNResponseInterceptorProtocol {
public:
    void validatorResponse(const KPNetworkResponse&) override {
        if (s_order)
            *s_order << "interceptor";
    }
};
// Registered second, and its entry appears in none of the expected lists: only the interceptor
// registered first is run.
class SecondInterceptor : public VNResponseInterceptorProtocol {
public:
    void validatorResponse(const KPNetworkResponse&) override {
        if (s_order)
            *s_order << "second";
    }
};

// Builds a path that tells the test server which reply to give. Type and body go into one arg call
// because escaped text can look like a place marker: "application/json" becomes
// "application%2Fjson", and a separate call for the body would replace its "%2". An empty token is
// left out entirely, and other tokens are added unescaped, so they must contain only characters
// that are valid in a query.
QString replyPath(int status, const QString& type, const QByteArray& body, const QString& token = QString()) {
    QString path = QStringLiteral("/reply?status=%1&type=%2&body=%3")
                       .arg(status)
                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(type)),
                            QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(body))));
    if (!token.isEmpty())
        path += QStringLiteral("&token=") + token;
    return path;
}
} // namespace

TEST_F(KPNetworkTest, EnvelopeOverTheWire) {
    EventLog log;
    s_order = &log.events;
    KPNetworkModule::registerResponseInterceptor<OrderInterceptor>();
    KPNetworkModule::registerResponseInterceptor<SecondInterceptor>();

    struct Case {
        int httpStatus;
        QString type;
        QByteArray body;
        QString token;
        ResponseStatus status;
        qint64 code;
        QStringList events;
        bool answered; // the service's envelope came back, whatever the HTTP status
    };
    // JSON and text/plain replies with status 200 are parsed, so their code comes from the
    // envelope. For HTTP errors the callback gets an error instead of the content, yet the 401 row
    // still counts as answered and still delivers its token. XML is refused by its type and
    // reports the HTTP status 200, while HTML with status 200 passes the type check, fails to
    // parse and ends with code 0.
    const std::vector<Case> cases = {
        {200,
         "application/json",
         R"({"code":0,"msg":"ok"})",
         "tok1",
         ResponseStatusSuccess,
         0,
         {"token:tok1", "unified:object", "interceptor", "completion"},
         true},
        {200,
         "text/plain",
         R"({"code":1003,"msg":"expired"})",
         {},
         ResponseStatusFailed,
         1003,
         {"unified:object", "relogin", "interceptor", "completion"},
         true},
        {200,
         "application/json",
         R"({"code":231})",
         {},
         ResponseStatusFailed,
         231,
         {"unified:object", "interceptor", "completion"},
         true},
        {401,
         "application/json",
         R"({"code":401})",
         "tok2",
         ResponseStatusFailed,
         401,
         {"token:tok2", "unified:error:401", "interceptor", "completion"},
         true},
        // A gateway's own JSON error page is no answer from the service either.
        {502,
         "application/json",
         R"({"code":502,"msg":"Bad Gateway"})",
         {},
         ResponseStatusFailed,
         502,
         {"unified:error:502", "interceptor", "completion"},
         false},
        {503,
         "application/json",
         R"({"code":503,"msg":"Service Unavailable"})",
         {},
         ResponseStatusFailed,
         503,
         {"unified:error:503", "interceptor", "completion"},
         false},
        {403,
         "text/html",
         "<html>forbidden</html>",
         {},
         ResponseStatusFailed,
         403,
         {"unified:error:403", "interceptor", "completion"},
         false},
        {200,
         "application/xml",
         "<a/>",
         {},
         ResponseStatusFailed,
         200,
         {"unified:error:200", "interceptor", "completion"},
         false},
        {200,
         "text/html",
         "<html>captive portal</html>",
         {},
         ResponseStatusFailed,
         0,
         {"unified:none", "interceptor", "completion"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // The log is shared by the rows, so each one has to start empty.
        log.events.clear();
        KPNetworkRequest r;
        r.setRequestURL(replyPath(c.httpStatus, c.type, c.body, c.token));
        r.setRequestMethod(RequestMethodGet);
        std::optional<KPNetworkResponse> response;
        // The completion refers to locals of this loop pass, so the wait below must see it run
        // before they go away. It sets the response last, so a filled response means that
        // "completion" is already logged.
        const QString id =
            KPNetworkModule::shareModule()->sendRequest(&r, [&](const KPNetworkResponse& resp) {
                log.events << "completion";
                response = resp;
            });
        // An empty id means the request was not sent, and waiting for it would only time out.
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->status(), c.status);
        EXPECT_EQ(response->statueCode(), c.code);
        EXPECT_EQ(response->requestId(), id);
        // By now the finished request must have left the list of running ones.
        EXPECT_FALSE(KPNetworkModule::shareModule()->runningRequestIDs().contains(id));
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(response->isAnswered(), c.answered);
        // The domain is built from the HTTP status, not from the message in the body: 502 gives
        // "Request failed: bad gateway (502)" even where the body says "Bad Gateway". The raw body
        // is kept for the caller.
        if (c.httpStatus != 200) {
            const QMap<int, QString> reasons{{401, "unauthorized"},
                                             {403, "forbidden"},
                                             {502, "bad gateway"},
                                             {503, "service unavailable"}};
            EXPECT_EQ(
                response->error().domain(),
                QStringLiteral("Request failed: %1 (%2)").arg(reasons.value(c.httpStatus)).arg(c.httpStatus));
            EXPECT_EQ(response->rawData(), c.body);
        }
        if (c.type == "application/xml") {
            EXPECT_EQ(response->error().domain(),
                      "Request failed: unacceptable content-type: application/xml");
        }
    }
    // Interceptors live in the shared module and are not touched by the settings reset, so they
    // are removed here to keep them out of later tests.
    KPNetworkModule::unregisterResponseInterceptor<OrderInterceptor>();
    KPNetworkModule::unregisterResponseInterceptor<SecondInterceptor>();
    EXPECT_EQ(KPNetworkModule::shareModule()->responseInterceptorCount(), 0);
    // The log is about to be destroyed, so the pointer must not outlive it.
    s_order = nullptr;
}

// An empty "token" header is no token: it must not replace the signed-in user's token (which
// would sign them out), on the record or over the wire.
TEST_F(KPNetworkEnvelopeTest, AnEmptyTokenIsNoToken) {
    EventLog log;
    // QStringLiteral("") is empty but not null, unlike the default argument of answered, so a
    // check for null alone would announce it as a token.
    const KPNetworkResponse answer = answered(R"({"code":0})", QStringLiteral(""));
    EXPECT_EQ(log.events, (QStringList{"unified:object"}));
    EXPECT_TRUE(answer.token().isEmpty());
    log.events.clear();
    KPNetworkResponse(9, KPNetworkURLRequest(), QByteArray(), KPNetworkError("x", 500), QStringLiteral(""));
    EXPECT_EQ(log.events, (QStringList{"unified:error:500"}));
}

TEST_F(KPNetworkTest, AnEmptyTokenHeaderOverTheWireIsNoToken) {
    EventLog log;
    KPNetworkRequest r;
    // The parameter is appended by hand because replyPath drops an empty token.
    r.setRequestURL(replyPath(200, "application/json", R"({"code":0})") + QStringLiteral("&token="));
    const auto response = sendAndWait(&r);
    ASSERT_TRUE(response);
    EXPECT_EQ(KPNetworkTestSupport::server().lastRequest().params.value("token"), "");
    // value() also gives an empty string for a missing key, so this check is what proves that the
    // empty token parameter reached the server.
    EXPECT_TRUE(KPNetworkTestSupport::server().lastRequest().params.contains("token"));
    EXPECT_TRUE(response->isSuccess());
    EXPECT_TRUE(response->token().isEmpty());
    // Searches the joined log, so a token notice is caught at whatever position it appears.
    EXPECT_FALSE(log.events.join(',').contains("token:")) << log.events.join(',').toStdString();
}
