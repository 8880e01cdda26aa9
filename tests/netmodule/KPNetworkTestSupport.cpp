#include "KPNetworkTestSupport.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "TestSupport.h"

QString KPNetworkTestSupport::certificateFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

const KPTestCertificate& KPNetworkTestSupport::certificate() {
    static const KPTestCertificate cert = KPTestCertificate::generate(
        certificateFolder(), QStringLiteral("korvel-test-server"), QStringLiteral("IP:127.0.0.1"));
    return cert;
}

namespace {
KPTestHttpsServer* s_server = nullptr;

// The server lives until every test has run, and then is stopped before main() returns: its
// workers can still be in a TLS handshake with a connection a test cancelled, and an exit
// around them tears OpenSSL down under their feet (a crash after all tests passed).
class StopServerAfterTheTests : public ::testing::Environment {
public:
    void TearDown() override {
        if (!s_server)
            return;
        // Connections the app keeps open would hold each worker for the server's keep-alive
        // time (5 s); closed from this side, the workers end at once.
        for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
            manager->clearConnectionCache();
        s_server->stop();
    }
};
[[maybe_unused]] ::testing::Environment* const s_stopServer =
    ::testing::AddGlobalTestEnvironment(new StopServerAfterTheTests);
} // namespace

KPTestHttpsServer& KPNetworkTestSupport::server() {
    static KPTestHttpsServer* s = [] {
        auto* srv = new KPTestHttpsServer();
        EXPECT_TRUE(srv->start(certificate()));
        s_server = srv;
        return srv;
    }();
    return *s;
}

void KPNetworkTestSupport::resetSettings() {
    *KPNetworkConfigure::shareInstance() = KPNetworkConfigure();
    KPNetworkModule::setCertificateSearchPaths({certificateFolder()});
}

void KPNetworkTestSupport::configureLikeTheApp() {
    resetSettings();
    certificate();
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    config->setGeneralServer(server().baseUrl());
    config->setSecurityCerName(QStringLiteral("korvel-test-server"));
    config->setRespondeMsgKeys({QStringLiteral("msg"), QStringLiteral("message")});
    config->setRespondeSuccessCode(QStringLiteral("0"));
    config->setRespondeDataKeys({QStringLiteral("data")});
    config->setGeneralHeaders({{QStringLiteral("platform"), QStringLiteral("iOS")},
                               {QStringLiteral("channel"), QStringLiteral("App Store")}});
}

void KPNetworkTest::SetUp() {
    m_warnings.emplace();
    KPNetworkTestSupport::configureLikeTheApp();
}

void KPNetworkTest::TearDown() {
    KPNetworkTestSupport::server().releaseEveryGate();
    KPNetworkTestSupport::resetSettings();
    const QStringList seen = m_warnings->warnings();
    m_warnings.reset();
    for (const QString& warning : seen)
        ADD_FAILURE() << "unexpected Qt warning: " << warning.toStdString();
}

std::optional<KPNetworkResponse> KPNetworkTest::sendAndWait(KPNetworkRequest* request, int timeoutMs) {
    std::optional<KPNetworkResponse> result;
    int calls = 0;
    const QString id = KPNetworkModule::shareModule()->sendRequest(request, [&](const KPNetworkResponse& r) {
        result = r;
        ++calls;
    });
    if (id.isNull())
        return std::nullopt;
    KTTestSupport::waitUntil([&] { return calls > 0; }, timeoutMs);
    EXPECT_LE(calls, 1);
    return result;
}
