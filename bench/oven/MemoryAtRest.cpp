// What the app holds in memory at rest, at the places a person's day takes it: the whole app as
// the program composes it (KOAppComposition), on the window system a person's program meets (xcb:
// the display in DISPLAY, or an Xvfb of the benchmark's own), with storage of its own, against
// the testbed (cloud, broker and oven simulator) it runs under. Resident memory, threads and open
// files are read on the sign-in page; on the cooking card of a bake, before any web page; after
// the way a person reads the user agreement while the oven cooks (bench_oven_tab_cpu_web's way);
// and after 16 more of those visits. Each place is read after the app has rested there a few
// seconds. Beside them, in the same run and on the same display, a bare Qt window with the same
// CJK font (bench_startup_bare_window), read at rest after its first frame.
//   testbed/start.sh -- bench_memory_at_rest [card]   (KORVEL_TESTBED_BIN: the testbed's programs)
// With "card" the run ends at the cooking card, for a heap profile of the way there
// (heaptrack bench_memory_at_rest card: what is still held at the end is what the card holds).
#include "AgreementWay.h"

#include <TestbedSignIn.h>

#include "binding/KODeviceMenuViewModel.h"
#include "binding/KODeviceQrText.h"
#include "cooking/KOCookingView.h"
#include "devicelink/KRVMqttMsgService.h"
#include "mine/KOAppSetupController.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOControlViewController.h"
#include "program/KOAppComposition.h"
#include "session/KOAccountRequests.h"
#include "session/KOLoginModViewModel.h"
#include "session/KONetworkBaseRequest.h"
#include "session/KOServerEnvironment.h"
#include "session/KOShellPresenter.h"
#include "session/KOTabIndex.h"
#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"
#include "shell/AppDelegate.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOButton.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>
#include <KTAppExit.h>
#include <KTNavigationController.h>
#include <KTWindow.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

using agreement_way::runUntil;

// How long the app rests at a place before it is read.
constexpr int kMemoryRestMs = 3000;
// The deadline of a step that waits on the testbed.
constexpr int kMemoryStepMs = 60000;
// The visits to the agreement after the first.
constexpr int kMemoryMoreVisits = 16;

struct MemoryFigure {
    double residentMiB = 0;
    int threads = 0;
    int files = 0;
};

// A process's resident memory, threads and open files as the kernel counts them.
MemoryFigure memoryOf(const QString& pid) {
    MemoryFigure figure;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && words[0] == "VmRSS:")
                figure.residentMiB = words[1].toDouble() / 1024.0;
            if (words.size() >= 2 && words[0] == "Threads:")
                figure.threads = words[1].toInt();
        }
    }
    figure.files = int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                           .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                           .size());
    return figure;
}

// The bare window started on the same display, read once it has rested after its first frame.
std::optional<MemoryFigure> bareWindowMemory() {
    QProcess bare;
    bare.start(QStringLiteral(KORVEL_BARE_WINDOW_PATH), {});
    QByteArray out;
    while (!out.contains("first-frame") && bare.waitForReadyRead(kMemoryStepMs))
        out += bare.readAllStandardOutput();
    std::optional<MemoryFigure> figure;
    if (out.contains("first-frame")) {
        runUntil([] { return false; }, kMemoryRestMs);
        figure = memoryOf(QString::number(bare.processId()));
    }
    bare.kill();
    bare.waitForFinished(5000);
    return figure;
}

KPNetworkResponse sendRequest(const std::shared_ptr<KPNetworkRequest>& request) {
    std::optional<KPNetworkResponse> result;
    KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
    runUntil([&] { return result.has_value(); }, kMemoryStepMs);
    return result.value_or(KPNetworkResponse());
}

bool loadUser() {
    std::optional<bool> ok;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool success, bool, bool, const QString&, const QString&) { ok = success; });
    return runUntil([&] { return ok.has_value(); }, kMemoryStepMs) && *ok;
}

KOTabBarController* tabs() {
    KTWindow* window = AppDelegate::shared()->window();
    return window ? qobject_cast<KOTabBarController*>(window->rootViewController()) : nullptr;
}

KTNavigationController* tabNavigation(int index) {
    KOTabBarController* bar = tabs();
    return bar ? qobject_cast<KTNavigationController*>(bar->viewControllers().value(index)) : nullptr;
}

