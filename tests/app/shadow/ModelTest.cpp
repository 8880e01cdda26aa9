/*
 * Checks how a shadow report in JSON becomes model objects, from the root with its device, control
 * and temperature lists down to the recipe programme and its settings. Each reader takes a
 * dictionary and returns a new object, and the root hands the nested parts to their own readers. A
 * missing or wrongly typed value gives a fallback without disturbing its neighbours, but lists of
 * points, steps and positions are accepted or refused as a whole. The last test covers the
 * snapshot, which wraps one read of the root so that its copies share the model.
 */
#include "ShadowTestSupport.h"

#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowSnapshot.h"

#include <gtest/gtest.h>

namespace {

// Reading an empty dictionary is not the same as making a new object: some fallbacks differ from
// the constructor's values, as loadedFood and updateTimeNow show. Code that compares against a new
// object would therefore misjudge an empty report.
TEST(ShadowModel, EmptyDeviceAndControlTakeEveryFallback) {
    const KRVDevice device = KRVDevice().upDateDeviceWithDict(QJsonObject());
    EXPECT_EQ(device.probeTemperature(), 0);
    EXPECT_EQ(device.ovenTemperature(), 0);
    EXPECT_EQ(device.door(), OvenDoorStateClosed);
    EXPECT_EQ(device.remoteControl(), RemoteControlStateEnabled);
    EXPECT_EQ(device.error(), OvenDeviceErrorNone);
    EXPECT_EQ(device.probeInsert(), OvenProbeStateOut);
    EXPECT_TRUE(device.pullLiveUrl().isEmpty());
    EXPECT_EQ(device.loadedFood(), OvenLoadedFoodEmpty); // not the new object's "loaded"
    EXPECT_EQ(device.tempUnit(), OvenTempUnitCelsius);
    EXPECT_EQ(device.ovenStatus(), OvenStatusIdle);
    EXPECT_EQ(device.cookingStatus(), CookingStatusIdle);

    const KRVControl control = KRVControl().upDateControlWithDict(QJsonObject());
    EXPECT_EQ(control.updateTimeNow(), 0); // not the new object's -1
    EXPECT_EQ(control.hotWindEnable(), OvenHotWindEnableOff);
    EXPECT_EQ(control.recipeMenu(), CookingModeNone);
    EXPECT_EQ(control.probeTime(), 0);
    EXPECT_TRUE(control.userMemberId().isEmpty());
    EXPECT_TRUE(control.recipeStep().isEmpty());
    // The fallback is the programme read from an empty dictionary, which has one default step; a
    // newly made KRVRecipeCtrl has none.
    EXPECT_EQ(control.recipeCtrl(), KRVRecipeCtrl().upDateCtrlWithDict(QJsonObject()));
}

TEST(ShadowModel, DeviceAndControlReadEveryFieldExactly) {
    // Integer fields accept 180.0 as 180, and the probe state accepts true as inserted. Keys are
    // case-sensitive, so "Door": 0 is ignored like any unknown key and does not close the door
    // that "door": 1 has opened.
    const KRVDevice device = KRVDevice().upDateDeviceWithDict(jsonObject(R"({
        "probeTemperature": 63, "ovenTemperature": 180.0, "door": 1, "remoteControl": 1, "error": 200,
        "probeInsert": true, "pullLiveUrl": "rtmp://cam/live", "loadedFood": 1, "tempUnit": 1,
        "ovenStatus": 1, "cookingStatus": 3, "unknownKey": 5, "Door": 0})"));
    EXPECT_EQ(device.probeTemperature(), 63);
    EXPECT_EQ(device.ovenTemperature(), 180);
    EXPECT_EQ(device.door(), OvenDoorStateOpen);
    EXPECT_EQ(device.remoteControl(), RemoteControlStateDisabled);
    EXPECT_EQ(device.error(), OvenDeviceErrorProbeOpen);
    EXPECT_EQ(device.probeInsert(), OvenProbeStateInserted);
    EXPECT_EQ(device.pullLiveUrl(), QStringLiteral("rtmp://cam/live"));
    EXPECT_EQ(device.tempUnit(), OvenTempUnitFahrenheit);
    EXPECT_EQ(device.ovenStatus(), OvenStatusWorking);
    EXPECT_EQ(device.cookingStatus(), CookingStatusCooking);

    // One dictionary mixes good and bad values, so it also shows that a refused field leaves the
    // others intact: upPipeTemp and upPipeTime fall back to 0 while recipeGear next to them is
    // still read as 3.
    const KRVControl control = KRVControl().upDateControlWithDict(jsonObject(R"({
        "updateTimeNow": 1767225600123, "optType": 4, "downPipeEnable": 1, "upPipeEnable": true,
        "upPipeTemp": 200.5, "upPipeTime": "600", "recipeGear": 3, "currentCookingTime": 1767225660000,
        "cookFinishedTime": 3605, "hotWindEnable": 1, "preheatBeginTemp": 25, "preheatEnable": 1,
        "probeTime": 2147483647, "probeTargetTemp": 70, "probeBeginTemp": 20, "probeEnable": 1,
        "recipeMenu": 10, "timeNow": 1767225600999, "startCookingTime": 1767225600000,
        "userMemberId": 12345, "userMemberNickname": "厨师", "pullLiveIp": "10.0.0.2", "pullLiveUser": "u1",
        "recipeId": 88, "cookParamsIndex": 2, "recipeStep": "step 2", "programsCookMode": 9,
        "recipeCtrl": {"id": 5, "name": "面包"}})"));
    // Times in milliseconds such as this one do not fit in 32 bits, so these fields have to stay
    // 64 bits wide from the reader to the getter.
    EXPECT_EQ(control.updateTimeNow(), 1767225600123LL);
    EXPECT_EQ(control.optType(), CookingOptTypeTime);
    EXPECT_EQ(control.downPipeEnable(), 1);
    EXPECT_EQ(control.upPipeEnable(), 1);
    EXPECT_EQ(control.upPipeTemp(), 0); // a fraction is not an integer
    EXPECT_EQ(control.upPipeTime(), 0); // nor is a text holding digits
    EXPECT_EQ(control.recipeGear(), 3);
    EXPECT_EQ(control.currentCookingTime(), 1767225660000LL);
    EXPECT_EQ(control.cookFinishedTime(), 3605) << "the length of the finished cook, in seconds";
    EXPECT_EQ(control.hotWindEnable(), OvenHotWindEnableOn);
    EXPECT_EQ(control.preheatBeginTemp(), 25);
    EXPECT_EQ(control.preheatEnable(), 1);
    // The largest signed 32-bit value has to arrive unchanged, without being taken for an invalid
    // time.
    EXPECT_EQ(control.probeTime(), 2147483647LL);
    EXPECT_EQ(control.probeTargetTemp(), 70);
    EXPECT_EQ(control.probeBeginTemp(), 20);
    EXPECT_EQ(control.probeEnable(), 1);
    EXPECT_EQ(control.recipeMenu(), CookingModeRecipe);
    EXPECT_EQ(control.timeNow(), 1767225600999LL);
    EXPECT_EQ(control.startCookingTime(), 1767225600000LL);
    EXPECT_TRUE(control.userMemberId().isEmpty()); // a number is not a text
    EXPECT_EQ(control.userMemberNickname(), QStringLiteral("厨师"));
    EXPECT_EQ(control.pullLiveIp(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(control.pullLiveUser(), QStringLiteral("u1"));
    EXPECT_EQ(control.recipeId(), 88);
    EXPECT_EQ(control.cookParamsIndex(), 2);
    EXPECT_EQ(control.recipeStep(), QStringLiteral("step 2"));
    EXPECT_EQ(control.programsCookMode(), 9);
    EXPECT_EQ(control.recipeCtrl().id(), 5);
    EXPECT_EQ(control.recipeCtrl().name(), QStringLiteral("面包"));
}

TEST(ShadowModel, ReadersBuildNewObjectsAndLeaveTheReceiverAlone) {
    const KRVShadow first = KRVShadow().upDateShadowWithDict(
        jsonObject(R"({"action": 4, "device": {"ovenTemperature": 200}, "device_status": 1})"));
    // Reading on an object that already has content does not merge. The second dictionary has only
    // an action, so its oven temperature and device_status come out as 0 and not as the 200 and 1
    // of the first. A partial report thus loses what it does not repeat.
    const KRVShadow second = first.upDateShadowWithDict(jsonObject(R"({"action": 6})"));
    EXPECT_EQ(first.action(), ActionTypeStart);
    EXPECT_EQ(first.device().ovenTemperature(), 200);
    EXPECT_EQ(first.device_status(), 1);
    EXPECT_EQ(second.action(), ActionTypeStop);
    EXPECT_EQ(second.device().ovenTemperature(), 0);
    EXPECT_EQ(second.device_status(), 0);

    // The same rule for a receiver filled through setters: neither the flag nor the 200 gets into
    // the object that is read, and the receiver keeps both.
    KRVRecipeCtrlOpt filled;
    filled.setCanGoOn(true);
    filled.setOvenTemp(200);
    const KRVRecipeCtrlOpt read = filled.upDateCtrlOptWithDict(QJsonObject());
    EXPECT_TRUE(filled.canGoOn());
    EXPECT_EQ(filled.ovenTemp(), 200);
    EXPECT_EQ(read, KRVRecipeCtrlOpt());
}

TEST(ShadowModel, RootReadsPartsIndependently) {
    const KRVShadow empty = KRVShadow().upDateShadowWithDict(QJsonObject());
    EXPECT_EQ(empty.device(), KRVDevice().upDateDeviceWithDict(QJsonObject()));
    EXPECT_EQ(empty.control(), KRVControl().upDateControlWithDict(QJsonObject()));
    EXPECT_EQ(empty.action(), ActionTypeNone);
    EXPECT_EQ(empty.bizErrorCode(), BizErrorTypeNone);
    EXPECT_EQ(empty.device_status(), 0);

    // A device that is a text counts as missing and gets the full set of fallbacks, while the
    // control and the status beside it are read as usual.
    const KRVShadow textDevice = KRVShadow().upDateShadowWithDict(
        jsonObject(R"({"device": "abc", "control": {"recipeMenu": 3}, "device_status": 2})"));
    EXPECT_EQ(textDevice.device(), empty.device());
    EXPECT_EQ(textDevice.control().recipeMenu(), CookingModeReheat);
    EXPECT_EQ(textDevice.device_status(), 2);

    // device_status is a plain number with no upper limit, so 7 is kept. The text "1" is not
    // converted and gives 0, while true counts as 1.
    for (const auto& [json, expected] :
         std::vector<std::pair<const char*, qint64>>{{R"({"device_status": 7})", 7},
                                                     {R"({"device_status": "1"})", 0},
                                                     {R"({"device_status": true})", 1}}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(KRVShadow().upDateShadowWithDict(jsonObject(json)).device_status(), expected);
    }
}

// Each list is all or nothing, judged on its own: one bad point empties its list only.
TEST(ShadowModel, TemperatureListsAreAllOrNothing) {
    // Holds the raw JSON and the number of points that should survive in each list.
    struct ListCase {
        const char* tempList;
        int oven;
        int probe;
    };
    // A point is refused for a temp that is a fraction, a text or null, or for not being an
    // object; a missing temp is accepted, so [{}] gives one point. In the second row 180.5 empties
    // the oven list despite the good 180 and 190 around it, while the probe list keeps its one
    // point.
    const ListCase cases[] = {
        {R"({"ovenTempList": [{"temp": 180, "timeNow": 60}], "probeTempList": []})", 1, 0},
        {R"({"ovenTempList": [{"temp": 180}, {"temp": 180.5}, {"temp": 190}],
             "probeTempList": [{"temp": 40, "timeNow": 1}]})",
         0, 1},
        {R"({"ovenTempList": [{"temp": 180}, 5], "probeTempList": [{"temp": "40"}]})", 0, 0},
        {R"({"ovenTempList": [{"temp": 180}, {"temp": null}]})", 0, 0},
        {R"({"ovenTempList": {"temp": 180}})", 0, 0},
        {R"({"ovenTempList": [{"temp": true, "timeNow": 60.0, "extra": -3}]})", 1, 0},
        {R"({"ovenTempList": [{}]})", 1, 0},
        {R"({})", 0, 0},
    };
    for (const auto& c : cases) {
        // Adds the row's JSON to a failure message, since the rows share the same two checks.
        SCOPED_TRACE(c.tempList);
        const CookingTempList list = CookingTempList().upDateTempListWithDict(jsonObject(c.tempList));
        EXPECT_EQ(list.ovenTempList().size(), c.oven);
        EXPECT_EQ(list.probeTempList().size(), c.probe);
    }

    // A point keeps the keys it does not know: its size of 3 counts temp, timeNow and extra. The
    // boolean temp reads as 1, and 60.0 as a whole 60.
    const CookingTempList list = CookingTempList().upDateTempListWithDict(jsonObject(
        R"({"ovenTempList": [{"temp": true, "timeNow": 1767225600123, "extra": -3}, {"temp": 181, "timeNow": 60.0}]})"));
    ASSERT_EQ(list.ovenTempList().size(), 2);
    const KRVTempPoint& point = list.ovenTempList().first();
    EXPECT_EQ(point.temp(), 1);
    EXPECT_EQ(point.timeNow(), 1767225600123LL);
    EXPECT_EQ(point.value(QLatin1StringView("extra")), -3);
    EXPECT_EQ(point.size(), 3);
    EXPECT_EQ(list.ovenTempList().at(1).timeNow(), 60);

    // At the root, a tempList that is an array and not an object gives empty lists and not a
    // failed read.
    const KRVShadow shadow = KRVShadow().upDateShadowWithDict(jsonObject(R"({"tempList": [1, 2]})"));
    EXPECT_TRUE(shadow.tempList().ovenTempList().isEmpty());
}

TEST(ShadowModel, RecipeProgrammeDefaultsToOneStepWithOnePosition) {
    const KRVRecipeCtrl empty = KRVRecipeCtrl().upDateCtrlWithDict(QJsonObject());
    EXPECT_EQ(empty.id(), 0);
    EXPECT_TRUE(empty.lang().isEmpty());
    EXPECT_TRUE(empty.name().isEmpty());
    // ASSERT on the size comes before first(), which must not be called on an empty list.
    ASSERT_EQ(empty.control_steps().size(), 1);
    const KRVRecipeCtrlStep& step = empty.control_steps().first();
    EXPECT_EQ(step.product_id(), 0);
    EXPECT_EQ(step.id(), 0);
    EXPECT_EQ(step.recipe_id(), 0);
    ASSERT_EQ(step.control_step().size(), 1);
    EXPECT_EQ(step.control_step().first(), KRVRecipeCtrlOpts());

    // A control without "recipeCtrl", or with one that is not an object, holds that programme.
    EXPECT_EQ(KRVControl().upDateControlWithDict(jsonObject(R"({"recipeCtrl": "abc"})")).recipeCtrl(), empty);

    // firstStepId is compared only if the row expects steps, so the -1 in the empty row is never
    // used.
    struct StepsCase {
        const char* json;
        int steps;
        qint64 firstStepId;
    };
    // An empty array and a faulty one end differently. An empty array is taken at its word and
    // gives no steps; an array with one bad element, or a value that is not an array, gives the
    // single default step. That step has id 0, which tells it from the 7 in the input.
    const StepsCase cases[] = {
        {R"({"control_steps": []})", 0, -1},
        {R"({"control_steps": [{"id": 7}, "text"]})", 1, 0}, // the well-formed element is not kept
        {R"({"control_steps": {"id": 7}})", 1, 0},
        {R"({"control_steps": [{"id": 7}, {"id": 8}]})", 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const KRVRecipeCtrl ctrl = KRVRecipeCtrl().upDateCtrlWithDict(jsonObject(c.json));
        ASSERT_EQ(ctrl.control_steps().size(), c.steps);
        if (c.steps) {
            EXPECT_EQ(ctrl.control_steps().first().id(), c.firstStepId);
        }
    }

    // Positions inside a step follow the same rule: an empty array stays empty, while a null
    // beside a good position 2 replaces the whole list with one default entry at position 0.
    const KRVRecipeCtrlStep noPositions =
        KRVRecipeCtrlStep().upDateCtrlStepWithDict(jsonObject(R"({"control_step": []})"));
    EXPECT_TRUE(noPositions.control_step().isEmpty());
    const KRVRecipeCtrlStep badPositions = KRVRecipeCtrlStep().upDateCtrlStepWithDict(
        jsonObject(R"({"control_step": [{"position": 2}, null]})"));
    ASSERT_EQ(badPositions.control_step().size(), 1);
    EXPECT_EQ(badPositions.control_step().first().position(), 0);

    // Made with init, not read: empty arrays, not the one-element defaults.
    EXPECT_TRUE(KRVRecipeCtrl().control_steps().isEmpty());
    EXPECT_TRUE(KRVRecipeCtrlStep().control_step().isEmpty());
}

// The input has eleven settings, of which ovenTemp and cookTime are not taken over, which leaves
// the nine of the title. Flags are on only for true or the number 1: canGoOn and probe are set,
// while preHeat with 2 and hotWind with the text "1" stay off.
TEST(ShadowModel, RecipeSettingsReadNineKeysWithTheirRules) {
    const KRVRecipeCtrl ctrl = KRVRecipeCtrl().upDateCtrlWithDict(jsonObject(R"({
        "id": 3, "lang": "zh", "name": 12,
        "control_steps": [{"product_id": 4, "id": 5, "recipe_id": 6, "control_step": [
            {"position": 1, "opts": {"canGoOn": 1, "probe": true, "preHeat": 2, "hotWind": "1", "cookMode": 8,
             "ovenTemp": 200, "cookTime": 600, "probeTemp": 70, "preHeatTemp": 175, "goOnTime": 300,
             "cookLevel": 2.0}},
            {"position": 2, "opts": "none"},
            {"position": 3, "opts": {"goOnTime": 300.5, "probeTemp": "70"}}]}]})"));
    EXPECT_EQ(ctrl.id(), 3);
    EXPECT_EQ(ctrl.lang(), QStringLiteral("zh"));
    // A number is not turned into text, so the name 12 becomes empty while id and lang beside it
    // are still read.
    EXPECT_TRUE(ctrl.name().isEmpty());
    ASSERT_EQ(ctrl.control_steps().size(), 1);
    const KRVRecipeCtrlStep& step = ctrl.control_steps().first();
    EXPECT_EQ(step.product_id(), 4);
    EXPECT_EQ(step.id(), 5);
    EXPECT_EQ(step.recipe_id(), 6);
    ASSERT_EQ(step.control_step().size(), 3);
    const KRVRecipeCtrlOpt& opt = step.control_step().at(0).opts();
    EXPECT_TRUE(opt.canGoOn());
    EXPECT_TRUE(opt.probe());
    EXPECT_FALSE(opt.preHeat());
    EXPECT_FALSE(opt.hotWind());
    EXPECT_EQ(opt.cookMode(), 8);
    EXPECT_EQ(opt.ovenTemp(), 0); // never read from the wire
    EXPECT_EQ(opt.cookTime(), 0);
    EXPECT_EQ(opt.probeTemp(), 70);
    EXPECT_EQ(opt.preHeatTemp(), 175);
    EXPECT_EQ(opt.goOnTime(), 300);
    EXPECT_EQ(opt.cookLevel(), 2);
    EXPECT_EQ(step.control_step().at(1).position(), 2);
    // A wrong type in opts costs only the settings. The entry stays at position 2 with default
    // options, and the list keeps its three entries, unlike a list with an element that is not an
    // object.
    EXPECT_EQ(step.control_step().at(1).opts(), KRVRecipeCtrlOpt());
    // The third entry applies the integer rule to settings: the fraction 300.5 and the text "70"
    // both become 0.
    EXPECT_EQ(step.control_step().at(2).opts().goOnTime(), 0);
    EXPECT_EQ(step.control_step().at(2).opts().probeTemp(), 0);
}

// The gateway makes one snapshot per report; every page reads the same model object.
TEST(ShadowModel, SnapshotReadsOnceAndIsShared) {
    const QJsonObject dict =
        jsonObject(R"({"action": 4, "device": {"ovenTemperature": 180}, "device_status": 1})");
    const KRVShadowSnapshot snapshot(dict);
    const KRVShadowSnapshot pageCopy = snapshot;
    EXPECT_FALSE(snapshot.isNull());
    // Comparing addresses shows that the copy refers to the same model; equal contents alone would
    // also pass if each copy had read the report again.
    EXPECT_EQ(&snapshot.shadow(), &pageCopy.shadow());
    EXPECT_EQ(snapshot.shadow().device().ovenTemperature(), 180);
    EXPECT_EQ(snapshot.dict(), dict);

    // A snapshot made without a report still gives a usable shadow, filled with the fallbacks of
    // an empty report. Its values therefore cannot show that no report has come; isNull has to be
    // asked.
    const KRVShadowSnapshot none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.shadow(), KRVShadow().upDateShadowWithDict(QJsonObject()));
    EXPECT_FALSE(none == snapshot);
    // Two snapshots made separately from the same dictionary are equal, so equality does not
    // depend on sharing one model object.
    EXPECT_TRUE(KRVShadowSnapshot(dict) == snapshot);
}

} // namespace
