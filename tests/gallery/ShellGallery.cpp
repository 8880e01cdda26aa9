// The app shell's root screens, each tab of the tab shell in its looks, and the environment page.
#include "Gallery.h"

#include "TestFloatBall.h"
#include "TestShellGateway.h"

#include "session/KOShellGateway.h"
#include "session/KOUserInfo.h"
#include "shell/ComponentLaunch.h"
#include "shell/KOChangeEnvViewController.h"
#include "shell/KOTabBarController.h"
#include "shell/WindowLaunch.h"
#include "widgets/KOMineBaseController.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"

#include <KTManualScheduler.h>
#include <KTSecretStore.h>
#include <KTWindow.h>

#include <QApplication>
#include <QJsonObject>

namespace {

// Three steps of one path: nobody signed in, a member without an oven, and a member with one. They
// lead to the login screen, the binding start and the tabs.
enum Session { LoggedOut, NoOven, WithOven };

// Clears first, so nothing of an earlier session is carried over: going from WithOven to NoOven
// really loses the oven. LoggedOut is just the cleared state.
void setSession(Session session) {
    KOUserInfo::userInfo()->clearInfoCompletion();
    if (session == LoggedOut)
        return;
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QStringLiteral("gallery"));
    info->setMember_id(QStringLiteral("42"));
    if (session == WithOven)
        info->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "oven-1"}, {"device_status", 1}}));
}

// Only cookingStatus varies; the two items with dark looks pass 3 and 12.
QJsonObject cookingShadow(int cookingStatus) {
    return QJsonObject{{"device_status", 1},
                       {"control", QJsonObject{{"recipeMenu", 5}}},
                       {"device", QJsonObject{{"cookingStatus", cookingStatus}, {"remoteControl", 0}}}};
}

// A window showing the root screen the session asks for, on a stopped clock so the tab
// animations can be shown at rest.
QWidget* rootScreen(Session session, int tab = -1, const QJsonObject& shadow = {}) {
    KTManualScheduler::installNew();
    auto gateway = std::make_shared<TestShellGateway>();
    gateway->setSmartOvenShadow(shadow);
    // Gateway, float ball, network status and session must all be in place before the root
    // controller is chosen below, because the choice depends on the session and the screens are
    // built at once.
    KOShellGateway::install(gateway);
    KOFloatBall::install(std::make_shared<TestFloatBall>());
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    setSession(session);
    auto* window = new KTWindow;
    WindowLaunch::shareLaunch()->setRootViewControllerWithWindow(window);
    // The tab is set only when the root is a tab bar controller, so the login and binding screens
    // ignore it. The default of -1 keeps the tab the controller starts with.
    if (auto* tabs = qobject_cast<KTTabBarController*>(window->rootViewController()); tabs && tab >= 0)
        tabs->setSelectedIndex(tab);
    return window;
}

// Order matters: two seconds of manual time and the waiting events run while session and gateway
// still exist. Only then are the session cleared and the gateway and scheduler removed, so the
// next item starts without them.
void shellSettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(2000);
    QApplication::processEvents();
    setSession(LoggedOut);
    KOShellGateway::install(nullptr);
    KTScheduler::install(nullptr);
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-root-login"), [] { return rootScreen(LoggedOut); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-root-bind-start"), [] { return rootScreen(NoOven); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-tab-recipes"), [] { return rootScreen(WithOven, TabIndexRecipes); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-tab-modes"), [] { return rootScreen(WithOven, TabIndexModes); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-tab-oven"), [] { return rootScreen(WithOven, TabIndexOven); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-tab-mine"), [] { return rootScreen(WithOven, TabIndexMine); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-tab-oven-cooking-dark"),
    [] { return rootScreen(WithOven, TabIndexOven, cookingShadow(3)); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-tab-recipes-timeout-dark"),
    [] { return rootScreen(WithOven, TabIndexRecipes, cookingShadow(12)); }, shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-environment-page"),
    [] {
        KTManualScheduler::installNew();
        auto* window = new KTWindow;
        // The environment page is pushed over the about page, so it is pictured as a page with
        // another one beneath it and not as the root of the stack.
        auto* nav = new KONavigationController(KOPageFactory::create(QStringLiteral("KOAboutPage")));
        window->setRootViewController(nav);
        nav->pushViewController(KOPageFactory::create(QStringLiteral("KOChangeEnvViewController")), false);
        return static_cast<QWidget*>(window);
    },
    shellSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("shell-mine-base-page"),
    [] {
        KTManualScheduler::installNew();
        auto* window = new KTWindow;
        // Built directly and not by name, because the two titles are set through its own type once
        // it has been pushed over the page the factory made.
        auto* page = new KOMineBaseController;
        auto* nav = new KONavigationController(KOPageFactory::create(QStringLiteral("KOMineViewController")));
        window->setRootViewController(nav);
        nav->pushViewController(page, false);
        page->setBaseNavLeftTitle(QStringLiteral("设备信息"));
        page->setBaseNavRightTitle(QStringLiteral("保存"));
        return static_cast<QWidget*>(window);
    },
    shellSettle);
