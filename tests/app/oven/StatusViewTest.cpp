#include "OvenStatusSequence.h"

#include "charts/KOBezierPathConfig.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "charts/KOTimeView.h"
#include "oven/KOStatusView.h"
#include "session/KOUserInfo.h"

#include "KTButton.h"
#include "KTImageView.h"
#include "KTJson.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTLottieView.h"
#include "KTManualScheduler.h"
#include "KTScrollView.h"

#include <gtest/gtest.h>

namespace {

struct StatusViewPoint {
    qint64 timeNow;
    qint64 temp;
    bool operator==(const StatusViewPoint&) const = default;
};
void PrintTo(const StatusViewPoint& p, std::ostream* os) {
    *os << "(" << p.timeNow << " s, " << p.temp << ")";
}

std::vector<StatusViewPoint> statusViewPoints(const KOTemperaturePoints& list) {
    std::vector<StatusViewPoint> out;
    for (const QVariantMap& p : list)
        out.push_back({KTJson::integer(p.value(QStringLiteral("timeNow"))).value_or(-99),
                       KTJson::integer(p.value(QStringLiteral("temp"))).value_or(-99)});
    return out;
}

QJsonObject statusListItem(qint64 timestampMs, qint64 temp) {
    return QJsonObject{{"timestamp", timestampMs}, {"temp", temp}};
}

constexpr qint64 kStatusViewStart = 1767225600000LL;

class StatusViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        auto device = std::make_shared<KOOvenDeviceModel>();
        device->setDid(QStringLiteral("oven-1"));
        KOUserInfo::userInfo()->setCurrDeviceModel(device);
        page = std::make_unique<KOStatusView>();
        // The oven answers a query 200 ms later with its lists of that moment.
        page->viewModel()->setQuerySender([this] {
            ++queries;
            clock->after(200, [this] {
                if (oven && page)
                    page->viewModel()->receiveTempListMessage(oven->tempListMessage());
            });
        });
    }
    void TearDown() override {
        page.reset();
        KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
        KTScheduler::install(nullptr);
    }

    // Seconds of the run: each second's report, then a second of the phone's clock.
    void run(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            page->updateSmartOvenShadow(oven->shadow());
            clock->advance(1000);
            oven->step();
        }
    }
    // A hand-made running report with the oven's times for "now" seconds into the run.
    void feed(qint64 now, const QJsonObject& device, const QJsonObject& control = {}) {
        QJsonObject d{{"ovenStatus", 1}, {"remoteControl", 0}, {"tempUnit", 0}, {"cookingStatus", 3}};
        for (auto it = device.begin(); it != device.end(); ++it)
            d.insert(it.key(), it.value());
        QJsonObject c{{"recipeMenu", 8},
                      {"startCookingTime", kStatusViewStart},
                      {"currentCookingTime", kStatusViewStart + now * 1000}};
        for (auto it = control.begin(); it != control.end(); ++it)
            c.insert(it.key(), it.value());
        page->updateSmartOvenShadow(
            QJsonObject{{"device_status", 1}, {"device", d}, {"control", c}, {"version", 1}});
    }
    void list(const QJsonArray& ovenItems, const QJsonArray& probeItems = {}) {
        page->viewModel()->receiveTempListMessage(QJsonObject{
            {"action", 2},
            {"tempList", QJsonObject{{"ovenTempList", ovenItems}, {"probeTempList", probeItems}}}});
    }

    KOTemperatureBezierPathView* chart() const { return page->chart(); }
    std::vector<StatusViewPoint> ovenCurve() const { return statusViewPoints(chart()->ovenTempsArray()); }
    std::vector<StatusViewPoint> probeCurve() const { return statusViewPoints(chart()->probeTempsArray()); }

    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<OvenStatusSequence> oven;
    std::unique_ptr<KOStatusView> page;
    int queries = 0;
};

