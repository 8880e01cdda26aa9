#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "KTManualScheduler.h"
#include "KTPaths.h"
#include "KTSecretStore.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KTTestSupport {

static QTemporaryDir* s_root = nullptr;

void isolateStorage() {
    if (!s_root) {
        s_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/korvel-test-XXXXXX"));
    }
    KTPaths::setRootOverride(s_root->path());
    // With a session bus the secrets would go to the person's real keyring, one item shared by
    // every test process running at the same time: the private file lives in the folder above.
    KTSecretStore::setBackend(KTSecretStore::BackendFile);
}

QString storageRoot() {
    return s_root ? s_root->path() : QString();
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

bool waitUntil(KTManualScheduler& clock, const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer real;
    real.start();
    qint64 moved = 0;
    return waitUntil(
        [&] {
            // What the events just handled brought (an answer, a message, the tip it showed) is
            // looked at before the clock moves on: after a long pause of a loaded machine the
            // step would carry the app's short-lived answers past their end before the look.
            if (pred())
                return true;
            const qint64 now = real.elapsed();
            clock.advance(now - moved);
            moved = now;
            return pred();
        },
        timeoutMs);
}

bool isPrivateToTheUser(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && !(QFile::permissions(path) & others);
}

void endWithTest(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test may have died between the fork and the line above.
        if (::getppid() != parent)
            ::raise(SIGTERM);
    });
}

XServer::XServer(Kind kind) {
    if (kind == AnyServer) {
        display = qEnvironmentVariable("DISPLAY");
        if (!display.isEmpty())
            return;
    }
    m_own = std::make_unique<QProcess>();
    endWithTest(*m_own);
    m_own->start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("480x900x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && m_own->waitForReadyRead(realPartDeadlineMs))
        number += m_own->readAllStandardOutput();
    if (!number.trimmed().isEmpty())
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

XServer::~XServer() {
    if (!m_own || m_own->state() == QProcess::NotRunning)
        return;
    m_own->terminate();
    m_own->waitForFinished(5000);
}

QString sourceDir() {
    const QString fromEnv = qEnvironmentVariable("KORVEL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT) : fromEnv;
}

QString refusingServer() {
    // A TCP socket bound to a port and never listening: the system answers a connection to that
    // port with a refusal. Kept open until the process ends.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no port to hold for the refusing server");
        return int(ntohs(address.sin_port));
    }();
    return QStringLiteral("https://127.0.0.1:%1/app").arg(port);
}

QString refusingServerCertificate() {
    return sourceDir() + QStringLiteral("/tests/support/refusing-server.cer");
}

} // namespace KTTestSupport
