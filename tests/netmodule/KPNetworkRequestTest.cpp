/*
 * Checks how KPNetworkRequest turns its settings into a concrete HTTP request, first in memory and
 * then against a local HTTPS test server. The building tests set the shared KPNetworkConfigure,
 * fill in a request, call generateRequest or generateRequestBody and inspect the resulting URL,
 * headers and body. Because that configuration is one object for the whole process, the fixture
 * restores its defaults around each test. The last two tests use the KPNetworkTest fixture
 * instead, send through the module and compare what the server received with what was put in.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "KPNetworkRequest.h"
#include "KPNetworkTestSupport.h"

namespace {

// The shape of the app's requests: plain parameters answered by the subclass.
class ParamsRequest : public KPNetworkRequest {
public:
    // The getter reads this when a body is generated, so a test can change it between two
    // generateRequest calls on the same object.
    QJsonObject params;
    QJsonObject normalParams() const override { return params; }
};

// No request leaves the process under this fixture, so the server address need not resolve.
class KPNetworkRequestBuildingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset assigns a fresh configuration over the shared one, so it must come before the
        // server is set or it would wipe the address again.
        KPNetworkTestSupport::resetSettings();
        KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://api.example.test/app"));
    }
    void TearDown() override { KPNetworkTestSupport::resetSettings(); }
};

} // namespace

TEST_F(KPNetworkRequestBuildingTest, DefaultsAndValueTables) {
    KPNetworkRequest r;
    EXPECT_EQ(r.httpMethod(), "POST");
    EXPECT_EQ(r.requestMethodName(), "POST");
    EXPECT_DOUBLE_EQ(r.reqeustTimeoutInterval(), 10.0);
    EXPECT_EQ(r.apiVersion(), "1.0");
    EXPECT_EQ(r.retryCount(), 1);
    EXPECT_EQ(r.requestContenType(), 0u);
    EXPECT_EQ(r.requestSerializer(), 0u);

    // The value 7 is outside the table and falls back to GET, although an untouched request
    // defaults to POST.
    const std::vector<std::pair<uint, QString>> methods = {{0, "GET"},    {1, "POST"},  {2, "PUT"},
                                                           {3, "DELETE"}, {4, "PATCH"}, {7, "GET"}};
    for (const auto& [value, text] : methods) {
        r.setRequestMethod(value);
        EXPECT_EQ(r.httpMethod(), text) << value;
    }
    // An unknown value such as 9 has no type text. It does not fall back to the form type.
    const std::vector<std::pair<uint, QString>> types = {{0, "application/x-www-form-urlencoded"},
                                                         {1, "application/json"},
                                                         {2, "multipart/form-data"},
                                                         {3, "application/xml"},
                                                         {9, QString()}};
    for (const auto& [value, text] : types) {
        r.setRequestContenType(value);
        EXPECT_EQ(r.httpContenType(), text) << value;
    }
    // With no type text the header must be left out entirely, not sent with an empty value.
    r.setRequestMethod(RequestMethodGet);
    r.setRequestContenType(9);
    EXPECT_FALSE(r.generateRequest().hasHeader("Content-Type"));

    // The app's base request leaves exactly these names out of its bodies.
    QStringList names;
    // Starting at propertyOffset skips what QObject itself declares, such as objectName. The
    // comparison includes order, so adding, renaming or moving a property in the class fails here.
    const QMetaObject& meta = KPNetworkRequest::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromLatin1(meta.property(i).name());
    EXPECT_EQ(names,
              (QStringList{"baseURL", "requestURL", "requestHeader", "encryptType", "encryptParams",
                           "normalParams", "requestMethod", "requestContenType", "requestSerializer",
                           "requestMethodName", "reqeustTimeoutInterval", "apiVersion", "retryCount"}));
}

TEST_F(KPNetworkRequestBuildingTest, UrlJoiningAndServerKeptAfterFirstRead) {
    struct Case {
        QString server, path, expected;
    };
    const std::vector<Case> cases = {
        {"https://h/app", "/v1.0/users/infos", "https://h/app/v1.0/users/infos"},
        {"https://h/app", "v1.0/x", "https://h/appv1.0/x"},
        {"https://h/app/", "/v1.0/x", "https://h/app//v1.0/x"},
    };
    for (const Case& c : cases) {
        KPNetworkConfigure::shareInstance()->setGeneralServer(c.server);
        KPNetworkRequest r;
        r.setRequestURL(c.path);
        r.setRequestMethod(RequestMethodGet);
        EXPECT_EQ(r.generateRequest().urlText(), c.expected);
    }
    KPNetworkRequest kept;
    kept.setRequestURL("/p");
    EXPECT_EQ(kept.baseURL(), "https://h/app/");
    KPNetworkConfigure::shareInstance()->setGeneralServer("https://other/app");
    EXPECT_EQ(kept.generateRequest().urlText(), "https://h/app//p");
    KPNetworkRequest fresh;
    EXPECT_EQ(fresh.baseURL(), "https://other/app");
}

TEST_F(KPNetworkRequestBuildingTest, ParameterAndHeaderPrecedence) {
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    // Each key name tells which layers supply it, so the surviving value shows who won. From
    // weakest to strongest the order is encryptParams, normalParams, general parameters, dynamic
    // parameters.
    config->setGeneralParameters({{"shared", "general"}, {"both", "general"}, {"all", "general"}});
    config->setGeneralDynamicParameters([] { return QJsonObject{{"all", "dynamic"}}; });
    config->setGeneralHeaders({{"X-Both", "general"}, {"X-All", "general"}});
    QJsonObject seenByHeaders;
    // The callback writes to a local by reference, so requests may be generated only while this
    // test body runs. TearDown then replaces the configuration that holds it.
    config->setGeneralDynamicHeaders([&](const QJsonObject& params) {
        seenByHeaders = params;
        return KPHeaderDictionary{{"X-All", "dynamic"}, {"token", "tk"}};
    });

    ParamsRequest r;
    // A JSON body is needed so that it can be parsed back below and compared with what the header
    // callback saw.
    r.setRequestContenType(RequestContentTypeJson);
    r.setRequestSerializer(RequestSerializerTypeJson);
    r.params = {{"own", 1}, {"both", "own"}, {"all", "own"}};
    r.setEncryptType(RequestEncryptTypeNone);
    r.setEncryptParams({{"own", "encrypted"}, {"secret", "s"}});
    // The explicit Content-Type competes with the application/json that the content type setting
    // would give, and the explicit one has to win.
    r.setRequestHeader({{"X-Own", "own"}, {"X-Both", "own"}, {"Content-Type", "text/custom"}});

    const QJsonObject body = r.generateRequestBody();
    EXPECT_EQ(body.value("own").toInt(), 1); // normalParams over encrypted
    EXPECT_EQ(body.value("secret").toString(), "s");
    EXPECT_EQ(body.value("both").toString(), "general");
    EXPECT_EQ(body.value("all").toString(), "dynamic");

    const KPNetworkURLRequest u = r.generateRequest();
    // The header callback gets the finished merge of parameters, the same set that goes into the
    // body, so a value computed from them matches what is sent.
    EXPECT_EQ(seenByHeaders, QJsonDocument::fromJson(u.httpBody()).object());
    EXPECT_EQ(u.valueForHTTPHeaderField("X-Own"), "own");
    EXPECT_EQ(u.valueForHTTPHeaderField("X-Both"), "general");
    EXPECT_EQ(u.valueForHTTPHeaderField("X-All"), "dynamic");
    EXPECT_EQ(u.valueForHTTPHeaderField("Content-Type"), "text/custom");
    EXPECT_EQ(u.valueForHTTPHeaderField("token"), "tk");
    EXPECT_DOUBLE_EQ(u.timeoutInterval(), 10.0);
}

TEST_F(KPNetworkRequestBuildingTest, EncodedParameters) {
    KPNetworkRequest r;
    // Encoding works on each value separately and leaves the keys readable. Objects and arrays are
    // first written as compact JSON, with slashes escaped as \/, and that exact text is what gets
    // encoded.
    r.setEncryptParams({{"a", QJsonObject{{"url", "http://x/y"}}}, {"b", QJsonArray{1, 2}}});
    r.setEncryptType(RequestEncryptTypeBase64);
    QJsonObject body = r.generateRequestBody();
    EXPECT_EQ(KPNetworkRequest::base64DecodedString(body.value("a").toString()),
              R"({"url":"http:\/\/x\/y"})");
    EXPECT_EQ(KPNetworkRequest::base64DecodedString(body.value("b").toString()), "[1,2]");
    r.setEncryptType(RequestEncryptTypeMd5);
    body = r.generateRequestBody();
    EXPECT_EQ(body.value("b").toString(), KPNetworkRequest::md532BitEncodedString("[1,2]"));
    // An unknown type leaves the values unencoded, so the object is still an object.
    r.setEncryptType(5);
    EXPECT_TRUE(r.generateRequestBody().value("a").isObject());
    // The request's own parameters are left as they were.
    EXPECT_TRUE(r.encryptParams().value("a").isObject());
}

TEST_F(KPNetworkRequestBuildingTest, QueryAndBodiesByMethodAndSerializer) {
    struct Case {
        uint method, serializer, contentType;
        bool inQuery;
        QByteArray body; // expected body (when not in query)
        QString contentTypeHeader;
    };
    // QJsonObject keeps its keys sorted, so the expected texts can be fixed strings. GET and
    // DELETE put parameters in the query whatever the serializer. For POST and PUT a form content
    // type decides the body, even when PUT has serializer 1.
    const std::vector<Case> cases = {
        {RequestMethodGet, 0, 1, true, {}, "application/json"},
        {RequestMethodDelete, 1, 1, true, {}, "application/json"},
        {RequestMethodPost, 1, 1, false, R"({"a":1,"b":"x y"})", "application/json"},
        {RequestMethodPost, 0, 0, false, "a=1&b=x%20y", "application/x-www-form-urlencoded"},
        {RequestMethodPut, 1, 0, false, "a=1&b=x%20y", "application/x-www-form-urlencoded"},
        // Form PATCH keeps the serializer's body.
        {RequestMethodPatch, 1, 0, false, R"({"a":1,"b":"x y"})", "application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        ParamsRequest r;
        r.setRequestURL("/p");
        r.params = {{"a", 1}, {"b", "x y"}};
        r.setRequestMethod(c.method);
        r.setRequestSerializer(c.serializer);
        r.setRequestContenType(c.contentType);
        const KPNetworkURLRequest u = r.generateRequest();
        // Names the method in the failure output, since the rows share the same assertions.
        SCOPED_TRACE(r.httpMethod().toStdString());
        EXPECT_EQ(u.httpMethod(), r.httpMethod());
        EXPECT_EQ(u.valueForHTTPHeaderField("Content-Type"), c.contentTypeHeader);
        if (c.inQuery) {
            // The space must appear as %20, not as a plus sign.
            EXPECT_EQ(u.urlText(), "https://api.example.test/app/p?a=1&b=x%20y");
            EXPECT_FALSE(u.hasBody());
        } else {
            EXPECT_EQ(u.urlText(), "https://api.example.test/app/p");
            EXPECT_EQ(u.httpBody(), c.body);
        }
    }
}

TEST_F(KPNetworkRequestBuildingTest, FormBodyLengthAndEscaping) {
    ParamsRequest r;
    r.params = {{"a", 1}, {"b", "x"}};
    KPNetworkURLRequest u = r.generateRequest();
    EXPECT_EQ(u.httpBody(), "a=1&b=x");
    // "a=1&b=x" is three bytes, a separator and three bytes, which makes 7.
    EXPECT_EQ(u.valueForHTTPHeaderField("Content-Length"), "7");

    // Without parameters the body is empty, and the length header is still present with the value
    // 0.
    r.params = {};
    u = r.generateRequest();
    EXPECT_EQ(u.httpBody(), "");
    EXPECT_EQ(u.valueForHTTPHeaderField("Content-Length"), "0");

    // These values contain the form syntax characters themselves, so an unescaped & or = would
    // split them into other pairs. The length has to count the bytes of the escaped body, not the
    // characters of the original text.
    r.params = {{"pwd", "a+b/c=="}, {"nick", "汤 & 饭=好%"}, {"flag", true}};
    u = r.generateRequest();
    EXPECT_EQ(u.valueForHTTPHeaderField("Content-Length"), QString::number(u.httpBody().size()));
    const QUrlQuery decoded(QString::fromLatin1(u.httpBody()));
    // FullyDecoded is needed because the default decoding of QUrlQuery can leave some characters,
    // such as the percent sign, in escaped form.
    EXPECT_EQ(decoded.queryItemValue("pwd", QUrl::FullyDecoded), "a+b/c==");
    EXPECT_EQ(decoded.queryItemValue("nick", QUrl::FullyDecoded), "汤 & 饭=好%");
    EXPECT_EQ(decoded.queryItemValue("flag"), "1");
}

TEST_F(KPNetworkRequestBuildingTest, AddRequestHeader) {
    KPNetworkRequest r;
    // A null value is ignored: it neither creates an entry here nor disturbs the existing ones
    // further down. Adding a name again replaces its value.
    r.addRequestHeader("token", QString());
    EXPECT_TRUE(r.requestHeader().isEmpty());
    r.addRequestHeader("token", "a");
    r.addRequestHeader("lang", "en");
    r.addRequestHeader("token", "b");
    EXPECT_EQ(r.requestHeader(), (KPHeaderDictionary{{"token", "b"}, {"lang", "en"}}));
    r.addRequestHeader("x", QString());
    EXPECT_EQ(r.requestHeader().size(), 2);
}

TEST_F(KPNetworkRequestBuildingTest, TextUtilities) {
    // 49 bytes encode to 17 groups of 4, or 68 characters, just over one line of 64. With 48 bytes
    // the text would be exactly 64 characters and have nothing to wrap.
    const QString longText(49, QLatin1Char('x'));
    const QString encoded = KPNetworkRequest::base64EncodedString(longText);
    EXPECT_EQ(encoded.indexOf("\r\n"), 64);
    // The decoder rejects the line break, so wrapped output does not decode back. Short text,
    // including non-ASCII, does.
    EXPECT_TRUE(KPNetworkRequest::base64DecodedString(encoded).isNull());
    EXPECT_EQ(KPNetworkRequest::base64DecodedString(KPNetworkRequest::base64EncodedString("烤箱 ok")),
              "烤箱 ok");
    EXPECT_TRUE(KPNetworkRequest::base64DecodedString("not base64!").isNull());
    // The four characters decode to the bytes FF FE FD, which is valid base64 but not valid UTF-8,
    // so the result is null rather than replacement characters.
    EXPECT_TRUE(KPNetworkRequest::base64DecodedString("//79").isNull()); // bytes that are not UTF-8

    const QString md5 = KPNetworkRequest::md532BitEncodedString("abc");
    EXPECT_EQ(md5, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{32}$").match(KPNetworkRequest::md532BitEncodedString("")).hasMatch());
    // Hashing stops at the first NUL, so only "abc" counts. The explicit length 7 is what gets the
    // NUL into the string at all.
    EXPECT_EQ(KPNetworkRequest::md532BitEncodedString(QString::fromUtf8("abc\0def", 7)), md5);

    EXPECT_TRUE(KPNetworkRequest::toJsonString({{"a", 1}}).contains("\"a\": 1"));
}

TEST_F(KPNetworkRequestBuildingTest, SharedSettings) {
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    EXPECT_EQ(config, KPNetworkConfigure::shareInstance());
    EXPECT_EQ(config->respondeSuccessKeys(), (QStringList{"code", "status"}));
    EXPECT_TRUE(config->respondeDataKeys().isEmpty());
    EXPECT_TRUE(config->respondeMsgKeys().isEmpty());
    EXPECT_FALSE(config->enableDebug());
    EXPECT_EQ(config->respondeSuccessCode(), "0");
    // A null success code does not stick: the getter still answers "0".
    config->setRespondeSuccessCode(QString());
    EXPECT_EQ(config->respondeSuccessCode(), "0");

    // The static helpers work on the same shared object that config points to. A repeated key
    // takes the newer value, a null value is not stored, and removing an unknown key does nothing.
    KPNetworkConfigure::addGeneralParameter("a", 1);
    KPNetworkConfigure::addGeneralParameter("a", 2);
    KPNetworkConfigure::addGeneralParameter("b", QJsonValue());
    KPNetworkConfigure::addGeneralParameter("c", "x");
    EXPECT_EQ(config->generalParameters(), (QJsonObject{{"a", 1}, {"c", "x"}}));
    KPNetworkConfigure::removeGeneralParameter("zzz");
    KPNetworkConfigure::removeGeneralParameter("c");
    EXPECT_EQ(config->generalParameters(), (QJsonObject{{"a", 1}}));
}

// The encoded form body arrives intact at a standard server.
TEST_F(KPNetworkTest, FormBodyArrivesIntactAtTheServer) {
    ParamsRequest r;
    r.setRequestURL("/echo");
    r.params = {{"password", "q+L/9w==&x=1"}, {"nickname", "小厨 100% & co"}, {"n", 42}};
    // An empty optional means that nothing was sent or no completion came in time, so it must be
    // checked before the response is used.
    const auto response = sendAndWait(&r);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), ResponseStatusSuccess) << response->error().domain().toStdString();
    const KPTestSeenRequest seen = KPNetworkTestSupport::server().lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.params.value("password"), "q+L/9w==&x=1");
    EXPECT_EQ(seen.params.value("nickname"), "小厨 100% & co");
    EXPECT_EQ(seen.params.value("n"), "42");
    // The count catches bad escaping: a raw "&x=1" inside the password would arrive as a fourth
    // parameter named x.
    EXPECT_EQ(seen.params.size(), 3);
    EXPECT_EQ(seen.headers.value("content-length"), QString::number(seen.body.size()));
    // This comes from the general headers that the fixture configures, not from the request.
    EXPECT_EQ(seen.headers.value("platform"), "iOS");
    EXPECT_EQ(seen.headers.value("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(KPNetworkTest, GetParametersTravelInTheQuery) {
    ParamsRequest r;
    r.setRequestURL("/echo");
    r.setRequestMethod(RequestMethodGet);
    // The JSON serializer and content type are set on purpose: for GET they must not move the
    // parameters into a body.
    r.setRequestSerializer(RequestSerializerTypeJson);
    r.setRequestContenType(RequestContentTypeJson);
    r.params = {{"id", "a&b=c"}, {"page", 2}};
    const auto response = sendAndWait(&r);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), ResponseStatusSuccess);
    const KPTestSeenRequest seen = KPNetworkTestSupport::server().lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.params.value("id"), "a&b=c");
    EXPECT_EQ(seen.params.value("page"), "2");
    EXPECT_TRUE(seen.body.isEmpty());
}
