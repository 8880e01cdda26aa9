#include <gtest/gtest.h>

#include <QLabel>

#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "TestTextCheck.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "charts/KOTimeView.h"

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

// The legend as a user reads it over the status page's chart, in every language: both texts
// whole, and neither text running into the other entry's dot or text.
TEST(CurvePanel, LegendEntriesStandApartInEveryLanguage) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        QWidget window;
        window.resize(375, 400);
        auto* panel = new KOStatusBezierPathView(std::make_shared<KOBezierPathConfig>(), &window);
        panel->setGeometry(0, 0, 375, panel->sizeHint().height());
        window.show();
        const std::vector<QWidget*> entries{panel->redView(), panel->ovenTempLabel(), panel->yellowView(),
                                            panel->probeTempLabel()};
        EXPECT_EQ(KTTestSupport::cutOf(panel->ovenTempLabel()), "");
        EXPECT_EQ(KTTestSupport::cutOf(panel->probeTempLabel()), "");
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                EXPECT_EQ(KTTestSupport::overlapOf(entries[i], entries[j]), "");
        // The oven entry reads left of the probe entry, with a clear gap between them.
        const QRect oven = panel->ovenTempLabel()->geometry();
        EXPECT_LT(oven.right() + 8, panel->yellowView()->x()) << panel->ovenTempLabel()->text().toStdString();
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// On the status page the axis ticks once a second. Just past three minutes the newest label,
// whose moment is the plot's end, reads "3:00" whole, not a "3" cut at the end line; and the
// hour labels of the second hour are whole in their boxes.
TEST(CurvePanel, TimeLabelsReadWholeAsTheCookGoesOn) {
    auto clock = KTManualScheduler::installNew();
    QWidget window;
    window.resize(375, 400);
    auto* panel = new KOStatusBezierPathView(KOBezierPathConfig::statusPageConfig(0), &window);
    panel->setGeometry(0, 0, 375, panel->sizeHint().height());
    window.show();
    KOTemperatureBezierPathView* chart = panel->bezierPathView();
    const auto& labels = chart->timeView()->labelsInViewArray();
    for (qint64 t = 170; t <= 186; ++t) {
        chart->updateTimeNow(t, true);
        clock->advance(1000);
    }
    QLabel* newest = labels[2];
    EXPECT_EQ(newest->text(), QStringLiteral("3:00"));
    EXPECT_EQ(KTTestSupport::cutOf(newest), "");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(KTTestSupport::cutOf(labels[size_t(i)]), "") << i;

    chart->updateTimeNow(3600 + 600, false);
    ASSERT_EQ(labels[0]->text(), QStringLiteral("00:20:00"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(KTTestSupport::cutOf(labels[size_t(i)]), "") << labels[size_t(i)]->text().toStdString();
    KTScheduler::install(nullptr);
}

// At the end of a cook the newest readings sit on the plot's end line, and each curve's current
// temperature is written beside its marker. On the status page the chart spans the window, so a
// label that ran on past the chart's right edge would be cut by the window: every reading, in
// either unit, must read whole and inside the window.
TEST(CurvePanel, CurrentTemperaturesReadWholeAtTheEndOfTheCurve) {
    auto clock = KTManualScheduler::installNew();
    const auto reading = [](const QVariant& temp, qint64 timeNow) {
        return QVariantMap{{QStringLiteral("temp"), temp}, {QStringLiteral("timeNow"), timeNow}};
    };
    struct EndCase {
        int unit;
        QVariant oven, probe;
    };
    const EndCase cases[] = {{0, 167, 121},  {0, 190, 58},
                             {0, 250, 99.5}, {0, QStringLiteral("180.7"), 7},
                             {1, 482, 212},  {1, 500, QStringLiteral("145.4")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oven.toString().toStdString() + " / " + c.probe.toString().toStdString());
        QWidget window;
        window.resize(375, 400);
        auto* panel = new KOStatusBezierPathView(KOBezierPathConfig::statusPageConfig(c.unit), &window);
        panel->setHiddenTempLable(true);
        panel->setGeometry(0, 0, 375, panel->sizeHint().height());
        window.show();
        KOTemperatureBezierPathView* chart = panel->bezierPathView();
        chart->setOvenTempsArray({reading(20, 0), reading(c.oven.toDouble() / 2, 300), reading(c.oven, 600)});
        chart->setProbeTempsArray({reading(20, 0), reading(c.probe, 600)});
        chart->updateTimeNow(600, false);
        chart->redrawNow();
        // The readings are at the plot's end line (x = 375 - 16 - 32).
        ASSERT_EQ(chart->ovenMarkerView()->geometry().center().x() + 1, 327);
        for (QLabel* label : {chart->ovenCurrTempLabel(), chart->probeCurrTempLabel()}) {
            ASSERT_TRUE(label->isVisible());
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_TRUE(window.rect().contains(QRect(label->mapTo(&window, QPoint(0, 0)), label->size())))
                << label->geometry().right();
            EXPECT_EQ(KTTestSupport::cutOf(label), "");
        }
        EXPECT_EQ(chart->ovenCurrTempLabel()->text(), c.oven.toString() + QChar(0x00B0));
        // A reading narrow enough for the right margin stays there, 13 pt beyond the end line.
        if (c.probe == 58) {
            EXPECT_EQ(chart->probeCurrTempLabel()->x(), 327 + 13);
        }
    }
    KTScheduler::install(nullptr);
}

} // namespace
