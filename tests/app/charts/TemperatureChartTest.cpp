#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cstdlib>

#include "KTManualScheduler.h"
#include "charts/KOCurveMarkerView.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "charts/KOTimeView.h"

namespace {

QVariantMap reading(QVariant temp, QVariant timeNow = {}, QVariant timestamp = {}) {
    QVariantMap m;
    if (temp.isValid())
        m.insert(QStringLiteral("temp"), temp);
    if (timeNow.isValid())
        m.insert(QStringLiteral("timeNow"), timeNow);
    if (timestamp.isValid())
        m.insert(QStringLiteral("timestamp"), timestamp);
    return m;
}

// The status page's settings on a 375 x 305 chart: plot from x = 42 to XR = 327 (285 wide),
// base line y0 = 265, grid 0-250 in 50s.
std::shared_ptr<KOBezierPathConfig> statusConfig() {
    return KOBezierPathConfig::statusPageConfig(0);
}

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        config = statusConfig();
        chart = std::make_unique<KOTemperatureBezierPathView>(config);
        chart->resize(375, 305);
    }
    void TearDown() override {
        chart.reset();
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
    std::shared_ptr<KOBezierPathConfig> config;
    std::unique_ptr<KOTemperatureBezierPathView> chart;
};

TEST(ChartScale, GridLineCount) {
    struct ScaleCase {
        double start, end, step;
        int lines;
    };
    const ScaleCase cases[] = {
        {0, 250, 50, 6},  {0, 500, 100, 6}, {0, 260, 50, 7},  {0, 250.9, 50.7, 6},
        {0, 0, 50, 0},    {0, 250, 0, 0},   {0, 250, 0.5, 0}, // a step below one degree draws no grid
        {0, 250, -50, 0},
    };
    for (const auto& c : cases) {
        auto config = std::make_shared<KOBezierPathConfig>();
        config->startAxisYValue = c.start;
        config->endAxisYValue = c.end;
        config->axisYStepValue = c.step;
        KOTemperatureBezierPathView chart(config);
        EXPECT_EQ(chart.axisYLineCount(), c.lines) << c.end << " / " << c.step;
    }
}

TEST(ChartScale, OwnersPresetsFollowTheUnit) {
    const auto celsius = KOBezierPathConfig::statusPageConfig(0);
    const auto fahrenheit = KOBezierPathConfig::statusPageConfig(1);
    EXPECT_EQ(celsius->endAxisYValue, 250);
    EXPECT_EQ(celsius->axisYStepValue, 50);
    EXPECT_EQ(fahrenheit->endAxisYValue, 500);
    EXPECT_EQ(fahrenheit->axisYStepValue, 100);
    EXPECT_EQ(fahrenheit->tempUnit, 1);
    const auto record = KOBezierPathConfig::recordDetailConfig(true);
    EXPECT_EQ(record->endAxisYValue, 500);
    EXPECT_EQ(record->tempUnit, 0); // the record page never sets it
    EXPECT_EQ(record->checkRightAxisX, 31);
    EXPECT_EQ(record->gradientColor, QColor(Qt::white));
}

TEST_F(ChartTest, GridLabelsAndEndLine) {
    chart->redrawNow();
    const auto& d = chart->drawn();
    ASSERT_EQ(d.gridLines.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(d.gridLines[i].y1(), 265 - 45 * i);
        EXPECT_DOUBLE_EQ(d.gridLines[i].x1(), 16);
        EXPECT_DOUBLE_EQ(d.gridLines[i].x2(), 375 - 16 - 16);
    }
    QStringList labels;
    for (const auto& l : d.degreeLabels)
        labels << l.second;
    EXPECT_EQ(labels, QStringList({"50°", "100°", "150°", "200°", "250°"}));
    EXPECT_DOUBLE_EQ(d.degreeLabels[0].first.top(), 265 - 45 + 8);
    EXPECT_EQ(d.endLine, QLineF(327, 265, 327, 32));

    const int requests = chart->redrawRequests();
    chart->updateTempUnit(1);
    EXPECT_EQ(chart->redrawRequests(), requests + 1);
    chart->redrawNow();
    labels.clear();
    for (const auto& l : chart->drawn().degreeLabels)
        labels << l.second;
    EXPECT_EQ(labels, QStringList({"100°", "200°", "300°", "400°", "500°"}));
    chart->updateTempUnit(1);
    EXPECT_EQ(chart->redrawRequests(), requests + 1); // the same unit again: nothing at all
    chart->updateTempUnit(0);
    EXPECT_DOUBLE_EQ(config->endAxisYValue, 250);
    EXPECT_DOUBLE_EQ(config->axisYStepValue, 50);
}

