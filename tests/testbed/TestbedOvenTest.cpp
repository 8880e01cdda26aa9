// The simulated oven's state machine and thermal model, driven on its own clock.
#include "TBOven.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <optional>

using nlohmann::json;

namespace {

// The start clock is a fixed value, not the wall clock, so timestamps and elapsed times repeat
// exactly from run to run. The reset test compares a used oven with a second one built here, which
// works because both get the same arguments; "bk-test" is also what the binding code test looks
// for.
TBOven makeOven() {
    return TBOven({"D1", "bk-test", 6001, "KO-A1", "1.0", "2.0", "3.0"}, 1'700'000'000'000LL);
}

// Wraps a control object as the desired document that applyDesired takes. The tests send action 4
// to start a programme, 5 to change a running one and 6 to stop it; a stop may pass an empty
// object. Queries (actions 1 and 2) carry no control and are built by hand instead.
json command(int action, const json& control) {
    // nlohmann turns a brace list into an object when each element is a pair starting with a
    // string, and into an array otherwise. The nesting therefore has to keep each key and value in
    // its own braces.
    return {{"state", {{"desired", {{"control", control}, {"action", action}}}}}, {"version", 3}};
}

// Collects the outputs of a series of applyDesired, control and advance calls on one oven. The
// oven appends to the caller's vector, so a test calls take after a step and before it reads
// lastDevice or lastControl; without that the last entry is still from an earlier step.
struct Recorder {
    std::vector<TBOven::Output> all;
    std::vector<int> statuses; // cooking statuses in the order they were reported, repeats folded
    // Copies the outputs and then empties the caller's vector, so the same vector can go into the
    // next call. If it were left filled, the next take would record the old reports a second time,
    // which would break the check that versions strictly rise.
    void take(std::vector<TBOven::Output>& out) {
        for (auto& o : out) {
            // The kind is tested first because an online event has a body instead of a state, and
            // operator[] on a non-const json object would insert the missing keys into the
            // recorded document.
            if (o.kind == TBOven::Output::Reported && o.document["state"]["reported"].contains("device")) {
                const int s = o.document["state"]["reported"]["device"]["cookingStatus"];
                // Folds neighbours only: reports reading 1, 1, 2, 2, 3 give {1, 2, 3}, while a
                // return to an earlier status is kept as a new entry. Expected lists can so be
                // written as transitions, whatever the number of reports in between.
                if (statuses.empty() || statuses.back() != s)
                    statuses.push_back(s);
            }
            all.push_back(o);
        }
        out.clear();
    }
    // Needs at least one recorded output, and the newest must be a report with a device part. The
    // access is const, where nlohmann requires the key to exist and does not create it.
    json lastDevice() const { return all.back().document["state"]["reported"]["device"]; }
    json lastControl() const { return all.back().document["state"]["reported"]["control"]; }
};

} // namespace

// Takes one bake from the start to idle with nothing but clock steps and a single food load. The
// food is what moves the oven on from status 2; the later transitions come from time passing, so
// the lengths of the steps matter.
TEST(TestbedOven, BakeWithPreheatRunsThroughTheCookingStatusesInOrder) {
    TBOven oven = makeOven();
    Recorder r;
    std::vector<TBOven::Output> out;
    std::string reason;
    ASSERT_TRUE(oven.applyDesired(command(4, {{"recipeMenu", 8},
                                              {"upPipeTemp", 180},
                                              {"upPipeTime", 600},
                                              {"preheatEnable", 1},
                                              {"downPipeEnable", 1},
                                              {"userMemberId", "42"}}),
                                  &out, &reason));
    r.take(out);
    EXPECT_EQ(r.lastDevice()["ovenStatus"], 1);
    EXPECT_EQ(r.lastControl()["userMemberId"], "42");
    oven.advance(900, &out); // long enough to preheat, then waits for food
    r.take(out);
    // The preheat ends well inside the 900 seconds, yet the status stays at 2 for the rest of
    // them: no amount of waiting starts the cooking without food. The temperature has settled on
    // the target itself.
    EXPECT_EQ(r.lastDevice()["cookingStatus"], 2);
    EXPECT_EQ(r.lastDevice()["ovenTemperature"], 180);
    ASSERT_TRUE(oven.control("food load", &out, &reason));
    oven.advance(2, &out);
    r.take(out);
    // The count reads 1 although more than 900 seconds have passed since the start command, so
    // neither the preheat nor the wait for food counts as cooking time.
    EXPECT_EQ(r.lastControl()["timeNow"], 1);
    // The parts are the 600 seconds of the programme, 60 seconds at status 7, up to 600 seconds at
    // status 5 before the oven goes idle by itself, and 5 seconds to spare.
    oven.advance(600 + 60 + 600 + 5, &out);
    r.take(out);
    EXPECT_EQ(r.statuses, (std::vector<int>{1, 2, 3, 7, 5, 0}));
    EXPECT_EQ(r.lastDevice()["ovenStatus"], 0);
    // The completion reports the length of the cook in seconds: the programme's ten minutes, not
    // the minute the oven waited at "countdown done" nor a time of day.
    std::optional<json> complete;
    // Picks the first report that reads status 5. The last report will not do, because by then the
    // oven has gone idle. The contains test comes before the device lookup because these documents
    // are const and a missing key must not be indexed.
    for (const auto& o : r.all)
        if (!complete && o.document["state"]["reported"].contains("device") &&
            o.document["state"]["reported"]["device"]["cookingStatus"] == 5)
            complete = o.document["state"]["reported"]["control"];
    ASSERT_TRUE(complete);
    EXPECT_EQ((*complete)["cookFinishedTime"], 600);

    long long last = 0;
    for (const auto& o : r.all) {
        // Starts from 0 and compares strictly, so a repeated version fails as well as a falling
        // one. It can hold for all recorded outputs here because the test sends no queries, whose
        // answers carry the current version.
        EXPECT_GT(o.document["version"].get<long long>(), last) << "every report raises the version";
        last = o.document["version"];
    }
}

