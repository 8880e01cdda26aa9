#pragma once

#include <functional>

// The window system can go from under the program: the X server ends with the desktop session,
// often a moment before or after the session's SIGTERM reaches the program. Qt's xcb back end then
// finds its connection broken inside the event loop, says so in a warning and calls exit(1) at
// once. Left to that, exit() destroys the program's static objects while its threads (the MQTT
// link's, the player's) still run and use them, which crashes the process on its way out, and
// nothing the quit gives back to others (the camera an oven holds for this phone) is given back.
//
// Once installed, that warning turns the exit into the end a closed window gives: before anything
// is destroyed, the quit's own steps run (the loop that would run them never comes back), then
// what the program ends on its way out (KTAppExit), and the process ends with code 0. The windows
// are not closed: there is nothing left to show them on.
class KTDisplayLoss {
public:
    // Main thread, with the application object made and the logger's message handler in place:
    // this one goes in front of it and passes every line on. quitSteps is what the program does
    // when its loop ends, and does nothing when it has run already.
    static void install(std::function<void()> quitSteps);
};
