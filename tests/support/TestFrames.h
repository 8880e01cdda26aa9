#pragma once

#include <KTManualScheduler.h>

#include <QApplication>

namespace KTTestSupport {

// Time passes as it does on screen: ms of the manual clock a frame (16 ms) at a time, each frame
// with its events, so that what the app does on a timer is drawn and answered as it goes.
inline void passFrames(KTManualScheduler& clock, int ms) {
    for (int t = 0; t < ms; t += 16) {
        clock.advance(16);
        QApplication::processEvents();
    }
}

} // namespace KTTestSupport