// A refused start is still a document the oven understood: applyDesired returns true and gives one
// report with bizErrorCode 1. That differs from a malformed document, where it returns false and
// reports nothing.
TEST(TestbedOven, RefusesStartsTheOvenWouldRefuse) {
    struct Case {
        const char* name;
        // Control line that brings about the condition before the start is sent; empty when the
        // start itself is what gets refused.
        std::string setup;
        json control;
    };
    // The "remote nopreheat" row asks for a preheat with neither food nor probe in the oven. Its
    // counterpart after the loop has the probe in and sends preheatEnable 0, and that start is
    // accepted.
    const Case cases[] = {
        {"door open", "door open", {{"recipeMenu", 9}, {"upPipeTemp", 200}}},
        {"remote control off", "remote off", {{"recipeMenu", 9}, {"upPipeTemp", 200}}},
        {"remote preheat off, empty oven", "remote nopreheat", {{"recipeMenu", 8}, {"preheatEnable", 1}}},
        {"fault", "fault 196", {{"recipeMenu", 9}}},
        {"upgrading", "upgrade on", {{"recipeMenu", 9}}},
        {"first boot", "setup on", {{"recipeMenu", 9}}},
        {"oven overheated", "overheat oven", {{"recipeMenu", 9}}},
        {"unknown mode", "", {{"recipeMenu", 13}}},
    };
    for (const auto& c : cases) {
        // A new oven for each row, so a door left open or a fault from one row cannot be what
        // refuses the start in the next.
        TBOven oven = makeOven();
        std::vector<TBOven::Output> out;
        std::string reason;
        if (!c.setup.empty()) {
            ASSERT_TRUE(oven.control(c.setup, &out, &reason)) << c.name << reason;
        }
        // Drops whatever the setup line reported, so that the count of one below covers the answer
        // to the start alone.
        out.clear();
        ASSERT_TRUE(oven.applyDesired(command(4, c.control), &out, &reason)) << c.name;
        ASSERT_EQ(out.size(), 1u) << c.name;
        const json reported = out[0].document["state"]["reported"];
        EXPECT_EQ(reported["bizErrorCode"], 1) << c.name;
        // Tested as "not running" and not as 0, because the status depends on the cause: an
        // overheated oven reads 7 and an upgrading one 2, as the table in the next test shows.
        EXPECT_NE(reported["device"]["ovenStatus"], 1) << c.name;
    }
    // With the probe in, remote preheat being off does not stop a start: the preheat is skipped.
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    oven.control("remote nopreheat", &out, &reason);
    oven.control("probe in", &out, &reason);
    // Clears the outputs of the two control lines, so the last entry read below belongs to the
    // start.
    out.clear();
    oven.applyDesired(command(4, {{"recipeMenu", 8}, {"preheatEnable", 0}, {"upPipeTemp", 180}}), &out,
                      &reason);
    // Status 3 straight after the command, with no clock step between: the oven went directly to
    // cooking.
    EXPECT_EQ(out.back().document["state"]["reported"]["device"]["cookingStatus"], 3);
}

// An oven that ends a programme by itself (a fault, an overheat, an upgrade) reports the end: once
// the cause is gone it reads idle to every app (not idle with a start as its last action, which
// apps read as still working) and takes the next start.
TEST(TestbedOven, AProgrammeTheOvenEndsItselfReportsItEnded) {
    struct Case {
        const char* cause;
        const char* clear;
        // ovenStatus expected while the cause still stands. A fault reads 0, the same as idle, so
        // for that row the reported action is what tells that the programme has ended.
        int ovenStatusMeanwhile;
    };
    const Case cases[] = {
        {"fault 196", "fault clear", 0},
        {"overheat oven", "overheat clear", 7},
        {"overheat probe", "overheat clear", 6},
        {"upgrade on", "upgrade off", 2},
    };
    for (const auto& c : cases) {
        TBOven oven = makeOven();
        Recorder r;
        std::vector<TBOven::Output> out;
        std::string reason;
        ASSERT_TRUE(oven.applyDesired(
            command(4, {{"recipeMenu", 9}, {"upPipeTemp", 200}, {"upPipeTime", 600}}), &out, &reason));
        r.take(out);
        // Makes sure a programme really runs before the cause strikes; otherwise the checks for
        // its end would pass on an oven that had never started.
        ASSERT_EQ(r.lastDevice()["ovenStatus"], 1) << c.cause;
        oven.advance(5, &out);
        r.take(out);

        ASSERT_TRUE(oven.control(c.cause, &out, &reason)) << c.cause << reason;
        r.take(out);
        // Read right after the control call, with no clock step in between, so the end must be in
        // that call's own output. Had the call reported nothing, this would be the older report
        // with ovenStatus 1 and action 4, and the checks would fail.
        const json meanwhile = r.all.back().document["state"]["reported"];
        EXPECT_EQ(meanwhile["device"]["ovenStatus"], c.ovenStatusMeanwhile) << c.cause;
        EXPECT_EQ(meanwhile["action"], 6) << c.cause << ": the programme ended";
        // Lets time pass while the cause stands, to show that clearing it afterwards still finds
        // the programme ended and does not resume it.
        oven.advance(3, &out);
        r.take(out);

        ASSERT_TRUE(oven.control(c.clear, &out, &reason)) << c.clear << reason;
        r.take(out);
        const json after = r.all.back().document["state"]["reported"];
        EXPECT_EQ(after["device"]["ovenStatus"], 0) << c.cause;
        EXPECT_NE(after["action"], 4) << c.cause << ": idle with a start as its last action reads as working";

        // Asks for 180 where the first programme had 200, so the temperature checked below can
        // only come from the new start and not from settings left behind.
        ASSERT_TRUE(oven.applyDesired(command(4, {{"recipeMenu", 9}, {"upPipeTemp", 180}}), &out, &reason));
        r.take(out);
        const json started = r.all.back().document["state"]["reported"];
        EXPECT_EQ(started["bizErrorCode"], 0) << c.cause;
        EXPECT_EQ(started["device"]["ovenStatus"], 1) << c.cause;
        EXPECT_EQ(started["control"]["upPipeTemp"], 180) << c.cause;
    }
}

// One programme is carried through a chain of changes, and each step builds on the state the
// previous one left: the completion needs the shortened time, and the continuation needs the
// completion. Steps cannot be reordered on their own.
TEST(TestbedOven, ChangesFollowTheKeysTheOvenTabSends) {
    TBOven oven = makeOven();
    Recorder r;
    std::vector<TBOven::Output> out;
    std::string reason;
    oven.applyDesired(command(4, {{"recipeMenu", 9}, {"upPipeTemp", 180}, {"upPipeTime", 1200}}), &out,
                      &reason);
    r.take(out);
    EXPECT_EQ(r.lastDevice()["cookingStatus"], 3) << "no preheat asked: cooking at once";
    oven.advance(100, &out);
    r.take(out);
    // Kept so that the check after the time change can show updateTimeNow moving on. The clock is
    // not advanced between here and that check, so the move comes from the commands and not from a
    // periodic report.
    const long long clockBefore = r.lastControl()["updateTimeNow"];

    // Temperatures from the slow-cook sheet arrive as texts.
    oven.applyDesired(command(5, {{"upPipeTemp", "200"}, {"downPipeTemp", "200"}, {"optType", 1}}), &out,
                      &reason);
    r.take(out);
    // The value was sent as the text "200" and must come back as a number; nlohmann does not treat
    // "200" and 200 as equal, so an echoed text would fail.
    EXPECT_EQ(r.lastControl()["upPipeTemp"], 200);
    EXPECT_EQ(r.lastControl()["optType"], 1);
    // A new time counts from now and the card is told to restart its clock.
    oven.applyDesired(command(5, {{"upPipeTime", 300},
                                  {"probeEnable", 0},
                                  {"probeTargetTemp", 0},
                                  {"probeTime", 0},
                                  {"optType", 4}}),
                      &out, &reason);
    r.take(out);
    EXPECT_EQ(r.lastControl()["upPipeTime"], 300);
    EXPECT_GT(r.lastControl()["updateTimeNow"].get<long long>(), clockBefore);
    oven.applyDesired(command(5, {{"hotWindEnable", 0}, {"optType", 2}}), &out, &reason);
    // Names only pullLiveUser, and the report after it must still show hotWindEnable 0 from the
    // change before. A change replaces the keys it names and leaves the others as they were.
    oven.applyDesired(command(5, {{"pullLiveUser", "42$Ann"}}), &out, &reason);
    r.take(out);
    EXPECT_EQ(r.lastControl()["hotWindEnable"], 0);
    EXPECT_EQ(r.lastControl()["pullLiveUser"], "42$Ann");

    // The 300 seconds of the new time and the 60 seconds at status 7 bring the oven to completion.
    // Under the original 1200 seconds it would still be cooking here.
    oven.advance(300 + 60, &out);
    r.take(out);
    EXPECT_EQ(r.lastDevice()["cookingStatus"], 5);
    // Continue after completion: an open-ended programme from now.
    oven.applyDesired(command(5, {{"upPipeTime", 0}, {"optType", 6}}), &out, &reason);
    r.take(out);
    EXPECT_EQ(r.lastDevice()["cookingStatus"], 3);
    oven.applyDesired(command(6, {{"optType", 0}}), &out, &reason);
    r.take(out);
    const json reported = r.all.back().document["state"]["reported"];
    EXPECT_EQ(reported["action"], 6);
    EXPECT_EQ(reported["device"]["ovenStatus"], 0);
    EXPECT_EQ(reported["device"]["cookingStatus"], 0);
    // Stopping also clears the mode in the control part, so the finished programme no longer shows
    // as the current one.
    EXPECT_EQ(reported["control"]["recipeMenu"], 0);
}

