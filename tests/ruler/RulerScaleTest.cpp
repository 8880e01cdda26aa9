/*
 * Checks what a ruler builds from its settings, with no touch and no clock involved. The fixture
 * tests write to settings(), call updateRuler() to rebuild the scale, and then read back the line
 * count, the model of a line, its number or the current value label; a changed setting has to be
 * followed by updateRuler() before the next check. The remaining tests exercise pieces that need
 * no built scale: the hex colour and time text conversions, the font name fallback, and the line
 * and title rectangles a cell derives from its model.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "WDDividingRulerCell.h"
#include "WDDividingRulerView.h"
#include "WDPlatformCategory.h"

namespace {

struct HexCase {
    const char* text;
    QColor expected;
};

// One prefix of each kind may be dropped, "0x" before "#". So "0X#FF3F00" comes down to FF3F00,
// while "#0XFF3F00" keeps eight characters after the "#" and is refused. Text that does not come
// down to six characters gives the transparent colour. The six are read as pairs: FF, 3F, 00
// become 255, 63, 0.
TEST(RulerColour, HexTextsAndTheirFailures) {
    const QColor orange = QColor::fromRgbF(1.0f, 63 / 255.0f, 0.0f, 1.0f);
    const HexCase cases[] = {
        {"#FF3F00", orange},
        {"#ff3f00", orange},
        {" \t#FF3F00\n ", orange},
        {"0xff3f00", orange},
        {"0X#FF3F00", orange},
        {"#F30", QColor(Qt::transparent)},
        {"FF3F0", QColor(Qt::transparent)},
        {"#FF3F0011", QColor(Qt::transparent)},
        {"#0XFF3F00", QColor(Qt::transparent)},
        // A pair that does not start with a hex digit reads as 0, one that stops early as its
        // leading digits.
        {"#GG3F00", QColor::fromRgbF(0.0f, 63 / 255.0f, 0.0f)},
        {"#1G3F00", QColor::fromRgbF(1 / 255.0f, 63 / 255.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor got = wd_colorWithHexString(QString::fromUtf8(c.text));
        // Comparing rgba() compares the 8-bit channels, so the float rounding inside QColor does
        // not matter.
        EXPECT_EQ(got.rgba(), c.expected.rgba());
    }
    EXPECT_DOUBLE_EQ(wd_colorWithHexString(QStringLiteral("#FF3F00")).alphaF(), 1.0);
    WDDividingRulerSettings defaults;
    EXPECT_EQ(defaults.maskEndColor.alpha(), 0);
    // Red at 255 with alpha 0 tells this default apart from Qt::transparent, whose channels are
    // all 0.
    EXPECT_EQ(defaults.maskEndColor.red(), 255);
}

TEST(RulerFonts, UninstalledNamesFallBack) {
    WDDividingRulerView ruler;
    // The setters replace a name that is not installed, so the stored setting differs from the one
    // passed in. Writing the field through settings() does not go through this check.
    ruler.setScaleLableFontName(QStringLiteral("NoSuchFont-Regular"));
    EXPECT_EQ(ruler.settings().scaleLableFontName, QStringLiteral("PingFangSC-Medium"));
    ruler.setScaleSelLableFontName(QStringLiteral("NoSuchFont-Regular"));
    EXPECT_EQ(ruler.settings().scaleSelLableFontName, QStringLiteral("PingFangSC-Medium"));
    // Defaults are stored without the test.
    EXPECT_EQ(WDDividingRulerSettings().scaleLableFontName, QStringLiteral("DINNextLTPro-Light"));
}

// A ruler laid out at the phone width with a format callback that writes the value.
class RulerScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ruler.resize(375, 160);
        auto& s = ruler.settings();
        s.scaleTextFormatBlock = [](double v, qint64) { return QString::number(v); };
    }
    // Sets the whole range (min to max), the step and the selectable part (realMin to realMax),
    // and starts the ruler at the low end of the selectable part. It does not rebuild the scale;
    // the caller still has to run updateRuler().
    void configure(double min, double max, double unit, double realMin, double realMax) {
        auto& s = ruler.settings();
        s.minValue = min;
        s.maxValue = max;
        s.unitValue = unit;
        s.minRealValue = realMin;
        s.maxRealValue = realMax;
        s.defaultValue = realMin;
    }
    WDDividingRulerView ruler;
};

TEST_F(RulerScaleTest, LineCountLargeLinesAndNumbers) {
    configure(0, 100, 1, 0, 100);
    ruler.updateRuler();
    ASSERT_TRUE(ruler.isScaleBuilt());
    // Both ends carry a line: (100 - 0) / 1 steps plus one gives 101.
    EXPECT_EQ(ruler.count(), 101);
    for (qint64 i : {0, 5, 10, 95, 100}) {
        EXPECT_TRUE(ruler.modelAtIndex(i).isLargeLine) << i;
        EXPECT_EQ(ruler.scaleTextAtIndex(i), QString::number(i)) << i;
    }
    for (qint64 i : {1, 4, 6, 99}) {
        EXPECT_FALSE(ruler.modelAtIndex(i).isLargeLine) << i;
        EXPECT_TRUE(ruler.scaleTextAtIndex(i).isEmpty()) << i;
    }

    configure(0, 10, 3, 0, 9);
    ruler.updateRuler();
    EXPECT_EQ(ruler.count(), 4); // 0, 3, 6, 9: the remainder is dropped
    EXPECT_DOUBLE_EQ(ruler.valueAtIndex(3), 9);
}

TEST_F(RulerScaleTest, PatternWithNumbersOffTheLargePeriod) {
    configure(0, 100, 1, 0, 100);
    auto& s = ruler.settings();
    s.scalesCountBetweenLargeLine = 10;
    s.scalesCountBetweenScaleText = 5;
    ruler.updateRuler();
    EXPECT_TRUE(ruler.modelAtIndex(5).isLargeLine);
    EXPECT_TRUE(ruler.modelAtIndex(15).isLargeLine);
    s.isOpenRulerTextLineLarge = false;
    ruler.updateRuler();
    EXPECT_TRUE(ruler.modelAtIndex(10).isLargeLine);
    EXPECT_FALSE(ruler.modelAtIndex(5).isLargeLine);
    EXPECT_EQ(ruler.scaleTextAtIndex(5), QStringLiteral("5"));

    // A number on every line: every line large only when asked for.
    s.scalesCountBetweenScaleText = 1;
    s.isOpenRulerTextLineLarge = false;
    ruler.updateRuler();
    for (qint64 i : {0, 1, 7, 10})
        EXPECT_FALSE(ruler.modelAtIndex(i).isLargeLine) << i;
    EXPECT_EQ(ruler.scaleTextAtIndex(7), QStringLiteral("7"));
    s.isOpenRulerTextLineLarge = true;
    ruler.updateRuler();
    for (qint64 i : {0, 1, 7, 10})
        EXPECT_TRUE(ruler.modelAtIndex(i).isLargeLine) << i;
}

TEST_F(RulerScaleTest, SelectableRangeDisablesAndNumbersItsEnds) {
    // Only 30 to 250 can be selected out of 0 to 300. Lines outside are disabled and lose their
    // numbers, even multiples of 20 such as 260. The two ends are numbered although neither 30 nor
    // 250 is a multiple of 20.
    configure(0, 300, 1, 30, 250);
    auto& s = ruler.settings();
    s.scalesCountBetweenLargeLine = 20;
    s.scalesCountBetweenScaleText = 20;
    ruler.updateRuler();
    EXPECT_EQ(ruler.count(), 301);
    for (qint64 i : {0, 20, 29, 251, 260, 280, 300}) {
        EXPECT_TRUE(ruler.modelAtIndex(i).isDisable) << i;
        EXPECT_TRUE(ruler.scaleTextAtIndex(i).isEmpty()) << i;
    }
    for (qint64 i : {30, 40, 60, 240, 250})
        EXPECT_EQ(ruler.scaleTextAtIndex(i), QString::number(i)) << i;
    EXPECT_TRUE(ruler.scaleTextAtIndex(31).isEmpty());
    // This flag governs the number at the low end alone; 250 at the high end keeps its number.
    s.isShowFirstNoOnSamllLine = false;
    ruler.updateRuler();
    EXPECT_TRUE(ruler.scaleTextAtIndex(30).isEmpty());
    EXPECT_EQ(ruler.scaleTextAtIndex(250), QStringLiteral("250"));
}

TEST_F(RulerScaleTest, BrokenRulesLogAndLeaveTheScaleEmpty) {
    struct RuleCase {
        const char* name;
        // Spoils one rule in settings that are otherwise sound, so the message can be traced to
        // that rule.
        std::function<void(WDDividingRulerSettings&)> breakIt;
        const char* message;
    };
    const RuleCase cases[] = {
        {"step 0", [](auto& s) { s.unitValue = 0; }, "参数错误或者maxValue不能大于等于minuValue,each不能为0"},
        {"max below min", [](auto& s) { s.maxValue = -1; },
         "参数错误或者maxValue不能大于等于minuValue,each不能为0"},
        {"max not set", [](auto& s) { s.maxValue = WDDividingRulerSettings::kMaxValueNotSet; },
         "参数错误 刻度尺数值递增 请设置maxValue，minValue，unitValue 来确定刻度数"},
        {"number step 0", [](auto& s) { s.scalesCountBetweenScaleText = 0; },
         "参数错误 scalesCountBetweenScaleText不能为0"},
        {"large period 0", [](auto& s) { s.scalesCountBetweenLargeLine = 0; },
         "参数错误 scalesCountBetweenLargeLine不能小于1"},
        {"custom count not set", [](auto& s) { s.isCustomScalesValue = true; },
         "参数错误 刻度尺数值非递增 请设置设置 customScalesCount 来确定刻度数"},
        {"in-point outside",
         [](auto& s) {
             // The value is checked against the range when the in-point is shown, so the case
             // needs the flag as well as 101, one above the maximum of 100.
             s.isShowInPoint = true;
             s.inPointCurrentValue = 101;
         },
         "参数错误 inPointCurrentValue 不能大于最大值 不能小于最小值"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ruler for each case keeps one broken setting from reaching the next.
        WDDividingRulerView r;
        r.resize(375, 160);
        r.settings().scaleTextFormatBlock = [](double v, qint64) { return QString::number(v); };
        r.settings().minValue = 0;
        r.settings().maxValue = 100;
        r.settings().maxRealValue = 100;
        c.breakIt(r.settings());
        r.updateRuler();
        EXPECT_FALSE(r.isScaleBuilt());
        EXPECT_EQ(r.count(), 0);
        EXPECT_EQ(r.lastRuleMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(r.scaleTextAtIndex(0).isEmpty());
        r.grab(); // drawing an empty scale must not divide by anything
        // Sound values again bring the scale back.
        r.settings() = WDDividingRulerSettings();
        // Assigning a whole default struct has wiped the broken field together with the callback.
        // The count of 11 below therefore rests on the default minimum and step.
        r.settings().maxValue = 10;
        r.settings().maxRealValue = 10;
        r.updateRuler();
        EXPECT_TRUE(r.isScaleBuilt());
        EXPECT_EQ(r.count(), 11);
    }
}

TEST_F(RulerScaleTest, CustomScaleModeReportsDefaultScaleOnly) {
    auto& s = ruler.settings();
    s.isCustomScalesValue = true;
    s.customScalesCount = 4;
    s.minValue = 0;
    s.unitValue = 1;
    s.minRealValue = 0;
    s.maxRealValue = 4;
    s.defaultScale = 2;
    QList<double> scrolled, ended;
    s.dividingRulerCustomScaleDidScrollBlock = [&](double i) {
        scrolled << i;
        return QStringLiteral("scroll");
    };
    s.dividingRulerCustomScaleDidEndScrollingBlock = [&](double i) {
        ended << i;
        return QStringLiteral("end");
    };
    ruler.updateRuler();
    EXPECT_EQ(ruler.count(), 5);
    // Stops the test here if nothing was reported, since last() needs a non-empty list.
    ASSERT_FALSE(ended.isEmpty());
    EXPECT_EQ(ended.last(), 2);
    EXPECT_EQ(scrolled.last(), 2);
}

TEST(RulerText, TimeStyle) {
    // The input is a number of minutes, shown as hours, minutes and seconds: 2.5 is 2 minutes and
    // 0.5 * 60 = 30 seconds, and 90 is one hour and a half. Text that is not a number counts as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"90", "01:30:00"}, {"0", "00:00:00"}, {"2.5", "00:02:30"}, {"600", "10:00:00"}, {"abc", "00:00:00"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WDDividingRulerView::timeStyleText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(RulerScaleTest, ValueStylesDressTheCurrentText) {
    configure(0, 600, 1, 1, 600);
    auto& s = ruler.settings();
    // updateRuler() settles on the default value, so the end callback supplies "90", which style 2
    // then shows as 01:30:00.
    s.defaultValue = 90;
    s.rulerStyle = 2;
    s.dividingRulerDidEndScrollingBlock = [](double v) { return QString::number(v); };
    ruler.updateRuler();
    EXPECT_EQ(ruler.currentValueLabel()->text(), QStringLiteral("01:30:00"));
    // Dressing again reads the callback's text, not the dressed one.
    ruler.setupDividingRulerStyle();
    EXPECT_EQ(ruler.currentValueLabel()->text(), QStringLiteral("01:30:00"));

    s.rulerStyle = 1;
    s.defaultValue = 180;
    // Style 1 raises the unit sign behind the number by means of rich text. Once a unit picture is
    // set, the label keeps the bare number and the picture takes the place of the sign.
    s.dividingRulerDidEndScrollingBlock = [](double v) { return QString::number(v) + QChar(0x2103); };
    ruler.updateRuler();
    EXPECT_TRUE(ruler.currentValueLabel()->text().contains(QStringLiteral("vertical-align:super")));
    QImage unit(10, 20, QImage::Format_ARGB32);
    unit.fill(Qt::black);
    ruler.setCumsTemBol(unit);
    ruler.updateRuler();
    EXPECT_EQ(ruler.currentValueLabel()->text(), QStringLiteral("180"));
    // isHidden() is used because the ruler is never shown here: isVisible() would be false
    // whatever the view's own state.
    EXPECT_FALSE(ruler.cumsTemBolView()->isHidden());
}

TEST(RulerCell, LineGeometryByModel) {
    WDDividingRulerModel m;
    m.lineWidth = 1;
    m.largeLineWidth = 1.4;
    m.largeLineHeight = 30;
    m.smallLineHeight = 25;
    m.largeLineColor = Qt::gray;
    m.smallLineColor = Qt::black;
    m.disableLineColor = Qt::lightGray;
    WDDividingRulerCell cell(QSizeF(1, 62));
    struct CellCase {
        bool large, disabled;
        double top, w, h;
        QColor colour;
    };
    // A small line is centred on the large one: (30 - 25) / 2 = 2.5 from the top. A disabled line
    // takes the small width and height and its own colour, but its top still follows isLargeLine,
    // so a disabled large line starts at 0 and is 25 high.
    const CellCase cases[] = {
        {true, false, 0, 1.4, 30, Qt::gray},
        {false, false, 2.5, 1, 25, Qt::black},
        {true, true, 0, 1, 25, Qt::lightGray},
        {false, true, 2.5, 1, 25, Qt::lightGray},
    };
    for (const auto& c : cases) {
        m.isLargeLine = c.large;
        m.isDisable = c.disabled;
        cell.setModel(m);
        EXPECT_DOUBLE_EQ(cell.lineRect().top(), c.top);
        EXPECT_DOUBLE_EQ(cell.lineRect().width(), c.w);
        EXPECT_DOUBLE_EQ(cell.lineRect().height(), c.h);
        EXPECT_EQ(cell.lineColor(), c.colour);
    }
    // The selected look changes the font but not the box, which comes from the normal font.
    m.scaleTextFloat = 14.3;
    // Far larger than the normal 14.3, so a box measured with the selected font could not pass for
    // the normal one.
    m.scaleSelTextFloat = 30;
    m.scaleTextColor = Qt::black;
    m.scaleSelTextColor = Qt::red;
    cell.setModel(m);
    cell.updateCellWithText(QStringLiteral("120"), 15, false);
    const QRectF normalBox = cell.titleRect();
    cell.updateCellWithText(QStringLiteral("120"), 15, true);
    EXPECT_EQ(cell.titleRect(), normalBox);
    EXPECT_EQ(cell.titleColor(), QColor(Qt::red));
    // The title sits on the bottom edge of the 62-high cell. QRectF::bottom() is top plus height,
    // without the off-by-one of QRect.
    EXPECT_DOUBLE_EQ(normalBox.bottom(), 62);
}

} // namespace
