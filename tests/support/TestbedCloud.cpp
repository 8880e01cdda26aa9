#include "TestbedCloud.h"

#include "TestSupport.h"

#include <KPNetworkModule.h>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_state;
std::unique_ptr<QProcess> g_cloud;
} // namespace

bool TestbedCloud::start(const QString& program, Options options) {
    stop();
    g_state = std::make_unique<QTemporaryDir>();
    g_cloud = std::make_unique<QProcess>();
    g_cloud->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    KTTestSupport::endWithTest(*g_cloud);
    const QString envFile = g_state->filePath(QStringLiteral("env.json"));
    QStringList arguments{QStringLiteral("--data"),
                          g_state->filePath(QStringLiteral("data")),
                          QStringLiteral("--ovens"),
                          KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json"),
                          QStringLiteral("--ready-file"),
                          envFile};
    if (options.staticFiles)
        arguments << QStringLiteral("--static")
                  << KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static");
    g_cloud->start(program, arguments);
    if (!g_cloud->waitForStarted() ||
        !KTTestSupport::waitUntil([&] { return QFile(envFile).size() > 0; }, 15000))
        return false;
    qputenv("KORVEL_ENV_FILE", envFile.toLocal8Bit());
    return true;
}

void TestbedCloud::stop() {
    if (g_cloud) {
        // The app's kept-alive connections are closed from this side first: killed under them,
        // the cloud would leave their errors to arrive while the program exits.
        for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
            manager->clearConnectionCache();
        QCoreApplication::processEvents();
        g_cloud->kill();
        g_cloud->waitForFinished(3000);
        g_cloud.reset();
    }
    g_state.reset();
    qunsetenv("KORVEL_ENV_FILE");
}