KOControlViewController* ovenPage() {
    KTNavigationController* nav = tabNavigation(TabIndexOven);
    return nav ? qobject_cast<KOControlViewController*>(nav->rootViewController()) : nullptr;
}

// A text-message code sign-in, as the sign-in page makes it, the code read from the testbed's
// outbox. The screens stay until the account holds its oven (bindOven).
const char* signIn(const QString& phone) {
    KPNetworkResponse answer;
    if (!signInWithTestbedCode(phone, sendRequest, &answer) || !loadUser() || !KOUserInfo::isLogin())
        return "the sign-in";
    return nullptr;
}

// Binds an oven of the testbed by the text of its QR code: the first one the cloud lets this
// account bind (an earlier run on the same testbed may hold another); then the screens of a
// person whose account holds an oven, as one signing in on a new phone meets them: from the
// sign-in page straight to the tabs.
const char* bindOven(const QString& testbedState) {
    QDir qr(testbedState + QStringLiteral("/qr"));
    bool bound = false;
    for (const QString& name : qr.entryList({QStringLiteral("*-json.txt")}, QDir::Files, QDir::Name)) {
        QFile text(qr.filePath(name));
        bool keyOk = false;
        const QJsonValue key =
            text.open(QIODevice::ReadOnly)
                ? KODeviceQrText::bindingKey(QString::fromUtf8(text.readAll()).trimmed(), &keyOk)
                : QJsonValue();
        std::optional<bool> answer;
        if (keyOk)
            KOLoginModViewModel::bindDevice(
                key, [&](bool s, qint64, const QJsonValue&, const QString&) { answer = s; });
        bound = keyOk && runUntil([&] { return answer.has_value(); }, kMemoryStepMs) && *answer;
        if (bound)
            break;
    }
    if (!bound || !loadUser())
        return "the binding";
    KOShellPresenter::shared().updateRootViewController();
    KOTabBarController* bar = tabs();
    if (!bar)
        return "the tabs";
    bar->setSelectedIndex(TabIndexOven);
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    if (!runUntil([&] { return gateway->isConnectedSucc() && !gateway->smartOvenShadow().value().isNull(); },
                  kMemoryStepMs))
        return "the oven's shadow on the link";
    return nullptr;
}

// A bake at 180 from the modes tab's mode page; the oven tab takes over with the cooking card.
const char* bake(KOQuilOvenFunViewModel& catalogue) {
    KOTabBarController* bar = tabs();
    KTNavigationController* modes = tabNavigation(TabIndexModes);
    KOControlViewController* page = ovenPage();
    if (!bar || !modes || !page || !catalogue.setSelectedModeByModeId(QStringLiteral("8")))
        return "the mode page";
    catalogue.curSelectedViewModel()
        ->getModeSetViewModelByType(ModeSetTypeTemperature)
        ->updateCurrentValue(QStringLiteral("180"));
    bar->setSelectedIndex(TabIndexModes);
    auto* modePage = new KOQuilOvenFunController;
    modePage->setViewModel(&catalogue);
    modes->pushViewController(modePage, false);
    modePage->commitBtn()->click();
    if (!runUntil(
            [&] {
                const auto status = page->controlViewModel()->recipeCookingStatusValue.value();
                return status && *status != 0;
            },
            kMemoryStepMs))
        return "the bake";
    modes->popToRootViewController(false);
    bar->setSelectedIndex(TabIndexOven);
    if (!runUntil([&] { return page->cookingView() && page->cookingView()->isVisible(); }, kMemoryStepMs))
        return "the cooking card";
    return nullptr;
}

// Unbinds the oven as its device page does, so that the next run on the same testbed binds it.
bool unbindOven() {
    const auto device = KOUserInfo::userInfo()->deviceModel();
    if (!device)
        return false;
    KODeviceMenuViewModel viewModel;
    std::optional<bool> done;
    KTDisposeBag bag;
    bag += viewModel.unbindCommand().values().subscribe([&](const QVariant&) { done = true; });
    bag += viewModel.unbindCommand().errors().subscribe([&](const KTError&) { done = false; });
    return viewModel.unbindCommand().execute({device->did(), KOUserInfo::userInfo()->member_id()}) &&
           runUntil([&] { return done.has_value(); }, kMemoryStepMs) && *done;
}

} // namespace

