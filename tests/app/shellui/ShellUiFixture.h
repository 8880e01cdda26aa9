#pragma once

#include "session/KOOutsideServices.h"
#include "session/KOShellGateway.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/ComponentLaunch.h"
#include "shell/KODebugTools.h"
#include "shell/KOPushClient.h"
#include "shell/KOWindowShellPresenter.h"
#include "shell/LaunchHelper.h"
#include "shell/PushLaunch.h"
#include "widgets/KOProgressHUD.h"

#include "TestFloatBall.h"
#include "TestLaunchServices.h"
#include "TestShellGateway.h"
#include "TestTips.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTReachability.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A fresh launch on the manual clock: empty defaults and session, the stand-in gateway and
// floating ball, the real window presenter, and a version check and oven-list fetch that only
// record that they ran. Debug aids are off (a release build without the switch) unless a test
// turns them on.
class ShellUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KTLocalization::reload();
        gateway = std::make_shared<TestShellGateway>();
        KOShellGateway::install(gateway);
        ball = std::make_shared<TestFloatBall>();
        KOFloatBall::install(ball);
        KOShellPresenter::install(std::make_shared<KOWindowShellPresenter>());
        PushLaunch::shareLaunch()->resetForTesting();
        KOPushClient::shared().resetForTesting();
        ComponentLaunch::shareLaunch()->stopMonitoring();
        KTReachability::shared().resetForTesting();
        ComponentLaunch::shareLaunch()->setNetworkStatus(0);
        LaunchHelper* helper = LaunchHelper::share();
        helper->resetForTesting();
        services = std::make_shared<TestLaunchServices>(&events);
        helper->installServices(services);
    }

    void TearDown() override {
        AppDelegate::shared()->setWindow(nullptr);
        LaunchHelper::share()->resetForTesting();
        PushLaunch::shareLaunch()->resetForTesting();
        ComponentLaunch::shareLaunch()->stopMonitoring();
        KTReachability::shared().resetForTesting();
        KOShellPresenter::install(nullptr);
        flush();
        KTScheduler::install(nullptr);
    }

    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    static KOOvenDeviceModelPtr oven(const QVariant& did) {
        QVariantMap dict{{"custom_device_name", "Kitchen"}, {"device_status", 1}, {"product_id", 7}};
        if (did.isValid())
            dict.insert(QStringLiteral("did"), did);
        return KOOvenDeviceModel::fromDictionary(dict);
    }

    // A session as it is after a restart: token, member, bound oven, no current oven.
    static void signIn(bool withOven = true, const QString& member = QStringLiteral("42")) {
        KOUserInfo* info = KOUserInfo::userInfo();
        info->setToken(QStringLiteral("tok-1"));
        info->setMember_id(member);
        if (withOven)
            info->setDeviceModel(oven(QStringLiteral("oven-1")));
        KOUserInfo::cacheInfo(info);
    }

    KTWindow* launch(const QVariantMap& options = {}) {
        AppDelegate::shared()->didFinishLaunchingWithOptions(options);
        return AppDelegate::shared()->window();
    }

    KTViewController* root() const {
        KTWindow* w = AppDelegate::shared()->window();
        return w ? w->rootViewController() : nullptr;
    }

    std::shared_ptr<KTManualScheduler> clock;
    QStringList events;
    std::shared_ptr<TestLaunchServices> services;
    std::shared_ptr<TestShellGateway> gateway;
    std::shared_ptr<TestFloatBall> ball;
};
