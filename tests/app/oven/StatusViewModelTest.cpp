/*
 * Feeds oven reports to a KOStatusViewModel and checks what it publishes: elapsed time, start
 * time, unit, temperatures, probe, heater picture and temperature list. A report is built by
 * laying a test's fields over a working oven's defaults, then goes in through
 * updateSmartOvenShadow. The first report with usable times seeds the count; after that a manual
 * scheduler ticks it, so time moves only when a test advances the clock. The scheduler therefore
 * has to be installed before the view model is made and removed after it is gone.
 */
#include "OvenStatusSequence.h"

#include "devicelink/KRVMqttMsgService.h"
#include "oven/KOStatusViewModel.h"

#include "KTManualScheduler.h"

#include <gtest/gtest.h>

namespace {

// A report of a working, reachable oven; tests give only the fields that matter to them.
QJsonObject statusVmShadow(const QJsonObject& device, const QJsonObject& control, int deviceStatus = 1) {
    // insert() replaces an existing key, so a test's field wins over the default. Passing
    // cookingStatus 0 gives an idle oven that still reports tempUnit 0 and remoteControl 0.
    QJsonObject d{{"ovenStatus", 1}, {"remoteControl", 0}, {"tempUnit", 0}, {"cookingStatus", 3}};
    for (auto it = device.begin(); it != device.end(); ++it)
        d.insert(it.key(), it.value());
    QJsonObject c{{"recipeMenu", 8}};
    for (auto it = control.begin(); it != control.end(); ++it)
        c.insert(it.key(), it.value());
    // The version stays 1 in all reports, so what the tests expect cannot depend on it growing.
    return QJsonObject{{"device_status", deviceStatus}, {"device", d}, {"control", c}, {"version", 1}};
}

// Both times are in milliseconds on the oven's own clock. They go in the control part of the
// report, beside recipeMenu.
QJsonObject statusVmRunningTimes(qint64 startMs, qint64 currentMs) {
    return QJsonObject{{"startCookingTime", startMs}, {"currentCookingTime", currentMs}};
}

class StatusViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that the view model's ticks run on this clock and not in real time.
        clock = KTManualScheduler::installNew();
        vm = std::make_unique<KOStatusViewModel>();
        // Counts queries instead of sending them to the gateway. A test that replaces vm gets one
        // without this sender.
        vm->setQuerySender([this] { ++queries; });
    }
    void TearDown() override {
        // A test may end with the count still running, so the view model goes while its scheduler
        // is still installed.
        vm.reset();
        KTScheduler::install(nullptr);
    }

    void feed(const QJsonObject& device, const QJsonObject& control, int deviceStatus = 1) {
        vm->updateSmartOvenShadow(statusVmShadow(device, control, deviceStatus));
    }
    // -99 stands for "no value yet". It must differ from -1, which the view model itself publishes
    // when a run ends.
    qint64 timeNow() const { return vm->timeNow.value().value_or(-99); }

    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KOStatusViewModel> vm;
    int queries = 0;
};