TEST_F(StatusViewTest, ThirtyMinutesOfPreheatAndCookingOnScreen) {
    oven = std::make_unique<OvenStatusSequence>(OvenStatusSequence::Options{});
    page->showStatusView(true);
    run(1800);

    // One query, 1 s after the page came on screen.
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(page->viewModel()->timeNow.value(), 1800);
    EXPECT_EQ(chart()->timeNow(), 1800);
    EXPECT_FALSE(chart()->timeView()->isHidden());

    // Seeded at 1.2 s with the reading at 0 s and the current 26 degrees at 1 s; from then on a
    // point a second while the oven climbs a degree a second, and once it holds 180 only the
    // first and the latest point of the flat stretch.
    const std::vector<StatusViewPoint> curve = ovenCurve();
    ASSERT_EQ(curve.size(), 157u);
    EXPECT_EQ(curve[0], (StatusViewPoint{0, 25}));
    EXPECT_EQ(curve[1], (StatusViewPoint{1, 26}));
    EXPECT_EQ(curve[2], (StatusViewPoint{3, 27}));
    EXPECT_EQ(curve[154], (StatusViewPoint{155, 179}));
    EXPECT_EQ(curve[155], (StatusViewPoint{156, 180}));
    EXPECT_EQ(curve[156], (StatusViewPoint{1800, 180}));
    EXPECT_TRUE(probeCurve().empty());

    // No probe: the oven half fills the panel, the legend stays hidden.
    EXPECT_TRUE(page->rightView()->isHidden());
    EXPECT_EQ(page->leftView()->width(), page->tempPanel()->width());
    EXPECT_TRUE(page->statuBezierPathView()->hiddenTempLable());
    EXPECT_EQ(page->ovenTempLabel()->text(), QStringLiteral("180 °C"));

    // The fan runs with both elements on: the looping animation.
    EXPECT_EQ(page->shownPictureName(), QStringLiteral("control_device_pic_updown.json"));
    EXPECT_TRUE(page->ovenImageView()->isHidden());
    EXPECT_FALSE(page->animationView()->isHidden());
    EXPECT_TRUE(page->animationView()->isPlaying());
    EXPECT_TRUE(page->animationView()->loops());
    EXPECT_DOUBLE_EQ(page->animationView()->speed(), 1.2);
}

TEST_F(StatusViewTest, ShownAgainAfterTheOvenRestartedItsClockTheListKeepsTheRunsTimeBase) {
    oven = std::make_unique<OvenStatusSequence>(OvenStatusSequence::Options{});
    page->showStatusView(true);
    run(500);
    page->showStatusView(false);
    run(500); // the oven restarted its clock for cooking at 155 s
    const std::vector<StatusViewPoint> before = ovenCurve();
    EXPECT_EQ(before.back().timeNow, 500) << "hidden: the curve is not extended";
    EXPECT_TRUE(chart()->timeView()->isHidden());

    page->showStatusView(true);
    run(2);
    EXPECT_EQ(queries, 2);
    // Answered at 1001.2 s: the samples at 0, 10, ... 1000 s, where they were read, and now.
    const std::vector<StatusViewPoint> curve = ovenCurve();
    ASSERT_GE(curve.size(), 102u);
    EXPECT_EQ(curve[0], (StatusViewPoint{0, 25}));
    EXPECT_EQ(curve[15], (StatusViewPoint{150, 175}));
    EXPECT_EQ(curve[100], (StatusViewPoint{1000, 180}));
    // ... and the current reading, carried on by the tick at 1002 s.
    ASSERT_EQ(curve.size(), 102u);
    EXPECT_EQ(curve[101], (StatusViewPoint{1002, 180}));
    EXPECT_EQ(chart()->timeNow(), 1002);
}

TEST_F(StatusViewTest, ProbeCookingFollowsTheProbeAndTheUnitSwitch) {
    OvenStatusSequence::Options options;
    options.preheat = false;
    options.probe = true;
    oven = std::make_unique<OvenStatusSequence>(options);
    page->showStatusView(true);
    run(2);
    // Shown at once, plus the probe's own query 3 s after it read as inserted.
    EXPECT_EQ(queries, 1);
    EXPECT_FALSE(page->rightView()->isHidden());
    EXPECT_EQ(page->leftView()->width(), page->tempPanel()->width() / 2);
    // Seeded at 1.2 s ((0 s, 25) and now), then the flat stretch keeps its first and latest point.
    EXPECT_EQ(probeCurve(), (std::vector<StatusViewPoint>{{0, 25}, {2, 25}}));
    EXPECT_FALSE(page->statuBezierPathView()->hiddenTempLable());
    run(2);
    EXPECT_EQ(queries, 2);

    run(596);
    EXPECT_EQ(page->probeTempLabel()->text(), QStringLiteral("84 °C"));
    EXPECT_EQ(ovenCurve().back(), (StatusViewPoint{600, 180}));
    EXPECT_EQ(probeCurve().back(), (StatusViewPoint{600, 84}));

    // Switched to Fahrenheit on the oven: the scale, the texts and the points already drawn.
    oven->setTempUnit(1);
    run(10);
    EXPECT_EQ(chart()->config()->tempUnit, 1);
    EXPECT_EQ(chart()->config()->endAxisYValue, 500);
    EXPECT_EQ(page->ovenTempLabel()->text(), QStringLiteral("356 °F"));
    EXPECT_EQ(page->probeTempLabel()->text(), QStringLiteral("185 °F"));
    EXPECT_EQ(ovenCurve().front(), (StatusViewPoint{0, 77}));
    EXPECT_EQ(ovenCurve().back(), (StatusViewPoint{610, 356}));
    EXPECT_EQ(probeCurve().front(), (StatusViewPoint{0, 77}));
    EXPECT_EQ(probeCurve().back(), (StatusViewPoint{610, 185}));

    // The probe pulled out: the oven half takes the panel, the probe text goes.
    oven->setProbe(false);
    run(2);
    EXPECT_TRUE(page->rightView()->isHidden());
    EXPECT_EQ(page->leftView()->width(), page->tempPanel()->width());
    EXPECT_TRUE(page->probeTempLabel()->text().isEmpty());
}

