#pragma once

#include <QString>
#include <functional>

class QWebEngineProfile;

// The web data of the app's in-app pages (cache, cookies, local storage), kept in one persistent
// profile under the app's folders. The web engine starts only when a page asks for the profile;
// clearing the data before that removes the stored folders without starting it.
class KOWebDataStore {
public:
    // Created on first use.
    static QWebEngineProfile* profile();
    static bool isProfileCreated();
    static QString storagePath();
    static QString cachePath();
    // Removes every kind of web data; done runs on a later turn of the main loop.
    static void removeAllData(std::function<void()> done);
};
