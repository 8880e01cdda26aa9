#include "mine/KOWebDataStore.h"

#include "widgets/KOWebView.h"

#include <KTPaths.h>
#include <KTScheduler.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString KOWebDataStore::storagePath() {
    return KTPaths::appData() + QStringLiteral("/WebData");
}

QString KOWebDataStore::cachePath() {
    return KTPaths::caches() + QStringLiteral("/WebCache");
}

bool KOWebDataStore::isProfileCreated() {
    return KOWebView::isProfileCreated();
}

namespace {
// Removes a file or folder of web data; true when nothing of it is left.
bool koWebDataStoreRemove(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
}
} // namespace

void KOWebDataStore::removeAllData(std::function<void(const QStringList& failed)> done) {
    QStringList failed;
    if (KOWebView::isProfileCreated()) {
        // The running engine clears its cache and cookies itself.
        if (!KOWebView::clearProfileData())
            failed << QStringLiteral("cache") << QStringLiteral("cookies");
    } else {
        if (!koWebDataStoreRemove(cachePath()))
            failed << QStringLiteral("cache");
        if (!koWebDataStoreRemove(storagePath() + QStringLiteral("/Cookies")) ||
            !koWebDataStoreRemove(storagePath() + QStringLiteral("/Cookies-journal")))
            failed << QStringLiteral("cookies");
    }
    // The engine offers no call for what pages store themselves: those folders go from disk.
    if (!koWebDataStoreRemove(storagePath() + QStringLiteral("/Local Storage")) ||
        !koWebDataStoreRemove(storagePath() + QStringLiteral("/Session Storage")))
        failed << QStringLiteral("local storage");
    if (!koWebDataStoreRemove(storagePath() + QStringLiteral("/IndexedDB")))
        failed << QStringLiteral("IndexedDB");
    KTScheduler::runOnMain([done, failed]() {
        if (done)
            done(failed);
    });
}
