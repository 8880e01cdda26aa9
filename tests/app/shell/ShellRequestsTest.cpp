/*
 * Builds account, device and configuration requests and compares what they would put on the wire
 * with expected values; the tests here never send one. The main test walks a table whose rows make
 * a request and state its method, path, content type and parameters. Each request is checked first
 * through its parameter object and then through the URL request generated from it, so a failure
 * shows whether the parameters or their encoding went wrong. The other tests pin the rules for
 * which properties become parameters, the base defaults, and a few path strings.
 */
#include "session/KOAccountRequests.h"
#include "session/KOStringUtil.h"
#include "session/KRVMQTTConfigInfosRequest.h"
#include "session/KRVUrlCode.h"

#include <KPNetworkConfigure.h>
#include <KTPropertyList.h>
#include <TestSupport.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row of the table. The make function runs inside the checking loop, so a request is built
// only when its own row is reached. The path is written without the "/app" prefix, which the loop
// adds before comparing.
struct RequestCase {
    const char* name;
    std::function<std::shared_ptr<KPNetworkRequest>()> make;
    const char* method;
    QString path;
    // Compared with the header, and for requests with a body it also selects how that body is
    // read: as JSON, or otherwise as form pairs.
    const char* contentType;
    // The exact parameters: the JSON body for POST/PUT, the query for GET/DELETE.
    QJsonObject parameters;
};

// R has to be named at the call, because it cannot be deduced from the generic lambdas the rows
// pass. With no fill the request keeps its defaults, as in the sign-out row; the test on fill
// matters because calling an empty std::function throws.
template <class R> std::shared_ptr<KPNetworkRequest> made(const std::function<void(R&)>& fill = {}) {
    auto request = std::make_shared<R>();
    if (fill)
        fill(*request);
    return request;
}

// Turns a query back into an object for comparison. Percent-encoding is undone first, and each
// value comes out as text, so a number 1 in the URL is "1" here. A key that occurs twice keeps its
// last value.
QJsonObject queryObject(const QUrl& url) {
    QJsonObject object;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        object.insert(key, value);
    return object;
}

class ShellRequests : public ::testing::Test {
protected:
    // The server is set on a shared configuration object, so it has to be in place before a test
    // generates a URL from its request.
    void SetUp() override {
        KPNetworkConfigure::shareInstance()->setGeneralServer(KTTestSupport::refusingServer());
    }
};

} // namespace

