#pragma once

#include <functional>

// How a desktop asks a program to end: SIGTERM (a logout, a shutdown, `kill`) and SIGINT (Ctrl+C
// in a terminal). Left alone, either ends the process on the spot, and nothing the app does on
// quitting happens. Once installed, each becomes a call of quit on the main thread, from the
// event loop, so the program ends the way it does when its window is closed. The handler itself
// only writes a byte to a socket the event loop watches: nothing else is safe inside a signal
// handler. A second signal of the same kind while the first one's quit runs ends the process at
// once, as it would have without the handler.
class KTTerminationSignals {
public:
    // Main thread, with the application object made. A later call replaces quit. False when the
    // signals could not be taken over (they then end the process as before).
    static bool install(std::function<void()> quit);
};
