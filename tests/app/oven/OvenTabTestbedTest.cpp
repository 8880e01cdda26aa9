// The oven tab end to end: the launched app, signed in by a text-message code, binds the
// simulated oven by its QR text, starts a bake from the modes tab and follows it on the oven
// tab; changes go out from the cook-setting panel; a fault and the stop come back from
// the simulator. Every step checks what the broker carried and what the page shows.
#include "../devicelink/MosquittoBroker.h"
#include "../shellui/SignedInTestbedFixture.h"

#include "binding/KODeviceQrText.h"
#include "cooking/KOCookingView.h"
#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOControlViewController.h"
#include "oven/KOErrorDetailViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "shadow/KOControlViewModel.h"
#include "shell/KOMqttShellGateway.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOButton.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"

#include <KTButton.h>
#include <KTLabel.h>
#include <KTNavigationController.h>
#include <TestSupport.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using KTTestSupport::waitUntil;

namespace {

constexpr const char* kOvenTabDid = "KRV8A1C2E0001";

// A signed-in person (the shell fixture's), with the cloud started here beside a broker and the
// oven simulator, so that the cloud's broker configuration and bindings reach both.
class OvenTabTestbed : public SignedInTestbed {
protected:
    static void SetUpTestSuite() {
        s_broker = new MosquittoBroker;
        ASSERT_TRUE(s_broker->start());
        s_state = new QTemporaryDir;
        const QString ovens = KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json");
        const QString port = QString::number(s_broker->port());
        const QString ready = s_state->filePath(QStringLiteral("env.json"));
        s_cloud = new QProcess;
        s_cloud->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        KTTestSupport::endWithTest(*s_cloud);
        s_cloud->start(QStringLiteral(TESTBED_CLOUD_BIN),
                       {"--data", s_state->filePath("data"), "--broker-port", port, "--ovens", ovens,
                        "--ready-file", ready});
        ASSERT_TRUE(waitUntil([&] { return QFile(ready).size() > 0; }, 15000));
        qputenv("KORVEL_ENV_FILE", ready.toLocal8Bit());
        s_sim = new QProcess;
        s_sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        KTTestSupport::endWithTest(*s_sim);
        s_sim->start(QStringLiteral(KORVEL_OVENSIM_PATH),
                     {"--broker-port", port, "--ovens", ovens, "--speed", "200", "--quiet", "--qr-dir",
                      s_state->filePath("qr")});
        ASSERT_TRUE(s_sim->waitForStarted(5000));
    }
    static void TearDownTestSuite() {
        for (QProcess* p : {s_sim, s_cloud}) {
            if (!p)
                continue;
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
        s_sim = s_cloud = nullptr;
        delete s_broker;
        s_broker = nullptr;
        delete s_state;
        s_state = nullptr;
        qunsetenv("KORVEL_ENV_FILE");
    }

    void SetUp() override {
        SignedInTestbed::SetUp();
        if (HasFatalFailure())
            return;
        ComponentLaunch::shareLaunch()->setNetworkStatus(2);
        KOMqttShellGateway::installShared();
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
        person = std::make_unique<TestMqttPeer>(s_broker->port(), QStringLiteral("person"));
        ASSERT_TRUE(person->subscribe(QStringLiteral("$krv/iot/+/+/shadow/pub/desired")));
    }
    void TearDown() override {
        KRVMqttMsgService::share()->disConnectMQTTService();
        waitUntil([] { return !KRVMqttMsgService::share()->isConnectedSucc(); }, 2000);
        person.reset();
        SignedInTestbed::TearDown();
    }

    // Waits for a condition on real sockets and processes, moving the app's clock along so that
    // its own short delays (subscriptions, sheet animations) pass too.
    bool until(const std::function<bool()>& pred, int timeoutMs = 15000) {
        return waitUntil(
            [&] {
                clock->advance(50);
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
        return waitUntil([&] { return calls > 0; }, 10000) && ok;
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

    void simulator(const QString& command) {
        person->publish(QStringLiteral("$krv/testbed/ovensim/control"),
                        QByteArray(kOvenTabDid) + " " + command.toUtf8());
    }

    static MosquittoBroker* s_broker;
    static QProcess* s_cloud;
    static QProcess* s_sim;
    static QTemporaryDir* s_state;
    std::unique_ptr<TestMqttPeer> person;
};

MosquittoBroker* OvenTabTestbed::s_broker = nullptr;
QProcess* OvenTabTestbed::s_cloud = nullptr;
QProcess* OvenTabTestbed::s_sim = nullptr;
QTemporaryDir* OvenTabTestbed::s_state = nullptr;

TEST_F(OvenTabTestbed, BakeFromTheModesTabFollowedOnTheOvenTab) {
    // Signed in by a text-message code (the fixture); bind by the text of the oven's QR code.
    QFile qr(s_state->filePath(QStringLiteral("qr/%1-json.txt").arg(kOvenTabDid)));
    ASSERT_TRUE(qr.open(QIODevice::ReadOnly));
    bool keyOk = false;
    const QString key = KODeviceQrText::bindingKey(QString::fromUtf8(qr.readAll()).trimmed(), &keyOk);
    ASSERT_TRUE(keyOk);
    int bound = 0;
    KOLoginModViewModel::bindDevice(
        key, [&](bool s, qint64, const QJsonValue&, const QString&) { bound = s ? 1 : -1; });
    ASSERT_TRUE(waitUntil([&] { return bound != 0; }, 10000));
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
    ASSERT_TRUE(
        until([&] { return gateway->isConnectedSucc() && !gateway->smartOvenShadow().value().isNull(); }));
    // The oven is idle: the ready card with its preheat button.
    ASSERT_TRUE(
        until([&] { return page->waitingView()->topLabel()->text() == QStringLiteral("准备烹饪！"); }));
    EXPECT_TRUE(page->waitingView()->isVisible());

    // Bake from the modes tab.
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    catalogue.curSelectedViewModel()
        ->getModeSetViewModelByType(ModeSetTypeTemperature)
        ->updateCurrentValue("180");
    auto* modesNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexModes]);
    ASSERT_TRUE(modesNav);
    auto* modePage = new KOQuilOvenFunController;
    modePage->setViewModel(&catalogue);
    modesNav->pushViewController(modePage, false);
    modePage->commitBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    const QJsonObject start = desired(ActionTypeStart).first();
    EXPECT_EQ(start.value("recipeMenu").toInt(), 8);
    EXPECT_EQ(start.value("upPipeTemp").toInt(), 180);

    // The oven tab: the card goes, the cooking card shows the preheat, then the cooking.
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(1);
    }));
    EXPECT_FALSE(page->waitingView()->isVisible());
    EXPECT_EQ(page->controlViewModel()->recipeMenuValue.value(), std::optional<qint64>(8));
    ASSERT_TRUE(until(
        [&] {
            return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(2);
        },
        60000));
    simulator(QStringLiteral("food load"));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3);
    }));
    EXPECT_FALSE(page->waitingView()->isVisible());
    EXPECT_FALSE(page->categoryView()->isHidden());
    EXPECT_EQ(page->barStyle(), KOControlViewController::BarStyleBlack);

    // The temperature from the cook-setting panel.
    person->clear();
    page->cookSetting()->showCookSettingView(CookingViewButtonTagCookSettings);
    ASSERT_TRUE(page->cookSetting()->isPanelOnWindow());
    const auto rows = page->cookSetting()->cookSettingControl()->dataSource();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[1]->settingTitle, QStringLiteral("烘焙温度"));
    page->cookSetting()->cookSettingControl()->didSelectRow(1);
    ASSERT_TRUE(until([&] { return page->cookSetting()->modifyCookStatusView() != nullptr; }, 5000));
    KOModifyCookStatusView* sheet = page->cookSetting()->modifyCookStatusView();
    sheet->viewModel()->updateCurrentValue(QStringLiteral("200"));
    sheet->okBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeModify).isEmpty(); }));
    const QJsonObject temperature = desired(ActionTypeModify).first();
    EXPECT_EQ(temperature.value("optType").toInt(), CookingOptTypeTemperature);
    EXPECT_EQ(temperature.value("upPipeTemp").toVariant().toInt(), 200);
    ASSERT_TRUE(until([&] {
        return page->cookingView()->viewModel()->pipeTempValue.value() == std::optional<qint64>(200);
    }));

    // The time from the cook-setting panel.
    person->clear();
    page->cookSetting()->showCookSettingView(CookingViewButtonTagCookSettings);
    page->cookSetting()->cookSettingControl()->didSelectRow(2);
    ASSERT_TRUE(until([&] { return page->cookSetting()->modifyCookStatusView() != nullptr; }, 5000));
    sheet = page->cookSetting()->modifyCookStatusView();
    sheet->viewModel()->updateCurrentValue(QStringLiteral("2400"));
    sheet->okBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeModify).isEmpty(); }));
    const QJsonObject time = desired(ActionTypeModify).first();
    EXPECT_EQ(time.value("optType").toInt(), CookingOptTypeTime);
    EXPECT_EQ(time.value("upPipeTime").toVariant().toInt(), 2400);
    EXPECT_EQ(time.value("probeEnable").toInt(), 0);

    // A fault: the banner and the fault card; the banner opens the fault page with the code.
    simulator(QStringLiteral("fault 195"));
    ASSERT_TRUE(until([&] { return page->view()->findChild<KOStatusHud*>() != nullptr; }));
    EXPECT_EQ(page->waitingView()->topLabel()->text(), QStringLiteral("烤箱故障"));
    EXPECT_TRUE(page->waitingView()->isVisible());
    page->view()->findChild<KOStatusHud*>()->optionClick();
    ASSERT_TRUE(until([&] { return ovenNav->viewControllers().size() == 2; }, 5000));
    auto* detail = qobject_cast<KOErrorDetailViewController*>(ovenNav->viewControllers().last());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->code(), 195);
    // Cleared on the oven: the fault page closes itself and the banner goes.
    simulator(QStringLiteral("fault clear"));
    ASSERT_TRUE(until([&] { return ovenNav->viewControllers().size() == 1; }));
    ASSERT_TRUE(until([&] {
        const auto huds = page->view()->findChildren<KOStatusHud*>();
        return huds.isEmpty();
    }));
    EXPECT_EQ(page->waitingView()->topLabel()->text(), QStringLiteral("准备烹饪！"));

    // Stop: a new programme, then Done from the cook page.
    person->clear();
    modePage->commitBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    ASSERT_TRUE(until([&] { return !page->waitingView()->isVisible(); }));
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStop).isEmpty(); }));
    EXPECT_EQ(desired(ActionTypeStop).first().value("optType").toInt(), CookingOptTypeFinish);
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
    EXPECT_EQ(page->waitingView()->topLabel()->text(), QStringLiteral("准备烹饪！"));
    EXPECT_EQ(page->selectedIndex(), 0);

    // Preheat from the ready card. The door is open on the oven: the card's preheat asks to close
    // it and sends nothing.
    person->clear();
    simulator(QStringLiteral("food remove"));
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->loadedFoodValue.value() == std::optional<qint64>(0); }));
    simulator(QStringLiteral("door open"));
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->doorValue.value() == std::optional<qint64>(1); }));
    page->waitingView()->ovenPreheatBtn()->click();
    KOStatusAlert* doorAlert = KTWindow::keyWindow()->overlayOfType<KOStatusAlert>();
    ASSERT_TRUE(doorAlert);
    EXPECT_EQ(doorAlert->titleLabel()->text(), QStringLiteral("箱门未关闭，请先关闭箱门"));
    KOStatusAlert::dismissStatusAlert();
    EXPECT_TRUE(page->preHeatSheet() == nullptr);
    // Closed again: bake at 200 from the two sheets reaches the oven, which starts preheating.
    simulator(QStringLiteral("door close"));
    ASSERT_TRUE(
        until([&] { return page->controlViewModel()->doorValue.value() == std::optional<qint64>(0); }));
    page->waitingView()->ovenPreheatBtn()->click();
    ASSERT_TRUE(page->preHeatSheet());
    page->preHeatSheet()->didSelectItem(0);
    ASSERT_TRUE(until([&] { return page->tempView() && page->tempView()->isVisible(); }, 5000));
    page->tempView()->viewModel()->updateCurrentValue(QStringLiteral("200"));
    page->tempView()->commitBtn()->click();
    ASSERT_TRUE(until([&] { return !desired(ActionTypeStart).isEmpty(); }));
    QJsonObject preheat = desired(ActionTypeStart).first();
    EXPECT_EQ(preheat.take("userMemberId").toString(), KOUserInfo::userInfo()->member_id());
    preheat.remove("userMemberNickname");
    preheat.remove("hotWindEnable");
    EXPECT_EQ(preheat, (QJsonObject{{"recipeMenu", 8},
                                    {"preheatEnable", 1},
                                    {"downPipeEnable", 1},
                                    {"upPipeEnable", 0},
                                    {"upPipeTime", 0},
                                    {"upPipeTemp", 200}}));
    ASSERT_TRUE(until([&] {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(1);
    }));
    EXPECT_FALSE(page->isWaitPreheatReply());
    EXPECT_FALSE(page->waitingView()->isVisible());
    page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
}

} // namespace
