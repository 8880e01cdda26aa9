/*
 * Drives the cooking view model with hand-built oven reports and checks the texts, ring values and
 * clock state it publishes. Each report goes in through updateSmartOvenShadow, and its cooking
 * status decides whether the model shows preheating, a running programme or a finished one. A
 * manual scheduler stands in for real time, so a test moves the elapsed count by advancing the
 * clock between reports. The fixture's model keeps its state from one report to the next, so
 * within a test the order of the reports matters. Two fields steer the elapsed time together:
 * timeNow gives the oven's seconds, and updateTimeNow tells a new announcement from a repeated
 * one.
 */
#include "CookingTestSupport.h"
#include "StandardModeTable.h"

#include "cooking/KOCookingViewModel.h"

#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTNotificationCenter.h"
#include "KTUserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Published texts may be unset, and unset differs from empty: the marker keeps a missing text from
// comparing equal to QString() and avoids dereferencing an empty value.
QString text(const KOCookingViewModel::Value<KTAttributedString>& v) {
    return v.value() ? v.value()->text() : QStringLiteral("<nil>");
}

// The model is a member, so it is built before SetUp installs the manual clock and lives until
// after TearDown has uninstalled it. Each test gets a new fixture, and with it a model that has
// seen no report.
class CookingViewModelTest : public ::testing::Test {
protected:
    // The clock goes in first, so that whatever the model schedules from the reports runs on
    // manual time. The language is pinned because the expected texts are Chinese literals.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        catalogue = std::make_shared<TestModeCatalogue>(standardModeTable());
        // Without this switch the model neither counts time nor publishes the programme's time,
        // ring and texts; AModelWithoutTheClockOnlyRepublishesTheOvenValues covers that case.
        vm.setUserTimer(true);
        vm.setFunViewModel(catalogue);
    }
    void TearDown() override { KTScheduler::install(nullptr); }

    // Sends a complete online report. A field left out is absent from this report or falls back to
    // ovenShadow's defaults; nothing is carried over from the previous feed.
    void feed(const QJsonObject& device, const QJsonObject& control) {
        vm.updateSmartOvenShadow(ovenShadow(device, control));
    }
    // A 30-minute bake in which just the elapsed time and its announcement vary, so a test can
    // repeat one announcement or change it without touching anything else.
    void reportAnnounced(qint64 timeNow, qint64 updateTimeNow) {
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 8},
                                      {"upPipeTime", 1800},
                                      {"upPipeTemp", 180},
                                      {"timeNow", timeNow},
                                      {"updateTimeNow", updateTimeNow}});
    }

    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<TestModeCatalogue> catalogue;
    KOCookingViewModel vm;
};

TEST_F(CookingViewModelTest, OfflineOrLockedOvenClearsTheLiveValuesAndKeepsTheCard) {
    // Puts live values in place first: 60 of 600 seconds elapsed with the clock running, so the
    // checks below show them being cleared and not merely never set.
    feed(
        {{"cookingStatus", 3}, {"ovenTemperature", 180}},
        {{"recipeMenu", 8}, {"upPipeTime", 600}, {"upPipeTemp", 180}, {"timeNow", 60}, {"updateTimeNow", 1}});
    ASSERT_TRUE(vm.isClockRunning());
    const QString top = text(vm.topText);

    // An empty object is still a report and reads as device status 0, so it takes the offline
    // path. The null snapshot further down is the one that is ignored.
    vm.updateSmartOvenShadow(QJsonObject{});
    EXPECT_EQ(vm.device_status_value.value(), 0);
    EXPECT_EQ(vm.actionValue.value(), 0);
    EXPECT_EQ(vm.remoteControlValue.value(), 0);
    EXPECT_FALSE(vm.isClockRunning());
    EXPECT_FALSE(vm.ovenTemperatureValue.value());
    EXPECT_FALSE(vm.probeTemperatureValue.value());
    EXPECT_FALSE(vm.recipeMenuValue.value());
    EXPECT_FALSE(vm.timeNowValue.value());
    // The cooking status and the top text survive the gate, which lets the card keep showing what
    // was cooking while the live readings are gone.
    EXPECT_EQ(vm.cookingStatusValue.value(), 3);
    EXPECT_EQ(text(vm.topText), top);

    // Remote control disabled takes the same gate; "preheat disabled" (2) passes it.
    feed({{"remoteControl", 1}, {"cookingStatus", 3}}, {{"recipeMenu", 8}});
    EXPECT_FALSE(vm.recipeMenuValue.value());
    feed({{"remoteControl", 2}, {"cookingStatus", 3}}, {{"recipeMenu", 8}});
    EXPECT_EQ(vm.recipeMenuValue.value(), 8);

    // A null snapshot (no report yet) changes nothing.
    vm.updateSmartOvenShadow(KRVShadowSnapshot());
    EXPECT_EQ(vm.recipeMenuValue.value(), 8);

    // A locked oven still names its unit, which the mode pages follow; what the app holds of an
    // oven off the link is no word of the oven's, and the last unit it named stands.
    feed({{"remoteControl", 1}, {"tempUnit", 1}}, {{"recipeMenu", 0}});
    EXPECT_EQ(vm.tempUnitValue.value(), 1);
    // This report carries Celsius (0) but device status 0. Taking the unit before checking the
    // link would flip the value from 1 back to 0.
    vm.updateSmartOvenShadow(ovenShadow({{"tempUnit", 0}}, {}, 0));
    EXPECT_EQ(vm.tempUnitValue.value(), 1);
    vm.updateSmartOvenShadow(QJsonObject{});
    EXPECT_EQ(vm.tempUnitValue.value(), 1);
}

