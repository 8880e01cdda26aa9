/*
 * Drives start-up in two steps: launchWithApplication fills the command list, then helperExecute
 * runs it and connects the network and MQTT commands to the root rebuild. Called without the first
 * step, helperExecute finds an empty list and runs no command. Deferral must be chosen before
 * helperExecute, and firstFrameShown then does the postponed work. Later network changes come back
 * through networkStatusChanged, which may clear the device and rebuild the root.
 */
#include "shell/LaunchHelper.h"

#include "devicelink/KRVMQTTLaunch.h"
#include "session/KOShellGateway.h"
#include "session/KOUserInfo.h"
#include "shell/ActivityLaunch.h"
#include "shell/AppDelegate.h"
#include "shell/ComponentLaunch.h"
#include "shell/KeyboardLaunch.h"
#include "shell/NetworkLaunch.h"
#include "shell/PushLaunch.h"
#include "shell/WindowLaunch.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTPropertyList.h>
#include <KTTabBarController.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

LaunchHelper::LaunchHelper() {
    // Leaves m_services set from the start, which services() needs because it dereferences the
    // pointer unchecked.
    resetForTesting();
}

LaunchHelper* LaunchHelper::share() {
    static LaunchHelper* helper = new LaunchHelper;
    return helper;
}

void LaunchHelper::resetForTesting() {
    m_bag.disposeAll();
    installServices(nullptr);
    m_defersToFirstFrame = false;
}

void LaunchHelper::installServices(std::shared_ptr<KOLaunchServices> services) {
    // Null selects the cloud's own services, so the pointer is never left empty.
    m_services = services ? std::move(services) : std::make_shared<KOCloudLaunchServices>();
}

void LaunchHelper::launchWithApplication(const QVariantMap& options) {
    KTUserDefaults& defaults = KTUserDefaults::standard();
    const QString key = QStringLiteral("KOLanguage");
    // The user's own choice is never replaced.
    if (defaults.string(key).isEmpty()) {
        // NetworkLaunch::dynamicHeaders reads the same key for its "lang" header.
        defaults.setObject(key, KTBundle::infoValue(key).toString());
        defaults.synchronize();
    }
    // PushLaunch must have its options before helperExecute runs it.
    PushLaunch::shareLaunch()->setOptions(options);
    // This order is the order of execution. m_names below repeats it by hand, so a change to one
    // list needs the same change in the other.
    m_commands = {WindowLaunch::shareLaunch(),    PushLaunch::shareLaunch(),
                  ComponentLaunch::shareLaunch(), ActivityLaunch::shareLaunch(),
                  KeyboardLaunch::shareLaunch(),  NetworkLaunch::shareLaunch(),
                  KRVMQTTLaunch::shareLaunch()};
    m_names = {QStringLiteral("WindowLaunch"),    QStringLiteral("PushLaunch"),
               QStringLiteral("ComponentLaunch"), QStringLiteral("ActivityLaunch"),
               QStringLiteral("KeyboardLaunch"),  QStringLiteral("NetworkLaunch"),
               QStringLiteral("KRVMQTTLaunch")};
}

void LaunchHelper::helperExecute() {
    // Set before the loop, because ComponentLaunch is one of the commands run there.
    ComponentLaunch::shareLaunch()->setDefersRegistration(m_defersToFirstFrame);
    for (LaunchCommand* command : m_commands)
        if (command)
            command->executeCommand();
    // Until this is set, NetworkLaunch::rebuildRoot finds no callback and does nothing.
    NetworkLaunch::shareLaunch()->setUpdateRootViewController(
        []() { LaunchHelper::share()->updateRootViewController(); });
    KRVMQTTLaunch::shareLaunch()->updateRootViewController = []() {
        LaunchHelper::share()->updateRootViewController();
    };
    if (!m_defersToFirstFrame)
        m_services->checkVersion();
    // Checked once, here: someone who signs in later gets no subscription from this step. The bag
    // holds the subscription until resetForTesting disposes of it.
    if (KOUserInfo::isLogin()) {
        m_bag += ComponentLaunch::shareLaunch()->networkStatus().signal().skip(1).distinct().subscribe(
            [this](const int& status) { networkStatusChanged(status); });
    }
}

void LaunchHelper::firstFrameShown() {
    m_services->checkVersion();
    ComponentLaunch::shareLaunch()->registerServices();
}

void LaunchHelper::networkStatusChanged(int status) {
    if (status != NetworkStatusCellular && status != NetworkStatusWiFi)
        return;
    KTWindow* window = AppDelegate::shared()->window();
    const bool onTabs = window && qobject_cast<KTTabBarController*>(window->rootViewController());
    // The list is wanted only while the tabs are showing and no current device is known; a missing
    // window counts as not on the tabs.
    if (KOUserInfo::userInfo()->currDeviceModel() || !onTabs)
        return;
    const QString member = KOUserInfo::userInfo()->member_id();
    m_services->fetchDeviceList([member](bool success, bool hasOvens, const QString&) {
        // The session the list was asked for may have ended meanwhile (taken over by another
        // phone, expired): the sign-in page and its own tip say so, and the list's answer, or its
        // failure, is nothing to the person any more.
        if (!KOUserInfo::isLogin() || KOUserInfo::userInfo()->member_id() != member)
            return;
        // Success with ovens needs no action. Success without any clears the device and then
        // rebuilds the root; a failure only shows a tip.
        if (success && !hasOvens) {
            KOUserInfo::userInfo()->clearDeviceModel(
                []() { LaunchHelper::share()->updateRootViewController(); });
        } else if (!success) {
            KPTipsUtil::showTips(KOLocalized(QStringLiteral("获取设备信息失败")));
        }
    });
}

void LaunchHelper::updateRootViewController() {
    WindowLaunch::shareLaunch()->updateRootViewController();
}

void LaunchHelper::updateAPPLanguage() {
    // The reload comes first so that the texts looked up after it are in the new language.
    KTLocalization::reload();
    KOKeyboardManager::sharedManager().setToolbarDoneBarButtonItemText(KOLocalized(QStringLiteral("完成")));
    WindowLaunch::shareLaunch()->updateAPPLanguage();
    KOShellGateway::shared().updateLanguage();
}
