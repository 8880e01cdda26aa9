#include "shell/KODebugTools.h"

#include <KTUserDefaults.h>

const QString KODebugTools::EnabledKey = QStringLiteral("KODebugToolsEnabled");

namespace {
int g_buildOverride = -1;
}

bool KODebugTools::isDebugBuild() {
    if (g_buildOverride >= 0)
        return g_buildOverride == 1;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

bool KODebugTools::isSwitchedOn() {
    return KTUserDefaults::standard().boolValue(EnabledKey);
}

void KODebugTools::setSwitchedOn(bool on) {
    KTUserDefaults::standard().setObject(EnabledKey, on);
    KTUserDefaults::standard().synchronize();
}

bool KODebugTools::isEnabled() {
    return isDebugBuild() || isSwitchedOn();
}

void KODebugTools::setDebugBuildOverrideForTesting(int debugBuild) {
    g_buildOverride = debugBuild;
}