TEST_F(CookingViewModelTest, AnIdleReportKeepsTheLastModeAndNamesNothing) {
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}});
    // The idle oven reports mode 0. Storing it would lose the mode last cooked, so 8 has to
    // remain.
    feed({{"ovenStatus", 0}, {"cookingStatus", 0}}, {{"recipeMenu", 0}});
    EXPECT_EQ(vm.recipeMenuValue.value(), 8);
    // Here the name is set but empty, while the recipe case below leaves it unset; the two results
    // are checked differently on purpose.
    EXPECT_EQ(vm.recipeNameValue.value(), QString());

    // With the recipe mode kept, the name is the reported programme's (here none).
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 10}, {"recipeCtrl", QJsonObject{{"name", "烤鸡翅"}}}});
    // This report has no recipeCtrl, so the name given by the previous report must not linger even
    // though recipe mode 10 is kept.
    feed({{"ovenStatus", 0}, {"cookingStatus", 0}}, {{"recipeMenu", 0}});
    EXPECT_FALSE(vm.recipeNameValue.value());
}

// Uses its own model, without setUserTimer and without a catalogue. The mode name for 8 still
// resolves, so it does not depend on the catalogue being set.
TEST_F(CookingViewModelTest, AModelWithoutTheClockOnlyRepublishesTheOvenValues) {
    KOCookingViewModel plain;
    plain.updateSmartOvenShadow(ovenShadow({{"cookingStatus", 3}, {"ovenTemperature", 150}},
                                           {{"recipeMenu", 8}, {"upPipeTime", 600}, {"probeEnable", 1}}));
    EXPECT_EQ(plain.ovenTemperatureValue.value(), 150);
    EXPECT_EQ(plain.recipeNameValue.value(), QStringLiteral("烘焙"));
    // The report did carry upPipeTime and probeEnable; they stay unpublished because the timer is
    // off, not because they were missing.
    EXPECT_FALSE(plain.pipeTimeValue.value());
    EXPECT_FALSE(plain.pipeTempValue.value());
    EXPECT_FALSE(plain.probeEnableValue.value());
    EXPECT_FALSE(plain.topText.value());
    EXPECT_FALSE(plain.progressValue.value());
    EXPECT_FALSE(plain.isClockRunning());
}

TEST_F(CookingViewModelTest, ProgrammedTimeAndElapsedTimeAreTakenFromTheOven) {
    // With the probe on, the programmed time comes from probeTime, and a negative figure is taken
    // by its size: -300 gives 300.
    feed({{"cookingStatus", 3}, {"probeInsert", 1}},
         {{"recipeMenu", 8}, {"probeEnable", 1}, {"probeTime", -300}, {"updateTimeNow", 1}});
    EXPECT_EQ(vm.pipeTimeValue.value(), 300);
    // With the probe off, probeTime is ignored in favour of upPipeTime. The elapsed 4000 seconds
    // exceed the programmed 3600 and are capped there.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8},
                                  {"probeEnable", 0},
                                  {"probeTime", -300},
                                  {"upPipeTime", 3600},
                                  {"timeNow", 4000},
                                  {"updateTimeNow", 2}});
    EXPECT_EQ(vm.pipeTimeValue.value(), 3600);
    EXPECT_EQ(vm.timeNowValue.value(), 3600);

    // With no programmed time there is nothing to cap against, so the same 4000 seconds pass
    // unchanged and the clock runs.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"timeNow", 4000}, {"updateTimeNow", 3}});
    EXPECT_EQ(vm.timeNowValue.value(), 4000);
    ASSERT_TRUE(vm.isClockRunning());
    clock->advance(2000);
    // The same announcement again: the local count goes on.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8}, {"timeNow", 4000}, {"updateTimeNow", 3}});
    // The report still says 4000, but its announcement is the one already taken, so the two local
    // ticks stand: 4002 seconds, which is 1 hour, 6 minutes and 42 seconds.
    EXPECT_EQ(vm.timeNowValue.value(), 4002);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("1:06:42"));
}

