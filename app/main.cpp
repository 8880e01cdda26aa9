#include <QApplication>

#include "program/KOAppComposition.h"

#include <KTAppExit.h>
#include <KTFont.h>
#include <KTFreedMemory.h>
#include <KTLog.h>

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <functional>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    KTFreedMemory::giveBackAsFreed();
    // The composition masks what reaches the console through Qt's handler; put in front this
    // early, the handler also masks what the application object's making writes.
    KTLog::installMessageHandler();
    // No shared GL contexts asked for here: the web engine's is made when its first page opens
    // (KOWebView), so no start pays for GL.
    QApplication app(argc, argv);
    KTFont::loadSystemFontsInBackground();
    // Network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;

    std::function<void()> firstFrameShown;
    // The start-up benchmark's report ("first-frame <ms since main>"), as soon as the frame is
    // on screen and before what waited for it.
    if (qEnvironmentVariableIsSet("KORVEL_REPORT_FIRST_FRAME"))
        firstFrameShown = [sinceStart] {
            std::printf("first-frame %.1f\n", double(sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            // The program's test looks at what the process has loaded by its first frame: the
            // process holds still right there, before the work that waited for the frame.
#ifdef SIGSTOP
            if (qEnvironmentVariableIsSet("KORVEL_STOP_AT_FIRST_FRAME"))
                std::raise(SIGSTOP);
#endif
        };
    KOAppComposition::launch(firstFrameShown);
    return QApplication::exec();
}
