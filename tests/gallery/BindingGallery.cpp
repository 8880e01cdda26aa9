// Binding an oven and the device pages of the bound oven, each in its main states. Pages that ask
// the server show what they show before (or without) an answer; the gallery has no server.
#include "Gallery.h"

#include "TestFrameSource.h"
#include "TestNotificationSettings.h"
#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceBindLoadingViewController.h"
#include "binding/KODeviceBindingFailAlertView.h"
#include "binding/KODeviceEditNameController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceRemindController.h"
#include "binding/KODeviceScanViewController.h"
#include "binding/KODeviceShareController.h"
#include "binding/KOScanFrameSource.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KONavigationController.h"

#include <KTManualScheduler.h>
#include <KTTextView.h>
#include <KTWindow.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>

namespace {

// Records instead of showing: the gallery pictures the pages, not the app's dialogs.
class QuietPresenter : public KOShellPresenter {
public:
    void showTips(const QString&) override {}
    void dismissAlerts() override {}
    // The alert's two actions are dropped without being called, so a page that asks something
    // stays in the state in which it asked.
    void showSmartOvenAlert(const QString&, bool, const QString&, const QString&, Action, const QString&,
                            Action) override {}
    void showStatusAlert(const QString&, const QString&, const QString&, const QString&, Action) override {}
    // The callback is never called, which leaves the page as if no option had been picked yet.
    void showOptionAlert(const QString&, const QString&, const QList<KOPromptButton>&,
                         std::function<void(int)>) override {}
    void updateRootViewController() override {}
    void openSystemSettings() override {}
    // As on a phone: the pages offer their way to the system settings.
    bool canOpenSystemSettings() const override { return true; }
};

// Puts made-up session values into the shared user info and silences the app's dialogs. The same
// oven is set as the device model and as the current one, so pages agree on it whichever of the
// two they read.
void signInWithOven() {
    KOShellPresenter::install(std::make_shared<QuietPresenter>());
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QStringLiteral("gallery"));
    info->setMember_id(QStringLiteral("42"));
    auto oven = KOOvenDeviceModel::fromDictionary(
        {{"did", "KRV8A1C2E0001"}, {"custom_device_name", "智能烤箱"}, {"product_id", 6001}});
    info->setDeviceModel(oven);
    info->setCurrDeviceModel(oven);
}

// A window with the page pushed over a plain page, on a stopped clock.
template <class Page> QWidget* bindingPageWindow(Page* page, std::function<void(Page*)> after = {}) {
    // The caller has already constructed the page, so its constructor ran before the clock and the
    // session were in place. Both are ready before the page is pushed, and work that depends on
    // them belongs there or later.
    KTManualScheduler::installNew();
    signInWithOven();
    auto* window = new KTWindow;
    auto* nav = new KONavigationController(new KTViewController);
    window->setRootViewController(nav);
    nav->pushViewController(page, false);
    // Runs once the page is on the navigation stack but before the gallery shows the window.
    // Changes that need a shown window go into the item's prepare function instead.
    if (after)
        after(page);
    return window;
}

// Like bindingPageWindow, but the page is itself the root of the navigation, with no page under it
// to go back to.
template <class Page> QWidget* rootWindow(Page* page, std::function<void(Page*)> after = {}) {
    KTManualScheduler::installNew();
    signInWithOven();
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    if (after)
        after(page);
    return window;
}

// Moves the manual clock 600 on and then processes the events that came of it. If another
// scheduler is installed, the cast gives null and the clock step is left out.
void bindingSettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(600);
    QApplication::processEvents();
}

// Settles while the manual clock and the quiet presenter are still installed, then takes both out
// so that the next item starts with its own. A prepare function calls this last, since nothing can
// advance the clock afterwards.
void bindingFinish(QWidget* w) {
    bindingSettle(w);
    KOShellPresenter::install(nullptr);
    KTScheduler::install(nullptr);
}

