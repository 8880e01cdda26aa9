#pragma once

#include <QString>

// Whether the debugging aids (the floating debug dot, the gateway's overlay labels) are offered:
// always in a debug build, in a release build only after the hidden environment page switched
// them on.
class KODebugTools {
public:
    static const QString EnabledKey; // "KODebugToolsEnabled"

    static bool isEnabled();
    static bool isDebugBuild();
    static void setSwitchedOn(bool on);
    static bool isSwitchedOn();
    // Tests of the release rules.
    static void setDebugBuildOverrideForTesting(int debugBuild); // -1 none, 0 release, 1 debug
};
