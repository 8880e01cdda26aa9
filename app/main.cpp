#include <QApplication>

#include "cooking/KOSuspendEntrance.h"
#include "session/KOShellPresenter.h"
#include "shell/AppDelegate.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOWindowShellPresenter.h"
#include "shell/LaunchHelper.h"

#include <KTAppExit.h>
#include <KTAppLifecycle.h>
#include <KTButtonStyle.h>
#include <KTFont.h>
#include <KTLog.h>
#include <KTWindow.h>

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Whatever reaches the console through Qt's handler is masked, the lines Qt and the
    // libraries write themselves included.
    KTLog::installMessageHandler();
    // No shared GL contexts asked for here: the web engine's is made when its first page opens
    // (KOWebView), so no start pays for GL.
    QApplication app(argc, argv);
    KTFont::loadSystemFontsInBackground();
    // Network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    QApplication::setApplicationName(QStringLiteral("KorvelOvenApp"));
    QApplication::setOrganizationName(QStringLiteral("Korvel"));
    KTFont::useAsApplicationDefault();
    KTButtonStyle::install();

    KOShellPresenter::install(std::make_shared<KOWindowShellPresenter>());
    KOMqttShellGateway::installShared();
    KOFloatBall::install(KOSuspendEntrance::ko_shareEntrance());
    AppDelegate* delegate = AppDelegate::shared();
    delegate->watchLifecycle();
    // What the first screen does not need waits for the first frame rather than holding it up.
    LaunchHelper* launch = LaunchHelper::share();
    launch->setDefersToFirstFrame(true);
    delegate->didFinishLaunchingWithOptions({});
    if (KTWindow* window = delegate->window()) {
        KTAppLifecycle::shared().watchWindow(window);
        // The start-up benchmark's report ("first-frame <ms since main>"), as soon as the frame is
        // on screen and before what waited for it.
        if (qEnvironmentVariableIsSet("KORVEL_REPORT_FIRST_FRAME"))
            QObject::connect(window, &KTWindow::firstFrameShown, [sinceStart] {
                std::printf("first-frame %.1f\n", double(sinceStart.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                // The program's test looks at what the process has loaded by its first frame: the
                // process holds still right there, before the work that waited for the frame.
#ifdef SIGSTOP
                if (qEnvironmentVariableIsSet("KORVEL_STOP_AT_FIRST_FRAME"))
                    std::raise(SIGSTOP);
#endif
            });
        window->afterFirstFrame([launch] { launch->firstFrameShown(); });
    } else {
        launch->firstFrameShown();
    }
    // Quitting is the app's termination: the device link is torn down while everything is alive.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { KTAppLifecycle::shared().terminate(); });
    return QApplication::exec();
}
