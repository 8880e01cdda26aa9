/*
 * Stores the debugging switch in the user defaults and applies it to the network module and log
 * level.
 */
#include "shell/KODebugTools.h"

#include <KPNetworkConfigure.h>
#include <KTLog.h>
#include <KTUserDefaults.h>

const QString KODebugTools::EnabledKey = QStringLiteral("KODebugToolsEnabled");

bool KODebugTools::isEnabled() {
    return KTUserDefaults::standard().boolValue(EnabledKey);
}

void KODebugTools::setSwitchedOn(bool on) {
    KTUserDefaults::standard().setObject(EnabledKey, on);
    KTUserDefaults::standard().synchronize();
    applySwitch();
}

void KODebugTools::applySwitch() {
    const bool on = isEnabled();
    KPNetworkConfigure::shareInstance()->setEnableDebug(on);
    // The || binds tighter than the ?:, so a debug build logs at debug level even with the switch
    // off.
    KTLog::setMinimumLevel(on || KTLog::isDebugBuild() ? KTLog::LevelDebug : KTLog::LevelInfo);
}
