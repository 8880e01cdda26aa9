#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The web data of the app's in-app pages (cache, cookies, local storage), kept in one persistent
// profile under the app's folders. The web engine starts only when the first page opens;
// clearing the data before that removes the stored folders without starting it. Once it runs,
// it clears its cache and cookies itself; what pages stored can go only in a run that has not
// opened a page yet.
class KOWebDataStore {
public:
    static bool isProfileCreated();
    static QString storagePath();
    static QString cachePath();
    // Removes every kind of web data: cache, cookies, local storage and IndexedDB. done runs on a
    // later turn of the main loop with the kinds that could not be removed (empty when all went;
    // with the engine running, the pages' own storage is among them).
    static void removeAllData(std::function<void(const QStringList& failed)> done);
};
