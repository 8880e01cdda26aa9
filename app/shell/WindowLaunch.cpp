#include "shell/WindowLaunch.h"

#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOHiddenEntrance.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOWindowCate.h"

#include <KTScheduler.h>
#include <KTWindow.h>

#include <QPointer>

WindowLaunch* WindowLaunch::shareLaunch() {
    static WindowLaunch* launch = new WindowLaunch;
    return launch;
}

void WindowLaunch::executeCommand() {
    auto* window = new KTWindow;
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
    setRootViewControllerWithWindow(window);
    AppDelegate::shared()->setWindow(window);
    // Toasts and HUDs without a host view go to this window.
    KOWindowCate::setMainWindow(window);
    AppDelegate::shared()->window()->makeKeyAndVisible();
}

WindowLaunch::RootKey WindowLaunch::rootKeyForSession() {
    KOUserInfo* info = KOUserInfo::userInfo();
    RootKey key;
    key.server = KOServerEnvironment::currentServer();
    if (!KOUserInfo::isLogin())
        return key;
    key.memberId = info->member_id();
    const KOOvenDeviceModelPtr device = info->deviceModel();
    if (device && !device->did().isNull()) {
        key.screen = RootKey::ScreenTabs;
        key.did = device->did();
    } else {
        key.screen = RootKey::ScreenBind;
    }
    return key;
}

void WindowLaunch::keyRoot(KTViewController* root, const RootKey& key) {
    m_keyedRoot = root;
    m_rootKey = key;
    // The sign-in pages sign in without a new root (an account without an oven gets the start
    // page pushed onto the sign-in page's stack). A root built on one side of a sign-in stands no
    // longer for the session once it has crossed to the other, so the next request rebuilds it.
    const bool builtSignedIn = KOUserInfo::isLogin();
    QPointer<KTViewController> weakRoot(root);
    QObject::connect(KOUserInfo::userInfo(), &KOUserInfo::tokenChanged, root,
                     [this, weakRoot, builtSignedIn] {
                         if (weakRoot && weakRoot == m_keyedRoot && KOUserInfo::isLogin() != builtSignedIn)
                             m_rootKey.reset();
                     });
}

void WindowLaunch::setRootViewControllerWithWindow(KTWindow* window) {
    if (!window)
        return;
    const RootKey key = rootKeyForSession();
    KTViewController* root = nullptr;
    if (key.screen == RootKey::ScreenTabs) {
        auto* tabs = KOPageFactory::create(QStringLiteral("KOTabBarController"));
        root = tabs;
        // Chosen before the page loads, so only the oven tab's page is made at start.
        if (auto* tabController = qobject_cast<KTTabBarController*>(tabs))
            tabController->setSelectedIndex(TabIndexOven);
        window->setRootViewController(root);
        if (auto* tabController = qobject_cast<KTTabBarController*>(tabs))
            tabController->setSelectedIndex(TabIndexOven);
    } else {
        const QString page = key.screen == RootKey::ScreenBind ? QStringLiteral("KOBindPreviewViewController")
                                                               : QStringLiteral("KOInputPhoneNumVC");
        KTViewController* first = KOPageFactory::create(page);
        auto* nav = new KONavigationController(first);
        root = nav;
        window->setRootViewController(root);
        // Until the login page is built the placeholder carries the hidden way to the
        // environment page, so a developer can still point the app at another server.
        if (qobject_cast<KOPlaceholderPage*>(first))
            KOHiddenEntrance::attachEnvironmentPage(first->view(), nav);
    }
    keyRoot(root, key);
}

void WindowLaunch::updateRootViewController() {
    KTWindow* window = AppDelegate::shared()->window();
    if (!window)
        return;
    // Several session events can ask for the same screen in a row (a lost session seen by
    // several requests, a logout notice after the local logout): the screen already shown for
    // this session stays, with whatever dialog the first event put over it.
    KTViewController* shown = window->rootViewController();
    if (shown && shown == m_keyedRoot && m_rootKey == rootKeyForSession()) {
        window->makeKeyAndVisible();
        return;
    }
    window->removeAllOverlays();
    setRootViewControllerWithWindow(window);
    window->makeKeyAndVisible();
}

void WindowLaunch::updateAPPLanguage() {
    KTWindow* window = AppDelegate::shared()->window();
    if (!window)
        return;
    auto* tabs =
        qobject_cast<KTTabBarController*>(KOPageFactory::create(QStringLiteral("KOTabBarController")));
    if (!tabs)
        return;
    tabs->view();
    tabs->setSelectedIndex(TabIndexMine);
    auto* nav = qobject_cast<KTNavigationController*>(tabs->selectedViewController());
    if (nav) {
        nav->pushViewController(KOPageFactory::create(QStringLiteral("KOAppSetupController")), false);
        nav->pushViewController(KOPageFactory::create(QStringLiteral("KOAppLanguageViewController")), false);
    }
    // Overlays stay: the language page's own confirmation may still be fading out.
    window->setRootViewController(tabs);
    keyRoot(tabs, rootKeyForSession());
    QPointer<KTNavigationController> weakNav(nav);
    KTScheduler::shared().after(LanguagePopDelayMs, [weakNav]() {
        if (weakNav)
            weakNav->popViewController(true);
    });
}
