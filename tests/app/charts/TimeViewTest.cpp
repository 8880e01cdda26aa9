/*
 * Checks how a time axis turns elapsed seconds into a few moving labels. An update maps the time
 * to a bucket, whose key selects the label texts and the distance used for shifting them towards
 * the left. The tests compare two positions per label: labelLeft, where the layout puts it, and
 * labelShownLeft, where it currently appears, which lags behind during a glide. Glides and delayed
 * showing run on a manually advanced clock, so a test must advance it before it can expect their
 * results.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "KTManualScheduler.h"
#include "charts/KOTimeView.h"

namespace {

// The status page's axis: 42 in from the left, 48 from the right, so L = 375 - 90 = 285.
class TimeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the axis is built, so the axis never lives under another scheduler
        // while a test runs.
        clock = KTManualScheduler::installNew();
        KOTimeViewConfig config;
        config.leftOffset = 42;
        config.rightOffset = 48;
        axis = std::make_unique<KOTimeView>(config);
        axis->resize(285, 40);
        L = axis->axisLength();
    }
    void TearDown() override { KTScheduler::install(nullptr); }
    // Counts from 0, so label(0) is the leftmost label in use; the tests stay within 0 to 4.
    QLabel* label(int i) { return axis->labelsInViewArray()[size_t(i)]; }
    // Declared ahead of axis, so it is destroyed after it and outlives the uninstall in TearDown.
    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KOTimeView> axis;
    double L = 0;
};

TEST(TimeViewTables, KeysAtTheBucketEdges) {
    // A key is the bucket's first second given in minutes, and buckets may span several minutes:
    // 479 s is 7:59 but still belongs to "6", while 480 s opens "8".
    const std::pair<qint64, const char*> cases[] = {
        {59, "0"}, {60, "1"}, {479, "6"},      {480, "8"},   {3599, "50"},  {3600, "60"},
        {-5, "0"}, {0, "0"},  {86399, "1200"}, {7199, "60"}, {7200, "120"}, {36000, "600"},
    };
    for (const auto& [t, key] : cases)
        EXPECT_EQ(KOTimeView::keyFromeTimeNow(t), QString::fromLatin1(key)) << t;
    // A null string, not merely an empty one, marks a time that has no bucket.
    EXPECT_TRUE(KOTimeView::keyFromeTimeNow(86400).isNull());
    EXPECT_EQ(KOTimeView::keysArray().size(), 25);
    EXPECT_EQ(
        KOTimeView::timeDict().value(QStringLiteral("60")),
        QStringList({QStringLiteral("00:20:00"), QStringLiteral("00:40:00"), QStringLiteral("1:00:00")}));
    EXPECT_EQ(KOTimeView::distanceFormKey().value(QStringLiteral("600")), 18000);
}

TEST_F(TimeViewTest, CreationParksHiddenLabelsBeyondTheEnd) {
    EXPECT_DOUBLE_EQ(L, 285);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(label(i)->isHidden());
        EXPECT_DOUBLE_EQ(axis->labelLeft(i), L);
    }
}

TEST_F(TimeViewTest, PlacementAtTheEdgesOfBuckets) {
    struct PlaceCase {
        qint64 t;
        std::vector<double> lefts; // fractions of L, visible labels only
        QStringList texts;
    };
    // Label i of n sits at i/n of a group that shrinks as its bucket ages. At 1499 s, 299 s into
    // the bucket that opened at 1200, the factor is 1 - 299/1500 = 0.800667, so the fourth label
    // is there and the first at a quarter of it, 0.200167.
    const PlaceCase cases[] = {
        {60, {1.0}, {"1:00"}},
        {90, {0.75}, {"1:00"}},
        {119, {1 - 59.0 / 120}, {"1:00"}},
        {120, {0.5, 1.0}, {"1:00", "2:00"}},
        {1499, {0.200167, 0.400333, 0.6005, 0.800667}, {"5:00", "10:00", "15:00", "20:00"}},
        {3600, {1 / 3.0, 2 / 3.0, 1.0}, {"00:20:00", "00:40:00", "1:00:00"}},
        {7199, {0.083403, 0.166806, 0.250208}, {"00:20:00", "00:40:00", "1:00:00"}},
        {86399, {0.210003, 0.420006, 0.630008, 0.840011}, {"5:00:00", "10:00:00", "15:00:00", "20:00:00"}},
        // Without animation no regroup happens: an ordinary placement.
        {360, {1 / 3.0, 2 / 3.0, 1.0}, {"2:00", "4:00", "6:00"}},
    };
    // One axis serves all rows in order, so a row also proves that labels left by the previous one
    // are cleared: 360 needs three where 86399 showed four.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        axis->updateTimeNow(c.t, false);
        for (int i = 0; i < 5; ++i) {
            if (size_t(i) < c.lefts.size()) {
                EXPECT_FALSE(label(i)->isHidden()) << i;
                EXPECT_EQ(label(i)->text(), c.texts[i]);
                EXPECT_NEAR(axis->labelLeft(i) / L, c.lefts[size_t(i)], 1e-5) << i;
                EXPECT_DOUBLE_EQ(axis->labelShownLeft(i), axis->labelLeft(i)); // laid out at once
            } else {
                EXPECT_TRUE(label(i)->isHidden()) << i;
                EXPECT_TRUE(label(i)->text().isEmpty());
                EXPECT_DOUBLE_EQ(axis->labelLeft(i), L);
            }
        }
    }
}

TEST_F(TimeViewTest, TimeZeroWithAndWithoutAnimation) {
    axis->updateTimeNow(120, false);
    axis->updateTimeNow(0, true);
    // An animated zero only sends the positions back to the end.
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(axis->labelLeft(i), L);
    EXPECT_EQ(label(1)->text(), QStringLiteral("2:00")); // texts and visibility untouched
    EXPECT_FALSE(label(1)->isHidden());

    // Without animation, zero is placed like any other time: bucket "0" has one visible label, and
    // its text is empty.
    axis->updateTimeNow(0, false);
    EXPECT_FALSE(label(0)->isHidden());
    EXPECT_TRUE(label(0)->text().isEmpty());
    EXPECT_DOUBLE_EQ(axis->labelLeft(0), L);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(label(i)->isHidden());

    // The shift is negative before zero: 285 + 285 / 120 * 30 = 356.25.
    axis->updateTimeNow(-30, false); // bucket "0": label 1 beyond the end by the shift
    EXPECT_DOUBLE_EQ(axis->labelLeft(0), L + L / 120.0 * 30);
}

TEST_F(TimeViewTest, RegroupHidesThenShowsTheNewSet) {
    axis->updateTimeNow(300, false);
    axis->updateTimeNow(359, true);
    // Reaching exactly 360 with animation regroups: labels vanish and jump to their new places
    // instead of gliding there.
    axis->updateTimeNow(360, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(label(i)->isHidden()) << i;
    EXPECT_NEAR(axis->labelShownLeft(0), L / 3, 1e-9);
    EXPECT_NEAR(axis->labelShownLeft(1), 2 * L / 3, 1e-9);
    EXPECT_NEAR(axis->labelShownLeft(2), L, 1e-9);
    EXPECT_FALSE(axis->isLayoutAnimating());
    // The new set appears only once the delay has run out on the clock.
    clock->advance(100);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(label(i)->isHidden()) << i;
    EXPECT_EQ(label(2)->text(), QStringLiteral("6:00"));
    EXPECT_TRUE(label(3)->isHidden());
    EXPECT_EQ(label(3)->text(), QStringLiteral("4:00")); // emptied only by the next update
    axis->updateTimeNow(361, true);
    EXPECT_TRUE(label(3)->text().isEmpty());
    EXPECT_TRUE(axis->isLayoutAnimating());
    clock->advance(1016); // one frame past the second
    EXPECT_DOUBLE_EQ(axis->labelShownLeft(0), axis->labelLeft(0));
}

TEST_F(TimeViewTest, SteppingOverARegroupSecondGlides) {
    axis->updateTimeNow(359, false);
    // Still the old group's position; the glide has to start from here.
    const double before = axis->labelShownLeft(0);
    // 360 itself is never passed in, so no regroup happens: the text changes at once while the
    // position catches up over one second.
    axis->updateTimeNow(361, true);
    EXPECT_EQ(label(0)->text(), QStringLiteral("2:00"));
    EXPECT_FALSE(label(0)->isHidden());
    EXPECT_DOUBLE_EQ(axis->labelShownLeft(0), before);
    clock->advance(500); // linear: halfway
    EXPECT_NEAR(axis->labelShownLeft(0), before + (axis->labelLeft(0) - before) / 2, 1.0);
    clock->advance(516);
    EXPECT_DOUBLE_EQ(axis->labelShownLeft(0), axis->labelLeft(0));
}

TEST_F(TimeViewTest, NoBucketFromADayOn) {
    axis->updateTimeNow(86399, false);
    const double left = axis->labelLeft(0);
    // Neither the plain nor the animated update finds a bucket, so the last valid layout stays.
    axis->updateTimeNow(86400, false);
    axis->updateTimeNow(90000, true);
    clock->advance(1000);
    EXPECT_DOUBLE_EQ(axis->labelLeft(0), left);
    EXPECT_EQ(label(0)->text(), QStringLiteral("5:00:00"));
}

} // namespace
