#include "TestbedCloud.h"

#include "TestSupport.h"

#include <KPNetworkModule.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_state;
std::unique_ptr<QProcess> g_cloud;
QString g_program;
QStringList g_arguments;

QString readyFile() {
    return g_state->filePath(QStringLiteral("env.json"));
}

bool startCloud(const QStringList& arguments) {
    g_cloud = std::make_unique<QProcess>();
    g_cloud->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    KTTestSupport::endWithTest(*g_cloud);
    g_cloud->start(g_program, arguments);
    // The cloud makes two RSA keys as it starts: seconds on a loaded machine, more at times.
    return g_cloud->waitForStarted() &&
           KTTestSupport::waitUntil([] { return QFile(readyFile()).size() > 0; });
}

void killCloud() {
    // The app's kept-alive connections are closed from this side first: killed under them, the
    // cloud would leave their errors to arrive while the program exits.
    for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
        manager->clearConnectionCache();
    QCoreApplication::processEvents();
    g_cloud->kill();
    g_cloud->waitForFinished(3000);
    g_cloud.reset();
}
} // namespace

bool TestbedCloud::start(const QString& program, Options options) {
    stop();
    g_state = std::make_unique<QTemporaryDir>();
    g_program = program;
    g_arguments = QStringList{QStringLiteral("--data"),
                              g_state->filePath(QStringLiteral("data")),
                              QStringLiteral("--ovens"),
                              KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json"),
                              QStringLiteral("--ready-file"),
                              readyFile()};
    if (options.staticFiles)
        g_arguments << QStringLiteral("--static")
                    << KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static");
    if (options.brokerPort > 0)
        g_arguments << QStringLiteral("--broker-port") << QString::number(options.brokerPort);
    if (!startCloud(g_arguments))
        return false;
    qputenv("KORVEL_ENV_FILE", readyFile().toLocal8Bit());
    return true;
}

void TestbedCloud::kill() {
    if (g_cloud)
        killCloud();
}

namespace {
bool signalCloud(int signal) {
    return g_cloud && g_cloud->processId() > 0 && ::kill(pid_t(g_cloud->processId()), signal) == 0;
}

// Every thread of the cloud is held by its stop (or has ended).
bool cloudStopped() {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(g_cloud->processId());
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // it ended meanwhile
        // The state follows the thread's name, which is in parentheses and may hold any character.
        const QByteArray line = stat.readAll();
        const qsizetype name = line.lastIndexOf(')');
        const char state = name >= 0 && name + 2 < line.size() ? line.at(name + 2) : '?';
        if (state != 'T' && state != 't' && state != 'Z' && state != 'X')
            return false;
    }
    return true;
}
} // namespace

bool TestbedCloud::pause() {
    // The signal only asks the cloud to stop: one of its threads has to run to stop the others,
    // and until then a thread waiting on a connection the app kept open still answers what comes
    // on it. On a busy machine that lasts long enough for the request a case sends next.
    return signalCloud(SIGSTOP) && KTTestSupport::waitUntil(cloudStopped);
}

bool TestbedCloud::resume() {
    // No wait here: unlike the stop, the signal wakes every thread of the cloud as it is sent.
    return signalCloud(SIGCONT);
}

bool TestbedCloud::restart() {
    if (!g_state || g_cloud)
        return false;
    QFile ready(readyFile());
    if (!ready.open(QIODevice::ReadOnly))
        return false;
    const int port =
        QJsonDocument::fromJson(ready.readAll()).object().value(QStringLiteral("serverPort")).toInt();
    ready.close();
    // The entry is written anew once the cloud listens again.
    QFile::remove(readyFile());
    return port > 0 &&
           startCloud(QStringList(g_arguments) << QStringLiteral("--port") << QString::number(port));
}

void TestbedCloud::stop() {
    // A paused cloud is let go first, so that it can be stopped.
    resume();
    if (g_cloud)
        killCloud();
    g_state.reset();
    qunsetenv("KORVEL_ENV_FILE");
}
