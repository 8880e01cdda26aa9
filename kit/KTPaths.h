#pragma once

#include <QString>

// The app's folders: documents, caches, temporary files and the private data folder that holds
// the defaults file and the fallback secret store. Tests point them all at a temporary root.
class KTPaths {
public:
    static QString documents();
    static QString caches();
    static QString temporary();
    static QString appData();

    // Every folder is placed under root (root/Documents, root/Caches, ...). Empty restores the
    // platform's folders.
    static void setRootOverride(const QString& root);
    static QString rootOverride();

private:
    static QString ensure(const QString& path);
};
