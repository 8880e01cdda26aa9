/*
 * Checks how a row of rolling digit columns lays out and animates a number, and how shadow layers
 * offset, copy and cache their drawing. The digit tests run on a manual clock, so a roll moves
 * only when a test advances time and its positions can be read exactly. The shadow tests need no
 * clock: they set values and read back offsets or pixels at once.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "KTManualScheduler.h"
#include "widgets/KOInnerShadowLayer.h"
#include "widgets/RQDynamicNumberView.h"
#include "widgets/TZShadowLayer.h"

namespace {

class RollingDigitsTest : public ::testing::Test {
protected:
    // Installed before the views exist, so that their rolls are timed by this clock; TearDown
    // takes it out again so that it does not carry over into the next test.
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }

    static QList<qint64> shown(const RQDynamicNumberView& v) {
        QList<qint64> out;
        for (RQSingleNunberView* c : v.numberViews())
            out << c->currentNumber();
        return out;
    }
    std::shared_ptr<KTManualScheduler> clock;
};

} // namespace

TEST_F(RollingDigitsTest, ColumnCountsAndDigitsForATableOfNumbers) {
    struct Case {
        int type;
        qint64 numberCount;
        qint64 number;
        QList<qint64> digits;
        int separators;
    };
    // Leading zeros fill the row up to the requested count: 42 with a count of 3 reads 0, 4, 2.
    // With a count of 0 a separator type brings its own width: 7 gets three columns with one
    // separator and five with two, while 123 with two separators keeps its three digits. The last
    // row shows that type 5 is laid out like two separators.
    const Case cases[] = {
        {NumberViewTypePlain, 0, 5, {5}, 0},
        {NumberViewTypePlain, 0, 0, {0}, 0},
        {NumberViewTypePlain, 3, 42, {0, 4, 2}, 0},
        {NumberViewTypePlain, 0, 1234567, {1, 2, 3, 4, 5, 6, 7}, 0},
        {NumberViewTypeOneSeparator, 4, 530, {0, 5, 3, 0}, 1},
        {NumberViewTypeOneSeparator, 0, 7, {0, 0, 7}, 1},
        {NumberViewTypeTwoSeparators, 0, 7, {0, 0, 0, 0, 7}, 2},
        {NumberViewTypeTwoSeparators, 0, 12345, {1, 2, 3, 4, 5}, 2},
        {NumberViewTypeTwoSeparators, 0, 123, {1, 2, 3}, 2},
        {5, 0, 12, {0, 0, 0, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        RQDynamicNumberView v;
        v.resize(250, 80);
        v.setNumberType(c.type);
        v.setNumberCount(c.numberCount);
        v.setNumberSpace(12);
        v.setSpaceValue(QStringLiteral(":"));
        v.updateNumbers(c.number, false, 0.25);
        EXPECT_EQ(shown(v), c.digits);
        // The count reads back as the columns really made: 0 was set for 1234567, and 7 comes
        // back.
        EXPECT_EQ(v.numberCount(), c.digits.size());
        EXPECT_EQ(v.spaceViews().size(), c.separators);
        EXPECT_EQ(v.currentNumber(), c.number);
        EXPECT_EQ(v.lastNumberView(), v.numberViews().last());
    }
}

TEST_F(RollingDigitsTest, PositionsFollowTypeAndAlignment) {
    RQDynamicNumberView v;
    v.resize(250, 80);
    v.setNumberType(NumberViewTypeTwoSeparators);
    v.setNumberSpace(12);
    v.setSpaceValue(QStringLiteral(":"));
    v.updateNumbers(12345, false, 0.25);
    const QSizeF cell = RQSingleNunberView::digitCell(v.numberFont());
    const double cw = cell.width(), ch = cell.height();
    // Five digits and two gaps of 12 make the row, which is centred in the 250 wide view. The gaps
    // follow the first and the third digit, as in 1:23:45, so the x of a digit grows by 12 for
    // each gap before it.
    const double rowWidth = 5 * cw + 2 * 12;
    const double x0 = (250 - rowWidth) / 2;
    const double xs[] = {x0, x0 + cw + 12, x0 + 2 * cw + 12, x0 + 3 * cw + 24, x0 + 4 * cw + 24};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(v.numberViews()[i]->frameF().x(), xs[i]) << i;
        EXPECT_DOUBLE_EQ(v.numberViews()[i]->frameF().y(), (80 - ch) / 2);
    }
    EXPECT_EQ(v.spaceFrame(0), QRectF(x0 + cw, (80 - ch) / 2, 12, ch));
    // This frame is 10 wide, yet the next digit still begins a full 12 after the gap starts, at x0
    // + 3 * cw + 24.
    EXPECT_EQ(v.spaceFrame(1), QRectF(x0 + 3 * cw + 12, (80 - ch) / 2, 10, ch));

    RQDynamicNumberView plain;
    plain.resize(200, 60);
    plain.setNumberAlignment(NumberAlignmentRight);
    plain.setNumberSpace(0);
    plain.updateNumbers(180, false, 0);
    EXPECT_DOUBLE_EQ(plain.lastNumberView()->frameF().right(), 200);
    plain.setNumberAlignment(7); // anything else: left
    plain.updateNumbers(181, false, 0);
    EXPECT_DOUBLE_EQ(plain.numberViews()[0]->frameF().x(), 0);

    RQDynamicNumberView never;
    EXPECT_EQ(never.lastNumberView(), nullptr);
    never.updateNumbers(-3, false, 0);
    EXPECT_TRUE(never.numberViews().isEmpty());
}

TEST_F(RollingDigitsTest, ColumnsGrowAndShrinkOnTheLeft) {
    RQDynamicNumberView v;
    v.resize(250, 80);
    v.updateNumbers(5, false, 0);
    EXPECT_EQ(v.numberCount(), 1);
    v.updateNumbers(42, false, 0);
    RQSingleNunberView* units = v.lastNumberView();
    // Fewer digits do not take columns away: 7 after 42 shows as 0 7, and the units column stays
    // the same object.
    v.updateNumbers(7, false, 0);
    EXPECT_EQ(shown(v), (QList<qint64>{0, 7}));
    EXPECT_EQ(v.lastNumberView(), units);

    v.setNumberCount(3);
    v.updateNumbers(1000, false, 0);
    RQSingleNunberView* thousands = v.numberViews()[0];
    // The number 1000 raised the count to 4, so it is set back to 3 to let the leading column go.
    // That column is afterwards compared by address only, since it may already be destroyed.
    v.setNumberCount(3);
    v.updateNumbers(999, true, 0.25);
    EXPECT_EQ(v.numberViews().size(), 3);
    EXPECT_FALSE(v.numberViews().contains(thousands));
    EXPECT_EQ(v.numberViews()[0]->numberLabel()->text(), QStringLiteral("9\n8\n7\n6\n5\n4\n3\n2\n1\n0"));
}

TEST_F(RollingDigitsTest, RollsUpAndDownThroughTheDigits) {
    RQDynamicNumberView v;
    v.resize(250, 80);
    v.updateNumbers(19, false, 0);
    v.updateNumbers(20, true, 0.25);
    RQSingleNunberView* tens = v.numberViews()[0];
    RQSingleNunberView* units = v.numberViews()[1];
    EXPECT_EQ(tens->numberLabel()->text(), QStringLiteral("1\n2"));
    EXPECT_EQ(units->numberLabel()->text(), QStringLiteral("9\n8\n7\n6\n5\n4\n3\n2\n1\n0"));
    // One line of the strip is one cell high. With ten lines the last one is in view at ch - 10 *
    // ch, nine cells above the start.
    const double ch = RQSingleNunberView::digitCell(v.numberFont()).height();
    // Up: starts on the first line (the old digit) and ends on the last (the new one).
    EXPECT_DOUBLE_EQ(units->stripFrame().y(), 0);
    EXPECT_TRUE(units->showNumberLabel()->isHidden());
    // The roll takes 250 ms: at 120 ms it is under way, at 320 ms it is over and showNumberLabel
    // has replaced the strip.
    clock->advance(120);
    EXPECT_LT(units->stripFrame().y(), 0);
    clock->advance(200);
    EXPECT_DOUBLE_EQ(units->stripFrame().y(), ch - 10 * ch);
    EXPECT_FALSE(units->showNumberLabel()->isHidden());
    EXPECT_TRUE(units->numberLabel()->isHidden());
    EXPECT_EQ(units->showNumberLabel()->text(), QStringLiteral("0"));

    v.updateNumbers(19, true, 0.25);
    EXPECT_EQ(units->numberLabel()->text(), QStringLiteral("9\n8\n7\n6\n5\n4\n3\n2\n1\n0"));
    // Down: starts on the last line (the old digit) and ends on the first.
    EXPECT_DOUBLE_EQ(units->stripFrame().y(), ch - 10 * ch);
    clock->advance(300);
    EXPECT_DOUBLE_EQ(units->stripFrame().y(), 0);

    // The same number rolls down without moving.
    v.updateNumbers(19, true, 0.25);
    EXPECT_EQ(units->numberLabel()->text(), QStringLiteral("9"));
    clock->advance(300);
    EXPECT_DOUBLE_EQ(units->stripFrame().y(), 0);
}

// From 0 degrees up, the two parts add up, signs dropped, to the full distance of 10: 45 degrees
// gives 5 and 5, where a circle would give about 7.07 each. Angles past 360 wrap round, so 450
// equals 90, but -30 gives no offset at all.
TEST(ShadowLayerTest, AngleOffsetsLieOnADiamond) {
    const struct {
        double angle, w, h;
    } cases[] = {{0, -10, 0},   {45, -5, 5},   {90, 0, 10},   {135, 5, 5},   {180, 10, 0}, {225, 5, -5},
                 {270, 0, -10}, {315, -5, -5}, {360, -10, 0}, {720, -10, 0}, {450, 0, 10}, {-30, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const QSizeF s = TZShadowLayer::tz_innerShadowAngle(c.angle, 10);
        EXPECT_NEAR(s.width(), c.w, 1e-9);
        EXPECT_NEAR(s.height(), c.h, 1e-9);
    }
}

// The second constructor argument picks the arrangement: 3 spreads the layer and three copies over
// the four diagonals, 2 leaves xLayer null and puts its copy in xxLayer, and 0 lets the angle set
// the direction.
TEST(ShadowLayerTest, CopiesSpreadTheShadowAndFollowEveryChange) {
    TZShadowLayer glow(QRect(30, 40, 120, 120), 3);
    ASSERT_NE(glow.xLayer(), nullptr);
    ASSERT_NE(glow.xxxLayer(), nullptr);
    // Copies lie on the layer, not displaced by its position in the parent.
    EXPECT_EQ(glow.xLayer()->geometry(), QRect(0, 0, 120, 120));
    QPainterPath ring;
    ring.addEllipse(QRectF(10, 10, 100, 100));
    glow.setTz_shadowPath(ring);
    glow.setTz_shadowDiffuse(0);
    EXPECT_EQ(glow.tz_offset(), QSizeF(0, 0));
    EXPECT_EQ(glow.xxLayer()->tz_offset(), QSizeF(0, 0));
    glow.setTz_shadowDiffuse(4);
    EXPECT_EQ(glow.tz_offset(), QSizeF(4, 4));
    EXPECT_EQ(glow.xLayer()->tz_offset(), QSizeF(-4, -4));
    EXPECT_EQ(glow.xxLayer()->tz_offset(), QSizeF(4, -4));
    EXPECT_EQ(glow.xxxLayer()->tz_offset(), QSizeF(-4, 4));

    TZShadowLayer inner(QRect(0, 0, 100, 100), 2);
    EXPECT_EQ(inner.xLayer(), nullptr);
    ASSERT_NE(inner.xxLayer(), nullptr);
    inner.setTz_shadowDiffuse(4);
    EXPECT_EQ(inner.xxLayer()->tz_offset(), QSizeF(-4, -4));

    TZShadowLayer angled(QRect(0, 0, 100, 100), 0);
    angled.setTz_shadowAngle(90);
    angled.setTz_shadowDiffuse(6);
    EXPECT_NEAR(angled.tz_offset().height(), 6, 1e-9);
    // Changing the angle alone recomputes the offset from the spread already set: the 6 moves from
    // the height to the width.
    angled.setTz_shadowAngle(180);
    EXPECT_NEAR(angled.tz_offset().width(), 6, 1e-9);
    // The offset property is stored but the drawn offset does not follow it.
    angled.setTz_shadowOffset(QSizeF(20, 20));
    EXPECT_NEAR(angled.tz_offset().width(), 6, 1e-9);
}

TEST(ShadowLayerTest, DrawingIsCachedUntilAValueChanges) {
    TZShadowLayer glow(QRect(0, 0, 120, 120), 4);
    QPainterPath circle;
    circle.addEllipse(QRectF(20, 20, 80, 80));
    glow.rq_setAllWithShadowPath(circle, QColor(255, 80, 40), 8, 0.5, 90, 0);
    const QImage first = glow.renderedImage();
    glow.renderedImage();
    EXPECT_EQ(glow.renderCount(), 1);
    // The blurred shadow reaches beyond the path, tinted.
    const QRgb outside = first.pixel(60, 16);
    EXPECT_GT(qAlpha(outside), 0);
    EXPECT_GT(qRed(outside), qBlue(outside));
    glow.setTz_shadowRadius(2);
    glow.renderedImage();
    EXPECT_EQ(glow.renderCount(), 2);

    KOInnerShadowLayer inner;
    inner.resize(100, 100);
    QPainterPath box;
    box.addRect(QRectF(10, 10, 80, 80));
    inner.setKo_shadowPath(box);
    inner.setKo_shadowColor(Qt::black);
    inner.setKo_shadowOpacity(1);
    inner.setKo_shadowRadius(6);
    const QImage img = inner.renderedImage();
    EXPECT_EQ(qAlpha(img.pixel(5, 50)), 0); // nothing outside the path
    EXPECT_GT(qAlpha(img.pixel(11, 50)), qAlpha(img.pixel(50, 50)));
}