TEST_F(ChartTest, PointMappingAndClamps) {
    chart->updateTimeNow(120, false);
    struct MapCase {
        const char* name;
        QVariantMap item;
        QPointF expected;
    };
    const double sx = 285.0 / 120, k = 225.0 / 250;
    const MapCase cases[] = {
        {"timeNow", reading(180, 60), {42 + 60 * sx, 265 - 180 * k}},
        {"decimal text is cut", reading(QStringLiteral("180.7"), 30), {42 + 30 * sx, 265 - 180 * k}},
        {"beyond now sits on the right edge", reading(100, 500), {327, 265 - 100 * k}},
        {"above the top line", reading(260, 0), {42, 265 - 260 * k}},
        {"no temp is on the base line", reading({}, 60), {42 + 60 * sx, 265}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = chart->pointFromDataArray({reading(0, 0), c.item}, true);
        ASSERT_EQ(points.size(), 2);
        EXPECT_NEAR(points[1].x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(points[1].y(), c.expected.y(), 1e-9);
    }
    EXPECT_LT(chart->pointFromDataArray({reading(260, 0)}, true)[0].y(), 40);

    // Timestamps count from the first oven reading; a reading with no time at all is held at the
    // plot's left edge instead of landing far outside it.
    const qint64 start = 1767225600000LL;
    chart->setOvenTempsArray({reading(20, {}, start), reading(40, {}, start + 60000)});
    chart->redrawNow();
    const auto probe = chart->pointFromDataArray({reading(30, {}, start + 30000), reading(30)}, true);
    EXPECT_NEAR(probe[0].x(), 42 + 30 * sx, 1e-9);
    EXPECT_DOUBLE_EQ(probe[1].x(), 42);
    // A record closed by a timeNow reading after timestamps: placed by its timeNow.
    const auto record = chart->pointFromDataArray({reading(20, {}, start), reading(25, 90)}, false);
    EXPECT_NEAR(record[1].x(), 42 + 90 * sx, 1e-9);
}

TEST_F(ChartTest, LoneOvenReadingIsAFlatLineToNow) {
    chart->show();
    chart->setOvenTempsArray({reading(180, 60)});
    chart->updateTimeNow(120, true);
    chart->redrawNow();
    const auto& d = chart->drawn();
    EXPECT_TRUE(d.ovenLineVisible);
    const double y = 265 - 180 * 0.9;
    EXPECT_NEAR(d.ovenLine.boundingRect().top(), y, 1e-6);
    EXPECT_NEAR(d.ovenLine.boundingRect().bottom(), y, 1e-6);
    EXPECT_NEAR(d.ovenLine.boundingRect().right(), 327, 1e-6);
    EXPECT_EQ(chart->ovenMarkerView()->geometry(), QRect(327 - 15, int(y) - 15, 30, 30));
    EXPECT_TRUE(chart->ovenMarkerView()->isVisible());
    EXPECT_TRUE(chart->ovenMarkerView()->isAnimationPlaying());
    EXPECT_EQ(chart->ovenCurrTempLabel()->text(), QStringLiteral("180°"));
    // Too wide for the 35 pt beyond the end line, the reading is written on its inner side.
    EXPECT_EQ(chart->ovenCurrTempLabel()->geometry().right() + 1, 375 - 16 - 32 - 13);
    EXPECT_FALSE(d.probeLineVisible);
}

TEST_F(ChartTest, ProbeNeedsTwoReadingsAndOvenReadings) {
    chart->show();
    chart->setOvenTempsArray({reading(100, 10), reading(150, 60)});
    chart->setProbeTempsArray({reading(30, 10)});
    chart->updateTimeNow(60, true);
    chart->redrawNow();
    EXPECT_TRUE(chart->drawn().ovenLineVisible);
    EXPECT_FALSE(chart->drawn().probeLineVisible);
    EXPECT_FALSE(chart->probeMarkerView()->isVisible());
    EXPECT_FALSE(chart->probeCurrTempLabel()->isVisible());

    chart->setProbeTempsArray({reading(30, 10), reading(QStringLiteral("45.5"), 60)});
    chart->redrawNow();
    EXPECT_TRUE(chart->drawn().probeLineVisible);
    EXPECT_TRUE(chart->drawn().probeFillVisible);
    EXPECT_EQ(chart->probeCurrTempLabel()->text(), QStringLiteral("45.5°"));
    EXPECT_EQ(chart->probeMarkerView()->x(), chart->ovenMarkerView()->x());

    // Shrinking to one reading takes the whole probe curve away, its fill included.
    chart->setProbeTempsArray({reading(50, 60)});
    chart->redrawNow();
    EXPECT_FALSE(chart->drawn().probeLineVisible);
    EXPECT_FALSE(chart->drawn().probeFillVisible);
    EXPECT_TRUE(chart->drawn().ovenFillVisible);

    chart->setOvenTempsArray({});
    chart->setProbeTempsArray({reading(30, 10), reading(45, 60)});
    chart->redrawNow();
    EXPECT_FALSE(chart->drawn().ovenLineVisible);
    EXPECT_FALSE(chart->drawn().probeLineVisible);
    EXPECT_EQ(chart->drawn().gridLines.size(), 6);
    EXPECT_FALSE(chart->ovenMarkerView()->isVisible());
}

TEST_F(ChartTest, TimeZeroEmptiesTheListsAndStopHidesTheAxis) {
    chart->show();
    chart->setOvenTempsArray({reading(100, 10), reading(150, 60)});
    chart->updateTimeNow(60, true);
    chart->updateTimeNow(0, false);
    EXPECT_TRUE(chart->ovenTempsArray().isEmpty());
    chart->redrawNow();
    EXPECT_FALSE(chart->drawn().ovenLineVisible);
    EXPECT_EQ(chart->drawn().gridLines.size(), 6);
    chart->stopAnimation();
    EXPECT_TRUE(chart->timeView()->isHidden());
    chart->updateTimeNow(5, true);
    EXPECT_FALSE(chart->timeView()->isHidden());
}

TEST_F(ChartTest, RecordModeStandsStillWithoutTexts) {
    chart->show();
    chart->setRecordData(true);
    EXPECT_EQ(chart->ovenCurrTempLabel(), nullptr);
    EXPECT_EQ(chart->probeCurrTempLabel(), nullptr);
    chart->setOvenTempsArray({reading(100, 10), reading(150, 60)});
    chart->setProbeTempsArray({reading(30, 10), reading(45, 60)});
    chart->updateTimeNow(60, false);
    chart->redrawNow();
    EXPECT_TRUE(chart->ovenMarkerView()->isVisible());
    EXPECT_FALSE(chart->ovenMarkerView()->isAnimationPlaying());
    EXPECT_TRUE(chart->probeMarkerView()->isVisible());
    EXPECT_FALSE(chart->probeMarkerView()->isAnimationPlaying());
}

TEST_F(ChartTest, BrokenStepDrawsNothingAndDoesNotCrash) {
    config->axisYStepValue = 0.4;
    chart->show();
    chart->setOvenTempsArray({reading(100, 10), reading(150, 60)});
    chart->updateTimeNow(60, true);
    chart->redrawNow();
    EXPECT_TRUE(chart->drawn().gridLines.isEmpty());
    EXPECT_FALSE(chart->ovenMarkerView()->isVisible());
    EXPECT_FALSE(chart->grab().isNull());
}

TEST(ChartCurve, CatmullRomSamples) {
    const auto none = KOTemperatureBezierPathView::smoothedPathWithPoints({}, 20, 1000);
    EXPECT_EQ(none.elementCount(), 0);
    // The closing line to the last point adds nothing the path can hold (it is already there).
    const auto one = KOTemperatureBezierPathView::smoothedPathWithPoints({{5, 5}}, 20, 1000);
    EXPECT_EQ(one.elementCount(), 1);
    EXPECT_EQ(one.currentPosition(), QPointF(5, 5));
    const auto two = KOTemperatureBezierPathView::smoothedPathWithPoints({{0, 0}, {100, 100}}, 20, 1000);
    EXPECT_EQ(two.elementCount(), 1 + 19 + 1);
    // With the ends padded by themselves, the middle sample of a straight segment is its midpoint.
    EXPECT_NEAR(two.elementAt(10).x, 50, 1e-4);
    EXPECT_NEAR(two.elementAt(10).y, 50, 1e-4);
    const auto cut = KOTemperatureBezierPathView::smoothedPathWithPoints({{0, 0}, {100, 100}}, 20, 50);
    EXPECT_EQ(cut.elementCount(), 1 + 9 + 1); // samples at or past x = 50 are skipped
}

TEST_F(ChartTest, LongCookIsDrawnAsTheBandItsLineCovers) {
    chart->show();
    KOTemperaturePoints points;
    for (int i = 0; i < 36000; ++i) {
        // A slow rise that wobbles within every pixel, with a one-reading spike.
        const int temp = i == 20000 ? 240 : 20 + i / 200 + (i % 3 == 0 ? 4 : 0);
        points.push_back(reading(temp, i + 1));
    }
    chart->setOvenTempsArray(points);
    chart->updateTimeNow(36000, false);
    chart->redrawNow();
    const auto& d = chart->drawn();
    EXPECT_TRUE(d.ovenDense);
    EXPECT_LE(d.ovenPointsDrawn, 286); // one column a pixel
    const auto exact = chart->pointFromDataArray(points, false);
    // Every reading lies inside the band, the spike included, and the band is no wider than
    // the readings plus the line's width.
    // (Within the pixel: a column's span is drawn at the column's middle.)
    auto nearBand = [&](QPointF p) {
        return d.ovenLine.intersects(QRectF(p - QPointF(0.5, 0.5), QSizeF(1, 1)));
    };
    for (qsizetype i = 0; i < exact.size(); i += 97)
        EXPECT_TRUE(nearBand(exact[i])) << i;
    EXPECT_TRUE(nearBand(exact.front()));
    EXPECT_TRUE(nearBand(exact.back()));
    EXPECT_TRUE(nearBand(exact[20000]));
    EXPECT_NEAR(d.ovenLine.boundingRect().top(), exact[20000].y() - 1.25, 1e-9);
    EXPECT_LT(d.ovenFill.boundingRect().top(), exact[20000].y() + 1);
    const QPointF marker = QRectF(chart->ovenMarkerView()->geometry()).center();
    EXPECT_NEAR(marker.x(), exact.back().x(), 1.0);
    EXPECT_NEAR(marker.y(), exact.back().y(), 1.0);

    // Appending to the same list keeps the parsed prefix and draws the new end.
    points.push_back(reading(200, 36001));
    chart->setOvenTempsArray(points);
    chart->updateTimeNow(36001, true);
    chart->redrawNow();
    EXPECT_EQ(chart->ovenTempsArray().size(), 36001);
    EXPECT_EQ(chart->ovenCurrTempLabel()->text(), QStringLiteral("200°"));
    EXPECT_EQ(chart->ovenMarkerView()->y(), int(265 - 200 * 0.9) - 15);
    chart->appendOvenTemp(reading(210, 36002));
    chart->updateTimeNow(36002, true);
    chart->redrawNow();
    EXPECT_EQ(chart->ovenMarkerView()->y(), int(265 - 210 * 0.9) - 15);

    // A list that is not an extension is read afresh, and a short one is smoothed again.
    chart->setOvenTempsArray({reading(50, 10), reading(60, 20)});
    chart->updateTimeNow(20, false);
    chart->redrawNow();
    EXPECT_FALSE(chart->drawn().ovenDense);
    EXPECT_NEAR(chart->drawn().ovenLine.currentPosition().y(), 265 - 60 * 0.9, 1e-9);
}

// A repaint of a strip of the chart (the status page mostly shows only its top) paints there
// what a repaint of the whole chart does: curves that miss the strip are left out, those that
// reach into it are not.
TEST_F(ChartTest, AStripRepaintsAsTheWholeChartDoes) {
    chart->show();
    // The oven's curve held at 240 degrees (y = 265 - 240 * 0.9 = 49), the probe's rising.
    KOTemperaturePoints oven, probe;
    for (int t = 0; t <= 600; t += 30) {
        oven.push_back(reading(240, t));
        probe.push_back(reading(20 + t / 5, t));
    }
    chart->setOvenTempsArray(oven);
    chart->setProbeTempsArray(probe);
    chart->updateTimeNow(600, false);
    const auto paint = [this](const QRect& part) {
        QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        chart->render(&image, part.topLeft(), QRegion(part), QWidget::RenderFlags());
        return image.copy(part);
    };
    const QImage whole = paint(chart->rect());
    // The top strip, above the oven's curve; the edge of its curve; through it; the middle,
    // with both curves; the base line.
    for (const QRect strip : {QRect(0, 0, 375, 31), QRect(0, 47, 375, 2), QRect(0, 45, 375, 8),
                              QRect(0, 120, 375, 40), QRect(0, 250, 375, 20)}) {
        const QImage part = paint(strip);
        const QImage expected = whole.copy(strip);
        // Clipped, Qt's antialiasing may round a level apart; a curve left out is far more.
        int worst = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb a = part.pixel(x, y), b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 2) << strip.y();
    }
    // And the curves are there to be left out or not: the oven's reddens its row.
    int reddest = 0;
    for (int x = 42; x < 327; ++x)
        reddest = std::max(reddest, qRed(whole.pixel(x, 49)));
    EXPECT_GT(reddest, 50);
}

TEST(ChartJson, ServerListsBecomeReadings) {
    QJsonArray array;
    QJsonObject first, last;
    first.insert(QStringLiteral("temp"), 20);
    first.insert(QStringLiteral("timestamp"), 1767225600000.0);
    last.insert(QStringLiteral("temp"), QStringLiteral("35"));
    last.insert(QStringLiteral("timeNow"), 30);
    array.append(first);
    array.append(last);
    const auto points = KOTemperatureBezierPathView::pointsFromJson(array);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[1].value(QStringLiteral("temp")).toString(), QStringLiteral("35"));
}

} // namespace
