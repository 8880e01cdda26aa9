#include <QApplication>

#include "cooking/KOSuspendEntrance.h"
#include "session/KOShellPresenter.h"
#include "shell/AppDelegate.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOWindowShellPresenter.h"
#include "shell/LaunchHelper.h"

#include <KTAppLifecycle.h>
#include <KTFont.h>
#include <KTScheduler.h>
#include <KTWindow.h>

#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Runs what waits for the first painted frame of the window: the start-up benchmark's report
// ("first-frame <ms>" on the standard output, with KORVEL_REPORT_FIRST_FRAME set) and start-up
// work that need not hold up the first screen.
class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget* window, std::function<void()> afterFirstFrame)
        : QObject(window), m_window(window), m_afterFirstFrame(std::move(afterFirstFrame)) {
        m_sinceStart.start();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        qApp->removeEventFilter(this);
        // Once the paint this event starts has finished.
        KTScheduler::shared().after(0, [this] {
            if (qEnvironmentVariableIsSet("KORVEL_REPORT_FIRST_FRAME")) {
                std::printf("first-frame %.1f\n", double(m_sinceStart.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
            }
            if (m_afterFirstFrame)
                m_afterFirstFrame();
            deleteLater();
        });
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_afterFirstFrame;
    QElapsedTimer m_sinceStart;
};

} // namespace

int main(int argc, char** argv) {
    // The web engine, loaded later as a module, needs the shared GL contexts set up before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelOvenApp"));
    QApplication::setOrganizationName(QStringLiteral("Korvel"));
    KTFont::useAsApplicationDefault();

    KOShellPresenter::install(std::make_shared<KOWindowShellPresenter>());
    KOMqttShellGateway::installShared();
    KOFloatBall::install(KOSuspendEntrance::ko_shareEntrance());
    AppDelegate* delegate = AppDelegate::shared();
    delegate->watchLifecycle();
    // What the first screen does not need waits for the first frame rather than holding it up.
    LaunchHelper* launch = LaunchHelper::share();
    launch->setDefersToFirstFrame(true);
    const std::function<void()> afterFirstFrame = [launch] { launch->firstFrameShown(); };
    delegate->didFinishLaunchingWithOptions({});
    if (KTWindow* window = delegate->window()) {
        KTAppLifecycle::shared().watchWindow(window);
        new FirstFrameWatcher(window, afterFirstFrame);
    } else {
        afterFirstFrame();
    }
    // Quitting is the app's termination: the device link is torn down while everything is alive.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { KTAppLifecycle::shared().terminate(); });
    return QApplication::exec();
}
