#include "shell/LaunchHelper.h"

#include "devicelink/KRVMQTTLaunch.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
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
    resetForTesting();
}

LaunchHelper* LaunchHelper::share() {
    static LaunchHelper* helper = new LaunchHelper;
    return helper;
}

void LaunchHelper::resetForTesting() {
    m_bag.disposeAll();
    commandObserver = {};
    versionCheck = []() { KOLoginUtil::checkVersion([](const QVariant&) {}); };
    deviceListFetch = [](std::function<void(bool, bool, const QString&)> block) {
        KOLoginModViewModel::getDeviceListCallback(true, std::move(block));
    };
}

void LaunchHelper::launchWithApplication(const QVariantMap& options) {
    KTUserDefaults& defaults = KTUserDefaults::standard();
    const QString key = QStringLiteral("KOLanguage");
    // The user's own choice is never replaced.
    if (defaults.string(key).isEmpty()) {
        defaults.setObject(key, KTBundle::infoValue(key).toString());
        defaults.synchronize();
    }
    PushLaunch::shareLaunch()->setOptions(options);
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
    for (int i = 0; i < m_commands.size(); ++i) {
        LaunchCommand* command = m_commands[i];
        if (!command)
            continue;
        command->executeCommand();
        if (commandObserver)
            commandObserver(m_names.value(i));
    }
    NetworkLaunch::shareLaunch()->setUpdateRootViewController(
        []() { LaunchHelper::share()->updateRootViewController(); });
    KRVMQTTLaunch::shareLaunch()->updateRootViewController = []() {
        LaunchHelper::share()->updateRootViewController();
    };
    if (versionCheck)
        versionCheck();
    if (KOUserInfo::isLogin()) {
        m_bag += ComponentLaunch::shareLaunch()->networkStatus().signal().skip(1).distinct().subscribe(
            [this](const int& status) { networkStatusChanged(status); });
    }
}

void LaunchHelper::networkStatusChanged(int status) {
    if (status != NetworkStatusCellular && status != NetworkStatusWiFi)
        return;
    KTWindow* window = AppDelegate::shared()->window();
    const bool onTabs = window && qobject_cast<KTTabBarController*>(window->rootViewController());
    if (KOUserInfo::userInfo()->currDeviceModel() || !onTabs)
        return;
    if (!deviceListFetch)
        return;
    deviceListFetch([](bool success, bool hasOvens, const QString&) {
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
    KTLocalization::reload();
    KOKeyboardManager::sharedManager().setToolbarDoneBarButtonItemText(KOLocalized(QStringLiteral("完成")));
    WindowLaunch::shareLaunch()->updateAPPLanguage();
    KOShellGateway::shared().updateLanguage();
}
