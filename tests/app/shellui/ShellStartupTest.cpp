// Start-up order, the root-screen table and its rebuilds, the language change, the oven-list
// refresh on network changes, URL and universal-link routing, and the life-cycle housekeeping.
#include "ShellUiFixture.h"

#include "session/KOOutsideRouting.h"

#include "session/KOServiceKeys.h"
#include "shell/ActivityLaunch.h"
#include "shell/KOTabBarController.h"
#include "shell/KeyboardLaunch.h"
#include "shell/WindowLaunch.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"

#include <KTIdleTimer.h>
#include <KTNavigationController.h>
#include <KTReachability.h>
#include <QFile>
#include <QLabel>
#include <QWFlexDotView.h>
#include <limits>
#include <optional>

namespace {

// Looks through a navigation controller to the page at its bottom, while any other root is named
// by its own class. A login root therefore reads as its first page and a tab shell as
// KOTabBarController, so one expected name serves both shapes.
QString rootPageClass(KTViewController* root) {
    auto* nav = qobject_cast<KTNavigationController*>(root);
    return nav ? KOPageFactory::classNameOf(nav->rootViewController()) : KOPageFactory::classNameOf(root);
}

// The order is that of viewControllers(), bottom page first, so a pop shows up as the last name
// missing.
QStringList stackClasses(KTNavigationController* nav) {
    QStringList names;
    for (KTViewController* vc : nav->viewControllers())
        names.append(KOPageFactory::classNameOf(vc));
    return names;
}

// Put in place of the real responders so that a test can count what the routing hands over. The
// routing is given a plain pointer to it, so the test has to take it out again before the recorder
// goes out of scope.
class Recorder : public KOOutsideResponder {
public:
    void onOutsideResponse(const QString& service, const QVariantMap& response) override {
        calls.append(service + QLatin1Char(' ') + response.value(QStringLiteral("url")).toString());
    }
    QStringList calls;
};

} // namespace

using ShellStartup = ShellUiTest;

TEST_F(ShellStartup, CommandsRunInTheirOrderAndTheVersionCheckStartsAfterTheLast) {
    // The version check starts once the commands have run: the window is up by then.
    bool windowAtVersionCheck = false;
    // The hook must be in place before launch(), because the check already runs during that call.
    // It writes to a local through a reference, so it may only fire while this test body is
    // running.
    services->onVersionCheck = [&] { windowAtVersionCheck = AppDelegate::shared()->window(); };
    launch();
    // This compares the exact sequence, so a command that is added, dropped or moved has to be
    // changed here, and the count below with it.
    EXPECT_EQ(LaunchHelper::share()->commandNames(),
              QStringList({"WindowLaunch", "PushLaunch", "ComponentLaunch", "ActivityLaunch",
                           "KeyboardLaunch", "NetworkLaunch", "KRVMQTTLaunch"}));
    EXPECT_EQ(events, QStringList({"versionCheck"}));
    EXPECT_TRUE(windowAtVersionCheck);
    EXPECT_EQ(LaunchHelper::share()->commands().size(), 7);
    EXPECT_EQ(KOKeyboardManager::sharedManager().toolbarDoneBarButtonItemText(),
              KOLocalized(QStringLiteral("完成")));
}

TEST_F(ShellStartup, DeferredStepsWaitForTheFirstFrameAndThenAllRun) {
    // The program's start: nothing of the version check, the outside services or the network
    // monitor before the first frame, all of them after it; signed in, the monitor's first report
    // then fetches the oven list as at an undeferred start.
    signIn();
    // Set before the launch so that the monitor has a connection to report as soon as it starts;
    // WiFi reads back as 2 further down.
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    LaunchHelper* helper = LaunchHelper::share();
    helper->setDefersToFirstFrame(true);
    launch();
    // A full second on the test clock releases nothing, which shows that the deferred steps wait
    // for firstFrameShown() and not for a delay.
    clock->advance(1000);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(ComponentLaunch::shareLaunch()->isMonitoring());
    // Zero is also what is read before any report, so together with the stopped monitor this means
    // that no status has arrived yet.
    EXPECT_EQ(ComponentLaunch::shareLaunch()->networkStatusValue(), 0);
    EXPECT_EQ(services->deviceListFetches, 0);

    helper->firstFrameShown();
    // Steps queued with no delay still need a turn of the test clock. The status then goes from 0
    // to 2, and that change causes the single fetch.
    clock->advance(0);
    EXPECT_EQ(events, QStringList({"versionCheck"}));
    EXPECT_TRUE(ComponentLaunch::shareLaunch()->isMonitoring());
    EXPECT_EQ(ComponentLaunch::shareLaunch()->networkStatusValue(), 2);
    EXPECT_EQ(services->deviceListFetches, 1);
}

