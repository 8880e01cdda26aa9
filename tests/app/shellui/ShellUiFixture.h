#pragma once

#include "session/KOOutsideServices.h"
#include "session/KOServerEnvironment.h"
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
#include "TestNotificationSettings.h"
#include "TestQtWarnings.h"
#include "TestShellGateway.h"
#include "TestSupport.h"
#include "TestTips.h"

#include <KPNetworkConfigure.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTReachability.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A fresh launch on the manual clock: empty defaults and session, the stand-in gateway and
// floating ball, the real window presenter, and a version check and oven-list fetch that only
// record that they ran. Debug aids are off (a release build without the switch) unless a test
// turns them on. The server is the suite's own (the testbed's) or one on this machine that
// refuses every connection. A case fails on each warning it did not allow (allowWarning()).
class ShellUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_warnings.emplace();
        // No case reaches outside the machine: unless the suite named a server of its own, the
        // app's default server, named as a deployment names its server, refuses every connection.
        if (KOServerEnvironment::deploymentEnvironmentsFile().isEmpty()) {
            qputenv("KORVEL_ENV_FILE", refusingEnvironmentFile().toLocal8Bit());
            m_namesRefusingServer = true;
        }
        clock = KTManualScheduler::installNew();
        KTUserDefaults::standard().clear();
        // The HTTP module on that server, trusting no certificate an earlier case chose: a case
        // that sends without launching the app reaches no other.
        KPNetworkConfigure::shareInstance()->setSecurityCerName(QString());
        KOServerEnvironment::applyToNetworkModule();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KTLocalization::reload();
        gateway = std::make_shared<TestShellGateway>();
        KOShellGateway::install(gateway);
        ball = std::make_shared<TestFloatBall>();
        KOFloatBall::install(ball);
        // Notifications allowed, whatever this machine's desktop would answer.
        KTNotificationSettings::install(notifications);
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
        KTNotificationSettings::install(nullptr);
        flush();
        KTScheduler::install(nullptr);
        if (m_namesRefusingServer)
            qunsetenv("KORVEL_ENV_FILE");
        const QStringList seen = m_warnings->warnings();
        m_warnings.reset();
        for (const QString& warning : seen) {
            if (std::none_of(m_allowedWarnings.cbegin(), m_allowedWarnings.cend(),
                             [&](const QString& part) { return warning.contains(part); }))
                ADD_FAILURE() << "unexpected warning: " << warning.toStdString();
        }
    }

    // Lets the case's app print a warning holding part: one the case brings about on purpose (a
    // refusal it tests, a part of the testbed it does without).
    void allowWarning(const QString& part) { m_allowedWarnings << part; }

    // The deployment's environment file naming the refusing server as the one server.
    static QString refusingEnvironmentFile() {
        const QString path = KTTestSupport::storageRoot() + QStringLiteral("/refusing-server.json");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(QJsonObject{{"name", "Refusing"},
                                                 {"value", KTTestSupport::refusingServer()},
                                                 {"type", "local"},
                                                 {"certificate", KTTestSupport::refusingServerCertificate()}})
                           .toJson());
        return path;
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
    std::shared_ptr<TestNotificationSettings> notifications = std::make_shared<TestNotificationSettings>();

private:
    std::optional<TestQtWarnings> m_warnings;
    QStringList m_allowedWarnings;
    bool m_namesRefusingServer = false;
};