// The start sets no upPipeTime and gives the open-ended probeTime, so what ends this programme is
// the simulated food reaching its target. The test does not know in advance how long that takes
// and measures it in steps.
TEST(TestbedOven, ProbeProgrammeEndsAtTheFoodTemperature) {
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    oven.control("probe in", &out, &reason);
    oven.applyDesired(command(4, {{"recipeMenu", 9},
                                  {"upPipeTemp", 200},
                                  {"probeEnable", 1},
                                  {"probeTargetTemp", 60},
                                  {"probeTime", 2147483647}}),
                      &out, &reason);
    out.clear();
    int probe = 0;
    int cooked = 0;
    // At most 120 steps of 30 seconds, one hour of oven time, so a programme that never completes
    // fails the check below instead of looping for ever. reportedDocument is a const read and does
    // not disturb the oven.
    for (int i = 0; i < 120 && oven.reportedDocument()["state"]["reported"]["device"]["cookingStatus"] != 5;
         ++i) {
        oven.advance(30, &out);
        cooked += 30;
        probe = oven.reportedDocument()["state"]["reported"]["device"]["probeTemperature"];
    }
    EXPECT_EQ(oven.reportedDocument()["state"]["reported"]["device"]["cookingStatus"], 5);
    // The target is 60; the check accepts a reported value one whole degree lower.
    EXPECT_GE(probe, 59);
    // The seconds it cooked until the food reached its temperature (within the last step).
    const long long length = oven.reportedDocument()["state"]["reported"]["control"]["cookFinishedTime"];
    // Completion can fall anywhere within the last 30-second step. If the loop stops with cooked
    // at 1200, the length must lie from 1171 to 1200: the oven notes the moment itself, not the
    // end of the step.
    EXPECT_GT(length, cooked - 30);
    EXPECT_LE(length, cooked);
    const json list = oven.tempListDocument()["state"]["reported"]["tempList"];
    // Asserted before the loop below, which would pass without checking anything on an empty list.
    ASSERT_GT(list["ovenTempList"].size(), 10u);
    ASSERT_GT(list["probeTempList"].size(), 10u);
    for (const auto& point : list["probeTempList"]) {
        // is_number_integer is false for a floating-point value even when it is whole, so a point
        // written as 61.0 would fail.
        EXPECT_TRUE(point["timestamp"].is_number_integer());
        EXPECT_TRUE(point["temp"].is_number_integer());
    }
}

TEST(TestbedOven, AFinishedCookReportsEverySecondItCooked) {
    // A bake without preheat whose time is changed halfway, then continued after it completed:
    // the length reported at each completion is what the food cooked in all, never the set time
    // alone nor the minute at "countdown done".
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    // Reads the present state from the oven and not from the collected outputs, so this test never
    // needs to clear or search the output vector.
    const auto status = [&] {
        return oven.reportedDocument()["state"]["reported"]["device"]["cookingStatus"];
    };
    const auto length = [&] {
        return oven.reportedDocument()["state"]["reported"]["control"]["cookFinishedTime"];
    };
    ASSERT_TRUE(oven.applyDesired(command(4, {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 600}}),
                                  &out, &reason))
        << reason;
    ASSERT_EQ(status(), 3);
    oven.advance(300, &out);
    EXPECT_EQ(length(), 0) << "nothing finished yet";
    // Replaces the remaining 300 of the original 600 seconds with 120 counted from now. The food
    // so cooks 300 + 120 = 420 seconds in all, a figure that differs from both set times.
    ASSERT_TRUE(oven.applyDesired(command(5, {{"upPipeTime", 120}}), &out, &reason)) << reason;
    // 30 seconds past the new time lands halfway through the minute at status 7. The next step of
    // 31 seconds carries the oven just beyond that minute.
    oven.advance(120 + 30, &out);
    EXPECT_EQ(status(), 7);
    oven.advance(31, &out);
    ASSERT_EQ(status(), 5);
    EXPECT_EQ(length(), 300 + 120);
    ASSERT_TRUE(oven.applyDesired(command(5, {{"optType", 6}, {"upPipeTime", 60}}), &out, &reason)) << reason;
    ASSERT_EQ(status(), 3);
    // The 60 seconds of the continuation, then 61 to get past another minute at status 7. Only the
    // 60 add to the length, giving 480.
    oven.advance(60 + 61, &out);
    ASSERT_EQ(status(), 5);
    EXPECT_EQ(length(), 300 + 120 + 60);

    // A new programme starts counting afresh, in the uneven slices of the simulator's real clock.
    ASSERT_TRUE(oven.applyDesired(command(6, json::object()), &out, &reason)) << reason;
    ASSERT_TRUE(oven.applyDesired(command(4, {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 60}}),
                                  &out, &reason))
        << reason;
    // The old total of 480 must be gone as soon as the new programme starts, not just when it
    // completes.
    EXPECT_EQ(length(), 0);
    // Steps of 0.37 never land exactly on a whole minute here: the set time of 60 runs out within
    // step 163, at 60.31 seconds. Completion needs 120 seconds, 325 steps, so the limit of 330
    // leaves little over.
    for (int i = 0; i < 330 && status() != 5; ++i)
        oven.advance(0.37, &out);
    ASSERT_EQ(status(), 5);
    // Exactly 60, although the step in which the time ran out reached 60.31: the excess of a slice
    // is not counted as cooking.
    EXPECT_EQ(length(), 60);
}

