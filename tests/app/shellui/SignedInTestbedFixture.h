#pragma once

// The fixture of the page tests that need a signed-in account on the testbed cloud.
#include "ShellUiFixture.h"

#include "session/KOAccountRequests.h"
#include "session/KOLanguageSync.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTCommand.h>
#include <KTDisposable.h>
#include <TestSupport.h>
#include <TestbedCloud.h>
#include <TestbedSignIn.h>

#include <QApplication>
#include <QDateTime>
#include <QJsonObject>
#include <memory>
#include <optional>

// A person signed in on the launched app with a new account for every test, against the testbed
// cloud that the test program starts once.
class SignedInTestbed : public ShellUiTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN))); }
    static void TearDownTestSuite() { TestbedCloud::stop(); }
    void SetUp() override {
        ShellUiTest::SetUp();
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        launch();
        signInFresh();
    }

    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    // A new account for each test, signed in with a text-message code.
    void signInFresh() {
        static int accounts = 0;
        const QString phone = QStringLiteral("1390000%1").arg(4100 + (++accounts));
        KPNetworkResponse answer;
        ASSERT_TRUE(signInWithTestbedCode(
            phone, [this](const std::shared_ptr<KPNetworkRequest>& request) { return send(request); },
            &answer))
            << answer.message().toStdString();
        int calls = 0;
        KOLoginModViewModel::getuserInfoCallback(
            [&](bool, bool, bool, const QString&, const QString&) { ++calls; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return calls > 0; }));
        ASSERT_TRUE(KOUserInfo::isLogin());
        // The sign-in tells the cloud the app's language: heard before the test asks for another.
        ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    }

    // A testbed control route (outside the app's "/app" prefix); parameters go as JSON.
    KPNetworkResponse control(const QString& path, RequestMethod method = RequestMethodGet,
                              const QJsonObject& params = {}) {
        auto request = std::make_shared<KPNetworkRequest>();
        QString base = KOServerEnvironment::currentServer();
        base.chop(4);
        request->setBaseURL(base);
        request->setRequestURL(path);
        request->setRequestMethod(method);
        request->setRequestContenType(RequestContentTypeJson);
        request->setRequestSerializer(RequestSerializerTypeJson);
        request->setNormalParams(params);
        return send(request);
    }

    // Links a WeChat, QQ or Apple account to the signed-in one; true when the service took it.
    bool linkOutsideAccount(const QString& openId, int loginType) {
        std::optional<bool> linked;
        KOLoginModViewModel::bindPhoneNumWithOpenId(
            openId, loginType, false,
            [&](bool success, qint64, const QJsonValue&, const QString&) { linked = success; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return linked.has_value(); }));
        return linked.value_or(false);
    }

    // Runs one execution to its end; true on a value, false on an error.
    template <class In, class Out>
    bool run(KTCommand<In, Out>& command, const In& input, Out* value = nullptr, KTError* error = nullptr) {
        bool ok = false;
        KTDisposeBag bag;
        bag += command.values().subscribe([&](const Out& v) {
            ok = true;
            if (value)
                *value = v;
        });
        bag += command.errors().subscribe([&](const KTError& e) {
            if (error)
                *error = e;
        });
        EXPECT_TRUE(command.execute(input));
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !command.executing().value(); }));
        QApplication::processEvents();
        return ok;
    }
};
