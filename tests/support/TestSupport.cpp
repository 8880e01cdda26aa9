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

#include <csignal>
#include <sys/prctl.h>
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

QString sourceDir() {
    const QString fromEnv = qEnvironmentVariable("KORVEL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT) : fromEnv;
}

} // namespace KTTestSupport