// Action 1 asks for the whole state and action 2 for the temperature lists. Both go through
// applyDesired like a change and are answered with a report in the same output vector.
TEST(TestbedOven, QueriesAnswerWithoutChangingTheVersion) {
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    const json query = {{"state", {{"desired", {{"action", 1}}}}},
                        {"timestamp", 1},
                        {"clientToken", "0"},
                        {"version", 0},
                        {"did", "D1"},
                        {"uid", "42"}};
    ASSERT_TRUE(oven.applyDesired(query, &out, &reason));
    ASSERT_EQ(out.size(), 1u);
    // The answer must carry the version the oven itself holds after the query.
    EXPECT_EQ(out[0].document["version"], oven.version());
    EXPECT_TRUE(out[0].document["state"]["reported"]["control"].is_object());
    out.clear();
    // Copies the first query and changes only the action, so any difference in the answer is due
    // to that.
    json temps = query;
    temps["state"]["desired"]["action"] = 2;
    ASSERT_TRUE(oven.applyDesired(temps, &out, &reason));
    EXPECT_EQ(out[0].document["state"]["reported"]["action"], 2);
    EXPECT_TRUE(out[0].document["state"]["reported"]["tempList"]["ovenTempList"].is_array());
}

// Whatever a driver left (a programme cooking, a fault, the door, a stream, the unit, the oven off
// line), a reset leaves the oven as it was first switched on, with a new report that says so.
TEST(TestbedOven, AResetLeavesTheOvenAsFirstSwitchedOn) {
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    ASSERT_TRUE(oven.applyDesired(
        command(4, {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 600}, {"userMemberId", "42"}}),
        &out, &reason));
    oven.advance(120, &out);
    // Each line moves a different part of the state away from its starting value. "offline" comes
    // last so that the reset finds the oven off line and has to bring it back, which is why an
    // online event is expected below.
    for (const char* line : {"probe in", "door open", "unit f", "remote nopreheat", "fault 195", "offline"})
        ASSERT_TRUE(oven.control(line, &out, &reason)) << line;
    oven.setStreamUrl("rtmp://127.0.0.1:1935/live/D1", &out);
    const long long before = oven.version();
    out.clear();

    ASSERT_TRUE(oven.control("reset", &out, &reason));
    // Two outputs in a fixed order: the event that the oven is on line, then the report of its
    // state. The size is asserted because both entries are indexed next.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, TBOven::Output::OnlineEvent);
    EXPECT_EQ(out[0].document["body"]["online"], true);
    EXPECT_TRUE(oven.online());
    ASSERT_EQ(out[1].kind, TBOven::Output::Reported);
    // The state goes back to its beginning but the version does not: it keeps rising past the
    // value read before the reset.
    EXPECT_GT(oven.version(), before);
    EXPECT_EQ(out[1].document["version"], oven.version());
    // The same oven switched on now reports the same state.
    const TBOven fresh = makeOven();
    // Device, control and action are compared one by one. Comparing whole documents could not
    // work, since the version has risen in the oven that was reset.
    const json reported = out[1].document["state"]["reported"];
    const json first = fresh.reportedDocument()["state"]["reported"];
    EXPECT_EQ(reported["device"], first["device"]);
    EXPECT_EQ(reported["control"], first["control"]);
    EXPECT_EQ(reported["action"], first["action"]);
}

// A phone counts the oven's seconds on by itself and takes the oven's count again whenever
// updateTimeNow changes: the oven announces its count at least once a minute of its own time (on
// every report when it reports less often), when it comes back on line and when its time factor
// changes, and each announcement carries the count of that moment.
TEST(TestbedOven, ReannouncesItsElapsedTime) {
    // Two report intervals within a minute and one longer than it, because the longest allowed gap
    // between announcements depends on which of the two is larger.
    for (const double reportEvery : {1.0, 30.0, 200.0}) {
        SCOPED_TRACE(reportEvery);
        TBOven oven = makeOven();
        oven.setReportEvery(reportEvery);
        std::vector<TBOven::Output> out;
        std::string reason;
        // The set time of 3600 seconds is longer than all the steps below together (900, 45 and
        // 7), so the programme is still cooking at each check.
        ASSERT_TRUE(oven.applyDesired(
            command(
                4,
                {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 3600}, {"recipeCookingStatus", 3}}),
            &out, &reason));
        // In milliseconds on the oven's own clock, like updateTimeNow, so their difference divided
        // by 1000 is the count an announcement should carry.
        const long long start = out.back().document["state"]["reported"]["control"]["startCookingTime"];
        // Every announcement: the oven's clock it names and the count it carries.
        std::vector<std::pair<long long, long long>> announced;
        // Reduces the outputs to announcements: a report whose updateTimeNow equals the previous
        // one repeats an old announcement and is skipped. Online events and answers without a
        // control part are passed over, and the outputs are cleared for the next phase.
        auto collect = [&] {
            for (const auto& o : out) {
                if (o.kind != TBOven::Output::Reported ||
                    !o.document["state"]["reported"].contains("control"))
                    continue;
                const json c = o.document["state"]["reported"]["control"];
                const long long at = c["updateTimeNow"];
                if (announced.empty() || announced.back().first != at)
                    announced.push_back({at, c["timeNow"].get<long long>()});
            }
            out.clear();
        };
        collect();
        for (int i = 0; i < 900; ++i)
            oven.advance(1, &out);
        collect();
        // Intervals of 1 and 30 seconds both give a limit of 60000 ms, and 200 seconds gives
        // 200000. Over the 900 seconds the next line then demands at least 15 announcements, or 4
        // for the long interval, since the division drops the remainder.
        const long long gapLimitMs = static_cast<long long>(std::max(60.0, reportEvery) * 1000);
        ASSERT_GE(announced.size(), 900 * 1000 / gapLimitMs);
        for (size_t i = 0; i < announced.size(); ++i) {
            // Whole seconds, rounded down: an announcement made 60000 ms after the start must
            // carry 60. A count left over from an earlier moment would not match the clock value
            // sent beside it.
            EXPECT_EQ(announced[i].second, (announced[i].first - start) / 1000) << i;
            if (i > 0) {
                EXPECT_LE(announced[i].first - announced[i - 1].first, gapLimitMs) << i;
            }
        }

        // Off line for a while, the oven cooks on; its first report back announces where it is.
        ASSERT_TRUE(oven.control("offline", &out, &reason));
        // Drops what going off line produced, so the check for an empty vector covers the 45
        // seconds alone.
        out.clear();
        oven.advance(45, &out);
        EXPECT_TRUE(out.empty());
        // Forgets the earlier announcements, so the one made on coming back is counted by itself
        // and is not folded into the last one before it.
        announced.clear();
        ASSERT_TRUE(oven.control("online", &out, &reason));
        collect();
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].first, oven.clockMs());
        // Measured from the original start, so the 45 seconds off line are part of the count.
        EXPECT_EQ(announced[0].second, (oven.clockMs() - start) / 1000);

        // A new time factor: announced at once.
        oven.advance(7, &out);
        // The 7 seconds just passed have moved the clock on from the last announcement; their
        // outputs are dropped so that what is collected next comes from announceClock alone.
        out.clear();
        announced.clear();
        oven.announceClock(&out);
        collect();
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].first, oven.clockMs());
    }
    // An idle oven has no count to announce.
    TBOven idle = makeOven();
    std::vector<TBOven::Output> out;
    idle.announceClock(&out);
    EXPECT_TRUE(out.empty());
}