// A stand-in camera picture: a dim kitchen counter with the oven's screen in the middle.
QImage cameraFrame() {
    QImage frame(750, 1624, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient g(0, 0, 0, 1624);
    g.setColorAt(0, QColor(70, 62, 55));
    g.setColorAt(1, QColor(35, 30, 28));
    // A new QImage starts with undefined pixels, so the gradient has to cover the whole frame
    // before anything is drawn on it.
    p.fillRect(frame.rect(), g);
    p.setBrush(QColor(25, 25, 25));
    p.setPen(Qt::NoPen);
    // Both rectangles are centred across the 750 wide frame: 120 + 510 + 120 for the dark body,
    // and 230 + 290 + 230 for the bright screen below.
    p.drawRoundedRect(QRect(120, 520, 510, 560), 30, 30);
    p.setBrush(QColor(240, 240, 240));
    p.drawRoundedRect(QRect(230, 640, 290, 290), 8, 8);
    return frame;
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-start-page"), [] { return rootWindow(new KOBindPreviewViewController); },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-scan-page"),
    [] { return bindingPageWindow(new KODeviceScanViewController([] { return new TestFrameSource; })); },
    [](QWidget* w) {
        // Lets the page finish opening before its frame source is asked for. If session() is not a
        // TestFrameSource, no frame is fed and the rest of the item still runs.
        bindingSettle(w);
        auto* window = static_cast<KTWindow*>(w);
        auto* nav = qobject_cast<KTNavigationController*>(window->rootViewController());
        auto* page = qobject_cast<KODeviceScanViewController*>(nav->topViewController());
        if (auto* source = dynamic_cast<TestFrameSource*>(page->session()))
            source->feed(cameraFrame());
        page->turnOnLed();
        bindingFinish(w);
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-progress-binding"),
    [] {
        auto* page = new KODeviceBindLoadingViewController;
        // Set before the page is pushed, so the message is there by the time the page appears.
        page->setQrCodeMessage(QStringLiteral("{\"key\":\"gallery\"}"));
        return bindingPageWindow(page);
    },
    [](QWidget* w) {
        // With the 600 that bindingFinish adds, the progress is pictured 48,600 into the manual
        // clock, and no real time is spent waiting.
        if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
            clock->advance(48'000);
        bindingFinish(w);
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-progress-success"),
    [] {
        // The lambda is wrapped in an explicit std::function because the compiler cannot deduce
        // Page from a bare lambda. The result handler is called directly, as no server is there to
        // report a success.
        return bindingPageWindow(new KODeviceBindLoadingViewController,
                                 std::function<void(KODeviceBindLoadingViewController*)>(
                                     [](auto* page) { page->bindSuccessHandel(); }));
    },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-progress-failure"),
    [] {
        return bindingPageWindow(new KODeviceBindLoadingViewController,
                                 std::function<void(KODeviceBindLoadingViewController*)>([](auto* page) {
                                     // The progress timer is stopped before the failure is shown,
                                     // so the 600 that bindingFinish still runs does not drive the
                                     // progress on under it.
                                     page->progressView()->invalidateTimer();
                                     page->bindFailHandel();
                                 }));
    },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("binding-failure-tips"),
    [] {
        return bindingPageWindow(new KODeviceBindLoadingViewController,
                                 std::function<void(KODeviceBindLoadingViewController*)>([](auto* page) {
                                     // Brings the page to the same failed state as the item above.
                                     // The tips themselves are opened later, in the prepare
                                     // function.
                                     page->progressView()->invalidateTimer();
                                     page->bindFailHandel();
                                 }));
    },
    [](QWidget* w) {
        auto* window = static_cast<KTWindow*>(w);
        auto* nav = qobject_cast<KTNavigationController*>(window->rootViewController());
        // Calls the failure button's handler directly, once the window is shown. The settling in
        // bindingFinish then gives what it opens time to arrive.
        if (auto* page = qobject_cast<KODeviceBindLoadingViewController*>(nav->topViewController()))
            page->bindFailBtnHandel();
        bindingFinish(w);
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-menu-page"), [] { return bindingPageWindow(new KODeviceMenuController); },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-rename-page"),
    [] {
        auto* page = new KODeviceEditNameController;
        page->setNickName(QStringLiteral("厨房的烤箱"));
        return bindingPageWindow(page);
    },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-feedback-page"),
    [] {
        return bindingPageWindow(
            new KODeviceFeedBackController, std::function<void(KODeviceFeedBackController*)>([](auto* page) {
                // The text goes in through the hook, after the push, and not on the bare page
                // before it has a place in the window.
                page->textView()->setText(QStringLiteral("烤箱门关上时有点紧，希望能改进。"));
            }));
    },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-remind-page-denied"),
    [] {
        auto denied = std::make_shared<TestNotificationSettings>();
        // This item and the next each change one flag and leave the other at its default, so each
        // picture shows a single cause.
        denied->denied = true;
        return bindingPageWindow(new KODeviceRemindController(denied));
    },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-remind-page-no-service"),
    [] {
        auto noService = std::make_shared<TestNotificationSettings>();
        noService->service = false;
        return bindingPageWindow(new KODeviceRemindController(noService));
    },
    bindingFinish);

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-about-page"), [] { return bindingPageWindow(new KODeviceAboutController); },
    [](QWidget* w) {
        // Without a server the query fails at once and the rows fade in with their placeholders.
        for (int i = 0; i < 30; ++i) {
            // Events and clock take turns because the failed query arrives through Qt's event loop
            // while the fade runs on the manual clock. One large step taken before the failure
            // arrived would pass without moving the fade. The 30 rounds of 50 make 1500, and
            // bindingFinish adds 600.
            QApplication::processEvents();
            if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
                clock->advance(50);
        }
        bindingFinish(w);
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("device-share-page"), [] { return bindingPageWindow(new KODeviceShareController); },
    [](QWidget* w) {
        // The same alternation as on the about page: 30 rounds of 50, so an answer delivered in
        // one round still has the clock steps of the later rounds to take effect.
        for (int i = 0; i < 30; ++i) {
            QApplication::processEvents();
            if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
                clock->advance(50);
        }
        bindingFinish(w);
    });
