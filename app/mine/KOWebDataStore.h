#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The web data of the app's in-app pages (cache, cookies, local storage), kept in one persistent
// profile under the app's folders. The web engine starts only when the first page opens;
// clearing the data before that empties the stored folders without starting it (the storage
// folder stays, empty, as the mark of the generation in use). Once it runs,
// it clears the profile's cache and cookies itself and retires the profile; pages opened later
// get a new one on the next generation of folders ("WebData-2", "WebCache-2", ... beside the
// first, "WebData" and "WebCache"). The newest generation is the one in use; older ones are
// removed when their profile goes, or before the first page of the next run.
class KOWebDataStore {
public:
    static bool isProfileCreated();
    // The folders of the generation in use.
    static QString storagePath();
    static QString cachePath();
    // Removes every kind of web data the engine keeps: cache, cookies, local and session storage,
    // IndexedDB, service workers, WebSQL, file systems and the rest. done runs on a later turn of
    // the main loop with the kinds that could not be removed (empty when all went).
    static void removeAllData(std::function<void(const QStringList& failed)> done);
};