// These documents are rejected before anything happens: applyDesired returns false and gives a
// reason, no report goes out and the version stays. A start refused for the oven's condition, in
// contrast, returns true and is reported.
TEST(TestbedOven, BadDocumentsChangeNothing) {
    // The rows are, in order: not an object, a state that is not an object, no desired part, two
    // actions the oven does not know, and an action sent as text. Numeric texts are accepted for
    // control values such as upPipeTemp, but not for the action.
    const json bad[] = {json::array(),
                        json{{"state", 1}},
                        json{{"state", {{"reported", json::object()}}}},
                        command(3, json::object()),
                        command(9, json::object()),
                        json{{"state", {{"desired", {{"action", "4"}}}}}}};
    for (const auto& doc : bad) {
        TBOven oven = makeOven();
        std::vector<TBOven::Output> out;
        std::string reason;
        const long long before = oven.version();
        EXPECT_FALSE(oven.applyDesired(doc, &out, &reason)) << doc.dump();
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(oven.version(), before);
    }
}

// The switch converts the set temperature as well as the measured one: 200 x 9 / 5 + 32 = 392. The
// clock is never advanced, so the oven is still at its starting 25 °C, which reads 77.
TEST(TestbedOven, FahrenheitReportsEveryTemperatureInTheUnit) {
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    oven.applyDesired(command(4, {{"recipeMenu", 9}, {"upPipeTemp", 200}}), &out, &reason);
    ASSERT_TRUE(oven.control("unit f", &out, &reason));
    const json reported = out.back().document["state"]["reported"];
    EXPECT_EQ(reported["device"]["tempUnit"], 1);
    EXPECT_EQ(reported["control"]["upPipeTemp"], 392);
    EXPECT_EQ(reported["device"]["ovenTemperature"], 77);
    // An unknown unit is refused through the return value.
    EXPECT_FALSE(oven.control("unit kelvin", &out, &reason));
}

// The curves' history is drawn in the oven's unit: after a switch every point already kept reads
// in the new unit, so the curve goes on without a jump where the unit changed.
TEST(TestbedOven, TheTemperatureHistoryFollowsAUnitSwitch) {
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    oven.control("probe in", &out, &reason);
    ASSERT_TRUE(oven.applyDesired(command(4, {{"recipeMenu", 9},
                                              {"upPipeTemp", 200},
                                              {"probeEnable", 1},
                                              {"probeTargetTemp", 90},
                                              {"probeTime", 2147483647}}),
                                  &out, &reason))
        << reason;
    // Four minutes of cooking, to have enough kept points in both curves before the unit changes.
    oven.advance(240, &out);
    const auto history = [&] { return oven.tempListDocument()["state"]["reported"]["tempList"]; };
    // A copy of the history in °C, used as the baseline both for the converted points and for the
    // return to °C at the end.
    const json celsius = history();
    ASSERT_GT(celsius["ovenTempList"].size(), 5u);
    ASSERT_GT(celsius["probeTempList"].size(), 5u);

    ASSERT_TRUE(oven.control("unit f", &out, &reason)) << reason;
    const json fahrenheit = history();
    for (const char* curve : {"ovenTempList", "probeTempList"}) {
        SCOPED_TRACE(curve);
        // No time passes between the two readings, so the number of points and their timestamps
        // must be the same; the switch may alter nothing but the temperatures.
        ASSERT_EQ(fahrenheit[curve].size(), celsius[curve].size());
        for (size_t i = 0; i < celsius[curve].size(); ++i) {
            EXPECT_EQ(fahrenheit[curve][i]["timestamp"], celsius[curve][i]["timestamp"]);
            const double c = celsius[curve][i]["temp"].get<int>();
            // The °C value read here is already a whole degree, so converting it can differ
            // slightly from what the oven reports. For 100 the expected value is 212, and 211 to
            // 213 pass.
            EXPECT_NEAR(fahrenheit[curve][i]["temp"].get<int>(), c * 9.0 / 5.0 + 32.0, 1.0) << i;
        }
    }
    // The oven reports its present temperature in the same unit as the curve's last point.
    const int nowF = oven.reportedDocument()["state"]["reported"]["device"]["ovenTemperature"];
    // The last kept point may be older than the present reading, hence the wide margin. Mixed
    // units would still show on a hot oven: 180 °C against 356 °F is 176 apart.
    EXPECT_NEAR(fahrenheit["ovenTempList"].back()["temp"].get<int>(), nowF, 20);

    // Cooking on: no step between neighbouring points that a unit change would make.
    oven.advance(120, &out);
    const json later = history();
    ASSERT_GT(later["ovenTempList"].size(), fahrenheit["ovenTempList"].size());
    for (const char* curve : {"ovenTempList", "probeTempList"}) {
        SCOPED_TRACE(curve);
        // Starts at 1 because each point is compared with the one before it. A point left at 100
        // °C beside one of 212 °F would differ by 112, well above the limit.
        for (size_t i = 1; i < later[curve].size(); ++i)
            EXPECT_LT(std::abs(later[curve][i]["temp"].get<int>() - later[curve][i - 1]["temp"].get<int>()),
                      60)
                << i;
    }

    // And back: the points read in °C again, as they were taken.
    ASSERT_TRUE(oven.control("unit c", &out, &reason)) << reason;
    // Compared exactly, without the margin of one used above, so converting there and back must
    // not shift a point by rounding. The list has grown since, and only the points of the first
    // reading are compared.
    const json back = history();
    for (size_t i = 0; i < celsius["ovenTempList"].size(); ++i)
        EXPECT_EQ(back["ovenTempList"][i]["temp"], celsius["ovenTempList"][i]["temp"]) << i;
}

// The plain form is JSON without a link, the second is a URL carrying the same key, and the third
// is the JSON in base64 with its characters reversed. The test undoes the last form in the
// opposite order: reverse first, then decode.
TEST(TestbedOven, BindingCodeInTheThreeForms) {
    TBOven oven = makeOven();
    const json j = json::parse(oven.qrJson());
    EXPECT_EQ(j["key"], "bk-test");
    EXPECT_EQ(oven.qrJson().find("http"), std::string::npos);
    const std::string url = oven.qrUrl();
    EXPECT_NE(url.find("?key=bk-test&"), std::string::npos);
    EXPECT_NE(url.find("deviceId"), std::string::npos);
    std::string encoded = oven.qrEncoded();
    std::reverse(encoded.begin(), encoded.end());
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(encoded)).toStdString(), oven.qrJson());
}

