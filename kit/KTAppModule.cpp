/*
 * Looks for a library in ../lib, then beside the program, and stops at the first one accepted.
 */
#include "KTAppModule.h"

#include <QCoreApplication>

bool KTAppModule::load(const QString& name, const std::function<bool(QLibrary& library)>& take) {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& folder : {dir + QStringLiteral("/../lib"), dir}) {
        // Destroying this object does not unload the library.
        QLibrary library(folder + QStringLiteral("/lib") + name);
        if (library.load() && take(library))
            return true;
    }
    return false;
}