TEST_F(CookingViewModelTest, TheDispatchChoosesTheStateByOvenAndCookingStatus) {
    struct Case {
        int oven, cooking;
        bool clockAfter; // a cooking report before starts the clock
        const char* floatText;
    };
    // (A cooking status outside the known set reads as idle in the parser, so it stops the clock.)
    // An overheat (6, 7) has ended the programme on the oven: nothing counts on.
    const Case cases[] = {
        {0, 3, false, "0:50"},       {1, 0, false, "0:50"},     {1, 1, false, "100°"},
        {1, 2, false, "预热已完成"}, {1, 3, true, "0:50"},      {1, 5, false, "烹饪完成"},
        {1, 6, false, "0:50"},       {1, 7, false, "烹饪完成"}, {1, 12, false, "烹饪完成"},
        {6, 3, false, "0:50"},       {7, 3, false, "0:50"},
    };
    // A new model per row keeps one row's clock and texts from leaking into the next.
    for (const Case& c : cases) {
        KOCookingViewModel model;
        model.setUserTimer(true);
        const QJsonObject control{{"recipeMenu", 8},
                                  {"upPipeTime", 60},
                                  {"upPipeTemp", 180},
                                  {"timeNow", 10},
                                  {"updateTimeNow", 1}};
        model.updateSmartOvenShadow(ovenShadow({{"cookingStatus", 3}}, control));
        ASSERT_TRUE(model.isClockRunning());
        // The control part is the same in both reports, so a float text of 0:50 is the 60 - 10
        // seconds of the first one. In rows where the clock stops it shows that the text was left
        // standing.
        model.updateSmartOvenShadow(ovenShadow(
            {{"ovenStatus", c.oven}, {"cookingStatus", c.cooking}, {"ovenTemperature", 100}}, control));
        EXPECT_EQ(model.isClockRunning(), c.clockAfter) << c.oven << "/" << c.cooking;
        EXPECT_EQ(model.floatStrDict.value()->value, QString::fromUtf8(c.floatText))
            << c.oven << "/" << c.cooking;
    }
}

TEST_F(CookingViewModelTest, DurationsInWordsAndClockTexts) {
    // Units that are zero are dropped (60 has no seconds part), and from an hour up the seconds
    // are dropped too: 3659 is 1 hour, 0 minutes and 59 seconds and reads as just 1 hour. A
    // negative duration gives an empty text.
    const std::pair<qint64, const char*> words[] = {
        {-1, ""},        {60, "1分钟"},         {90, "1分钟30秒"},
        {3600, "1小时"}, {3660, "1小时1分钟"},  {3599, "59分钟59秒"},
        {3659, "1小时"}, {5400, "1小时30分钟"}, {7200, "2小时"}};
    for (const auto& [seconds, expected] : words)
        EXPECT_EQ(KOCookingViewModel::stringFromTime(seconds), QString::fromUtf8(expected)) << seconds;

    // The type switches from 1 to 2 exactly at 3600 seconds, where the text gains its hours field.
    // Negative seconds are held at 0:00.
    const std::tuple<qint64, const char*, int> clocks[] = {
        {59, "0:59", 1}, {3599, "59:59", 1}, {3600, "1:00:00", 2}, {0, "0:00", 1}, {-5, "0:00", 1}};
    for (const auto& [seconds, expected, type] : clocks) {
        vm.updateCenterLabelText(seconds, false);
        EXPECT_EQ(vm.progressTextDict.value()->value, QString::fromUtf8(expected));
        EXPECT_EQ(vm.progressTextDict.value()->type, type);
        EXPECT_EQ(vm.progressText.value()->text(), QString::fromUtf8(expected));
        EXPECT_EQ(vm.floatStrDict.value()->value, QString::fromUtf8(expected));
    }
    // With the caption the big clock text stays and the type says so.
    vm.updateCenterLabelText(1200, true);
    EXPECT_EQ(vm.progressTextDict.value()->type, ProgressTextTypeMinutesCaption);
    EXPECT_EQ(vm.progressTextDict.value()->bottomValue, QStringLiteral("预计时间"));
    // The 0:00 is left from the last row of the loop (-5). A captioned update leaves progressText
    // alone, otherwise it would read 20:00 here.
    EXPECT_EQ(vm.progressText.value()->text(), QStringLiteral("0:00"));
}