// Parameters are compared as whole objects, so an extra one fails a row just as a missing one
// does. JSON types count too: the text "5" and the number 5 are different values.
TEST_F(ShellRequests, EveryRequestSendsExactlyItsParameters) {
    // Rows with a mobile_id expect this same value, so the identifier must not change between this
    // call and the moment the request collects its parameters. A wrong length stops the test
    // before the table is built.
    const QString id = KOStringUtil::uniqueDeviceIdentifier();
    ASSERT_EQ(id.size(), 32);
    // Taken from the bundle rather than written out, so the version check row stays right when the
    // version changes.
    const QString version = KTBundle::version();
    const RequestCase cases[] = {
        {"send code, login purpose",
         [] {
             // No type is set here, and third_type still goes as 0, while third_code, a text that
             // was never set, is left out.
             return made<KOSendMsgRequest>([](auto& r) {
                 r.setPhone(QStringLiteral("13800000001"));
                 r.setFlag(1);
             });
         },
         "POST", QStringLiteral("/v1.0/users/code/send-mobile-code"), "application/json",
         QJsonObject{{"third_type", 0}, {"phone", "13800000001"}, {"flag", 1}}},
        {"send code for binding a QQ account",
         [] {
             return made<KOSendMsgRequest>([](auto& r) {
                 // The type is given as text and goes as a number one lower: "3" becomes
                 // third_type 2. The next row shows that a text which is no number goes as -1,
                 // which differs from the 0 of a type never set.
                 r.setType(QStringLiteral("3"));
                 r.setThird_code(QStringLiteral("apple-code"));
                 r.setPhone(QStringLiteral("13800000001"));
                 r.setFlag(4);
             });
         },
         "POST", QStringLiteral("/v1.0/users/code/send-mobile-code"), "application/json",
         QJsonObject{{"third_type", 2}, {"third_code", "apple-code"}, {"phone", "13800000001"}, {"flag", 4}}},
        {"send code with a type that is no number",
         [] { return made<KOSendMsgRequest>([](auto& r) { r.setType(QStringLiteral("x")); }); }, "POST",
         QStringLiteral("/v1.0/users/code/send-mobile-code"), "application/json",
         QJsonObject{{"third_type", -1}, {"flag", 0}}},
        {"login by code",
         [] {
             // Two parameters come without being set by the caller: the confirm flag, which goes
             // as false, and the device identifier.
             return made<KOVerCodeLoginRequest>([](auto& r) {
                 r.setTelephone(QStringLiteral("13800000002"));
                 r.setMobileCode(QStringLiteral("123456"));
             });
         },
         "POST", QStringLiteral("/v1.0/users/login-by-code"), "application/json",
         QJsonObject{{"phone", "13800000002"},
                     {"mobile_code", "123456"},
                     {"login_confirm_flag", false},
                     {"mobile_id", id}}},
        {"login by password, confirmed",
         [] {
             return made<KOPwdLoginRequest>([](auto& r) {
                 r.setTelephone(QStringLiteral("13800000003"));
                 r.setFpassword(QStringLiteral("cipher"));
                 r.setLogin_confirm_flag(true);
             });
         },
         "POST", QStringLiteral("/v1.0/users/login-by-pwd"), "application/json",
         QJsonObject{{"phone", "13800000003"},
                     {"password", "cipher"},
                     {"mobile_id", id},
                     {"login_confirm_flag", true}}},
        {"sign out", [] { return made<KOSignOutRequest>(); }, "DELETE", QStringLiteral("/v1.0/users/logout"),
         "application/json", QJsonObject{}},
        {"user information", [] { return made<KOGetuserInfoRequest>(); }, "GET",
         QStringLiteral("/v1.0/users/infos"), "application/json", QJsonObject{}},
        {"verify code",
         [] {
             return made<KOForgetPwdRequest>([](auto& r) {
                 r.setTelephone(QStringLiteral("13800000004"));
                 r.setMobileCode(QStringLiteral("654321"));
                 // This type is sent under the name "flag", so 2 appears there, while the
                 // parameter called "type" stays 0.
                 r.setType(2);
             });
         },
         "POST", QStringLiteral("/v1.0/users/code/verify-mobile-code"), "application/json",
         QJsonObject{{"type", 0}, {"phone", "13800000004"}, {"mobile_code", "654321"}, {"flag", 2}}},
        {"reset password",
         [] {
             return made<KOResetPwdRequest>([](auto& r) {
                 r.setTelephone(QStringLiteral("13800000005"));
                 r.setFpassword(QStringLiteral("cipher"));
             });
         },
         "POST", QStringLiteral("/v1.0/users/reset-password"), "application/json",
         QJsonObject{{"phone", "13800000005"}, {"password", "cipher"}}},
        {"change password as its page sends it",
         [] {
             // Here the number keeps the name "telephone"; the other rows that call setTelephone
             // expect it as "phone".
             return made<KOChangePwdRequest>([](auto& r) {
                 r.setTelephone(QStringLiteral("13800000006"));
                 r.setFpassword(QStringLiteral("cipher"));
                 // Method and content type are set on the request by its caller, and the generated
                 // request has to follow both: a PUT with a form body instead of JSON.
                 r.setRequestMethod(RequestMethodPut);
                 r.setRequestContenType(RequestContentTypeForm);
             });
         },
         "PUT", QStringLiteral("/v1.0/users/modify-password"), "application/x-www-form-urlencoded",
         QJsonObject{{"telephone", "13800000006"}, {"password", "cipher"}}},
        {"change phone",
         [] {
             return made<KOChangeBindPhoneNumRequest>([](auto& r) {
                 r.setTelephone(QStringLiteral("13800000007"));
                 r.setMobileCode(QStringLiteral("111111"));
                 // Unlike the type of the code request, this one goes unchanged, as the text "5".
                 r.setType(QStringLiteral("5"));
             });
         },
         "POST", QStringLiteral("/v1.0/users/modify-phone"), "application/json",
         QJsonObject{{"type", "5"}, {"phone", "13800000007"}, {"mobile_code", "111111"}}},
        {"bind phone to a WeChat sign-in",
         [] {
             return made<KOBindPhoneNumRequest>([](auto& r) {
                 // The flag set here is not what goes out as "flag", which stays 0. It sets
                 // third_type, one lower: 1 gives 0 here, and in the sign-in and link rows below 2
                 // gives 1 and 3 gives 2.
                 r.setFlag(1);
                 r.setOpenCode(QStringLiteral("wx-code"));
                 r.setTelephone(QStringLiteral("13800000008"));
                 r.setMobileCode(QStringLiteral("222222"));
             });
         },
         "POST", QStringLiteral("/v1.0/users/third/login-by-third/bind-phone"), "application/json",
         QJsonObject{{"flag", 0},
                     {"third_type", 0},
                     {"third_code", "wx-code"},
                     {"phone", "13800000008"},
                     {"mobile_code", "222222"},
                     {"login_confirm_flag", false},
                     {"mobile_id", id}}},
        {"bind an oven",
         [] { return made<KOBindDeviceLoginRequest>([](auto& r) { r.setKey(QStringLiteral("qr-key")); }); },
         "POST", QStringLiteral("/v1.0/users/user-bind/bind-device"), "application/json",
         QJsonObject{{"key", "qr-key"}}},
        // A key the code gave as a number goes as that number, not as its text.
        {"bind an oven with a number key",
         [] { return made<KOBindDeviceLoginRequest>([](auto& r) { r.setKey(0.1); }); }, "POST",
         QStringLiteral("/v1.0/users/user-bind/bind-device"), "application/json", QJsonObject{{"key", 0.1}}},
        {"QQ sign-in",
         [] {
             return made<KOThirdLoginRequest>([](auto& r) {
                 r.setFlag(2);
                 r.setOpenCode(QStringLiteral("qq-code"));
             });
         },
         "POST", QStringLiteral("/v1.0/users/third/login-by-third"), "application/json",
         QJsonObject{{"flag", 0},
                     {"third_type", 1},
                     {"third_code", "qq-code"},
                     {"login_confirm_flag", false},
                     {"mobile_id", id}}},
        {"link an Apple account, confirmed",
         [] {
             return made<KOBindPhoneNumLoginRequest>([](auto& r) {
                 r.setFlag(3);
                 r.setOpenCode(QStringLiteral("apple-code"));
                 r.setLogin_confirm_flag(true);
             });
         },
         "POST", QStringLiteral("/v1.0/users/third/bind-third"), "application/json",
         QJsonObject{{"flag", 0},
                     {"third_type", 2},
                     {"third_code", "apple-code"},
                     {"login_confirm_flag", true},
                     {"mobile_id", id}}},
        {"version check", [] { return made<KRVCheckVersionRequest>(); }, "POST",
         QStringLiteral("/v1.0/apps/upgrade-detect"), "application/json",
         QJsonObject{{"current_type", 1}, {"current_version", version}}},
        {"oven list",
         [] { return made<KODeviceListRequest>([](auto& r) { r.setUserId(QStringLiteral("42")); }); }, "GET",
         QStringLiteral("/v1.0/users/user-bind/bind-device-list"), "application/json",
         QJsonObject{{"userId", "42"}}},
        {"broker configuration",
         [] { return made<KRVMQTTConfigInfosRequest>([](auto& r) { r.setType(QStringLiteral("APP")); }); },
         "GET", QStringLiteral("/v1.0/sys/config/infos"), "application/json", QJsonObject{{"type", "APP"}}},
    };
    for (const RequestCase& c : cases) {
        // Adds the row's name to a failure message. The checks in the loop do not stop the test,
        // so one run reports the failures of all rows.
        SCOPED_TRACE(c.name);
        const std::shared_ptr<KPNetworkRequest> request = c.make();
        EXPECT_EQ(request->normalParams(), c.parameters);
        const KPNetworkURLRequest urlRequest = request->generateRequest();
        EXPECT_EQ(urlRequest.httpMethod(), QString::fromLatin1(c.method));
        // For sign out this gives "/app/v1.0/users/logout". The path leaves out the query, which
        // is compared separately below.
        EXPECT_EQ(urlRequest.url().path(), QStringLiteral("/app") + c.path);
        EXPECT_EQ(urlRequest.valueForHTTPHeaderField(QStringLiteral("Content-Type")),
                  QString::fromLatin1(c.contentType));
        const QString method = QString::fromLatin1(c.method);
        // These two methods carry their parameters in the URL. A query holds only text, so the
        // expected values are turned into text before comparing; a row without parameters expects
        // an empty query.
        if (method == QLatin1String("GET") || method == QLatin1String("DELETE")) {
            QJsonObject expected;
            for (auto it = c.parameters.begin(); it != c.parameters.end(); ++it)
                expected.insert(it.key(), it.value().toVariant().toString());
            EXPECT_EQ(queryObject(urlRequest.url()), expected);
        } else if (QString::fromLatin1(c.contentType) == QLatin1String("application/json")) {
            // A body that does not parse gives an empty object, which fails here because the rows
            // with a JSON body each expect at least one parameter.
            EXPECT_EQ(QJsonDocument::fromJson(urlRequest.httpBody()).object(), c.parameters);
        } else {
            // The form body is compared as raw text, without decoding, so the values in such a row
            // must be ones that need no percent-encoding. The change password row expects
            // "password=cipher" and "telephone=13800000006".
            QStringList pairs = QString::fromUtf8(urlRequest.httpBody()).split(QLatin1Char('&'));
            // Both lists are sorted, so the order of the pairs in the body does not matter.
            pairs.sort();
            QStringList expected;
            for (auto it = c.parameters.begin(); it != c.parameters.end(); ++it)
                expected.append(it.key() + QLatin1Char('=') + it.value().toVariant().toString());
            expected.sort();
            EXPECT_EQ(pairs, expected);
        }
    }
}

