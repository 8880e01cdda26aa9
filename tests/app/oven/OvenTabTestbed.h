#pragma once

// The oven tab end to end against the testbed: the launched app with a signed-in person, the
// testbed cloud, a broker and the oven simulator. Shared by the oven tab's testbed suites.
#include "../devicelink/MosquittoBroker.h"
#include "../shellui/SignedInTestbedFixture.h"

#include "binding/KODeviceMenuModel.h"
#include "binding/KODeviceQrText.h"
#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOControlViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "shadow/KRVShadowEnums.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOButton.h"

#include <KTLabel.h>
#include <KTNavigationController.h>
#include <TestCamera.h>
#include <TestSupport.h>
#include <TestbedCloud.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

inline constexpr const char* kOvenTabDid = "KRV8A1C2E0001";

// A signed-in person (the shell fixture's), with the cloud started here beside a broker and the
// oven simulator, so that the cloud's broker configuration and bindings reach both.
class OvenTabTestbed : public SignedInTestbed {
protected:
    static void SetUpTestSuite() { startTestbed("200"); }
    // The simulator runs at the time factor speed.
    // staticFiles: the cloud also serves its pictures (those reminders carry, for one).
    static void startTestbed(const char* speed, bool staticFiles = false) {
        s_speed = speed;
        s_broker = new MosquittoBroker;
        ASSERT_TRUE(s_broker->start()) << s_broker->failure().toStdString();
        s_state = new QTemporaryDir;
        const QString ovens = KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json");
        const QString port = QString::number(s_broker->port());
        TestbedCloud::Options cloud;
        cloud.brokerPort = s_broker->port();
        cloud.staticFiles = staticFiles;
        ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), cloud));
        // The oven's camera: the simulator runs this when an oven is asked to stream. It waits (up
        // to 20 s) for the test to start its camera and prints the camera's address (see
        // cameraAddressFile); nothing when no camera comes.
        const QString cameraScript = s_state->filePath(QStringLiteral("camera.sh"));
        QFile script(cameraScript);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        const QByteArray addressFile = "'" + cameraAddressFile().toLocal8Bit() + "'";
        script.write("#!/bin/sh\ni=0\nwhile [ ! -s " + addressFile +
                     " ] && [ $i -lt 200 ]; do sleep 0.1; "
                     "i=$((i+1)); done\ncat " +
                     addressFile + " 2>/dev/null\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        s_sim = new QProcess;
        s_sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        KTTestSupport::endWithTest(*s_sim);
        s_sim->start(QStringLiteral(KORVEL_OVENSIM_PATH),
                     {"--broker-port", port, "--ovens", ovens, "--speed", speed, "--quiet", "--qr-dir",
                      s_state->filePath("qr"), "--camera", cameraScript, "--camera-port", "0", "--run-dir",
                      s_state->path()});
        ASSERT_TRUE(s_sim->waitForStarted(KTTestSupport::realPartDeadlineMs));
        // Ready once it announces its ovens, which it does after subscribing to their topics and
        // writing their pictures: a query sent before would go unanswered, and on a loaded
        // machine that can be well after the process started.
        TestMqttPeer watcher(s_broker->port(), QStringLiteral("testbed-ready"));
        ASSERT_TRUE(watcher.subscribe(QStringLiteral("$krv/testbed/+/online")));
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !watcher.messages().isEmpty(); }));
    }
    static void TearDownTestSuite() {
        if (s_sim) {
            s_sim->kill();
            s_sim->waitForFinished(3000);
            delete s_sim;
            s_sim = nullptr;
        }
        TestbedCloud::stop();
        delete s_broker;
        s_broker = nullptr;
        delete s_state;
        s_state = nullptr;
    }

    void SetUp() override {
        SignedInTestbed::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(simulatorObeys(QByteArray(kOvenTabDid) + " reset"));
        ASSERT_TRUE(simulatorObeys("speed " + s_speed));
        ComponentLaunch::shareLaunch()->setNetworkStatus(2);
        KOMqttShellGateway::installShared();
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
        person = std::make_unique<TestMqttPeer>(s_broker->port(), QStringLiteral("person"));
        ASSERT_TRUE(person->subscribe(QStringLiteral("$krv/iot/+/+/shadow/pub/desired")));
    }
    void TearDown() override {
        // The oven takes one owner: each test's new account gives it up for the next test (an
        // account that never bound it is told so, which changes nothing).
        if (KOUserInfo::isLogin()) {
            auto unbind = std::make_shared<KODeviceMenuModel>(DeviceMenuOptionUnbind);
            unbind->setDid(QString::fromLatin1(kOvenTabDid));
            send(unbind);
        }
        KRVMqttMsgService::share()->disConnectMQTTService();
        KTTestSupport::waitUntil([] { return !KRVMqttMsgService::share()->isConnectedSucc(); });
        person.reset();
        SignedInTestbed::TearDown();
    }

    // Waits for a condition on real sockets and processes, the app's clock keeping the wall's pace
    // so that its own short delays (subscriptions, sheet animations) pass too.
    // A short timeoutMs is for a wait that shows that nothing happens.
    bool until(const std::function<bool()>& pred, int timeoutMs = KTTestSupport::realPartDeadlineMs) {
        return KTTestSupport::waitUntil(
            *clock,
            [&] {
                // Widgets that took themselves away are deleted on the way.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return pred();
            },
            timeoutMs);
    }

    bool loadUser() {
        int calls = 0;
        bool ok = false;
        KOLoginModViewModel::getuserInfoCallback([&](bool s, bool, bool, const QString&, const QString&) {
            ++calls;
            ok = s;
        });
        return KTTestSupport::waitUntil([&] { return calls > 0; }) && ok;
    }

    // Documents the oven's desired topic carried with the given action, oldest first.
    QList<QJsonObject> desired(int action) const {
        QList<QJsonObject> out;
        for (const auto& m : person->messages()) {
            const QJsonObject doc = QJsonDocument::fromJson(m.payload).object();
            const QJsonObject d = doc.value("state").toObject().value("desired").toObject();
            if (d.value("action").toInt() == action)
                out << d.value("control").toObject();
        }
        return out;
    }

    // A control line the simulator has taken once this returns true. Each case starts with the
    // oven as first switched on and at the suite's pace, whatever the case before left (a
    // programme, a fault, a stream address, the oven off line).
    static bool simulatorObeys(const QByteArray& line) {
        TestMqttPeer peer(s_broker->port(), QStringLiteral("testbed-driver"));
        if (!peer.subscribe(QStringLiteral("$krv/testbed/ovensim/answer/driver")))
            return false;
        // A simulator still finding its way back to a broker that was restarted misses what was
        // sent before it subscribed again: the line goes again each second until it is answered
        // (each line here may be taken twice), within the deadline of any wait on a real part.
        QDeadlineTimer deadline(KTTestSupport::realPartDeadlineMs);
        while (peer.messages().isEmpty() && !deadline.hasExpired()) {
            peer.publish(QStringLiteral("$krv/testbed/ovensim/control/driver"), line);
            KTTestSupport::waitUntil([&] { return !peer.messages().isEmpty(); }, 1000);
        }
        return !peer.messages().isEmpty() &&
               QJsonDocument::fromJson(peer.messages().first().payload).object().value("accepted").toBool();
    }

    void simulator(const QString& command) {
        person->publish(QStringLiteral("$krv/testbed/ovensim/control"),
                        QByteArray(kOvenTabDid) + " " + command.toUtf8());
    }
    // The simulator's time factor (for every oven).
    void simulatorSpeed(int factor) {
        person->publish(QStringLiteral("$krv/testbed/ovensim/control"),
                        "speed " + QByteArray::number(factor));
    }
    static QString cameraAddressFile() { return s_state->filePath(QStringLiteral("camera-address.txt")); }
    // Starts the oven's camera and hands its address to the simulator's camera script, which reports
    // it as the oven's stream; false (with why) when the camera did not come up.
    static bool startCamera(TestCamera& camera, QString* why) {
        if (!camera.start(QString::fromLatin1(kOvenTabDid), why))
            return false;
        QSaveFile address(cameraAddressFile());
        if (!address.open(QIODevice::WriteOnly) || address.write(camera.url().toUtf8()) < 0 ||
            !address.commit()) {
            *why = QStringLiteral("cannot write ") + cameraAddressFile();
            return false;
        }
        return true;
    }

    // Binds the simulated oven to the signed-in person by its QR text and waits until the device
    // link carries the oven's shadow; bindAndShowOvenTab then shows the oven tab.
    void bindOven(KOTabBarController** tabsOut, KOControlViewController** pageOut) {
        QFile qr(s_state->filePath(QStringLiteral("qr/%1-json.txt").arg(kOvenTabDid)));
        ASSERT_TRUE(qr.open(QIODevice::ReadOnly));
        bool keyOk = false;
        const QJsonValue key = KODeviceQrText::bindingKey(QString::fromUtf8(qr.readAll()).trimmed(), &keyOk);
        ASSERT_TRUE(keyOk);
        int bound = 0;
        KOLoginModViewModel::bindDevice(
            key, [&](bool s, qint64, const QJsonValue&, const QString&) { bound = s ? 1 : -1; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }));
        ASSERT_EQ(bound, 1);
        ASSERT_TRUE(loadUser());
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
        LaunchHelper::share()->updateRootViewController();
        auto* tabs = qobject_cast<KOTabBarController*>(root());
        ASSERT_TRUE(tabs);
        auto* ovenNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexOven]);
        ASSERT_TRUE(ovenNav);
        auto* page = qobject_cast<KOControlViewController*>(ovenNav->rootViewController());
        ASSERT_TRUE(page);
        KRVMqttMsgService* gateway = KRVMqttMsgService::share();
        ASSERT_TRUE(until([&] {
            return gateway->isConnectedSucc() && !gateway->smartOvenShadow().value().isNull();
        })) << "connected: "
            << gateway->isConnectedSucc();
        *tabsOut = tabs;
        *pageOut = page;
    }

    void bindAndShowOvenTab(KOTabBarController** tabsOut, KOControlViewController** pageOut) {
        ASSERT_NO_FATAL_FAILURE(bindOven(tabsOut, pageOut));
        (*tabsOut)->setSelectedIndex(TabIndexOven);
        ASSERT_TRUE((*tabsOut)->isVisible());
        ASSERT_TRUE((*pageOut)->view()->isVisible());
    }

    // The oven tab in front, the bound oven idle on its ready card.
    void showReadyOvenTab(KOTabBarController** tabsOut, KOControlViewController** pageOut) {
        ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(tabsOut, pageOut));
        KOWaitingView* card = (*pageOut)->waitingView();
        ASSERT_TRUE(until([&] { return card->topLabel()->text() == QStringLiteral("准备烹饪！"); }));
    }

    // Starts bake at the temperature from the modes tab's mode page, as a person would, and waits
    // until the start document is on the oven's desired topic. The catalogue outlives the page.
    void startBakeFromModesTab(KOTabBarController* tabs, KOQuilOvenFunViewModel* catalogue,
                               const char* temperature, KOQuilOvenFunController** pageOut = nullptr) {
        ASSERT_TRUE(catalogue->setSelectedModeByModeId(QStringLiteral("8")));
        catalogue->curSelectedViewModel()
            ->getModeSetViewModelByType(ModeSetTypeTemperature)
            ->updateCurrentValue(QString::fromLatin1(temperature));
        auto* modesNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexModes]);
        ASSERT_TRUE(modesNav);
        auto* modePage = new KOQuilOvenFunController;
        modePage->setViewModel(catalogue);
        modesNav->pushViewController(modePage, false);
        if (pageOut)
            *pageOut = modePage;
        modePage->commitBtn()->click();
        ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    }

    // From an idle and cool oven (60 degrees at most) a bake at 200 from the modes tab at a time
    // factor of 10, where the oven gains 5 degrees and reports once every second, so that it heats
    // all through a test: returns once it preheats with a first reading in its temperature list
    // (taken every 10 s of the oven's time). The catalogue outlives the mode page.
    void preheatFromCool(KOTabBarController* tabs, KOControlViewController* page,
                         KOQuilOvenFunViewModel* catalogue) {
        KRVMqttMsgService* gateway = KRVMqttMsgService::share();
        const auto ovenReport = [gateway] { return gateway->smartOvenShadow().value(); };
        ASSERT_TRUE(until([&] {
            return page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！") &&
                   ovenReport().shadow().device().ovenTemperature() <= 60;
        }));
        simulatorSpeed(10);
        ASSERT_NO_FATAL_FAILURE(startBakeFromModesTab(tabs, catalogue, "200"));
        ASSERT_TRUE(until([&] {
            return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(1) &&
                   ovenReport().shadow().control().timeNow() >= 10;
        }));
    }

    // The control documents of the oven's desired topic that carry the key.
    QList<QJsonObject> desiredWith(const QString& key) const {
        QList<QJsonObject> out;
        for (const QJsonObject& c : desired(ActionTypeModify))
            if (c.contains(key))
                out << c;
        return out;
    }

    static inline MosquittoBroker* s_broker = nullptr;
    static inline QProcess* s_sim = nullptr;
    static inline QByteArray s_speed;
    static inline QTemporaryDir* s_state = nullptr;
    std::unique_ptr<TestMqttPeer> person;
};