TEST_F(CookingViewModelTest, PreheatTextsRingAndNeedles) {
    struct Case {
        int begin, oven, target, mode;
        const char* top;
        double ring;
        int needles;
    };
    // The heading compares the oven with the target, not with the starting temperature. While
    // heating, the ring is the share of the climb done: from 25 to 180 with the oven at 100 it is
    // 75 / 155, about 0.48. A start of 0 gives an empty ring, a start equal to the target would
    // divide by zero and gives a full one, and cooling shows a full ring without needles.
    const Case cases[] = {
        {25, 100, 180, 8, "预热至 180°C", (100.0 - 25) / (180 - 25), 1},
        {250, 250, 180, 8, "降温至 180°C", 1.0, 0},
        {0, 100, 180, 8, "预热至 180°C", 0.0, 1},
        {0, 200, 180, 8, "降温至 180°C", 1.0, 0},
        {180, 170, 180, 8, "预热至 180°C", 1.0, 1},
        {180, 190, 180, 8, "降温至 180°C", 1.0, 0},
    };
    for (const Case& c : cases) {
        feed({{"cookingStatus", 1}, {"ovenTemperature", c.oven}}, {{"recipeMenu", c.mode},
                                                                   {"upPipeTemp", c.target},
                                                                   {"preheatBeginTemp", c.begin},
                                                                   {"upPipeTime", 1800}});
        EXPECT_EQ(text(vm.topText), QString::fromUtf8(c.top)) << c.begin << " " << c.oven;
        EXPECT_DOUBLE_EQ(*vm.progressValue.value(), c.ring) << c.begin << " " << c.oven;
        EXPECT_EQ(vm.showNeedles.value(), c.needles);
        EXPECT_EQ(vm.progressTextDict.value()->value, QString::number(c.oven));
        EXPECT_EQ(vm.progressTextDict.value()->type, ProgressTextTypeTemperature);
        EXPECT_EQ(vm.floatStrDict.value()->value, QString::number(c.oven) + QStringLiteral("°"));
        EXPECT_EQ(text(vm.centerText), QStringLiteral("预热后将烹饪 30分钟"));
        // No elapsed time is published during preheating; the programmed 1800 seconds appear just
        // as the 30 minutes promised in the centre text.
        EXPECT_FALSE(vm.timeNowValue.value());
    }
    // A probe programme names the food target instead of the time.
    feed({{"cookingStatus", 9}, {"ovenTemperature", 90}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"probeEnable", 1}, {"probeTargetTemp", 65}});
    EXPECT_EQ(text(vm.centerText), QStringLiteral("食物目标温度 65°C"));
    // A recipe: its name on top, the direction in the centre, needles always.
    feed({{"cookingStatus", 1}, {"ovenTemperature", 250}}, {{"recipeMenu", 10},
                                                            {"upPipeTemp", 180},
                                                            {"preheatBeginTemp", 250},
                                                            {"recipeCtrl", QJsonObject{{"name", "烤鸡翅"}}}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("烤鸡翅"));
    EXPECT_EQ(text(vm.centerText), QStringLiteral("降温至 180°C"));
    // A plain mode hides the needles while cooling, as the rows above show. A recipe keeps them,
    // though its ring is full like any other cooling one.
    EXPECT_EQ(vm.showNeedles.value(), 1);
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 1.0);

    feed({{"cookingStatus", 2}, {"ovenTemperature", 181}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}, {"upPipeTime", 600}});
    EXPECT_EQ(vm.showNeedles.value(), 0);
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 1.0);
    // Once preheating is done the big number is the target, 180, and not the oven's measured 181,
    // so it does not waver around the goal.
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("180"));
    EXPECT_EQ(vm.floatStrDict.value()->value, QStringLiteral("预热已完成"));
    EXPECT_EQ(text(vm.topText), QStringLiteral("烤箱已就绪"));
    EXPECT_EQ(text(vm.centerText), QStringLiteral("10分钟"));
}

TEST_F(CookingViewModelTest, ACountdownTicksToZeroAndStops) {
    // Starts two seconds before the end, so the whole finish can be stepped through tick by tick.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 8},
                                  {"upPipeTime", 10},
                                  {"timeNow", 8},
                                  {"updateTimeNow", 5},
                                  {"upPipeTemp", 200},
                                  {"hotWindEnable", 1}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("热风·烘焙 200°C"));
    // Below one minute the minutes part is written even though it is zero, unlike the zero units
    // that longer durations drop.
    EXPECT_EQ(text(vm.centerText), QStringLiteral("0分钟10秒"));
    EXPECT_EQ(vm.progressType.value(), ProgressTypeCountDown);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("0:02"));
    // The countdown ring shows what is left, not what is done: (10 - 8) / 10 = 0.2, and it shrinks
    // by 0.1 with each second.
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.2);
    clock->advance(1000);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("0:01"));
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.1);
    clock->advance(1000);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("0:00"));
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.0);
    // Reaching 0:00 does not stop the clock; the tick after it does. That last tick must not push
    // the elapsed time past the programmed 10.
    EXPECT_TRUE(vm.isClockRunning());
    clock->advance(1000);
    EXPECT_FALSE(vm.isClockRunning());
    EXPECT_EQ(vm.timeNowValue.value(), 10);

    // A report at or past the programmed time starts no clock and empties the ring.
    feed({{"cookingStatus", 3}},
         {{"recipeMenu", 8}, {"upPipeTime", 10}, {"timeNow", 12}, {"updateTimeNow", 6}});
    EXPECT_FALSE(vm.isClockRunning());
    // With 12 of 10 seconds elapsed the remainder would be -2, so the ring is held at 0 and does
    // not go negative.
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.0);
}

