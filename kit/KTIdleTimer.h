#pragma once

#include <QString>

// The application's idle timer: while it is disabled the screen stays on (a video plays). On
// Linux the desktop's screen saver is inhibited over the session bus when there is one; without
// a session bus (or without D-Bus support in the build) only the flag changes. Main thread only.
class KTIdleTimer {
public:
    static bool isDisabled();
    // Disabling twice inhibits once; enabling lifts the inhibition.
    static void setDisabled(bool disabled);

    // Whether an inhibition is held with the desktop now (tests, diagnostics).
    static bool isInhibitingScreenSaver();
};
