#include "program/KOAppComposition.h"

#include "cooking/KOSuspendEntrance.h"
#include "devicelink/KRVMQTTClient.h"
#include "session/KOShellPresenter.h"
#include "shell/AppDelegate.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOWindowShellPresenter.h"
#include "shell/LaunchHelper.h"

#include <KTAppLifecycle.h>
#include <KTButtonStyle.h>
#include <KTDisplayLoss.h>
#include <KTFont.h>
#include <KTLog.h>
#include <KTTerminationSignals.h>
#include <KTWindow.h>

#include <QApplication>

#include <utility>

KTWindow* KOAppComposition::launch(const std::function<void()>& firstFrameShown) {
    // Whatever reaches the console through Qt's handler is masked, the lines Qt and the libraries
    // write themselves included, in every program that runs the app.
    KTLog::installMessageHandler();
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
    KTWindow* window = delegate->window();
    if (window) {
        KTAppLifecycle::shared().watchWindow(window);
        if (firstFrameShown)
            QObject::connect(window, &KTWindow::firstFrameShown, window, firstFrameShown);
        window->afterFirstFrame([launch] { launch->firstFrameShown(); });
    } else {
        launch->firstFrameShown();
    }
    // Quitting is the app's termination: the device link is torn down while everything is alive.
    // Once it is down, the oven has been told this phone no longer watches its camera (and the
    // broker has taken that, or had its time): only that may not be hurried. Run once: by the end
    // of the loop, or by the end of the display when that comes first and the loop never ends.
    const auto quitSteps = [] {
        static bool ran = false;
        if (std::exchange(ran, true))
            return;
        KTAppLifecycle::shared().terminate();
        // The gateway tears the link down when it hears of the quit only from a second after the
        // link came up (its observers come with the connection): a quit within that second still
        // gives what it sent (the camera's release) its time with the broker before it counts as
        // released. Nothing waits twice: a link the gateway tore down is gone already.
        KRVClientManager::shutdown();
        KTTerminationSignals::released();
    };
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, quitSteps);
    // The desktop session's end often takes the X server with it, before or after its SIGTERM:
    // the program then ends as a closed window ends it, without the windows.
    KTDisplayLoss::install(quitSteps);
    // A logout, a shutdown, Ctrl+C or the closing of its terminal ends the app as closing its
    // window does: quitting closes the windows, the oven is told this phone no longer watches its
    // camera, the link goes down and what the program ends on its way out ends in order. A second
    // signal may hurry what comes after the oven's release, never the release.
    KTTerminationSignals::install([] { QCoreApplication::quit(); });
    return window;
}