namespace {

// An oven running the given mode in the given cooking status: 1 preheating, 2 preheated (no food
// yet), 3 cooking, 7 the set time ran out, 5 complete.
TBOven ovenRunning(int menu, int status, const json& extra = json::object(), bool probeIn = false) {
    // The status is reached through a real start and clock steps, not set directly, so the oven
    // has the history that belongs to it. Results are not checked here; callers that depend on the
    // status assert it themselves.
    TBOven oven = makeOven();
    std::vector<TBOven::Output> out;
    std::string reason;
    if (probeIn)
        oven.control("probe in", &out, &reason);
    // Ten minutes is the default. For statuses 7 and 5 it is cut to 60 seconds below, which the
    // fixed clock steps at the end of this function rely on.
    json start = {{"recipeMenu", menu}, {"upPipeTemp", 180}, {"upPipeTime", 600}};
    if (status == 1 || status == 2)
        start["preheatEnable"] = 1;
    if (status == 7 || status == 5)
        start["upPipeTime"] = 60;
    // The extra keys are merged last and win over the defaults, so a caller that wants status 7 or
    // 5 must not pass a longer upPipeTime. The test for an object is needed because an empty {} in
    // a case table becomes a null json, and update throws on that.
    if (extra.is_object())
        start.update(extra);
    oven.applyDesired(command(4, start), &out, &reason);
    // Statuses 1 and 3 are reached by the start alone and need no step. The 900 seconds complete
    // the preheat, and with no food loaded the oven then stays at 2. One second past the 60 gives
    // status 7, and 61 more pass the minute it lasts and give 5.
    if (status == 2)
        oven.advance(900, &out);
    else if (status == 7)
        oven.advance(61, &out);
    else if (status == 5)
        oven.advance(61 + 61, &out);
    return oven;
}

// A recipe's programme as the app sends it: one step of one position with the recipe's options.
json oneStepRecipe(const json& opts) {
    // The options sit at control_steps[0].control_step[0].opts. json::array is spelled out because
    // nlohmann has to guess between array and object from bare braces.
    return json{{"control_steps",
                 json::array({{{"control_step", json::array({{{"position", 1}, {"opts", opts}}})}}})},
                {"id", "10001"},
                {"lang", "zh_CN"},
                {"name", "r"}};
}

} // namespace

// Every change the oven tab sends, as its table writes it, in the status it is meant for: the
// oven takes the values (numbers or numeric texts), the optType and the status asked for, keeps
// the probe-time sentinel, and reports the resulting state at once.
TEST(TestbedOven, HonoursEveryChangeCommandOfTheOvenTab) {
    const long long sentinel = 2147483647;
    // The fields menu, status, probeIn and start go to ovenRunning to set the scene; action and
    // control form the command under test; cookingStatus and expect describe its one report.
    struct Case {
        const char* name;
        int menu;
        int status;
        bool probeIn;
        json start; // extra start keys
        int action;
        json control;
        int cookingStatus; // reported afterwards
        json expect;       // reported control values
    };
    // For broil the gear decides the temperature: the rows send no upPipeTemp and expect 230 for
    // gear 2 and 260 for gear 3. After the time ran out (status 7), a change with upPipeTime 0
    // cooks on open-ended. Rows that send the probeTime sentinel get it back even with the probe
    // off, while the continue row sends none and expects 0 although it started with the sentinel.
    // The toast row also expects timeNow 0, as its new time counts from the change.
    const Case cases[] = {
        {"broil power",
         7,
         3,
         false,
         {{"recipeGear", 1}},
         5,
         {{"recipeGear", 3}, {"optType", 5}},
         3,
         {{"recipeGear", 3}, {"optType", 5}, {"upPipeTemp", 260}}},
        {"broil power after the time ran out, probe released",
         7,
         7,
         true,
         {{"recipeGear", 1}},
         5,
         {{"recipeGear", 2},
          {"upPipeTime", 0},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", sentinel},
          {"optType", 5}},
         3,
         {{"recipeGear", 2},
          {"upPipeTime", 0},
          {"upPipeTemp", 230},
          {"probeTime", sentinel},
          {"probeEnable", 0}}},
        {"slow-cook gear as text",
         2,
         3,
         false,
         {{"upPipeTemp", 90}, {"recipeGear", 1}},
         5,
         {{"upPipeTemp", "120"}, {"downPipeTemp", "120"}, {"recipeGear", 2}, {"optType", 5}},
         3,
         {{"upPipeTemp", 120}, {"recipeGear", 2}, {"optType", 5}}},
        {"slow-cook gear after the time ran out",
         2,
         7,
         false,
         {{"upPipeTemp", 90}, {"recipeGear", 1}},
         5,
         {{"upPipeTemp", "120"},
          {"downPipeTemp", "120"},
          {"recipeGear", 2},
          {"recipeCookingStatus", 3},
          {"upPipeTime", 0},
          {"downPipeTime", 0},
          {"optType", 5}},
         3,
         {{"upPipeTemp", 120}, {"upPipeTime", 0}, {"recipeGear", 2}}},
        {"toast level as text",
         11,
         3,
         false,
         {{"recipeGear", 4}, {"upPipeTime", 210}},
         5,
         {{"upPipeTime", "180"}, {"downPipeTime", "180"}, {"recipeGear", 3}, {"optType", 5}},
         3,
         {{"upPipeTime", 180}, {"recipeGear", 3}, {"optType", 5}, {"timeNow", 0}}},
        {"temperature while preheating",
         8,
         1,
         false,
         {},
         5,
         {{"upPipeTemp", 200}, {"preheatTargetTemp", 200}, {"optType", 1}},
         1,
         {{"upPipeTemp", 200}, {"optType", 1}}},
        {"temperature after the preheat: preheats again",
         8,
         2,
         false,
         {},
         5,
         {{"upPipeTemp", 210}, {"preheatTargetTemp", 210}, {"recipeCookingStatus", 1}, {"optType", 1}},
         1,
         {{"upPipeTemp", 210}, {"optType", 1}}},
        {"temperature after the time ran out: cooks on, open-ended",
         9,
         7,
         false,
         {},
         5,
         {{"upPipeTemp", 190}, {"recipeCookingStatus", 3}, {"upPipeTime", 0}, {"optType", 1}},
         3,
         {{"upPipeTemp", 190}, {"upPipeTime", 0}, {"optType", 1}}},
        {"time ends probe control",
         9,
         3,
         true,
         {{"probeEnable", 1}, {"probeTargetTemp", 70}, {"probeTime", sentinel}},
         5,
         {{"upPipeTime", 900}, {"probeEnable", 0}, {"probeTargetTemp", 0}, {"probeTime", 0}, {"optType", 4}},
         3,
         {{"upPipeTime", 900}, {"probeEnable", 0}, {"probeTargetTemp", 0}, {"probeTime", 0}, {"optType", 4}}},
        {"time after it ran out",
         8,
         7,
         false,
         {},
         5,
         {{"upPipeTime", 300},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"recipeCookingStatus", 3},
          {"optType", 4}},
         3,
         {{"upPipeTime", 300}, {"optType", 4}}},
        {"probe target keeps the open-ended sentinel",
         1,
         3,
         true,
         {},
         5,
         {{"probeTargetTemp", 70},
          {"probeEnable", 1},
          {"probeTime", sentinel},
          {"upPipeTime", 0},
          {"downPipeTime", 0},
          {"optType", 3}},
         3,
         {{"probeTargetTemp", 70},
          {"probeEnable", 1},
          {"probeTime", sentinel},
          {"upPipeTime", 0},
          {"optType", 3}}},
        {"hot air off after the time ran out, probe released",
         8,
         7,
         true,
         {{"hotWindEnable", 1}},
         5,
         {{"hotWindEnable", 0},
          {"recipeCookingStatus", 3},
          {"upPipeTime", 0},
          {"downPipeTime", 0},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", sentinel},
          {"optType", 2}},
         3,
         {{"hotWindEnable", 0}, {"upPipeTime", 0}, {"probeTime", sentinel}, {"optType", 2}}},
        {"probe off",
         9,
         3,
         true,
         {{"probeEnable", 1}, {"probeTargetTemp", 70}, {"probeTime", sentinel}},
         5,
         {{"upPipeTime", 0}, {"probeEnable", 0}, {"probeTargetTemp", 0}, {"probeTime", 0}, {"optType", 3}},
         3,
         {{"upPipeTime", 0}, {"probeEnable", 0}, {"probeTargetTemp", 0}, {"probeTime", 0}, {"optType", 3}}},
        {"continue after completion, probe released",
         9,
         5,
         false,
         {{"probeTargetTemp", 70}, {"probeTime", sentinel}},
         5,
         {{"upPipeTime", 0}, {"probeEnable", 0}, {"probeTargetTemp", 0}, {"optType", 6}},
         3,
         {{"upPipeTime", 0}, {"probeEnable", 0}, {"probeTargetTemp", 0}, {"probeTime", 0}, {"optType", 6}}},
        {"cancel cooking", 8, 3, false, {}, 6, json::object(), 0, {{"recipeMenu", 0}, {"optType", 0}}},
        {"done", 8, 5, false, {}, 6, {{"optType", 0}}, 0, {{"recipeMenu", 0}, {"optType", 0}}},
        {"keep warm after completion",
         8,
         5,
         false,
         {},
         4,
         {{"recipeMenu", 4},
          {"upPipeTemp", 70},
          {"upPipeTime", 7200},
          {"upPipeEnable", 1},
          {"downPipeEnable", 1},
          {"preheatEnable", 0},
          {"hotWindEnable", 0},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"recipeGear", 0}},
         3,
         {{"recipeMenu", 4}, {"upPipeTemp", 70}, {"upPipeTime", 7200}}},
    };
    for (const auto& c : cases) {
        TBOven oven = ovenRunning(c.menu, c.status, c.start, c.probeIn);
        // If the scene was not reached, the row would test the command in the wrong status, so
        // this stops the test.
        ASSERT_EQ(oven.reportedDocument()["state"]["reported"]["device"]["cookingStatus"], c.status)
            << c.name;
        std::vector<TBOven::Output> out;
        std::string reason;
        const long long before = oven.version();
        ASSERT_TRUE(oven.applyDesired(command(c.action, c.control), &out, &reason)) << c.name << reason;
        // The clock is not advanced after the command, so this one report comes from the command
        // itself and already shows the result.
        ASSERT_EQ(out.size(), 1u) << c.name << ": one report per change";
        const json reported = out[0].document["state"]["reported"];
        EXPECT_GT(out[0].document["version"].get<long long>(), before) << c.name;
        EXPECT_EQ(reported["action"], c.action) << c.name;
        EXPECT_EQ(reported["bizErrorCode"], 0) << c.name;
        EXPECT_EQ(reported["device"]["cookingStatus"], c.cookingStatus) << c.name;
        // The expected ovenStatus follows from the cooking status: 0 for the rows that stop the
        // programme, 1 for the others.
        EXPECT_EQ(reported["device"]["ovenStatus"], c.cookingStatus == 0 ? 0 : 1) << c.name;
        // Checks just the keys a row lists. A number is never equal to a text in nlohmann, so a
        // row that sends "120" and expects 120 also proves the conversion.
        for (auto it = c.expect.begin(); it != c.expect.end(); ++it)
            EXPECT_EQ(reported["control"][it.key()], it.value()) << c.name << ": " << it.key();
    }
}

