#pragma once

#include <functional>

class KTWindow;

// The app put together as the program runs it: the application's names and look, the presenter,
// the device gateway and the floating ball, the first screen, the life cycle and the teardown on
// quitting. The program calls it from main(); so does anything else that must run the same app
// (a second instance driven from outside), so that there is one way the parts are joined.
class KOAppComposition {
public:
    // Call once, with the application object made. firstFrameShown runs as soon as the window's
    // first frame is on screen, before the work that waits for that frame. Answers the key window
    // (nullptr when the app shows none).
    static KTWindow* launch(const std::function<void()>& firstFrameShown = {});
};