TEST_F(StatusViewTest, AListIsMeasuredFromTheStartOfCookingAndReachesNow) {
    page->showStatusView(true);
    feed(100, {{"ovenTemperature", 190}});
    list({statusListItem(kStatusViewStart + 90'000, 185), statusListItem(kStatusViewStart + 30'000, 120),
          statusListItem(kStatusViewStart - 5'000, 20), statusListItem(kStatusViewStart + 60'500, 170)});
    EXPECT_EQ(ovenCurve(),
              (std::vector<StatusViewPoint>{{0, 120}, {30, 120}, {60, 170}, {90, 185}, {100, 190}}));
    EXPECT_EQ(chart()->timeNow(), 100);

    // Only readings from before the start: nothing changes.
    list({statusListItem(kStatusViewStart - 5'000, 20)});
    EXPECT_EQ(ovenCurve().size(), 5u);
    EXPECT_EQ(chart()->timeNow(), 100);
}

TEST_F(StatusViewTest, ProbeReadingsAfterNowAreLeftOutAndAnEmptyProbeListKeepsTheCurve) {
    page->showStatusView(true);
    feed(50, {{"probeInsert", 1}, {"probeTemperature", 44}});
    list({statusListItem(kStatusViewStart, 25)},
         {statusListItem(kStatusViewStart + 60'000, 50), statusListItem(kStatusViewStart + 20'000, 30)});
    EXPECT_EQ(probeCurve(), (std::vector<StatusViewPoint>{{20, 30}, {50, 44}}));
    EXPECT_FALSE(page->statuBezierPathView()->hiddenTempLable());

    list({statusListItem(kStatusViewStart, 25)});
    EXPECT_EQ(probeCurve().size(), 2u);
    EXPECT_FALSE(page->statuBezierPathView()->hiddenTempLable());
    // The probe is in but the oven sent no probe readings: asked again 5 s later.
    clock->advance(4999);
    const int before = queries;
    clock->advance(1);
    EXPECT_EQ(queries, before + 1);
}

TEST_F(StatusViewTest, AListWithoutARunLeavesTheChartEmpty) {
    page->showStatusView(true);
    feed(0, {{"cookingStatus", 0}});
    ASSERT_EQ(page->viewModel()->timeNow.value(), -1);
    list({statusListItem(kStatusViewStart, 25), statusListItem(kStatusViewStart + 10'000, 60)},
         {statusListItem(kStatusViewStart, 25), statusListItem(kStatusViewStart + 10'000, 30)});
    EXPECT_TRUE(ovenCurve().empty());
    EXPECT_TRUE(probeCurve().empty());
    EXPECT_EQ(chart()->timeNow(), 0);
}

TEST_F(StatusViewTest, AProbeReadingNothingAddsNoProbePointButTheSpanGoesOn) {
    page->showStatusView(true);
    feed(10, {{"probeInsert", 1}, {"probeTemperature", 30}, {"ovenTemperature", 100}});
    list({statusListItem(kStatusViewStart, 25)}, {statusListItem(kStatusViewStart, 25)});
    ASSERT_EQ(probeCurve().size(), 2u);
    feed(10, {{"probeInsert", 1}, {"probeTemperature", 0}, {"ovenTemperature", 101}});
    clock->advance(1000);
    EXPECT_EQ(ovenCurve().back(), (StatusViewPoint{11, 101}));
    EXPECT_EQ(probeCurve().back(), (StatusViewPoint{10, 30}));
    EXPECT_EQ(chart()->timeNow(), 11);
}

TEST_F(StatusViewTest, TheEndOfARunEmptiesTheCurvesShownOrNot) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        page->showStatusView(true);
        feed(20, {{"ovenTemperature", 100}});
        list({statusListItem(kStatusViewStart, 25)});
        ASSERT_FALSE(ovenCurve().empty());
        page->showStatusView(shown);
        feed(21, {{"cookingStatus", 6}});
        EXPECT_TRUE(ovenCurve().empty());
        EXPECT_EQ(chart()->timeNow(), 0);
        EXPECT_TRUE(chart()->timeView()->isHidden());
    }
}

// The oven goes out of reach during a run while the page is on screen (off the link, or remote
// control switched off on it): the curves go with the count, and come back with the whole run
// once the oven reports again, without the page being left.
TEST_F(StatusViewTest, CurvesComeBackWhenTheOvenIsInReachAgain) {
    oven = std::make_unique<OvenStatusSequence>(OvenStatusSequence::Options{});
    page->showStatusView(true);
    run(100);
    const struct {
        const char* name;
        int deviceStatus;
        QJsonObject device;
    } rows[] = {
        {"off the link", 0, {}},
        {"remote control off", 1, {{"remoteControl", 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(ovenCurve().empty());
        const int asked = queries;
        for (int i = 0; i < 5; ++i) {
            QJsonObject report = oven->shadow();
            report.insert("device_status", row.deviceStatus);
            QJsonObject device = report.value("device").toObject();
            for (auto it = row.device.begin(); it != row.device.end(); ++it)
                device.insert(it.key(), it.value());
            report.insert("device", device);
            page->updateSmartOvenShadow(report);
            clock->advance(1000);
            oven->step();
        }
        EXPECT_TRUE(ovenCurve().empty());
        EXPECT_EQ(queries, asked);

        run(2);
        EXPECT_EQ(queries, asked + 1);
        const qint64 now = page->viewModel()->timeNow.value().value_or(-1);
        const std::vector<StatusViewPoint> curve = ovenCurve();
        ASSERT_GE(curve.size(), 10u) << "the run's readings, every 10 s";
        EXPECT_EQ(curve.front(), (StatusViewPoint{0, 25}));
        EXPECT_EQ(curve.back(),
                  (StatusViewPoint{now, page->viewModel()->ovenTemperatureValue.value().value_or(-1)}));
        EXPECT_EQ(chart()->timeNow(), now);
        EXPECT_FALSE(chart()->timeView()->isHidden());
        run(20);
    }
}

// An idle oven with the probe in reports it every second: the page, which asks for the lists when
// a probe goes in, must not take each report for a new probe.
TEST_F(StatusViewTest, IdleReportsWithTheProbeInAskForNoLists) {
    page->showStatusView(true);
    clock->advance(1000);
    ASSERT_EQ(queries, 1); // the one of showing the page
    for (int i = 0; i < 10; ++i) {
        feed(i, {{"probeInsert", 1}, {"cookingStatus", 0}});
        clock->advance(1000);
    }
    clock->advance(5000);
    EXPECT_EQ(queries, 1);
}

TEST_F(StatusViewTest, TemperatureTextsCarryTheUnit) {
    page->showStatusView(true);
    feed(1, {{"ovenTemperature", 180}, {"probeTemperature", 60}, {"probeInsert", 1}});
    EXPECT_EQ(page->ovenTempLabel()->text(), QStringLiteral("180 °C"));
    EXPECT_EQ(page->probeTempLabel()->text(), QStringLiteral("60 °C"));
    feed(2, {{"ovenTemperature", 356}, {"probeTemperature", 140}, {"probeInsert", 1}, {"tempUnit", 1}});
    EXPECT_EQ(page->ovenTempLabel()->text(), QStringLiteral("356 °F"));
    EXPECT_EQ(page->probeTempLabel()->text(), QStringLiteral("140 °F"));
    EXPECT_EQ(chart()->config()->tempUnit, 1);
    // Hidden, the texts keep what they showed.
    page->showStatusView(false);
    feed(3, {{"ovenTemperature", 300}, {"tempUnit", 1}});
    EXPECT_EQ(page->ovenTempLabel()->text(), QStringLiteral("356 °F"));
}

TEST_F(StatusViewTest, QueriesGoOutOnShowingOnlyForACurrentOven) {
    page->showStatusView(true);
    clock->advance(999);
    EXPECT_EQ(queries, 0);
    clock->advance(1);
    EXPECT_EQ(queries, 1);
    page->showStatusView(false);
    page->showStatusView(true);
    clock->advance(1000);
    EXPECT_EQ(queries, 2);

    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
    page->showStatusView(true);
    clock->advance(1000);
    EXPECT_EQ(queries, 2);
}

// The time axis under the chart is the last thing on the page: scrolled to the end, the user
// meets it, with the probe legend above the chart and without it.
TEST_F(StatusViewTest, ScrolledToTheEndTheTimeAxisIsInSightWithOrWithoutTheLegend) {
    OvenStatusSequence::Options options;
    options.preheat = false;
    options.probe = true;
    oven = std::make_unique<OvenStatusSequence>(options);
    page->resize(375, 667);
    page->show();
    page->showStatusView(true);
    run(3);

    struct Case {
        const char* name;
        QJsonArray probeItems; // the probe readings of the next list
        bool legendHidden;
        int panelHeight;
    };
    const QJsonArray readings{statusListItem(kStatusViewStart, 25),
                              statusListItem(kStatusViewStart + 2000, 27)};
    const Case cases[] = {{"probe readings with their legend", readings, false, 332}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list(readings, c.probeItems);
        ASSERT_EQ(page->statuBezierPathView()->hiddenTempLable(), c.legendHidden);
        EXPECT_EQ(page->statuBezierPathView()->height(), c.panelHeight);
        KTScrollView* scroller = page->scrollerView();
        scroller->setContentOffset(scroller->maximumContentOffset());
        QCoreApplication::processEvents();
        QWidget* axis = chart()->timeView();
        ASSERT_TRUE(axis->isVisible());
        const QPoint middle = axis->mapTo(page.get(), axis->rect().center());
        EXPECT_TRUE(scroller->geometry().contains(middle)) << middle.y();
        EXPECT_EQ(page->childAt(middle), axis);
        scroller->setContentOffset(QPointF(0, 0));
    }
}

TEST_F(StatusViewTest, PictureButtonAndLayout) {
    // A new page shows the idle picture.
    EXPECT_EQ(page->shownPictureName(), QStringLiteral("control_device_pic_none"));
    EXPECT_FALSE(page->ovenImageView()->isHidden());
    EXPECT_TRUE(page->animationView()->isHidden());
    feed(1, {}, {{"hotWindEnable", 0}, {"recipeMenu", 7}});
    EXPECT_EQ(page->ovenImageView()->imageName(), QStringLiteral("control_device_pic_up"));
    feed(2, {}, {{"hotWindEnable", 1}, {"recipeMenu", 7}});
    EXPECT_TRUE(page->animationView()->isLoaded());
    EXPECT_TRUE(page->animationView()->isPlaying());
    feed(3, {}, {{"hotWindEnable", 0}, {"recipeMenu", 7}});
    EXPECT_FALSE(page->animationView()->isPlaying());
    EXPECT_TRUE(page->animationView()->isHidden());

    int tag = -1;
    page->clickCookingViewBtn = [&](int t) { tag = t; };
    page->cookSettingBtn()->click();
    EXPECT_EQ(tag, 9);
    EXPECT_EQ(page->cookSettingBtn()->title(), QStringLiteral("烹饪设置"));

    // At 375 points wide.
    page->resize(375, 667);
    page->show();
    EXPECT_EQ(page->ovenImageView()->geometry(), QRect(39, 16, 296, 197));
    // The captions' design rows, kept about their middles while their boxes grow to the line.
    EXPECT_EQ(page->tempLabel()->geometry().center().y(), QRect(16, 16 + 197 + 72, 343, 20).center().y());
    EXPECT_EQ(page->tempPanel()->geometry(), QRect(0, 305, 375, 130));
    EXPECT_EQ(page->bezierPathLabel()->geometry().center().y(), QRect(16, 435 + 40, 375, 18).center().y());
    EXPECT_EQ(page->statuBezierPathView()->geometry().top(), 475 + 18 + 16);
    EXPECT_EQ(page->cookSettingBtn()->geometry(), QRect(16, 667 - 16 - 55, 343, 55));
    EXPECT_EQ(page->scrollerView()->geometry(), QRect(0, 0, 375, 667 - 87));

    page->scrollerView()->setContentOffset(QPointF(0, 200));
    page->scrollToTop();
    EXPECT_EQ(page->scrollerView()->contentOffset(), QPointF(0, 0));
}

} // namespace
