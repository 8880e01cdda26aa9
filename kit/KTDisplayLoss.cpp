#include "KTDisplayLoss.h"

#include "KTAppExit.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QtMessageHandler s_next = nullptr;
bool s_installed = false;
bool s_ending = false;

std::function<void()>& quitSteps() {
    static std::function<void()> steps;
    return steps;
}

// Qt's xcb back end, right before its exit(1): "The X11 connection broke (error 1). Did the X11
// server die?"; later versions say "The X11 connection broke: <why> (code <n>)".
bool saysTheDisplayWent(QtMsgType type, const QString& message) {
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

// Registered with exit() when the warning comes, so it is the last registered and runs first:
// nothing is destroyed yet and the program's threads still find what they use. Here, outside the
// message handler, what the quit writes to the console still goes through the logger's masking.
void endAsAClosedWindowDoes() {
    if (quitSteps())
        quitSteps()();
    KTAppExit::run();
    std::fflush(nullptr);
    // What exit() would go on to destroy, the threads could still be using: the system ends the
    // process with its threads instead.
    ::_exit(0);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (s_next)
        s_next(type, context, message);
    // The display is read on the main thread, whose event loop the quit's steps belong to.
    const QCoreApplication* app = QCoreApplication::instance();
    if (s_ending || !saysTheDisplayWent(type, message) || !app || QThread::currentThread() != app->thread())
        return;
    s_ending = true;
    std::atexit(endAsAClosedWindowDoes);
}

} // namespace

void KTDisplayLoss::install(std::function<void()> steps) {
    quitSteps() = std::move(steps);
    if (std::exchange(s_installed, true))
        return;
    s_next = qInstallMessageHandler(onMessage);
}
