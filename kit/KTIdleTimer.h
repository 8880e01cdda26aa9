#pragma once

#include <QString>

// The application's idle timer, as holds: while any owner holds one the screen stays on (the app
// in front, a video playing, an oven being bound). Each owner takes and lets go of its own hold,
// so one page letting go never ends another's. On Linux the desktop's screen saver is inhibited
// over the session bus when there is one; without a session bus (or without D-Bus support in the
// build) only the holds change. A hold taken before the key window's first frame reaches the bus
// once that frame is on screen. Main thread only.
class KTIdleTimer {
public:
    // Whether any hold exists.
    static bool isDisabled();
    static bool isHeldBy(const void* owner);
    // Holding twice is one hold; letting go of none does nothing.
    static void hold(const void* owner);
    static void release(const void* owner);

    // Whether an inhibition is held with the desktop now (tests, diagnostics).
    static bool isInhibitingScreenSaver();
    // Whether the holds wait for the key window's first frame before they reach the bus (tests,
    // diagnostics).
    static bool isWaitingForFirstFrame();
};
