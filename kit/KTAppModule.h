#pragma once

#include <QLibrary>
#include <QString>
#include <functional>

// A library of the app's own that the process loads the first time it needs it (the HTTP
// backend, the web engine, the cameras), so that the start does not pay for it. It sits in the
// library folder beside the program's (lib/ next to bin/), or in the program's own folder when
// installed flat.
class KTAppModule {
public:
    // Loads lib<name> from those folders in turn and hands each library that loads to take, which
    // looks up its functions; true at the first take accepts. The library stays loaded.
    static bool load(const QString& name, const std::function<bool(QLibrary& library)>& take);
};