// What the changes mean for the programme afterwards: a new time counts down from the change, a
// probe programme with the sentinel is ended by the food and never by a clock, and a broil gear
// heats to its own temperature.
TEST(TestbedOven, ChangedProgrammesRunOnTheirNewSettings) {
    std::vector<TBOven::Output> out;
    std::string reason;
    auto statusOf = [](const TBOven& oven) {
        return oven.reportedDocument()["state"]["reported"]["device"]["cookingStatus"].get<int>();
    };

    // Starts from an oven whose 60 seconds have run out, so the old count is already past its end
    // when the new time of 120 arrives.
    TBOven timed = ovenRunning(8, 7);
    timed.applyDesired(command(5, {{"upPipeTime", 120}, {"recipeCookingStatus", 3}, {"optType", 4}}), &out,
                       &reason);
    timed.advance(119, &out);
    EXPECT_EQ(statusOf(timed), 3) << "the new time counts from the change";
    // 119 + 2 = 121 seconds since the change, just over the new time. Together the two steps place
    // the end between second 119 and second 121.
    timed.advance(2, &out);
    EXPECT_EQ(statusOf(timed), 7);

    TBOven probe = ovenRunning(9, 3, json::object(), true);
    probe.applyDesired(command(5, {{"probeTargetTemp", 45},
                                   {"probeEnable", 1},
                                   {"probeTime", 2147483647},
                                   {"upPipeTime", 0},
                                   {"downPipeTime", 0},
                                   {"optType", 3}}),
                       &out, &reason);
    int seconds = 0;
    // Steps of a minute, for four hours of oven time at most, so a food that never gets to 45
    // degrees ends the loop and fails the checks.
    while (statusOf(probe) == 3 && seconds < 4 * 3600) {
        probe.advance(60, &out);
        seconds += 60;
    }
    // The first status seen after 3 is 5 and not 7, the status of a set time running out.
    EXPECT_EQ(statusOf(probe), 5) << "ended by the food temperature";
    EXPECT_GE(probe.reportedDocument()["state"]["reported"]["device"]["probeTemperature"].get<int>(), 45);
    EXPECT_LT(seconds, 4 * 3600);

    // The zeros override the helper's 180 degrees and 600 seconds, so the 200 reported next comes
    // from gear 1 and the programme has no set time that could end it during the long step below.
    TBOven broil = ovenRunning(7, 3, {{"recipeGear", 1}, {"upPipeTemp", 0}, {"upPipeTime", 0}});
    EXPECT_EQ(broil.reportedDocument()["state"]["reported"]["control"]["upPipeTemp"], 200);
    broil.applyDesired(command(5, {{"recipeGear", 3}, {"optType", 5}}), &out, &reason);
    broil.advance(1200, &out);
    // 1200 seconds are enough to reach the new gear's 260, and the oven holds exactly that value.
    EXPECT_EQ(broil.reportedDocument()["state"]["reported"]["device"]["ovenTemperature"], 260);
}

