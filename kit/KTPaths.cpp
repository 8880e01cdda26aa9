#include "KTPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kAnyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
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
    // A folder an earlier version made readable to everyone is closed too.
    if (QFile::permissions(path) & kAnyoneElse)
        QFile::setPermissions(path, kPrivateFolder);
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
    return ensure(QDir::tempPath() + QStringLiteral("/KorvelOvenApp"));
}

QString KTPaths::appData() {
    if (!s_root.isEmpty())
        return ensure(s_root + QStringLiteral("/Library"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
