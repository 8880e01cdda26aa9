#include "KTPaths.h"

#include <QDir>
#include <QStandardPaths>

static QString s_root;

void KTPaths::setRootOverride(const QString& root) {
    s_root = root;
}
QString KTPaths::rootOverride() {
    return s_root;
}

QString KTPaths::ensure(const QString& path) {
    QDir().mkpath(path);
    return path;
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