TEST_F(ShellStartup, LaunchStoresTheLanguageDefaultOnceAndTheThemeEveryTime) {
    KTUserDefaults& defaults = KTUserDefaults::standard();
    // Only the theme is seeded here, so the two defaults part ways: the theme goes from 0 to 1 and
    // later from 2 back to 1, while the language is filled in as zh_CN once and the user's en_US
    // survives the second launch.
    defaults.setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("0"));
    launch();
    EXPECT_EQ(defaults.string(QStringLiteral("KOLanguage")), QStringLiteral("zh_CN"));
    EXPECT_EQ(defaults.string(QStringLiteral("KOAppThemeImage")), QStringLiteral("1"));

    defaults.setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    defaults.setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("2"));
    launch();
    EXPECT_EQ(defaults.string(QStringLiteral("KOLanguage")), QStringLiteral("en_US"));
    EXPECT_EQ(defaults.string(QStringLiteral("KOAppThemeImage")), QStringLiteral("1"));
}

TEST_F(ShellStartup, RootScreenFollowsTheSession) {
    struct Case {
        const char* name;
        bool token;
        QVariant did; // invalid: no oven record at all
        bool hasOven;
        const char* expectedPage;
    };
    // The token is decided on first: without one, even a stored oven with an id leads to the phone
    // number page. With a token the oven's id decides, so a record without an id ends on the same
    // binding page as no record.
    const Case cases[] = {
        {"logged out, oven still stored", false, QStringLiteral("oven-1"), true, "KOInputPhoneNumVC"},
        {"logged in, no oven", true, QVariant(), false, "KOBindPreviewViewController"},
        {"logged in, oven without id", true, QVariant(), true, "KOBindPreviewViewController"},
        {"logged in with oven", true, QStringLiteral("oven-1"), true, "KOTabBarController"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session object is shared by all rounds, so it is emptied first; otherwise a token or
        // oven from the row before could decide this one.
        KOUserInfo::userInfo()->clearInfoCompletion();
        KOUserInfo* info = KOUserInfo::userInfo();
        info->setToken(c.token ? QStringLiteral("tok") : QString());
        info->setMember_id(QStringLiteral("42"));
        info->setDeviceModel(c.hasOven ? oven(c.did) : KOOvenDeviceModelPtr());
        // Without a window the launch has to build its root anew. Two neighbouring rows expect the
        // same page, and a root left over from the first would let the second pass without being
        // built.
        AppDelegate::shared()->setWindow(nullptr);
        launch();
        KTViewController* r = root();
        ASSERT_TRUE(r);
        EXPECT_EQ(rootPageClass(r), QString::fromLatin1(c.expectedPage));
        // The tab shell stands as the root itself, with the oven tab in front, while the login and
        // binding pages come wrapped in a navigation controller.
        if (auto* tabs = qobject_cast<KOTabBarController*>(r)) {
            EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
            EXPECT_EQ(tabs->viewControllers().size(), 4);
        } else {
            EXPECT_TRUE(qobject_cast<KONavigationController*>(r));
        }
        EXPECT_TRUE(AppDelegate::shared()->window()->isKeyWindow());
    }
}

TEST_F(ShellStartup, RebuildSweepsTheWindowOnceAndRepeatedSessionEventsKeepTheScreen) {
    signIn();
    KTWindow* window = launch();
    ASSERT_TRUE(qobject_cast<KOTabBarController*>(root()));
    auto* ball = new QWidget;
    window->addOverlay(ball);

    // Clearing the session alone is not what changes the screen; updateRootViewController()
    // compares it with what is shown and then swaps the root and sweeps the overlays.
    KOUserInfo::userInfo()->clearInfoCompletion();
    LaunchHelper::share()->updateRootViewController();
    flush();
    KTViewController* loginRoot = root();
    EXPECT_EQ(rootPageClass(loginRoot), QStringLiteral("KOInputPhoneNumVC"));
    EXPECT_TRUE(window->overlays().isEmpty());

    // The forced-logout dialog goes up after the first rebuild; a second event for the same
    // session must leave both the login page and the dialog.
    auto* dialog = new QWidget;
    window->addOverlay(dialog);
    LaunchHelper::share()->updateRootViewController();
    LaunchHelper::share()->updateRootViewController();
    flush();
    // Compared by pointer, since a login page built a second time would have the same class name
    // and hide an unwanted rebuild.
    EXPECT_EQ(root(), loginRoot);
    EXPECT_EQ(window->overlays(), QList<QWidget*>{dialog});

    // Signing in again is a different screen.
    signIn();
    LaunchHelper::share()->updateRootViewController();
    EXPECT_TRUE(qobject_cast<KOTabBarController*>(root()));
    EXPECT_TRUE(window->overlays().isEmpty());
}

TEST_F(ShellStartup, LanguageChangeRebuildsThePersonalTabWithSettingsAndKeepsOverlays) {
    signIn();
    KTWindow* window = launch();
    KTViewController* before = root();
    auto* overlay = new QWidget;
    window->addOverlay(overlay);

    // The setting is stored before the update is asked for, as updateAPPLanguage() takes no
    // argument.
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    LaunchHelper::share()->updateAPPLanguage();
    auto* tabs = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(tabs);
    // The session has not changed, so updateRootViewController() would have kept this shell; the
    // language change has to replace it anyway. The old root serves only as an address to compare
    // with and is not used after the rebuild.
    EXPECT_NE(tabs, before);
    EXPECT_EQ(tabs->selectedIndex(), TabIndexMine);
    EXPECT_EQ(window->overlays(), QList<QWidget*>{overlay});
    EXPECT_EQ(gateway->updateLanguageCount, 1);
    auto* nav = qobject_cast<KTNavigationController*>(tabs->selectedViewController());
    ASSERT_TRUE(nav);
    // The user was on the language page, so the new shell starts with the same three pages stacked
    // and only then goes back by one.
    EXPECT_EQ(stackClasses(nav),
              QStringList({"KOMineViewController", "KOAppSetupController", "KOAppLanguageViewController"}));

    // The pop starts after its own delay and leaves the stack settled once the slide is over; the
    // extra 50 ms keeps the check clear of the last animation step.
    clock->advance(WindowLaunch::LanguagePopDelayMs + KTNavigationController::SlideDuration + 50);
    EXPECT_EQ(stackClasses(nav), QStringList({"KOMineViewController", "KOAppSetupController"}));
}

TEST_F(ShellStartup, NetworkReturnFetchesTheOvenListOnlyForASignedInTabShellWithoutCurrentOven) {
    signIn();
    launch();
    ComponentLaunch* component = ComponentLaunch::shareLaunch();
    ASSERT_TRUE(qobject_cast<KOTabBarController*>(root()));

    // Neither 0 nor a negative status counts as a connection, so both pass without a fetch.
    component->setNetworkStatus(0);
    component->setNetworkStatus(-1);
    EXPECT_EQ(services->deviceListFetches, 0);
    // A fetch follows a change to a positive status, not the status itself: 2 fetches, 2 again
    // does not, and 1 fetches once more although the connection was never reported as lost in
    // between.
    component->setNetworkStatus(2);
    EXPECT_EQ(services->deviceListFetches, 1);
    component->setNetworkStatus(2);
    EXPECT_EQ(services->deviceListFetches, 1);
    component->setNetworkStatus(1);
    EXPECT_EQ(services->deviceListFetches, 2);

    // A failure shows the tip and changes nothing.
    services->pendingDeviceList(false, false, QStringLiteral("x"));
    // The tip carries a fixed localized text; the message "x" handed over with the failure is not
    // shown.
    auto* hud = AppDelegate::shared()->window()->findChild<KOProgressHUD*>();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), KOLocalized(QStringLiteral("获取设备信息失败")));
    EXPECT_TRUE(qobject_cast<KOTabBarController*>(root()));

    // An empty list: the oven is forgotten and the binding start page shown.
    services->pendingDeviceList(true, false, QString());
    // The answer is given through the same stored callback as the failure before it, which works
    // because the failure left the tab shell standing.
    EXPECT_FALSE(KOUserInfo::userInfo()->deviceModel());
    EXPECT_EQ(rootPageClass(root()), QStringLiteral("KOBindPreviewViewController"));
    // Going from 1 to 2 is a change that would fetch on the tab shell, so the count staying at 2
    // is due to the binding page being the root.
    component->setNetworkStatus(2);
    EXPECT_EQ(services->deviceListFetches, 2); // not on the tab shell any more
}