TEST_F(CookingViewModelTest, KeepWarmAndOpenEndedProgrammesCountUp) {
    // Keep warm has no programmed time, so the count goes upwards. Starting at 3598, three ticks
    // give 3601 and cross the hour, which also changes the text type.
    feed({{"cookingStatus", 3}, {"probeInsert", 1}, {"probeTemperature", 58}},
         {{"recipeMenu", 4}, {"timeNow", 3598}, {"updateTimeNow", 1}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("保温"));
    EXPECT_EQ(text(vm.centerText), QStringLiteral("食物当前58°C"));
    EXPECT_EQ(vm.progressType.value(), ProgressTypeCountUp);
    clock->advance(3000);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("1:00:01"));
    EXPECT_EQ(vm.progressTextDict.value()->type, ProgressTextTypeHours);
    EXPECT_TRUE(vm.isClockRunning());

    // Toast without a programmed time counts up too, rather than showing a ring of x ÷ 0.
    feed({{"cookingStatus", 3}},
         {{"recipeMenu", 11}, {"recipeGear", 3}, {"timeNow", 5}, {"updateTimeNow", 2}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("烤吐司 3档"));
    // The direction follows from the missing upPipeTime, as there is no total to count down from.
    EXPECT_EQ(vm.progressType.value(), ProgressTypeCountUp);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("0:05"));
    clock->advance(1000);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("0:06"));
}

TEST_F(CookingViewModelTest, ProbeCookingShowsTheFoodTargetAndEstimates) {
    const QJsonObject device{{"cookingStatus", 3}, {"probeInsert", 1}, {"probeTemperature", 45}};
    feed(device, {{"recipeMenu", 9},
                  {"probeEnable", 1},
                  {"probeTime", 1800},
                  {"probeBeginTemp", 20},
                  {"probeTargetTemp", 70},
                  {"timeNow", 600},
                  {"updateTimeNow", 1}});
    EXPECT_EQ(text(vm.centerText), QStringLiteral("食物目标温度 70°C"));
    EXPECT_EQ(text(vm.bottomText), QStringLiteral("食物当前45°C"));
    // The remaining time is the probe estimate less the elapsed time: 1800 - 600 = 1200 seconds.
    // It carries the caption type because it is an estimate.
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("20:00"));
    EXPECT_EQ(vm.progressTextDict.value()->type, ProgressTextTypeMinutesCaption);
    // With a probe the ring follows the food and not the time: (45 - 20) / (70 - 20) = 0.5. It
    // therefore stays put on a tick while the text moves.
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.5);
    // The ticks keep the caption and the temperature-based ring.
    clock->advance(1000);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("19:59"));
    EXPECT_EQ(vm.progressTextDict.value()->type, ProgressTextTypeMinutesCaption);
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.5);

    // Two values of probeTime are markers and not durations: 0 means the estimate is still being
    // worked out, and the largest 32-bit integer means it is being worked out again. Treating the
    // latter as seconds would show a countdown of decades.
    for (const auto& [probeTime, big, ball] :
         {std::tuple{0, "正在计算\n烹饪时间", "计算时间中"},
          std::tuple{2147483647, "重新计算\n烹饪时间", "重新计算时间"}}) {
        // Both rounds carry the same updateTimeNow, so the text has to follow probeTime even when
        // the announcement is a repeated one.
        feed(device, {{"recipeMenu", 9},
                      {"probeEnable", 1},
                      {"probeTime", probeTime},
                      {"probeTargetTemp", 70},
                      {"updateTimeNow", 2}});
        EXPECT_EQ(vm.progressType.value(), ProgressTypeCalculating);
        EXPECT_EQ(vm.progressTextDict.value()->value, QString::fromUtf8(big));
        EXPECT_EQ(vm.progressTextDict.value()->type, ProgressTextTypeText);
        EXPECT_EQ(vm.floatStrDict.value()->value, QString::fromUtf8(ball));
        // Without an estimate there is nothing to count, so the clock left running by the
        // countdown above must have been stopped.
        EXPECT_FALSE(vm.isClockRunning());
    }
    // Probe not plugged in.
    feed({{"cookingStatus", 3}, {"probeInsert", 0}},
         {{"recipeMenu", 9}, {"probeEnable", 1}, {"probeTargetTemp", 70}});
    EXPECT_EQ(text(vm.bottomText), QStringLiteral("请插入探针"));
    // A missing probe takes over the float text as well, so the prompt to plug it in is seen there
    // too.
    EXPECT_EQ(vm.floatStrDict.value()->value, QStringLiteral("请插入探针"));
    EXPECT_FALSE(vm.isClockRunning());
}

