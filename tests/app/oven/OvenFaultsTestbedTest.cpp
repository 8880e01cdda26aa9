// Faults the oven tab survives, against the real testbed: each row starts from a cook in progress
// on the oven tab, lets something go wrong or restart (the broker, the cloud, the window, the app,
// the oven's link) and checks what the person sees afterwards and what went over the wire.
#include "OvenTabTestbed.h"

#include "cooking/KOCookingView.h"
#include "cooking/KOCookingViewModel.h"
#include "cooking/KOSuspendEntrance.h"
#include "devicelink/KRVClientDelagte.h"
#include "devicelink/NotificationName.h"
#include "oven/KOWaitingView.h"
#include "shadow/KOControlViewModel.h"

#include <KTAppLifecycle.h>
#include <KTLabel.h>
#include <KTNotificationCenter.h>

#include <QJsonArray>

using KTTestSupport::waitUntil;

namespace {

// The programme every row starts from: bake at 180 °C for 30 minutes, cooking at once.
constexpr int kFaultsCookSeconds = 1800;

class OvenFaults;

struct OvenFaultRow {
    const char* name;
    void (OvenFaults::*ride)();
};

class OvenFaults : public OvenTabTestbed, public ::testing::WithParamInterface<OvenFaultRow> {
public:
    void brokerStopsForTenSeconds();
    void cloudStopsAndStarts();
    void windowMinimisedForFifteenSeconds();
    void appQuitsAndStartsAgain();
    void ovenGoesOfflineAndComesBack();
    void remoteControlOffAndOn();

protected:
    // The oven's time runs as the wall clock does, so a row does not outlive the programme.
    static void SetUpTestSuite() { startTestbed("1"); }

    void SetUp() override {
        OvenTabTestbed::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
        ASSERT_TRUE(gateway()->controlSmartOven(QJsonObject{{"recipeMenu", 8},
                                                            {"upPipeTemp", 180},
                                                            {"upPipeTime", kFaultsCookSeconds},
                                                            {"recipeCookingStatus", 3}},
                                                ActionTypeStart));
        // The listening peer has the start too (the oven's answer may reach the app first).
        ASSERT_TRUE(until([&] { return showsTheCook() && !desired(ActionTypeStart).isEmpty(); }));
    }

    static KRVMqttMsgService* gateway() { return KRVMqttMsgService::share(); }
    KOCookingViewModel* card() const { return page->cookingView()->viewModel(); }

    QJsonObject heldShadow() const { return gateway()->smartOvenShadow().value().dict(); }
    qint64 heldVersion() const { return heldShadow().value("version").toInteger(-1); }

    // The oven tab shows the running bake: no waiting card, the cooking status and the clock.
    bool showsTheCook() const {
        return page->controlViewModel()->recipeCookingStatusValue.value() == std::optional<qint64>(3) &&
               !page->waitingView()->isVisible() && card()->timeNowValue.value().has_value();
    }

    // The oven reports every second, and the card takes its clock from the first report after it
    // came back (the later ones repeat updateTimeNow): that report is the one the card is held to.
    // On a loaded machine the gateway may hold a later one by the time the test looks. With
    // skipHeld the shadow held now is not counted; without it, it is.
    // With onlyIf, only reports it accepts are counted.
    void watchForTheFirstReport(bool skipHeld, std::function<bool(const QJsonObject&)> onlyIf = {}) {
        m_firstReport.disposeAll();
        m_firstTimeNow.reset();
        const auto record = [this, onlyIf](const KRVShadowSnapshot& shadow) {
            if (!m_firstTimeNow && !shadow.isNull() && (!onlyIf || onlyIf(shadow.dict())))
                m_firstTimeNow = shadow.dict().value("control").toObject().value("timeNow").toInteger(-1);
        };
        m_firstReport += skipHeld ? gateway()->smartOvenShadow().signal().skip(1).subscribe(record)
                                  : gateway()->smartOvenShadow().signal().subscribe(record);
    }

