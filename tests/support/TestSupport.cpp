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
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KTTestSupport {

namespace {

// The process's own folder in the system's temporary folder, and the lock that tells a later
// process it is still in use.
QTemporaryDir* s_root = nullptr;
int s_ownerLock = -1;

const QString kRootPrefix = QStringLiteral("korvel-test-");
const QString kOwnerFile = QStringLiteral(".owner");

// Removed with everything in it when the process ends normally: after its last case, a failed one
// included, or through exit().
void removeRoot() {
    delete s_root;
    s_root = nullptr;
    if (s_ownerLock >= 0)
        ::close(s_ownerLock);
    s_ownerLock = -1;
}

// A process that died (a crash, a kill on a time-out) could not remove its folder. Its lock went
// with it, so the next test process removes it; a folder whose lock is held, or which holds no
// lock file yet (a process that has only just made it), belongs to a running process and stays.
void removeFoldersOfEndedProcesses(const QString& temp) {
    const QFileInfoList folders = QDir(temp).entryInfoList({kRootPrefix + QLatin1Char('*')},
                                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink() || folder.ownerId() != ::getuid())
            continue;
        const QByteArray lockPath = QFile::encodeName(folder.filePath() + QLatin1Char('/') + kOwnerFile);
        const int fd = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(folder.filePath()).removeRecursively();
        ::close(fd);
    }
}

} // namespace

void isolateStorage() {
    if (!s_root) {
        const QString temp = QDir::tempPath();
        removeFoldersOfEndedProcesses(temp);
        s_root = new QTemporaryDir(temp + QLatin1Char('/') + kRootPrefix + QStringLiteral("XXXXXX"));
        const QByteArray lockPath = QFile::encodeName(s_root->filePath(kOwnerFile));
        s_ownerLock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (s_ownerLock >= 0)
            ::flock(s_ownerLock, LOCK_EX);
        std::atexit(removeRoot);
        // Everything the process and the programs it starts put in the temporary folder (their
        // own temporary folders, the web engine's, the testbed's) goes into this one, so that
        // it goes with it.
        const QString ownTemp = s_root->filePath(QStringLiteral("temp"));
        QDir().mkpath(ownTemp);
        qputenv("TMPDIR", QFile::encodeName(ownTemp));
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

bool XServer::end() {
    if (!m_own || m_own->state() != QProcess::Running)
        return false;
    m_own->terminate();
    return true;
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
