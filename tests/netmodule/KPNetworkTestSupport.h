#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <optional>

#include "KPNetworkConfigure.h"
#include "KPNetworkModule.h"
#include "KPTestHttpsServer.h"
#include "TestQtWarnings.h"
#include "TestSupport.h"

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

// A test of the module fails on any Qt warning: one is the module misusing Qt (reading a reply
// that was aborted, say).
class KPNetworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends and waits (real sockets) for the one completion.
    static std::optional<KPNetworkResponse> sendAndWait(KPNetworkRequest* request,
                                                        int timeoutMs = KTTestSupport::realPartDeadlineMs);
    static QString server() { return KPNetworkTestSupport::server().baseUrl(); }

private:
    std::optional<TestQtWarnings> m_warnings;
};