TEST_F(CookingViewModelTest, ARecipeStepToAProbeTargetKeepsItsStepInTheCentre) {
    struct ProbeStep {
        const char* name;
        int insert;
        int probeTime;
        const char* bottom;
        const char* progress;
        int textType;
        const char* ball;
    };
    // The last row has a usable probeTime of 1800 and still shows the calculating text: a probe
    // that is not plugged in outweighs the estimate.
    const ProbeStep steps[] = {
        {"counting down", 1, 1800, "食物当前45°C", "20:00", ProgressTextTypeMinutesCaption, "20:00"},
        {"calculating", 1, 0, "食物当前45°C", "正在计算\n烹饪时间", ProgressTextTypeText, "计算时间中"},
        {"recalculating", 1, 2147483647, "食物当前45°C", "重新计算\n烹饪时间", ProgressTextTypeText,
         "重新计算时间"},
        {"probe missing", 0, 1800, "请插入探针", "正在计算\n烹饪时间", ProgressTextTypeText, "请插入探针"},
    };
    // Raised for each row so that the report counts as a new announcement and its 600 elapsed
    // seconds are taken afresh.
    int version = 0;
    for (const ProbeStep& step : steps) {
        SCOPED_TRACE(step.name);
        feed({{"cookingStatus", 3}, {"probeInsert", step.insert}, {"probeTemperature", 45}},
             {{"recipeMenu", 10},
              {"programsCookMode", 8},
              {"recipeStep", "第2步"},
              {"probeEnable", 1},
              {"probeTime", step.probeTime},
              {"probeBeginTemp", 20},
              {"probeTargetTemp", 70},
              {"timeNow", 600},
              {"updateTimeNow", ++version}});
        // In a plain probe programme the centre names the food target. A recipe puts the step
        // there, under the mode given by programsCookMode, since recipeMenu just says that a
        // recipe is running.
        EXPECT_EQ(text(vm.centerText), QStringLiteral("烘焙 第2步"));
        EXPECT_EQ(text(vm.bottomText), QString::fromUtf8(step.bottom));
        EXPECT_EQ(vm.progressTextDict.value()->value, QString::fromUtf8(step.progress));
        EXPECT_EQ(vm.progressTextDict.value()->type, step.textType);
        EXPECT_EQ(vm.floatStrDict.value()->value, QString::fromUtf8(step.ball));
        // A text in place of a time goes with a full ring; otherwise the ring is the food's
        // progress, (45 - 20) / (70 - 20) = 0.5.
        EXPECT_DOUBLE_EQ(*vm.progressValue.value(), step.textType == ProgressTextTypeText ? 1.0 : 0.5);
    }
}

TEST_F(CookingViewModelTest, RecipeStepsAndGearModes) {
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 10},
                                  {"programsCookMode", 8},
                                  {"hotWindEnable", 1},
                                  {"recipeStep", "第1步"},
                                  {"upPipeTime", 1200},
                                  {"timeNow", 300},
                                  {"updateTimeNow", 1},
                                  {"recipeCtrl", QJsonObject{{"name", "烤鸡翅"}}}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("烤鸡翅第1步"));
    EXPECT_EQ(text(vm.centerText), QStringLiteral("热风·烘焙 第1步"));
    // 1200 - 300 leaves 900 seconds, so the text is 15:00 and the ring 900 / 1200 = 0.75.
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("15:00"));
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.75);

    feed({{"cookingStatus", 3}}, {{"recipeMenu", 10}, {"recipeStep", "第2步"}, {"updateTimeNow", 2}});
    // Without a recipe name the top text is empty; the step is not shown there on its own.
    EXPECT_EQ(text(vm.topText), QString());

    // The gear is worded by mode: gear 3 reads as "high" for broil here, while for toast the same
    // number is shown as a numbered level.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 7}, {"recipeGear", 3}, {"upPipeTime", 600}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("高 炙烤"));
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 2}, {"recipeGear", 1}, {"upPipeTime", 600}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("低 慢炖"));

    // Clean: the clock stops and the texts stay.
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 12}, {"updateTimeNow", 9}});
    EXPECT_FALSE(vm.isClockRunning());
    EXPECT_FALSE(vm.timeNowValue.value());
    // The text is still that of the slow cook fed before, because the clean report builds no texts
    // of its own.
    EXPECT_EQ(text(vm.topText), QStringLiteral("低 慢炖"));

    // A fault stops the clock but the texts are built.
    feed({{"cookingStatus", 3}, {"error", 195}},
         {{"recipeMenu", 8}, {"upPipeTime", 600}, {"updateTimeNow", 10}});
    EXPECT_FALSE(vm.isClockRunning());
    EXPECT_EQ(text(vm.centerText), QStringLiteral("10分钟"));
}

