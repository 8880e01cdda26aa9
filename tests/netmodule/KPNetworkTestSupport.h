#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>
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

// Qt's warnings and errors while it lives, from any thread (the server's workers run on their
// own). They still reach the console through the handler that was there before.
class KPQtWarningWatch {
public:
    KPQtWarningWatch();
    ~KPQtWarningWatch();
    KPQtWarningWatch(const KPQtWarningWatch&) = delete;
    KPQtWarningWatch& operator=(const KPQtWarningWatch&) = delete;

    QStringList warnings() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

// A test of the module fails on any Qt warning: one is the module misusing Qt (reading a reply
// that was aborted, say).
class KPNetworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends and waits (real sockets) for the one completion.
    static std::optional<KPNetworkResponse> sendAndWait(KPNetworkRequest* request, int timeoutMs = 5000);
    static QString server() { return KPNetworkTestSupport::server().baseUrl(); }

private:
    std::optional<KPQtWarningWatch> m_warnings;
};
