#pragma once

#include <QString>

class QFileDevice;

// The app's folders: documents, caches, temporary files and the private data folder that holds
// the defaults file and the fallback secret store. Tests point them all at a temporary root.
class KTPaths {
public:
    static QString documents();
    static QString caches();
    static QString temporary();
    static QString appData();

    // What the app keeps is the user's alone: it holds who they are and what their oven did, and
    // other accounts on the machine have no business reading it. Folders the app makes are
    // 0700 and files it writes 0600, whatever the process's umask.
    // Creates path and every missing parent as a private folder; true when the folder is there.
    static bool makePrivatePath(const QString& path);
    // Restricts a file to its owner. An open QSaveFile is restricted before it is committed, so
    // the file never appears with wider rights.
    static bool makePrivate(QFileDevice& file);
    static bool makePrivateFile(const QString& filePath);

    // Every folder is placed under root (root/Documents, root/Caches, ...). Empty restores the
    // platform's folders.
    static void setRootOverride(const QString& root);
    static QString rootOverride();

private:
    static QString ensure(const QString& path);
};
