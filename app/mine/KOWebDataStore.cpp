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
    const QString localStorage = storagePath() + QStringLiteral("/Local Storage");
    const QString sessionStorage = storagePath() + QStringLiteral("/Session Storage");
    const QString indexedDb = storagePath() + QStringLiteral("/IndexedDB");
    if (KOWebView::isProfileCreated()) {
        // The running engine clears its cache, cookies and visited links itself. It has no call
        // for what pages store themselves, and those files are its own while it runs: removed
        // under it, its pages would still read the data until the next start. So they stay, and
        // the purge says so rather than reporting success.
        if (!KOWebView::clearProfileData())
            failed << QStringLiteral("cache") << QStringLiteral("cookies");
        if (QFileInfo::exists(localStorage) || QFileInfo::exists(sessionStorage))
            failed << QStringLiteral("local storage");
        if (QFileInfo::exists(indexedDb))
            failed << QStringLiteral("IndexedDB");
    } else {
        if (!koWebDataStoreRemove(cachePath()))
            failed << QStringLiteral("cache");
        if (!koWebDataStoreRemove(storagePath() + QStringLiteral("/Cookies")) ||
            !koWebDataStoreRemove(storagePath() + QStringLiteral("/Cookies-journal")))
            failed << QStringLiteral("cookies");
        // With no engine running, what pages stored goes from disk.
        if (!koWebDataStoreRemove(localStorage) || !koWebDataStoreRemove(sessionStorage))
            failed << QStringLiteral("local storage");
        if (!koWebDataStoreRemove(indexedDb))
            failed << QStringLiteral("IndexedDB");
    }
    KTScheduler::runOnMain([done, failed]() {
        if (done)
            done(failed);
    });
}