TEST(TestbedOven, RecipeProgrammeOptionsChooseProbeAndPreheat) {
    // A recipe's own options, as the app sends them inside the programme's first position.
    auto recipe = [](bool probe, bool preheat) {
        // The options carry their own key names and true or false, while the control part reports
        // probeEnable and preheatEnable as 0 or 1. The probe temperature of 65 is present in each
        // variant, whether the probe is on or not.
        const json opts{{"cookTime", 900},      {"ovenTemp", 200}, {"cookMode", 1},
                        {"probeEnable", probe}, {"probeTemp", 65}, {"preHeatEnable", preheat},
                        {"preHeatTemp", 200}};
        // No temperature, time or probe key stands beside the recipe, so what the oven reports for
        // them is taken from the recipe's options.
        return json{{"recipeMenu", 10}, {"recipeCtrl", oneStepRecipe(opts)}};
    };
    struct Case {
        const char* name;
        bool probe, preheat;
        int probeEnable, preheatEnable, cookingStatus;
    };
    for (const Case& c : {Case{"probe", true, false, 1, 0, 3}, Case{"preheat", false, true, 0, 1, 1},
                          Case{"plain", false, false, 0, 0, 3}}) {
        SCOPED_TRACE(c.name);
        TBOven oven = makeOven();
        std::vector<TBOven::Output> out;
        std::string reason;
        ASSERT_TRUE(oven.applyDesired(command(4, recipe(c.probe, c.preheat)), &out, &reason)) << reason;
        const json reported = oven.reportedDocument()["state"]["reported"];
        EXPECT_EQ(reported["control"]["probeEnable"], c.probeEnable);
        EXPECT_EQ(reported["control"]["preheatEnable"], c.preheatEnable);
        // The option says 65 in all three cases, but it becomes the target only where the probe is
        // enabled; otherwise the report reads 0.
        EXPECT_EQ(reported["control"]["probeTargetTemp"], c.probe ? 65 : 0);
        EXPECT_EQ(reported["device"]["cookingStatus"], c.cookingStatus);
    }
}

// Continuing after completion, as the cooking card sends it (no time of its own): a recipe whose
// programme offers more time cooks that time and stops again, anything else cooks on open-ended.
TEST(TestbedOven, ContinuingAfterCompletionCooksTheTimeTheRecipeOffers) {
    // Leaves out recipeMenu because ovenRunning supplies it and merges this object in. The
    // cookTime of 60 matches the clock steps that function uses to reach completion. canGoOn is
    // passed as json so that a row can give either true or 1.
    auto recipe = [](const json& canGoOn, const json& goOnTime) {
        const json opts{{"cookTime", 60},
                        {"ovenTemp", 180},
                        {"cookMode", 1},
                        {"canGoOn", canGoOn},
                        {"goOnTime", goOnTime}};
        return json{{"recipeCtrl", oneStepRecipe(opts)}};
    };
    struct Case {
        const char* name;
        int menu;
        json start;
        long long time; // the continuation's time as reported; 0 open-ended
    };
    // More time is granted only when canGoOn is set and goOnTime is above 0: the row with false
    // and 300 and the row with true and 0 both end up open-ended, like the bake.
    const Case cases[] = {
        {"recipe offering five minutes", 10, recipe(true, 300), 300},
        {"recipe offering it as a number", 10, recipe(1, 120), 120},
        {"recipe offering nothing", 10, recipe(false, 300), 0},
        {"recipe offering no time", 10, recipe(true, 0), 0},
        {"bake", 8, json::object(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBOven oven = ovenRunning(c.menu, 5, c.start);
        const auto reported = [&] { return oven.reportedDocument()["state"]["reported"]; };
        ASSERT_EQ(reported()["device"]["cookingStatus"], 5);
        std::vector<TBOven::Output> out;
        std::string reason;
        // The command is the same for all rows and says upPipeTime 0, so a reported 300 or 120
        // must come from the recipe.
        ASSERT_TRUE(oven.applyDesired(command(5, {{"upPipeTime", 0}, {"optType", 6}}), &out, &reason))
            << reason;
        EXPECT_EQ(reported()["device"]["cookingStatus"], 3);
        EXPECT_EQ(reported()["control"]["upPipeTime"], c.time);
        EXPECT_EQ(reported()["control"]["timeNow"], 0);
        // For an offer of 300 this stops at 299 seconds, still cooking, and the later step of 2
        // goes past the end to status 7. An open-ended continuation is instead left for an hour
        // and must still be cooking.
        oven.advance(c.time > 0 ? c.time - 1 : 3600, &out);
        EXPECT_EQ(reported()["device"]["cookingStatus"], 3);
        if (c.time > 0) {
            oven.advance(2, &out);
            EXPECT_EQ(reported()["device"]["cookingStatus"], 7) << "the offered time ran out";
        }
    }
}

TEST(TestbedOven, ARecipeWaitingForFoodPreheatsFirstWhenItsProgrammePreheats) {
    // As the recipe page sends it with no food in the oven: the programme and "wait for food".
    auto recipe = [](bool preheat) {
        const json opts{{"cookTime", 900},
                        {"ovenTemp", 200},
                        {"cookMode", 1},
                        {"preHeatEnable", preheat},
                        {"preHeatTemp", preheat ? 200 : 0}};
        // recipeCookingStatus 10 is the wait for food. The plain programme reports it at once; the
        // preheating one never does, as its expected list of 1, 2, 3 shows.
        return json{{"recipeMenu", 10}, {"recipeCookingStatus", 10}, {"recipeCtrl", oneStepRecipe(opts)}};
    };
    struct Case {
        const char* name;
        bool preheat;
        std::vector<int> statuses; // up to the food going in, then cooking
    };
    for (const Case& c :
         {Case{"preheating programme", true, {1, 2, 3}}, Case{"plain programme", false, {10, 3}}}) {
        SCOPED_TRACE(c.name);
        TBOven oven = makeOven();
        Recorder r;
        std::vector<TBOven::Output> out;
        std::string reason;
        ASSERT_TRUE(oven.applyDesired(command(4, recipe(c.preheat)), &out, &reason)) << reason;
        r.take(out);
        // Taken before any clock step, to show further down that the oven was not already at 200
        // when it was started.
        const int first = r.lastDevice()["ovenTemperature"];
        oven.advance(900, &out); // long enough to reach 200 °C
        r.take(out);
        if (c.preheat) {
            // It asks for the food once it is hot, not at the temperature it started from.
            EXPECT_EQ(r.lastDevice()["cookingStatus"], 2);
            EXPECT_EQ(r.lastDevice()["ovenTemperature"], 200);
            EXPECT_LT(first, 200);
        } else {
            // The wait has no time limit within these 900 seconds: without food the status is
            // unchanged.
            EXPECT_EQ(r.lastDevice()["cookingStatus"], 10);
        }
        // Loading food starts the cooking from either waiting status, 2 after a preheat or 10
        // without one.
        ASSERT_TRUE(oven.control("food load", &out, &reason));
        oven.advance(2, &out);
        r.take(out);
        EXPECT_EQ(r.statuses, c.statuses);
    }
}