TEST_F(ShellRequests, BaseRulesForOwnProperties) {
    // A subclass property that bears one of the module's own names is never sent.
    auto request = std::make_shared<KODeviceListRequest>();
    // The version is set to a real value, yet the parameters checked next are still empty:
    // apiVersion is one of the ignored names listed below.
    request->setApiVersion(QStringLiteral("2.0"));
    EXPECT_TRUE(request->normalParams().isEmpty()); // userId never set: left out
    // QString tells an empty text from a null one, and this literal is empty but not null. That
    // difference decides whether the key is sent.
    request->setUserId(QStringLiteral(""));
    EXPECT_EQ(request->normalParams(), (QJsonObject{{"userId", ""}})); // an empty text is still a text
    // The comparison covers order and exact spelling, so a name added, moved or respelled in the
    // list has to be changed here as well.
    EXPECT_EQ(KONetworkBaseRequest::ignoredPropertyNames(),
              (QStringList{"baseURL", "requestURL", "requestHeader", "encryptType", "encryptParams",
                           "normalParams", "requestMethod", "requestContenType", "requestSerializer",
                           "requestMethodName", "reqeustTimeoutInterval", "apiVersion", "retryCount"}));
    // The base request's defaults.
    KOGetuserInfoRequest info;
    EXPECT_EQ(info.requestContenType(), uint(RequestContentTypeJson));
    EXPECT_EQ(info.requestSerializer(), uint(RequestSerializerTypeJson));
    EXPECT_DOUBLE_EQ(info.reqeustTimeoutInterval(), 10.0);
    // 64-bit integers go out whole.
    KOSendMsgRequest code;
    // This is 2^53 + 1, the first whole number a double cannot hold; passing through one would
    // turn it into 9007199254740992.
    code.setFlag(Q_INT64_C(9007199254740993));
    // The JSON text itself is searched, since reading the value back as a double would lose the
    // last digit.
    EXPECT_EQ(QJsonDocument(code.normalParams()).toJson(QJsonDocument::Compact).contains("9007199254740993"),
              true);
}

// Paths come without the "/app" prefix that generated URLs carry.
TEST_F(ShellRequests, PathTable) {
    // The id passed in becomes a segment in the middle of the path.
    EXPECT_EQ(KRVUrlCode::m_recipes_infos(QStringLiteral("42")),
              QStringLiteral("/v1.0/scene/app/recipes/42/infos"));
    EXPECT_EQ(KRVUrlCode::m_feign_auth_verifyToken(), QStringLiteral("/feign/auth/verifyToken"));
    // The same path that the row binding a phone to a WeChat sign-in expects, so changing it
    // affects both tests.
    EXPECT_EQ(KRVUrlCode::m_users_third_login_by_third_bind_phone(),
              QStringLiteral("/v1.0/users/third/login-by-third/bind-phone"));
    EXPECT_EQ(KRVUrlCode::m_users_feedback(), QStringLiteral("/v1.0/users/feedback"));
}
