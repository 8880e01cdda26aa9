#include <QApplication>

#include "cooking/KOSuspendEntrance.h"
#include "shell/AppDelegate.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOShellPresenter.h"
#include "shell/KOWindowShellPresenter.h"

#include <KTAppLifecycle.h>
#include <KTFont.h>
#include <KTWindow.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelOvenApp"));
    QApplication::setOrganizationName(QStringLiteral("Korvel"));
    KTFont::registerBundledFonts();

    KOShellPresenter::install(std::make_shared<KOWindowShellPresenter>());
    KOMqttShellGateway::installShared();
    KOFloatBall::install(KOSuspendEntrance::ko_shareEntrance());
    AppDelegate* delegate = AppDelegate::shared();
    delegate->watchLifecycle();
    delegate->didFinishLaunchingWithOptions({});
    if (KTWindow* window = delegate->window())
        KTAppLifecycle::shared().watchWindow(window);
    // Quitting is the app's termination: the device link is torn down while everything is alive.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { KTAppLifecycle::shared().terminate(); });
    return QApplication::exec();
}