    // The card's clock says what the oven's first report (see watchForTheFirstReport) says: the
    // same elapsed time and the programme's remaining time on the clock. The app's clock stands
    // still meanwhile.
    // With the floating ball's model, its clock too.
    void expectTheCardsClockIsTheOvens(KOCookingViewModel* ball = nullptr) const {
        ASSERT_TRUE(m_firstTimeNow.has_value());
        const qint64 oven = *m_firstTimeNow;
        ASSERT_GE(oven, 0);
        const qint64 left = kFaultsCookSeconds - oven;
        const QString clock = QStringLiteral("%1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(card()->timeNowValue.value(), std::optional<qint64>(oven));
        EXPECT_EQ(card()->progressTextDict.value().value_or(KOProgressTextDict()).value, clock);
        if (ball) {
            EXPECT_EQ(ball->timeNowValue.value(), std::optional<qint64>(oven));
            EXPECT_EQ(ball->floatStrDict.value().value_or(KOFloatStrDict()).value, clock);
        }
    }
    // The oven's elapsed time in the shadow held now.
    qint64 heldTimeNow() const {
        return heldShadow().value("control").toObject().value("timeNow").toInteger(-1);
    }

    // A change of temperature, sent as the cook-setting panel sends it; true once the oven runs
    // with it and the listening peer has the command too (on a loaded machine the oven's answer
    // can reach the app before the broker's copy reaches the peer). Every row checks that it went
    // out exactly once.
    bool changeTemperature(int temperature) {
        if (!gateway()->controlSmartOven(
                QJsonObject{{"optType", CookingOptTypeTemperature}, {"upPipeTemp", temperature}},
                ActionTypeModify))
            return false;
        return until([&] {
            return card()->pipeTempValue.value() == std::optional<qint64>(temperature) &&
                   sentTemperatureChanges(temperature) > 0;
        });
    }
    int sentTemperatureChanges(int temperature) const {
        int count = 0;
        for (const QJsonObject& c : desiredWith(QStringLiteral("upPipeTemp")))
            count += c.value("upPipeTemp").toInteger() == temperature ? 1 : 0;
        return count;
    }

    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;

private:
    std::optional<qint64> m_firstTimeNow;
    KTDisposeBag m_firstReport;
};

// The broker stops for ten seconds of the app's time and starts again on its port: the link comes
// back by itself within the back-off, the tab shows the live cook again, and nothing is sent twice.
void OvenFaults::brokerStopsForTenSeconds() {
    EXPECT_EQ(desired(ActionTypeStart).size(), 1);
    // The link's state as its client reports it (on the client's thread), watched for this case.
    std::atomic<int> linkState{KRVClientConnStateInitial};
    QObject watching;
    KTNotificationCenter::defaultCenter().addObserver(
        NotificationName::rawValue(NotificationName::MQTT_didStateChange), &watching,
        [&](const KTNotification& n) { linkState = n.userInfo.value(QStringLiteral("state")).toInt(); });
    // A second of the app's time: an attempt of the link that falls due in it is given the real
    // time it takes to succeed or fail, however long a loaded machine needs, before the clock
    // moves on, so the seconds counted are the app's and never the machine's.
    auto aSecondOfTheLink = [&] {
        clock->advance(1000);
        EXPECT_TRUE(waitUntil(
            [&] { return gateway()->isConnectedSucc() || linkState == KRVClientConnStateDisconnected; }));
    };
    s_broker->stop();
    ASSERT_TRUE(until([&] { return !gateway()->isConnectedSucc(); }));
    ASSERT_TRUE(waitUntil([&] { return linkState == KRVClientConnStateDisconnected; }));
    // Ten seconds of the app's time without a broker; the link's attempts meanwhile fail.
    for (int second = 0; second < 10; ++second)
        aSecondOfTheLink();
    EXPECT_FALSE(gateway()->isConnectedSucc());
    ASSERT_TRUE(s_broker->restart()) << s_broker->failure().toStdString();
    // The old peer goes first: it reconnects by itself under the same client id, and two clients
    // of one id throw each other off the broker.
    person.reset();
    person = std::make_unique<TestMqttPeer>(s_broker->port(), QStringLiteral("person"));
    ASSERT_TRUE(person->subscribe(QStringLiteral("$krv/iot/+/+/shadow/pub/desired")));
    // Back by the link's own back-off (no network change), a second of the app's time at a time.
    const qint64 before = heldVersion();
    int seconds = 0;
    while (!gateway()->isConnectedSucc() && seconds < 30) {
        aSecondOfTheLink();
        ++seconds;
    }
    ASSERT_TRUE(gateway()->isConnectedSucc());
    EXPECT_LE(seconds, 10) << "the link came back " << seconds << " s after the broker";
    ASSERT_TRUE(until([&] { return heldVersion() > before && showsTheCook(); }));

    ASSERT_TRUE(changeTemperature(200));
    EXPECT_EQ(sentTemperatureChanges(200), 1);
    EXPECT_TRUE(desired(ActionTypeStart).isEmpty()) << "the start is not sent again";
}

// The cloud stops and starts again: requests in between fail as on a lost server, the next ones
// succeed on the same session, and the oven tab is not disturbed.
void OvenFaults::cloudStopsAndStarts() {
    const QString token = KOUserInfo::userInfo()->token();
    TestbedCloud::kill();
    QString failure;
    bool answered = false;
    bool succeeded = true;
    KOLoginModViewModel::getuserInfoCallback(
        [&](bool success, bool, bool, const QString& message, const QString&) {
            answered = true;
            succeeded = success;
            failure = message;
        });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(failure, QStringLiteral("网络连接失败"));
    EXPECT_TRUE(KOUserInfo::isLogin()) << "an unreachable server signs nobody out";

    ASSERT_TRUE(TestbedCloud::restart());
    EXPECT_TRUE(loadUser()) << "the same session, without signing in again";
    EXPECT_EQ(KOUserInfo::userInfo()->token(), token);
    EXPECT_TRUE(showsTheCook());
    ASSERT_TRUE(changeTemperature(190));
    EXPECT_EQ(sentTemperatureChanges(190), 1);
}

// The window is minimised for fifteen seconds and restored: the link, dropped after ten, comes back
// at once on the same network, the card's clock is the oven's again and a change goes out.
void OvenFaults::windowMinimisedForFifteenSeconds() {
    // The gateway follows the life cycle from a second after the link was accepted.
    clock->advance(1000);
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateBackground);
    clock->advance(15000);
    ASSERT_TRUE(until([&] { return !gateway()->isConnectedSucc(); }));
    const qint64 before = heldVersion();
    watchForTheFirstReport(true);
    KTAppLifecycle::shared().simulate(KTAppLifecycle::StateActive);
    // The app's clock stands still here, so the card's clock is seen as the first report set it.
    ASSERT_TRUE(waitUntil([&] { return gateway()->isConnectedSucc() && heldVersion() > before; }));
    ASSERT_TRUE(showsTheCook());
    expectTheCardsClockIsTheOvens();

