#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <optional>

#include "KPNetworkConfigure.h"
#include "KPNetworkModule.h"
#include "KPTestHttpsServer.h"

// The process's test server (started on first use with a certificate made for this run) and
// the shared settings the app would configure, reset before every test.
class KPNetworkTestSupport {
public:
    static QString certificateFolder();
    static const KPTestCertificate& certificate();
    static KPTestHttpsServer& server();
    // Settings as the app makes them at start-up, pointing at the test server.
    static void configureLikeTheApp();
    static void resetSettings();
};

// An interceptor that refuses every request it is asked about.
class RefuseAll : public VNRequestInterceptorProtocol {
public:
    std::optional<bool> needRequestWithRequest(KPNetworkRequest*) override { return false; }
};

class KPNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { KPNetworkTestSupport::configureLikeTheApp(); }
    void TearDown() override { KPNetworkTestSupport::resetSettings(); }

    // Sends and waits (real sockets) for the one completion.
    static std::optional<KPNetworkResponse> sendAndWait(KPNetworkRequest* request, int timeoutMs = 5000);
    static QString server() { return KPNetworkTestSupport::server().baseUrl(); }
};
