#include "widgets/KOWebView.h"

#include <KTLog.h>

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace {

using CreateView = KOWebView* (*)(QWidget*, const QString&, const QString&);
using ClearData = bool (*)();

struct Module {
    CreateView createView = nullptr;
    ClearData clearData = nullptr;
    bool created = false;
};

Module& module() {
    static Module m;
    return m;
}

// The module sits in the library folder beside the program's (lib/ next to bin/), or in the
// program's own folder when installed flat.
bool loadModule() {
    Module& m = module();
    if (m.createView)
        return true;
    static bool tried = false;
    if (tried)
        return false;
    tried = true;
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& path : {dir + QStringLiteral("/../lib/libkorvel_webengine"),
                                dir + QStringLiteral("/libkorvel_webengine")}) {
        QLibrary library(path);
        if (!library.load())
            continue;
        m.createView = reinterpret_cast<CreateView>(library.resolve("korvel_webengine_create_view"));
        m.clearData = reinterpret_cast<ClearData>(library.resolve("korvel_webengine_clear_data"));
        if (m.createView && m.clearData)
            return true;
        m = Module();
    }
    KTLog::warning(QStringLiteral("web"), QStringLiteral("the web engine module could not be loaded"));
    return false;
}

} // namespace

KOWebView* KOWebView::create(QWidget* parent, const QString& storagePath, const QString& cachePath) {
    if (!loadModule())
        return nullptr;
    KOWebView* view = module().createView(parent, storagePath, cachePath);
    module().created = module().created || view;
    return view;
}

bool KOWebView::isProfileCreated() {
    return module().created;
}

bool KOWebView::clearProfileData() {
    return module().created && module().clearData && module().clearData();
}