// A gear and a mode make one phrase, in the order each language puts them.
TEST_F(CookingViewModelTest, GearAndModeReadInTheLanguagesOwnOrder) {
    struct Case {
        const char* language;
        const char* broil;        // broil at gear 3, cooking
        const char* slowCook;     // slow cook at gear 1, cooking
        const char* slowCookDone; // slow cook at gear 1, countdown done
    };
    const Case cases[] = {
        {"zh_CN", "高 炙烤", "低 慢炖", "慢炖 低"},
        {"en_US", "Broil (High)", "Slow cook (Low)", "Slow cook (Low)"},
        {"es_US", "Gratinar (Alto)", "Cocción lenta (Bajo)", "Cocción lenta (Bajo)"},
    };
    for (const Case& c : cases) {
        // The language is left changed when the loop ends; the next test's SetUp sets zh_CN again.
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        // The oven tab's catalogue names the gears in the language of the moment.
        catalogue = std::make_shared<TestModeCatalogue>(standardModeTable());
        // The model holds on to the catalogue it was given, so the new one must be handed over
        // before the reports that build the texts.
        vm.setFunViewModel(catalogue);
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 7}, {"recipeGear", 3}, {"upPipeTime", 600}});
        EXPECT_EQ(text(vm.topText), QString::fromUtf8(c.broil)) << c.language;
        feed({{"cookingStatus", 3}}, {{"recipeMenu", 2}, {"recipeGear", 1}, {"upPipeTime", 600}});
        EXPECT_EQ(text(vm.topText), QString::fromUtf8(c.slowCook)) << c.language;
        // Once the countdown is done, Chinese puts the slow cook mode before its gear, the reverse
        // of the order while cooking. English and Spanish keep one order for both.
        feed({{"cookingStatus", 7}}, {{"recipeMenu", 2}, {"recipeGear", 1}, {"upPipeTime", 600}});
        EXPECT_EQ(text(vm.topText), QString::fromUtf8(c.slowCookDone)) << c.language;
    }
}

TEST_F(CookingViewModelTest, CompletionCountdownDoneAndTimeout) {
    // 125 seconds are given as 2 minutes; the odd seconds are dropped. A recipe uses the headline
    // for its greeting and moves the time to the second line.
    feed({{"cookingStatus", 5}}, {{"recipeMenu", 10}, {"cookFinishedTime", 125}});
    EXPECT_EQ(vm.completeImageName.value(), QStringLiteral("menu_icon_done"));
    EXPECT_EQ(vm.completeText.value(), QStringLiteral("请享用！"));
    EXPECT_EQ(vm.completeTimeText.value(), QStringLiteral("烹饪已完成2分钟"));

    feed({{"cookingStatus", 5}}, {{"recipeMenu", 8}, {"cookFinishedTime", 0}});
    EXPECT_EQ(vm.completeText.value(), QStringLiteral("烘焙已完成"));
    // A finish time of 0 leaves the second line empty, so it never claims that cooking ended zero
    // minutes ago.
    EXPECT_EQ(vm.completeTimeText.value(), QString());
    EXPECT_EQ(vm.completeImageName.value(), QStringLiteral("mode_icon_bake_w_new"));
    EXPECT_DOUBLE_EQ(*vm.progressValue.value(), 0.0);

    feed({{"cookingStatus", 5}, {"probeInsert", 1}, {"probeTemperature", 63}},
         {{"recipeMenu", 8}, {"cookFinishedTime", 900}});
    // With a probe in the food the lines shift: the time since finishing (900 / 60 = 15 minutes)
    // moves up to the headline to make room for the food temperature below.
    EXPECT_EQ(vm.completeText.value(), QStringLiteral("烹饪已完成15分钟"));
    EXPECT_EQ(vm.completeTimeText.value(), QStringLiteral("食物当前63°C"));

    feed({{"cookingStatus", 7}}, {{"recipeMenu", 7}, {"recipeGear", 3}, {"upPipeTime", 600}});
    EXPECT_EQ(text(vm.topText), QStringLiteral("高 炙烤"));
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("0:00"));
    EXPECT_EQ(vm.floatStrDict.value()->value, QStringLiteral("烹饪完成"));
    // For a timed programme the notice that the countdown is over stands at the bottom. With the
    // probe enabled, as in the next report, it moves to the centre and the bottom is emptied.
    EXPECT_EQ(text(vm.bottomText), QStringLiteral("烹饪倒计时已完成"));
    feed({{"cookingStatus", 7}}, {{"recipeMenu", 8}, {"probeEnable", 1}, {"probeTime", 2147483647}});
    EXPECT_EQ(text(vm.centerText), QStringLiteral("烹饪倒计时已完成"));
    EXPECT_EQ(text(vm.bottomText), QString());

    // Status 12 ends a probe programme early, so the headline asks for the probe to be checked and
    // no finishing time is given.
    feed({{"cookingStatus", 12}}, {{"recipeMenu", 8}, {"probeEnable", 1}});
    EXPECT_EQ(vm.completeText.value(), QStringLiteral("烹饪已停止，\r请检查食物探针是否正确插入"));
    EXPECT_EQ(vm.completeTimeText.value(), QString());
}

