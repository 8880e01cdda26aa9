#include <gtest/gtest.h>

#include <QLabel>

#include "KTPhoneProfile.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"

namespace {

TEST(CurvePanel, LegendPositionsFollowTheScreenWidth) {
    struct WidthCase {
        KTPhoneProfile phone;
        int dotLeft, textRightInset;
    };
    const WidthCase cases[] = {{KTPhoneProfile::phone375(), 90, 90}, {KTPhoneProfile::phone414(), 100, 99}};
    const KTPhoneProfile saved = KTPhoneProfile::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone.width);
        KTPhoneProfile::setCurrent(c.phone);
        KOStatusBezierPathView panel(std::make_shared<KOBezierPathConfig>());
        EXPECT_EQ(panel.width(), c.phone.width);
        EXPECT_EQ(panel.redView()->geometry(), QRect(c.dotLeft, 25, 10, 10));
        EXPECT_EQ(panel.probeTempLabel()->geometry().right() + 1, c.phone.width - c.textRightInset);
        EXPECT_EQ(panel.yellowView()->geometry().right() + 1 + 5, panel.probeTempLabel()->x());
        EXPECT_EQ(panel.ovenTempLabel()->x(), c.dotLeft + 10 + 5);
        EXPECT_EQ(panel.ovenTempLabel()->geometry().center().y(), panel.redView()->geometry().center().y());
    }
    KTPhoneProfile::setCurrent(saved);
}

TEST(CurvePanel, HidingTheLegendMovesTheChartUp) {
    KOStatusBezierPathView panel(std::make_shared<KOBezierPathConfig>());
    EXPECT_FALSE(panel.hiddenTempLable());
    EXPECT_EQ(panel.bezierPathView()->geometry(), QRect(0, 27, 375, 305));
    EXPECT_EQ(panel.sizeHint().height(), 332);
    panel.setHiddenTempLable(true);
    EXPECT_EQ(panel.bezierPathView()->geometry(), QRect(0, 3, 375, 305));
    EXPECT_EQ(panel.sizeHint().height(), 308);
    for (QWidget* w : {panel.redView(), static_cast<QWidget*>(panel.ovenTempLabel()), panel.yellowView(),
                       static_cast<QWidget*>(panel.probeTempLabel())})
        EXPECT_TRUE(w->isHidden());
    panel.setHiddenTempLable(false);
    EXPECT_EQ(panel.bezierPathView()->y(), 27);
    EXPECT_FALSE(panel.redView()->isHidden());
}

TEST(CurvePanel, SharesItsSettingsWithTheChart) {
    auto config = std::make_shared<KOBezierPathConfig>();
    KOStatusBezierPathView panel(config);
    EXPECT_EQ(panel.bezierPathView()->config(), config);
    panel.bezierPathView()->updateTempUnit(1);
    EXPECT_DOUBLE_EQ(config->endAxisYValue, 500);
}

} // namespace