// Here the tab shell is up and the status changes twice, just as in the test above where it
// fetches. The one difference is that the launch happened signed out, so it is the session at
// launch that counts, not the present one.
TEST_F(ShellStartup, NetworkChangesNeverFetchWhenNobodyWasSignedInAtLaunch) {
    launch();
    signIn();
    LaunchHelper::share()->updateRootViewController();
    ASSERT_TRUE(qobject_cast<KOTabBarController*>(root()));
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    ComponentLaunch::shareLaunch()->setNetworkStatus(1);
    EXPECT_EQ(services->deviceListFetches, 0);
}

TEST_F(ShellStartup, CurrentOvenStopsTheRefresh) {
    signIn();
    launch();
    // The stored oven becomes the current one, and this alone turns the status change that
    // otherwise fetches into one that does nothing.
    KOUserInfo::userInfo()->setCurrDeviceModel(KOUserInfo::userInfo()->deviceModel());
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    EXPECT_EQ(services->deviceListFetches, 0);
}

TEST_F(ShellStartup, IncomingUrlsGoToTheServiceTheyBelongTo) {
    launch();
    clock->advance(0); // the outside services register after the commands
    Recorder weChat, signInManager;
    KOOutsideRouting::setWeChatResponder(&weChat);
    KOOutsideRouting::setSignInResponder(&signInManager);
    // This stands in for the sign-in manager's claim on a WeChat callback: a URL with the host
    // oauth is its own and must not reach the WeChat responder as well.
    KOOutsideRouting::setWechatSignInCheck(
        [](const QUrl& url, const QVariantMap&) { return url.host() == QLatin1String("oauth"); });
    const QString wx = KOServiceKeys::weChatAppId();
    const QString qq = KOServiceKeys::qqAppId();

    struct Case {
        QString url;
        bool handled;
        int weChatCalls;
        int signInCalls;
    };
    // The counts are running totals over the whole table, not per row. The pay callback raises
    // WeChat to 1, the tencent one raises sign-in to 1, and the QQ share answer is handled without
    // reaching either recorder, so the order of the rows matters.
    const Case cases[] = {
        {QStringLiteral("other://safepay/result"), true, 0, 0},
        {wx + QStringLiteral("://oauth?code=1&state=korvel"), true, 0, 0}, // the sign-in manager's own
        {wx + QStringLiteral("://pay/?ret=0"), true, 1, 0},
        {QStringLiteral("tencent") + qq + QStringLiteral("://qzapp/mqzone/0?openid=1"), true, 1, 1},
        {QStringLiteral("QQ") + qq + QStringLiteral("://response_from_qq?source=qq"), true, 1, 1},
        {QStringLiteral("https://example.com/x"), false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(AppDelegate::shared()->openURL(QUrl(c.url), {}), c.handled);
        EXPECT_EQ(weChat.calls.size(), c.weChatCalls);
        EXPECT_EQ(signInManager.calls.size(), c.signInCalls);
    }
    // The recorders are locals, and the routing would otherwise keep pointers to them after the
    // test ends. The loop uses EXPECT, not ASSERT, so a failing row cannot return before this
    // clean-up.
    KOOutsideRouting::setWeChatResponder(nullptr);
    KOOutsideRouting::setSignInResponder(nullptr);
    KOOutsideRouting::setWechatSignInCheck({});
}

TEST_F(ShellStartup, QqShareResultIsReadFromTheCallbackText) {
    struct Case {
        const char* url;
        std::optional<int> result;
    };
    // The number is read up to the next ampersand, so error=0 at the very end of the text gives no
    // result. Digits count up to the first other character, as 12x gives 12, and a missing result
    // stays distinct from 0.
    const Case cases[] = {
        {"tencent1://response?a=1&error=0&version=3", 0},
        {"tencent1://response?a=1&error=-4&version=3", -4},
        {"tencent1://response?a=1&error=12x&version=3", 12},
        // Too large for an int is still a failure, never read as 0 (success).
        {"tencent1://response?a=1&error=99999999999&version=3", std::numeric_limits<int>::max()},
        {"tencent1://response?a=1&error=0", std::nullopt},
        {"tencent1://response?a=1&version=3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComponentLaunch::qqShareResult(QUrl(QString::fromLatin1(c.url))), c.result) << c.url;
}

TEST_F(ShellStartup, UniversalLinksAreAcceptedOnlyFromWebBrowsing) {
    launch();
    clock->advance(0);
    // The activity type decides, not the address: the app's own link is refused under another
    // type, while a foreign address is accepted below as web browsing.
    KOUserActivity other{QStringLiteral("com.korvel.handoff"), QUrl(KOServiceKeys::universalLink())};
    EXPECT_FALSE(AppDelegate::shared()->continueUserActivity(other));
    KOUserActivity web{KOUserActivity::BrowsingWeb, QUrl(QStringLiteral("https://elsewhere.example/x"))};
    EXPECT_TRUE(AppDelegate::shared()->continueUserActivity(web));
}

TEST_F(ShellStartup, BackgroundTaskAndVersionCheckFollowTheLifeCycle) {
    launch();
    // Drops the check made by the launch, so that the two entries compared at the end come from
    // the two returns to the foreground.
    events.clear();
    AppDelegate* delegate = AppDelegate::shared();
    KOApplication& app = KOApplication::sharedApplication();
    // A cold start leaves the screen's idle timer alone; the app holds the screen on from its
    // first return to the foreground.
    EXPECT_FALSE(app.isIdleTimerDisabled());
    EXPECT_FALSE(KTIdleTimer::isDisabled());
    app.setApplicationIconBadgeNumber(5);
    delegate->applicationWillResignActive();
    EXPECT_FALSE(ComponentLaunch::shareLaunch()->isMonitoring());
    delegate->applicationDidEnterBackground();
    // Kept in a local because the return to the foreground resets the delegate's own identifier,
    // and the test still has to ask whether this task has ended.
    const quint64 task = delegate->idiaskIdentifier();
    EXPECT_NE(task, KOApplication::InvalidBackgroundTask);
    EXPECT_TRUE(app.isBackgroundTaskRunning(task));
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(app.isIdleTimerDisabled());
    EXPECT_FALSE(KTIdleTimer::isDisabled());

    delegate->applicationWillEnterForeground();
    EXPECT_FALSE(app.isBackgroundTaskRunning(task));
    EXPECT_EQ(delegate->idiaskIdentifier(), KOApplication::InvalidBackgroundTask);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    EXPECT_TRUE(KTIdleTimer::isDisabled());
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(ComponentLaunch::shareLaunch()->isMonitoring());
    // A second return without a background phase before it has no task to end, yet it makes its
    // version check. Becoming active in between adds none, which leaves exactly two.
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(events, QStringList({"versionCheck", "versionCheck"}));
}

TEST_F(ShellStartup, NetworkStatusReadsZeroUntilTheMonitorReports) {
    ComponentLaunch* component = ComponentLaunch::shareLaunch();
    EXPECT_EQ(component->networkStatusValue(), 0);
    KTReachability::shared().setStatusForTesting(KTReachability::StatusViaWiFi);
    // Monitoring is started directly, without a launch, and the report comes with the next turn of
    // the clock rather than from within this call.
    component->startMonitoring();
    clock->advance(0);
    EXPECT_EQ(component->networkStatusValue(), 2);
}

TEST_F(ShellStartup, OutsideServiceKeysAreSettingsWithTheShippedDefaults) {
    EXPECT_EQ(KOServiceKeys::pushAppKey(), QStringLiteral("5e632c0c4e2f8ab78352fb66"));
    EXPECT_EQ(KOServiceKeys::weChatAppId(), QStringLiteral("wx3c7f21b08e64d5a9"));
    EXPECT_EQ(KOServiceKeys::qqAppId(), QStringLiteral("738204519"));
    EXPECT_EQ(KOServiceKeys::crashReporterAppId(), QStringLiteral("4f1e82c06b"));
    // Both overrides have to be stored before the launch, since the services take their ids when
    // they register on the clock turn after it.
    KTUserDefaults::standard().setObject(KOServiceKeys::QQAppIdKey, QStringLiteral("100000001"));
    KTUserDefaults::standard().setObject(KOServiceKeys::CrashAppIdKey, QStringLiteral("aaaaaaaaaa"));
    launch();
    clock->advance(0);
    EXPECT_EQ(ComponentLaunch::shareLaunch()->tencentOAuth()->appId(), QStringLiteral("100000001"));
    EXPECT_EQ(KOCrashReporter::appId(), QStringLiteral("aaaaaaaaaa"));
    // The recorder returns the path of the report it wrote, so the test can check both the folder
    // and the file itself.
    const QString report = KOCrashReporter::recordCrash(QStringLiteral("test"));
    EXPECT_TRUE(report.startsWith(KOCrashReporter::reportsFolder()));
    EXPECT_TRUE(QFile::exists(report));
    // The reporter's state is static and would carry the overridden id into later tests.
    KOCrashReporter::resetForTesting();
}

// The only test of this suite that lets the dot in: it is placed once per process.
TEST_F(ShellStartup, DebugDotAppearsOnlyWhereTheDebugToolsAreOnAndOnlyOnce) {
    signIn();
    KTWindow* window = launch();
    auto* tabs = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(tabs);
    // With the debug tools off, neither placing the dot nor the swipe may have an effect; the same
    // calls are repeated below with the tools on.
    tabs->configFlex();
    EXPECT_TRUE(window->findChildren<QWFlexDotView*>().isEmpty());
    tabs->swipeGesture();
    EXPECT_FALSE(gateway->debugViewsShown);

    KODebugTools::setSwitchedOn(true);
    tabs->configFlex();
    EXPECT_EQ(window->findChildren<QWFlexDotView*>().size(), 1);
    // The swipe is a toggle: the first shows the debug views and the second hides them.
    tabs->swipeGesture();
    EXPECT_TRUE(gateway->debugViewsShown);
    tabs->swipeGesture();
    EXPECT_FALSE(gateway->debugViewsShown);

    // A new tab shell after a logout and a login keeps the one dot.
    KOUserInfo::userInfo()->clearInfoCompletion();
    LaunchHelper::share()->updateRootViewController();
    signIn();
    // Switched on again for the new session, so that a count of one cannot come from the tools
    // being off when the second shell asks for its dot.
    KODebugTools::setSwitchedOn(true);
    LaunchHelper::share()->updateRootViewController();
    qobject_cast<KOTabBarController*>(root())->configFlex();
    flush();
    // Counted over the whole window, so this catches both a second dot and one lost with the
    // replaced shell.
    EXPECT_EQ(window->findChildren<QWFlexDotView*>().size(), 1);
}
