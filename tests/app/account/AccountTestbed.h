#pragma once

// The account suites against the testbed cloud, run in-process on a free loopback port. The
// app reaches it the way a deployment reaches any server: through the environment entry (base
// address, certificate to pin, login key) named by KORVEL_ENV_FILE.
#include "TBCloudServer.h"

#include "session/KOServerEnvironment.h"

#include <KPNetworkModule.h>
#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <TestSupport.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace AccountTestbed {

struct Cloud {
    QTemporaryDir dir;
    TBCloudServer server;
    std::thread thread;
};

inline Cloud*& cloud() {
    static Cloud* c = nullptr;
    return c;
}

inline void stop();

// Stops the cloud once every suite of the program has run.
class CloudEnvironment : public ::testing::Environment {
public:
    void TearDown() override { stop(); }
};

// One cloud for the whole program, whichever suite asks first: the HTTP module keeps trusting the
// certificate of the first server it meets.
inline void start() {
    if (cloud())
        return;
    ::testing::AddGlobalTestEnvironment(new CloudEnvironment);
    auto* c = new Cloud;
    TBCloudOptions options;
    options.dataDir = c->dir.filePath(QStringLiteral("data")).toStdString();
    options.ovensFile =
        (KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json")).toStdString();
    options.codeResendMs = 0; // the app's own 60-second window is what the suites check
    std::string error;
    ASSERT_TRUE(c->server.start(options, &error)) << error;
    c->thread = std::thread([c] { c->server.run(); });
    const QJsonObject entry{
        {"name", "Testbed"},
        {"type", "testbed"},
        {"value", QString::fromStdString(c->server.baseUrl())},
        {"serverCertificate", QString::fromStdString(c->server.certificatePath())},
        {"rsaPublicKey", QString::fromStdString(c->server.accountPublicKey())},
    };
    const QString envFile = c->dir.filePath(QStringLiteral("env.json"));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(entry).toJson());
    file.close();
    qputenv("KORVEL_ENV_FILE", envFile.toLocal8Bit());
    cloud() = c;
}

inline void stop() {
    Cloud* c = cloud();
    if (!c)
        return;
    // Connections the app keeps open would hold the cloud's workers for its keep-alive time
    // (5 s on every test program); closed from this side, they end at once.
    for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
        manager->clearConnectionCache();
    // A stop before the cloud's thread serves would be lost, and the join below would not return.
    KTTestSupport::waitUntil([c] { return c->server.isServing(); });
    c->server.stop();
    if (c->thread.joinable())
        c->thread.join();
    delete c;
    cloud() = nullptr;
    qunsetenv("KORVEL_ENV_FILE");
}

inline KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
    std::optional<KPNetworkResponse> result;
    KPNetworkModule::shareModule()->sendRequest(request.get(),
                                                [&](const KPNetworkResponse& r) { result = r; });
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
    return result.value_or(KPNetworkResponse());
}

// The text message the cloud "sent" to a phone, read from its outbox.
inline QString lastCode(const QString& phone) {
    auto request = std::make_shared<KPNetworkRequest>();
    QString base = KOServerEnvironment::currentServer();
    base.chop(4); // "/app"
    request->setBaseURL(base);
    request->setRequestURL(QStringLiteral("/testbed/outbox"));
    request->setRequestMethod(RequestMethodGet);
    request->setNormalParams(QJsonObject{{"phone", phone}});
    return send(request).data().toObject().value(QStringLiteral("code")).toString();
}

} // namespace AccountTestbed
