// Start-up to the first frame of the root screen: the whole launch (every start-up command, the
// window and the login page, drawn once), and building and drawing the four-tab shell on the oven
// tab, which is the root after a restart with a bound oven.
#include "BenchMain.h"

#include "session/KOUserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchHelper.h"
#include "shell/WindowLaunch.h"

#include "TestLaunchServices.h"

#include <KTManualScheduler.h>
#include <KTPaths.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void isolate() {
    static QTemporaryDir root;
    KTPaths::setRootOverride(root.path());
    KTSecretStore::setBackend(KTSecretStore::BackendFile);
}

void signInWithOven() {
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QStringLiteral("bench"));
    info->setMember_id(QStringLiteral("42"));
    info->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "oven-1"}, {"device_status", 1}}));
}

} // namespace

// The first launch of the process: nothing is warm yet. Reported once, in milliseconds.
static void BM_ColdLaunchToFirstFrame(benchmark::State& state) {
    isolate();
    KTManualScheduler::installNew();
    LaunchHelper::share()->installServices(std::make_shared<TestLaunchServices>());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        AppDelegate::shared()->didFinishLaunchingWithOptions({});
        KTWindow* window = AppDelegate::shared()->window();
        benchmark::DoNotOptimize(window->grab());
        state.counters["first_frame_ms"] = double(timer.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_ColdLaunchToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_TabShellRootFirstFrame(benchmark::State& state) {
    isolate();
    KTManualScheduler::installNew();
    signInWithOven();
    for (auto _ : state) {
        auto* window = new KTWindow;
        WindowLaunch::shareLaunch()->setRootViewControllerWithWindow(window);
        window->show();
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TabShellRootFirstFrame)->Unit(benchmark::kMillisecond);
