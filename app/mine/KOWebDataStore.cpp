#include "mine/KOWebDataStore.h"

#include "widgets/KOWebView.h"

#include <KTPaths.h>
#include <KTScheduler.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {
const QString kStorageFolder = QStringLiteral("WebData");
const QString kCacheFolder = QStringLiteral("WebCache");

// The folder of a generation: the first is base itself, later ones base-N (N from 2).
QString koWebDataFolder(const QString& parent, const QString& base, int generation) {
    return generation == 1 ? parent + QLatin1Char('/') + base
                           : parent + QStringLiteral("/%1-%2").arg(base).arg(generation);
}

// The generations found in parent, by folder name.
QList<int> koWebDataGenerations(const QString& parent, const QString& base) {
    QList<int> found;
    const QStringList names =
        QDir(parent).entryList({base, base + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name == base) {
            found << 1;
            continue;
        }
        bool ok = false;
        const int generation = name.mid(base.size() + 1).toInt(&ok);
        if (ok && generation > 1)
            found << generation;
    }
    return found;
}

// Removes a file or folder of web data; true when nothing of it is left.
bool koWebDataStoreRemove(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
}

// Empties a folder of web data and keeps the folder; what is left, by name ("web data" when
// nothing there can even be listed).
QStringList koWebDataStoreEmpty(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isDir())
        return koWebDataStoreRemove(path) ? QStringList{} : QStringList{QStringLiteral("web data")};
    const QDir folder(path);
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (!folder.isReadable())
        return {QStringLiteral("web data")};
    for (const QString& name : folder.entryList(all))
        koWebDataStoreRemove(folder.filePath(name));
    return folder.entryList(all);
}

// The generation in use: the newest stored one (the first when none is). Before this run has
// made a profile, older folders are what a purge retired while pages were open at the end of an
// earlier run: they go now.
int koWebDataGeneration() {
    const QList<int> stored = koWebDataGenerations(KTPaths::appData(), kStorageFolder);
    const int newest = stored.isEmpty() ? 1 : *std::max_element(stored.begin(), stored.end());
    if (!KOWebView::isProfileCreated()) {
        for (const auto& [parent, base] :
             {std::pair{KTPaths::appData(), kStorageFolder}, std::pair{KTPaths::caches(), kCacheFolder}}) {
            for (int generation : koWebDataGenerations(parent, base))
                if (generation != newest)
                    koWebDataStoreRemove(koWebDataFolder(parent, base, generation));
        }
    }
    return newest;
}
} // namespace

QString KOWebDataStore::storagePath() {
    return koWebDataFolder(KTPaths::appData(), kStorageFolder, koWebDataGeneration());
}

QString KOWebDataStore::cachePath() {
    return koWebDataFolder(KTPaths::caches(), kCacheFolder, koWebDataGeneration());
}

bool KOWebDataStore::isProfileCreated() {
    return KOWebView::isProfileCreated();
}

void KOWebDataStore::removeAllData(std::function<void(const QStringList& failed)> done) {
    QStringList failed;
    if (KOWebView::clearProfileData()) {
        // The engine has cleared its cache, cookies and visited links and retired its profile,
        // whose local storage and IndexedDB it cannot empty while it runs. Pages opened from now
        // on get a new profile on the next generation's empty folders; the retired one, with its
        // folders, goes once the pages still open have closed.
        const int next = koWebDataGeneration() + 1;
        if (!QDir().mkpath(koWebDataFolder(KTPaths::appData(), kStorageFolder, next)))
            failed << QStringLiteral("local storage") << QStringLiteral("IndexedDB");
    } else {
        // No profile reads these folders (the engine has not started, or made none since the
        // last purge). The storage folder holds nothing but what the engine keeps for the pages
        // (cookies, local and session storage, IndexedDB, service workers and their caches,
        // WebSQL, file systems, and whatever kinds a later engine adds): all of it goes, as the
        // running engine's profile goes whole. The emptied folder itself stays: it marks the
        // generation in use, and without it that would fall back to an older one, which may be
        // a retired profile's that pages still open hold with their data.
        if (!koWebDataStoreRemove(cachePath()))
            failed << QStringLiteral("cache");
        failed << koWebDataStoreEmpty(storagePath());
    }
    KTScheduler::runOnMain([done, failed]() {
        if (done)
            done(failed);
    });
}
