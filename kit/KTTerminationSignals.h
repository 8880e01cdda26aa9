#pragma once

#include <functional>

// How a desktop asks a program to end: SIGTERM (a logout, a shutdown, `kill`), SIGINT (Ctrl+C in
// a terminal) and SIGHUP (the terminal the program was started from closed). Left alone, each
// ends the process on the spot, and nothing the app does on quitting happens. Once installed, the
// first becomes a call of quit on the main thread, from the event loop, so the program ends the
// way it does when its window is closed. The handler itself only counts and writes a byte to a
// socket the event loop watches: nothing else is safe inside a signal handler.
//
// Desktops and people send more than one (Ctrl+C pressed twice, a logout after Ctrl+C, a terminal
// closing on a program that is quitting). While the event loop still runs, each asks for the same
// quit again. One that comes after the loop ended, while the quit runs, hurries it and never cuts
// what the program gives back to others before it goes (the camera an oven holds for it): until
// the quit reports that back with released(), such a signal is only counted; from then on the
// process ends at once with code 0. What a hurried quit leaves out (threads ended, memory freed)
// the system does with the process, and what the program keeps is written as it changes.
//
// Whatever the quit waits for after released(), it has tidyBoundSeconds: a quit still running
// then ends the process with code 1 and a line on its console. Its own event loop cannot keep
// that time, as the quit runs after the loop ended and may be what hangs.
class KTTerminationSignals {
public:
    // Far beyond a healthy quit (a few hundred milliseconds; seconds only in a sanitized build on a
    // machine busy many times over), and well within what a session's end waits for a program
    // before killing it.
    static constexpr unsigned TidyBoundSeconds = 20;

    // Main thread, with the application object made. A later call replaces quit and the bound.
    // False when the signals could not be taken over (they then end the process as before).
    static bool install(std::function<void()> quit, unsigned tidyBoundSeconds = TidyBoundSeconds);

    // Main thread, once the quit, whoever started it (a signal or a closed window), has given
    // back what it holds for others. Returns only when no signal hurried the quit.
    static void released();
};