// Both times are cut to whole seconds before they are subtracted. In the last row the extra 999 ms
// is dropped, leaving exactly 10800 s.
TEST_F(StatusViewModelTest, ElapsedTimeIsTakenFromTheOvensWholeSeconds) {
    struct Case {
        qint64 start, current, expected;
    };
    const Case cases[] = {
        {1000500, 1002400, 2}, // 1002 - 1000, not 1.9 s rounded down
        {1702954531864LL, 1702954592864LL, 61},
        {1767225600000LL, 1767225600000LL + 3 * 3600 * 1000 + 999, 3 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new view model for each row, because a count already running is not seeded again by a
        // later report.
        vm = std::make_unique<KOStatusViewModel>();
        EXPECT_FALSE(vm->timeNow.value().has_value());
        feed({}, statusVmRunningTimes(c.start, c.current));
        EXPECT_EQ(timeNow(), c.expected);
        EXPECT_TRUE(vm->isClockRunning());
        clock->advance(3000);
        EXPECT_EQ(timeNow(), c.expected + 3);
    }
}

TEST_F(StatusViewModelTest, TheCountIsNotSeededFromAReportWithoutTheOvensCurrentTime) {
    // The first running report lacks the current time: nothing is counted yet, so the clock must
    // not start from nothing and show a run that began at 0 s.
    feed({}, statusVmRunningTimes(1767225600000LL, 0));
    // A current time of 0 counts as missing. Subtracting it from the start would give a large
    // negative elapsed time.
    EXPECT_FALSE(vm->isClockRunning());
    EXPECT_FALSE(vm->currentCookingTimeValue.value().has_value());
    clock->advance(5000);
    EXPECT_FALSE(vm->timeNow.value().has_value());

    // The next report has it: the count starts from the oven's elapsed time.
    feed({}, statusVmRunningTimes(1767225600000LL, 1767225600000LL + 61000));
    // 61 is the oven's own difference, 61000 ms. The 5 s that passed before this report are not
    // added to it.
    EXPECT_EQ(timeNow(), 61);
    clock->advance(1000);
    EXPECT_EQ(timeNow(), 62);
}

// The count is seeded at 10 and ticks to 12. The second report has equal start and current times,
// which would give 0 if it were used as a seed; the count stays at 12 and goes on to 13.
TEST_F(StatusViewModelTest, ReportsDuringARunDoNotReseedTheCount) {
    const qint64 start = 1767225600000LL;
    feed({}, statusVmRunningTimes(start, start + 10000));
    clock->advance(2000);
    // The oven restarts its clock when the preheat turns into cooking: the chart's time base and
    // the count stay with the run's first start.
    feed({{"cookingStatus", 3}}, statusVmRunningTimes(start + 12000, start + 12000));
    EXPECT_EQ(timeNow(), 12);
    EXPECT_EQ(vm->startCookingTimeValue.value(), start);
    clock->advance(1000);
    EXPECT_EQ(timeNow(), 13);
}

// Taken as a real start, 0 would give an elapsed time of 1767225600 s. The current time stays
// unpublished too, although the report carries a valid one.
TEST_F(StatusViewModelTest, AStartTimeOfZeroStartsNoClock) {
    feed({}, statusVmRunningTimes(0, 1767225600000LL));
    EXPECT_FALSE(vm->isClockRunning());
    EXPECT_FALSE(vm->timeNow.value().has_value());
    EXPECT_FALSE(vm->currentCookingTimeValue.value().has_value());
}

// Two kinds of ending share most of the cleanup: count at -1, start, current time and probe
// cleared. They differ in the unit, which an unreachable oven loses and a reachable idle one
// keeps. Here device_status 0 and remoteControl 1 both count as unreachable.
TEST_F(StatusViewModelTest, UnreachableOrIdleOvensEndTheCount) {
    const qint64 start = 1767225600000LL;
    struct Case {
        const char* name;
        QJsonObject device;
        QJsonObject control;
        int deviceStatus;
        bool keepsUnit;
    };
    const Case cases[] = {
        {"offline", {}, {}, 0, false},
        {"remote control off", {{"remoteControl", 1}}, {}, 1, false},
        {"no mode", {}, {{"recipeMenu", 0}}, 1, true},
        {"cleaning", {}, {{"recipeMenu", 12}}, 1, true},
        {"idle", {{"cookingStatus", 0}}, {}, 1, true},
        {"quit", {{"cookingStatus", 6}}, {}, 1, true},
        {"inactive A", {{"cookingStatus", 8}}, {}, 1, true},
        {"waiting for food", {{"cookingStatus", 10}}, {}, 1, true},
        {"inactive B", {{"cookingStatus", 11}}, {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm = std::make_unique<KOStatusViewModel>();
        // The probe is taken only while the page is shown. Without this it would never be set, and
        // the check that it is cleared would prove nothing.
        vm->setIsShowStatusView(true);
        feed({{"probeInsert", 1}, {"tempUnit", 1}}, statusVmRunningTimes(start, start + 30000));
        // Stops here if the run never started, since the checks below would then say nothing about
        // ending it.
        ASSERT_TRUE(vm->isClockRunning());
        // The second report still carries valid times, a probe and a unit. What ends the run is
        // therefore the row's own change, not a field that went missing.
        QJsonObject control = statusVmRunningTimes(start, start + 31000);
        for (auto it = c.control.begin(); it != c.control.end(); ++it)
            control.insert(it.key(), it.value());
        QJsonObject device{{"probeInsert", 1}, {"tempUnit", 1}};
        for (auto it = c.device.begin(); it != c.device.end(); ++it)
            device.insert(it.key(), it.value());
        feed(device, control, c.deviceStatus);
        EXPECT_FALSE(vm->isClockRunning());
        EXPECT_EQ(timeNow(), -1);
        EXPECT_FALSE(vm->startCookingTimeValue.value().has_value());
        EXPECT_FALSE(vm->currentCookingTimeValue.value().has_value());
        EXPECT_FALSE(vm->probeInsertValue.value().has_value());
        EXPECT_EQ(vm->tempUnitValue.value().has_value(), c.keepsUnit);
        // Shows that the ticking has really stopped: a live timer would have moved -1 to 2.
        clock->advance(3000);
        EXPECT_EQ(timeNow(), -1);
    }
}

// Status 12 keeps the count going here, although KOShadowStatus::isShowWaiting takes it as
// waiting. The first report seeds 20, the second does not reseed to 21, and two ticks give 22.
TEST_F(StatusViewModelTest, RunStatesAndTheSecondOfflineCodeKeepCounting) {
    const qint64 start = 1767225600000LL;
    for (int status : {1, 2, 3, 4, 5, 7, 9, 12}) {
        SCOPED_TRACE(status);
        vm = std::make_unique<KOStatusViewModel>();
        feed({{"cookingStatus", status}}, statusVmRunningTimes(start, start + 20000));
        // device_status 2 is handled as reachable here.
        feed({{"cookingStatus", status}}, statusVmRunningTimes(start, start + 21000), 2);
        EXPECT_TRUE(vm->isClockRunning());
        clock->advance(2000);
        EXPECT_EQ(timeNow(), 22);
    }
}

// Going offline clears the stored start, so the next running report seeds the count afresh, unlike
// a report in the middle of a run. The 60 s offline are not ticked; 80 comes from the oven's 80000
// ms difference.
TEST_F(StatusViewModelTest, ARunAfterAnOfflineSpellIsRecountedFromTheOvensTimes) {
    const qint64 start = 1767225600000LL;
    feed({}, statusVmRunningTimes(start, start + 5000));
    clock->advance(10000);
    feed({}, {}, 0);
    EXPECT_EQ(timeNow(), -1);
    clock->advance(60000);
    feed({}, statusVmRunningTimes(start, start + 80000));
    EXPECT_EQ(timeNow(), 80);
    clock->advance(1000);
    EXPECT_EQ(timeNow(), 81);
}

// The page is never marked as shown here, so the unit, unlike the temperatures and the probe, does
// not wait for that.
TEST_F(StatusViewModelTest, TheUnitFollowsEveryReachableReport) {
    feed({{"tempUnit", 0}}, statusVmRunningTimes(1767225600000LL, 1767225601000LL));
    EXPECT_EQ(vm->tempUnitValue.value(), 0);
    // Switched on the oven during the run: the page must follow.
    feed({{"tempUnit", 1}}, statusVmRunningTimes(1767225600000LL, 1767225602000LL));
    EXPECT_EQ(vm->tempUnitValue.value(), 1);
    // An idle oven still reports its unit.
    feed({{"tempUnit", 0}, {"cookingStatus", 0}}, {});
    EXPECT_EQ(vm->tempUnitValue.value(), 0);
}

TEST_F(StatusViewModelTest, TemperaturesAndTheProbeAreTakenOnlyWhileThePageIsShown) {
    const QJsonObject times = statusVmRunningTimes(1767225600000LL, 1767225601000LL);
    feed({{"ovenTemperature", 150}, {"probeTemperature", 40}, {"probeInsert", 1}}, times);
    EXPECT_FALSE(vm->ovenTemperatureValue.value().has_value());
    EXPECT_FALSE(vm->probeTemperatureValue.value().has_value());
    EXPECT_FALSE(vm->probeInsertValue.value().has_value());

    vm->setIsShowStatusView(true);
    feed({{"ovenTemperature", 151}, {"probeTemperature", 41}, {"probeInsert", 1}}, times);
    EXPECT_EQ(vm->ovenTemperatureValue.value(), 151);
    EXPECT_EQ(vm->probeTemperatureValue.value(), 41);
    EXPECT_EQ(vm->probeInsertValue.value(), 1);
    // A probe pulled out mid-run reads as out.
    feed({{"ovenTemperature", 152}, {"probeTemperature", 0}, {"probeInsert", 0}}, times);
    EXPECT_EQ(vm->probeInsertValue.value(), 0);

    // Hiding the page freezes the values and does not clear them: the oven temperature stays at
    // 152 when 190 is reported, and the probe still reads as out.
    vm->setIsShowStatusView(false);
    feed({{"ovenTemperature", 190}, {"probeTemperature", 50}, {"probeInsert", 1}}, times);
    EXPECT_EQ(vm->ovenTemperatureValue.value(), 152);
    EXPECT_EQ(vm->probeInsertValue.value(), 0);
}

// Menus 8 and 7 have fixed elements, both and upper, whatever the enable flags say; menu 10 goes
// by the two flags. In preheat, status 1 or 9, an oven strictly above its target shows none: 200
// against 180 does, 180 against 180 does not. A fan value other than 0 adds ".json" to the name.
TEST_F(StatusViewModelTest, HeaterPictureByModeElementsPreheatAndFan) {
    struct Case {
        int menu, status, up, down, target, oven, fan;
        const char* expected;
    };
    const Case cases[] = {
        {8, 3, 0, 0, 180, 100, 0, "control_device_pic_updown"},
        {8, 3, 0, 0, 180, 100, 1, "control_device_pic_updown.json"},
        {7, 3, 0, 0, 230, 100, 1, "control_device_pic_up.json"},
        {7, 3, 0, 0, 230, 100, 0, "control_device_pic_up"},
        {10, 3, 0, 1, 180, 100, 0, "control_device_pic_down"},
        {10, 3, 1, 0, 180, 100, 0, "control_device_pic_up"},
        {10, 3, 1, 1, 180, 100, 1, "control_device_pic_updown.json"},
        {10, 3, 0, 0, 180, 100, 0, "control_device_pic_none"},
        {8, 1, 0, 0, 180, 200, 0, "control_device_pic_none"},
        {8, 9, 0, 0, 180, 200, 1, "control_device_pic_none.json"},
        {8, 1, 0, 0, 180, 180, 0, "control_device_pic_updown"},      // at the target: still heating
        {8, 3, 0, 0, 180, 200, 0, "control_device_pic_updown"},      // past the target but not preheating
        {8, 3, 0, 0, 180, 100, 7, "control_device_pic_updown.json"}, // a fan value out of range reads on
    };
    vm->setIsShowStatusView(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // These reports carry no cooking times, so the picture must be chosen even when no count
        // is running.
        feed({{"cookingStatus", c.status}, {"ovenTemperature", c.oven}}, {{"recipeMenu", c.menu},
                                                                          {"upPipeEnable", c.up},
                                                                          {"downPipeEnable", c.down},
                                                                          {"upPipeTemp", c.target},
                                                                          {"hotWindEnable", c.fan}});
        EXPECT_EQ(vm->stausFileName.value(), QString::fromLatin1(c.expected));
    }
    // The name stays once the run ends.
    feed({{"cookingStatus", 0}}, {{"recipeMenu", 0}});
    // Menu 0 and status 0 choose no new picture, so the name left by the last row of the table
    // remains.
    EXPECT_EQ(vm->stausFileName.value(), QStringLiteral("control_device_pic_updown.json"));
}

// Once the run is over, the probe is cleared once: the idle reports that follow publish nothing.
TEST_F(StatusViewModelTest, IdleReportsClearTheProbeOnceAndThenPublishNothing) {
    const qint64 start = 1767225600000LL;
    vm->setIsShowStatusView(true);
    feed({{"probeInsert", 1}}, statusVmRunningTimes(start, start + 30000));
    ASSERT_EQ(vm->probeInsertValue.value(), 1);
    QList<std::optional<qint64>> published;
    // Subscribing delivers the current value at once. skip(1) drops that one, so the list holds
    // just the changes that follow.
    KTDisposable sub = vm->probeInsertValue.signal().skip(1).subscribe(
        [&](const std::optional<qint64>& v) { published << v; });
    for (int i = 0; i < 5; ++i)
        feed({{"probeInsert", 1}, {"cookingStatus", 0}},
             statusVmRunningTimes(start, start + 31000 + i * 1000));
    // All five reports still say the probe is in, yet a single empty value is published.
    EXPECT_EQ(published, QList<std::optional<qint64>>{std::nullopt});
    // The subscription writes to a local list while vm lives until TearDown, so it has to end
    // before the list does.
    sub.dispose();
}

TEST_F(StatusViewModelTest, TheQueryGoesOutOnEachExecutionAndRepliesSetTheList) {
    KOStatusViewModel::QueryCommand& command = vm->queryTempListCommand();
    // The command is one lasting object, not a new one per call, so a caller may keep the
    // reference while vm lives.
    EXPECT_EQ(&command, &vm->queryTempListCommand());
    // The second execution is accepted although no reply has come for the first. Sending alone
    // leaves the list unset; a reply arrives separately through receiveTempListMessage.
    EXPECT_TRUE(command.execute(QVariant()));
    EXPECT_TRUE(command.execute(QVariant()));
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(vm->tempList.value().has_value());

    int delivered = 0;
    KTDisposable sub = vm->tempList.signal().skip(1).subscribe([&](const auto&) { ++delivered; });
    const QJsonObject list{{"ovenTempList", QJsonArray{QJsonObject{{"timestamp", 1}, {"temp", 2}}}}};
    vm->receiveTempListMessage(QJsonObject{{"action", 2}, {"tempList", list}});
    EXPECT_EQ(vm->tempList.value(), list);
    vm->receiveTempListMessage(QJsonObject{{"action", 2}, {"tempList", list}});
    EXPECT_EQ(delivered, 2); // an equal reply is delivered again
    // A reply without tempList clears the value instead of keeping the old list.
    vm->receiveTempListMessage(QJsonObject{{"action", 2}});
    EXPECT_FALSE(vm->tempList.value().has_value());
    sub.dispose();
}

// Making a view model takes over the gateway's receiver, so the fixture's own vm, made earlier in
// SetUp, gets nothing. When the newer one goes, the receiver does not fall back to vm.
TEST_F(StatusViewModelTest, TheGatewaysReceiverReachesTheViewModelMadeLast) {
    auto other = std::make_unique<KOStatusViewModel>();
    const QJsonObject list{{"ovenTempList", QJsonArray()}};
    KRVMqttMsgService::share()->updateSmartOvenTempList(QJsonObject{{"action", 2}, {"tempList", list}});
    EXPECT_EQ(other->tempList.value(), list);
    EXPECT_FALSE(vm->tempList.value().has_value());
    // Once that one is gone the receiver does nothing.
    other.reset();
    KRVMqttMsgService::share()->updateSmartOvenTempList(QJsonObject{{"action", 2}, {"tempList", list}});
    EXPECT_FALSE(vm->tempList.value().has_value());
}

// Without a sender the query goes to the gateway: ChangeCommandsBrokerTest follows it to the oven.

TEST_F(StatusViewModelTest, ThirtyMinutesOfReportsCountLikeTheOvensClock) {
    OvenStatusSequence oven({});
    vm->setIsShowStatusView(true);
    // Each pass reports the oven's state, then moves the scheduler and the simulated oven on by
    // one second, which keeps the two clocks level.
    for (int s = 0; s < 1800; ++s) {
        vm->updateSmartOvenShadow(oven.shadow());
        clock->advance(1000);
        oven.step();
    }
    // The loop steps the oven after its last report, so one more is needed to show the state at
    // second 1800.
    vm->updateSmartOvenShadow(oven.shadow());
    EXPECT_EQ(timeNow(), 1800);
    EXPECT_EQ(oven.cookingStartSecond(), 155);
    // The start is still the run's first one, although cookingStartSecond is 155. The count of
    // 1800 therefore covers the time before cooking as well.
    EXPECT_EQ(vm->startCookingTimeValue.value(), OvenStatusSequence::Options().startMs);
    EXPECT_EQ(vm->ovenTemperatureValue.value(), 180);
    EXPECT_EQ(vm->recipeCookingStatusValue.value(), 3);
    EXPECT_EQ(vm->stausFileName.value(), QStringLiteral("control_device_pic_updown.json"));
}

} // namespace