int main(int argc, char** argv) {
    const QString testbedEnv = qEnvironmentVariable("KORVEL_TESTBED_ENV");
    if (testbedEnv.isEmpty()) {
        std::fprintf(stderr, "bench_memory_at_rest: run it under the testbed: testbed/start.sh -- %s\n",
                     argv[0]);
        return 2;
    }
    const QString testbedState = QFileInfo(testbedEnv).absolutePath();
    // A fresh home: settings, data and caches of the run's own, gone with it.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvel-memory-bench-XXXXXX"));
    for (const char* dir : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(dir, QFile::encodeName(home.filePath(QString::fromLatin1(dir))));
    agreement_way::OwnXServer ownServer;
    if (!agreement_way::useTheWindowSystem(ownServer, "bench_memory_at_rest"))
        return 1;
    QApplication app(argc, argv);
    const KTAppExit::Scope endsWork;
    std::printf("display %s\n", qgetenv("DISPLAY").constData());

    const std::optional<MemoryFigure> bare = bareWindowMemory();
    if (!bare) {
        std::fprintf(stderr, "bench_memory_at_rest: the bare window showed no frame\n");
        return 1;
    }
    std::printf("bare Qt window (same CJK font): %.1f MiB resident, %d threads, %d open files\n",
                bare->residentMiB, bare->threads, bare->files);
    std::fflush(stdout);
    const QString self = QString::number(QCoreApplication::applicationPid());
    // Each place as it is read.
    const auto read = [&](const char* place) {
        const MemoryFigure figure = memoryOf(self);
        std::printf("%-34s %6.1f MiB resident (%.2f x the bare window), %d threads, %d open files\n", place,
                    figure.residentMiB, figure.residentMiB / bare->residentMiB, figure.threads, figure.files);
        std::fflush(stdout);
    };
    const auto fail = [](const char* step) {
        std::fprintf(stderr, "bench_memory_at_rest: %s did not come\n", step);
        return 1;
    };
    {
        bool shown = false;
        KOAppComposition::launch([&shown] { shown = true; });
        if (!runUntil([&] { return shown; }, kMemoryStepMs))
            return fail("the sign-in page's first frame");
        runUntil([] { return false; }, kMemoryRestMs);
        read("sign-in page");

        KOQuilOvenFunViewModel catalogue;
        // The one-time note about the probe is this person's business, not the benchmark's.
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
        // A number of the run's own: the testbed sends one number a code only so often.
        const QString phone = QStringLiteral("139%1").arg(QDateTime::currentSecsSinceEpoch() % 100000000, 8,
                                                          10, QLatin1Char('0'));
        if (const char* step = signIn(phone))
            return fail(step);
        if (const char* step = bindOven(testbedState))
            return fail(step);
        if (const char* step = bake(catalogue))
            return fail(step);
        runUntil([] { return false; }, kMemoryRestMs);
        read("cooking card, before any web page");
        if (argc > 1 && QByteArray(argv[1]) == "card")
            return 0;

        // "我的" on its settings page, as its row opens it, for every visit.
        KOTabBarController* bar = tabs();
        auto* mine = qobject_cast<KONavigationController*>(tabNavigation(TabIndexMine));
        KTWindow* window = AppDelegate::shared()->window();
        if (!bar || !mine || !window)
            return fail("the tabs");
        mine->pushViewController(new KOAppSetupController, false);
        for (int visit = 0; visit <= kMemoryMoreVisits; ++visit) {
            if (!agreement_way::readTheAgreementAndComeBack(*window, *bar, TabIndexMine, TabIndexOven, *mine))
                return fail("a visit to the agreement");
            if (visit == 0 || visit == kMemoryMoreVisits) {
                runUntil([] { return false; }, kMemoryRestMs);
                read(visit == 0 ? "after the first agreement" : "after 16 more agreements");
            }
        }
        if (!ovenPage() || !ovenPage()->cookingView() || !ovenPage()->cookingView()->isVisible())
            return fail("the cooking card after the agreements");
        if (!unbindOven())
            std::fprintf(stderr, "bench_memory_at_rest: the oven stays bound to this run's account\n");
    }
    return 0;
}
