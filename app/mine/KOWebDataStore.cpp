#include "mine/KOWebDataStore.h"

#include "widgets/KOWebView.h"

#include <KTPaths.h>
#include <KTScheduler.h>

#include <QDir>

QString KOWebDataStore::storagePath() {
    return KTPaths::appData() + QStringLiteral("/WebData");
}

QString KOWebDataStore::cachePath() {
    return KTPaths::caches() + QStringLiteral("/WebCache");
}

bool KOWebDataStore::isProfileCreated() {
    return KOWebView::isProfileCreated();
}

void KOWebDataStore::removeAllData(std::function<void()> done) {
    if (!KOWebView::clearProfileData()) {
        QDir(storagePath()).removeRecursively();
        QDir(cachePath()).removeRecursively();
    }
    KTScheduler::runOnMain([done]() {
        if (done)
            done();
    });
}