TEST_F(CookingViewModelTest, ThemeSuffixFollowsTheDefaultsAndItsNotification) {
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
    // Drops the suffix held by the model, so that the next read goes to the defaults, where the
    // key is now absent and "_new" is the fallback.
    vm.setThemeSubfix(std::nullopt);
    EXPECT_EQ(vm.themeSubfix(), QStringLiteral("_new"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("0"));
    EXPECT_EQ(vm.themeSubfix(), QStringLiteral("_new")); // cached
    feed({{"cookingStatus", 3}}, {{"recipeMenu", 9}});
    // Changing the stored value alone is not noticed; the notification makes the model read it
    // again, and "0" gives an empty suffix.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("KOAppThemeImage"));
    EXPECT_EQ(vm.themeSubfix(), QString());
    EXPECT_EQ(vm.completeText.value(), QStringLiteral("烘烤已完成"));
    // TearDown does not touch the defaults, so the "0" is replaced here to keep it from reaching
    // later tests.
    KTUserDefaults::standard().setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("1"));
}

// The oven announces updateTimeNow as a reading of its millisecond clock: far beyond 32 bits.
constexpr qint64 kCookingClockAnnounced = 1767225600000LL;

TEST_F(CookingViewModelTest, ReportsThatRepeatTheAnnouncementDoNotRestartTheClock) {
    reportAnnounced(60, kCookingClockAnnounced);
    EXPECT_EQ(vm.timeNowValue.value(), 60);
    // Reports twice a second, all with the same announcement (and the oven's elapsed time as it
    // was announced): the local count goes on a second per second.
    for (int i = 0; i < 6; ++i) {
        // Six steps of 500 ms make three seconds, so 60 becomes 63 and 1800 - 63 = 1737 seconds
        // reads 28:57. If a repeated report were taken over, the count would fall back to 60 each
        // time.
        clock->advance(500);
        reportAnnounced(60, kCookingClockAnnounced);
    }
    EXPECT_EQ(vm.timeNowValue.value(), 63);
    EXPECT_EQ(vm.progressTextDict.value()->value, QStringLiteral("28:57"));

    // A new announcement takes the oven's time over.
    reportAnnounced(100, kCookingClockAnnounced + 37000);
    EXPECT_EQ(vm.timeNowValue.value(), 100);
    clock->advance(1000);
    EXPECT_EQ(vm.timeNowValue.value(), 101);
    // Announcements that differ only above the low 32 bits are different announcements.
    reportAnnounced(200, kCookingClockAnnounced + 37000 + (qint64(1) << 32));
    EXPECT_EQ(vm.timeNowValue.value(), 200);
}

// The oven cooks on while it is offline or locked against the phone and announces no new elapsed
// time when it is back: the first report past the gate sets the clock from the oven's time.
TEST_F(CookingViewModelTest, TheFirstReportAfterTheGateTakesTheOvensTimeOver) {
    struct Case {
        const char* name;
        // The report that closes the gate. It holds the same cooking data as the one before, so
        // the lock or the lost link is what clears the time, not a change of programme.
        QJsonObject shut;
    };
    const QJsonObject cooking{{"recipeMenu", 8},
                              {"upPipeTime", 1800},
                              {"upPipeTemp", 180},
                              {"timeNow", 60},
                              {"updateTimeNow", kCookingClockAnnounced}};
    const Case cases[] = {
        {"remote control off", ovenShadow({{"cookingStatus", 3}, {"remoteControl", 1}}, cooking)},
        {"offline", ovenShadow({{"cookingStatus", 3}}, cooking, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KOCookingViewModel model;
        model.setUserTimer(true);
        model.updateSmartOvenShadow(ovenShadow({{"cookingStatus", 3}}, cooking));
        clock->advance(5000);
        ASSERT_EQ(model.timeNowValue.value(), 65);
        model.updateSmartOvenShadow(c.shut);
        EXPECT_FALSE(model.isClockRunning());
        EXPECT_FALSE(model.timeNowValue.value());
        // The local clock is stopped, so these four minutes are not counted here and can be
        // recovered just from the oven's own figure.
        clock->advance(240000);
        // Back, with the announcement of the start: the oven has cooked 5 minutes in all.
        QJsonObject back = cooking;
        // Only the elapsed time changes; updateTimeNow stays as it was. By the announcement alone
        // this report would be skipped as a repeat, so passing the gate has to make the model
        // forget the one it last took.
        back.insert("timeNow", 300);
        model.updateSmartOvenShadow(ovenShadow({{"cookingStatus", 3}}, back));
        EXPECT_EQ(model.timeNowValue.value(), 300);
        // 1800 - 300 = 1500 seconds left, which is 25:00.
        EXPECT_EQ(model.progressTextDict.value()->value, QStringLiteral("25:00"));
        EXPECT_TRUE(model.isClockRunning());
        // Then the local count goes on; a repeated announcement does not take the time over again.
        clock->advance(2000);
        model.updateSmartOvenShadow(ovenShadow({{"cookingStatus", 3}}, back));
        // The report repeats 300, so 302 shows that the takeover happens once per return and the
        // two local ticks are kept.
        EXPECT_EQ(model.timeNowValue.value(), 302);
        EXPECT_EQ(model.progressTextDict.value()->value, QStringLiteral("24:58"));
    }
}

} // namespace