    ASSERT_TRUE(changeTemperature(210));
    EXPECT_EQ(sentTemperatureChanges(210), 1);
}

// The app quits mid-cook and starts again from what it saved: the oven tab opens on the running cook
// with the oven's remaining time.
void OvenFaults::appQuitsAndStartsAgain() {
    // Quitting: the link goes and the window with it; a new process knows only what was saved.
    gateway()->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return !gateway()->isConnectedSucc(); }));
    AppDelegate::shared()->setWindow(nullptr);
    flush();
    tabs = nullptr;
    page = nullptr;
    KOUserInfo::restoreShared();
    ASSERT_TRUE(KOUserInfo::isLogin());
    ASSERT_FALSE(KOUserInfo::userInfo()->currDeviceModel());

    launch();
    ASSERT_TRUE(loadUser());
    LaunchHelper::share()->updateRootViewController();
    tabs = qobject_cast<KOTabBarController*>(root());
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(TabIndexOven);
    auto* ovenNav = qobject_cast<KTNavigationController*>(tabs->viewControllers()[TabIndexOven]);
    ASSERT_TRUE(ovenNav);
    page = qobject_cast<KOControlViewController*>(ovenNav->rootViewController());
    ASSERT_TRUE(page);
    // The new page took the shadow held at its creation, if any, else the first one to come.
    watchForTheFirstReport(false);
    ASSERT_TRUE(page->view()->isVisible());
    // The app's clock stands still, so the card's clock is seen as the first report set it.
    ASSERT_TRUE(waitUntil([&] { return showsTheCook(); }));
    expectTheCardsClockIsTheOvens();
    EXPECT_TRUE(desired(ActionTypeStart).size() == 1) << "nothing is started again";
}

