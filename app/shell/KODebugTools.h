#pragma once

#include <QString>

// Whether the debugging aids (the floating debug dot, the gateway's receive counters, the request
// and receive dumps on the console) are on: only after the hidden environment page switched them
// on, in any build. The app a person meets shows none of them.
class KODebugTools {
public:
    static const QString EnabledKey; // "KODebugToolsEnabled"

    static bool isEnabled();
    static void setSwitchedOn(bool on);
    // Brings the HTTP module's dumps and the console's level in line with the switch.
    static void applySwitch();
};
