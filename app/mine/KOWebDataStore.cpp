#include "mine/KOWebDataStore.h"

#include <KTPaths.h>
#include <KTScheduler.h>

#include <QDir>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {
QWebEngineProfile*& sharedProfile() {
    static QWebEngineProfile* profile = nullptr;
    return profile;
}
} // namespace

QString KOWebDataStore::storagePath() {
    return KTPaths::appData() + QStringLiteral("/WebData");
}

QString KOWebDataStore::cachePath() {
    return KTPaths::caches() + QStringLiteral("/WebCache");
}

bool KOWebDataStore::isProfileCreated() {
    return sharedProfile() != nullptr;
}

QWebEngineProfile* KOWebDataStore::profile() {
    QWebEngineProfile*& profile = sharedProfile();
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("KorvelWeb"));
        profile->setPersistentStoragePath(storagePath());
        profile->setCachePath(cachePath());
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    }
    return profile;
}

void KOWebDataStore::removeAllData(std::function<void()> done) {
    if (QWebEngineProfile* profile = sharedProfile()) {
        profile->clearHttpCache();
        profile->cookieStore()->deleteAllCookies();
        profile->clearAllVisitedLinks();
    } else {
        QDir(storagePath()).removeRecursively();
        QDir(cachePath()).removeRecursively();
    }
    KTScheduler::runOnMain([done]() {
        if (done)
            done();
    });
}