// The oven loses its link and gets it back: the tab shows the disconnected oven's card, then the
// cook again, and a change goes out. The oven's word on its link reaches the app as an event, and
// the device gateway's shadow says the oven is away until its next report: the card's clock stops
// meanwhile (nothing it would count is known) and takes the oven's time over when it is back.
void OvenFaults::ovenGoesOfflineAndComesBack() {
    simulator(QStringLiteral("offline"));
    ASSERT_TRUE(until([&] {
        return page->waitingView()->isVisible() &&
               page->waitingView()->topLabel()->text() == QStringLiteral("烤箱已断开");
    }));
    EXPECT_FALSE(card()->isClockRunning());
    const qint64 offlineAt = heldTimeNow();
    const qint64 before = heldVersion();
    simulator(QStringLiteral("online"));
    ASSERT_TRUE(until([&] { return showsTheCook() && heldVersion() > before; }));
    EXPECT_TRUE(card()->isClockRunning());
    EXPECT_GE(card()->timeNowValue.value().value_or(0), offlineAt) << "the oven's time, taken over";
    ASSERT_TRUE(changeTemperature(170));
    EXPECT_EQ(sentTemperatureChanges(170), 1);
}

// The oven's remote control is switched off and on again while it cooks on: the card and the
// ball stop their clocks meanwhile, and the first report after shows the oven's remaining time, not
// the whole programme's.
void OvenFaults::remoteControlOffAndOn() {
    // The floating ball's own model follows the tab bar's shadows from here on (the ball itself
    // stays away: the oven tab is in front).
    KOSuspendEntrance::ko_shareEntrance()->setSelectedTabBarIndex(TabIndexOven);
    KOFloatBall::install(KOSuspendEntrance::ko_shareEntrance());
    KOCookingViewModel* ball = KOSuspendEntrance::ko_shareEntrance()->viewModel();
    ASSERT_TRUE(until([&] { return ball->timeNowValue.value().has_value(); }));
    simulator(QStringLiteral("remote off"));
    ASSERT_TRUE(until([&] {
        return card()->remoteControlValue.value() == std::optional<qint64>(RemoteControlStateDisabled) &&
               page->waitingView()->isVisible();
    }));
    EXPECT_FALSE(card()->isClockRunning());
    EXPECT_FALSE(ball->isClockRunning());
    // The oven cooks on with the phone locked out.
    const qint64 lockedAt = heldTimeNow();
    ASSERT_TRUE(until([&] { return heldTimeNow() >= lockedAt + 3; }));
    watchForTheFirstReport(true, [](const QJsonObject& shadow) {
        return shadow.value("device").toObject().value("remoteControl").toInteger(-1) == 0;
    });
    simulator(QStringLiteral("remote on"));
    // The app's clock stands still here, so the clocks are seen as the first report set them.
    ASSERT_TRUE(waitUntil([&] {
        return card()->remoteControlValue.value() == std::optional<qint64>(RemoteControlStateEnabled) &&
               ball->remoteControlValue.value() == std::optional<qint64>(RemoteControlStateEnabled);
    }));
    expectTheCardsClockIsTheOvens(ball);
    EXPECT_GE(card()->timeNowValue.value().value_or(0), lockedAt + 3);
    EXPECT_TRUE(showsTheCook());
    EXPECT_TRUE(card()->isClockRunning());
    EXPECT_TRUE(ball->isClockRunning());

    ASSERT_TRUE(changeTemperature(190));
    EXPECT_EQ(sentTemperatureChanges(190), 1);
}

