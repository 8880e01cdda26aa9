#include "KTPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kAnyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;

// A folder the app may keep its files in: a real folder (not a link to somewhere else), of this
// user's, closed to everyone else.
bool isOwnPrivateFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || (info.permissions() & kAnyoneElse))
        return false;
#ifdef Q_OS_UNIX
    return info.ownerId() == ::getuid();
#else
    return true;
#endif
}

// Closes the folder at path to everyone but its owner, when it is a real folder (the last part of
// the path no link) of this user's; a link, a file or another account's folder is left exactly as
// it is. The folder is opened once and checked and changed through that handle, so a link put in
// its place between the two cannot redirect the change. True when the folder is this user's and
// private now.
bool closeOwnFolder(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (own && (st.st_mode & 077))
        own = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own;
#else
    if (QFileInfo(path).isSymLink() || !QFileInfo(path).isDir())
        return false;
    if (QFile::permissions(path) & kAnyoneElse)
        return QFile::setPermissions(path, kPrivateFolder);
    return true;
#endif
}

QString userTag() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return QString();
#endif
}
} // namespace

static QString s_root;

void KTPaths::setRootOverride(const QString& root) {
    s_root = root;
}
QString KTPaths::rootOverride() {
    return s_root;
}

QString KTPaths::ensure(const QString& path) {
    makePrivatePath(path);
    // A folder an earlier version made readable to everyone is closed too; what is not the
    // user's own folder is never changed.
    closeOwnFolder(path);
    return path;
}

bool KTPaths::makePrivatePath(const QString& path) {
    if (path.isEmpty())
        return false;
    QStringList missing;
    QString at = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString& folder : missing)
        QDir().mkdir(folder, kPrivateFolder); // may lose a race to another thread: checked below
    return QFileInfo(path).isDir();
}

bool KTPaths::makePrivate(QFileDevice& file) {
    return file.setPermissions(kPrivateFile);
}

bool KTPaths::makePrivateFile(const QString& filePath) {
    return QFile::setPermissions(filePath, kPrivateFile);
}

QString KTPaths::documents() {
    if (!s_root.isEmpty())
        return ensure(s_root + QStringLiteral("/Documents"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                  QStringLiteral("/Documents"));
}

QString KTPaths::caches() {
    if (!s_root.isEmpty())
        return ensure(s_root + QStringLiteral("/Caches"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString KTPaths::temporary() {
    if (!s_root.isEmpty())
        return ensure(s_root + QStringLiteral("/tmp"));
    // The system's temporary folder is shared by every account on the machine, and any of them
    // may make the app's folder there first, to read or swap what the app writes into it. The
    // folder is named after the user and used only when it is theirs alone; else the app's
    // temporary files go into its caches, which no one else can reach. It is checked before it
    // is made private: a link or another account's folder in its place is passed over untouched.
    const QString shared = QDir::tempPath() + QStringLiteral("/KorvelOvenApp-") + userTag();
    makePrivatePath(shared);
    if (closeOwnFolder(shared) && isOwnPrivateFolder(shared))
        return shared;
    return ensure(caches() + QStringLiteral("/tmp"));
}

QString KTPaths::appData() {
    if (!s_root.isEmpty())
        return ensure(s_root + QStringLiteral("/Library"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