TEST_P(OvenFaults, TheOvenTabSurvives) {
    (this->*GetParam().ride)();
}

const OvenFaultRow kOvenFaultRows[] = {
    {"BrokerStopsForTenSeconds", &OvenFaults::brokerStopsForTenSeconds},
    {"CloudStopsAndStarts", &OvenFaults::cloudStopsAndStarts},
    {"WindowMinimisedForFifteenSeconds", &OvenFaults::windowMinimisedForFifteenSeconds},
    {"AppQuitsAndStartsAgain", &OvenFaults::appQuitsAndStartsAgain},
    {"OvenGoesOfflineAndComesBack", &OvenFaults::ovenGoesOfflineAndComesBack},
    {"RemoteControlOffAndOn", &OvenFaults::remoteControlOffAndOn},
};

INSTANTIATE_TEST_SUITE_P(Rows, OvenFaults, ::testing::ValuesIn(kOvenFaultRows),
                         [](const ::testing::TestParamInfo<OvenFaultRow>& info) {
                             return std::string(info.param.name);
                         });

// At thirty oven seconds to the wall's one the card keeps the oven's time: the phone counts one
// second a second between the oven's announcements of its elapsed time, and each announcement (at
// least once a minute of the oven's time, and when it comes back on line) sets the card right.
class OvenClockAtSpeed : public OvenTabTestbed {
protected:
    static void SetUpTestSuite() { startTestbed("30"); }
};

TEST_F(OvenClockAtSpeed, TheCardsClockFollowsTheOvenAndComesBackWithIt) {
    constexpr qint64 kCook = 3600;
    KOTabBarController* tabs = nullptr;
    KOControlViewController* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(bindAndShowOvenTab(&tabs, &page));
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    ASSERT_TRUE(gateway->controlSmartOven(
        QJsonObject{
            {"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", kCook}, {"recipeCookingStatus", 3}},
        ActionTypeStart));
    KOCookingViewModel* card = page->cookingView()->viewModel();
    const auto ovenTimeNow = [&] {
        return gateway->smartOvenShadow()
            .value()
            .dict()
            .value("control")
            .toObject()
            .value("timeNow")
            .toInteger(-1);
    };
    // The card's elapsed time is the oven's last report's, give or take the minute between two
    // announcements, and its clock shows the time left by that count.
    const auto cardFollows = [&](qint64 atLeast) {
        const qint64 oven = ovenTimeNow();
        const qint64 shown = card->timeNowValue.value().value_or(-1);
        const qint64 left = kCook - shown;
        const QString clock = QStringLiteral("%1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
        return oven >= atLeast && shown >= 0 && qAbs(oven - shown) <= 60 &&
               card->progressTextDict.value().value_or(KOProgressTextDict()).value == clock;
    };
    // Ten minutes of the oven's cook, twenty seconds of the wall's.
    ASSERT_TRUE(until([&] { return cardFollows(600); }))
        << "oven " << ovenTimeNow() << " card " << card->timeNowValue.value().value_or(-1);

    simulator(QStringLiteral("offline"));
    ASSERT_TRUE(until([&] { return page->waitingView()->isVisible(); }));
    const qint64 offlineAt = ovenTimeNow();
    EXPECT_FALSE(card->isClockRunning()) << "a count of an oven that is away";
    // The oven cooks on off the link for at least three more minutes of its own (six seconds).
    until([] { return false; }, 6000);
    simulator(QStringLiteral("online"));
    ASSERT_TRUE(until([&] { return !page->waitingView()->isVisible() && cardFollows(offlineAt + 180); }))
        << "oven " << ovenTimeNow() << " card " << card->timeNowValue.value().value_or(-1);
    EXPECT_TRUE(card->isClockRunning());
}

} // namespace
