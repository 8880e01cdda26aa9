// The cook-setting panel: which rows carry switches, what a switch or a tap reports and when,
// and that closing without a choice reports nothing.
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "widgets/KOQuilSwitch.h"

#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTWindow.h>

#include "TestKeyboardWalk.h"
#include "TestTextCheck.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        host.resize(375, 812);
        panel = new KOCookSettingControl;
        panel->cookSettingControlSelectedIndex = [this](const KOCookSettingModelPtr& m) {
            reported << std::make_pair(m->settingType, m->settingDefaultValue);
            closingWhenReported << panel->isClosing();
        };
    }
    void TearDown() override {
        delete panel;
        KTScheduler::install(nullptr);
    }
    QList<KOCookSettingModelPtr> rows(const QVariant& probeValue) {
        return {KOCookSettingModel::fromDictionary({{"settingTitle", "取消烹饪"}, {"settingType", 0}}),
                KOCookSettingModel::fromDictionary({{"settingTitle", "温度"}, {"settingType", 1}}),
                KOCookSettingModel::fromDictionary(
                    {{"settingTitle", "热风"}, {"settingType", 3}, {"settingDefaultValue", "1"}}),
                KOCookSettingModel::fromDictionary({{"settingTitle", "设置探针"},
                                                    {"settingType", 4},
                                                    {"settingDefaultValue", probeValue},
                                                    {"tempUnit", 1}})};
    }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
    KOCookSettingControl* panel = nullptr;
    QList<std::pair<uint, QString>> reported;
    QList<bool> closingWhenReported;
};

TEST_F(PanelTest, RowsShowSwitchesAndTheProbeTarget) {
    panel->setDataSource(rows(QStringLiteral("200")));
    panel->showInView(&host);
    const auto cells = panel->cells();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_TRUE(cells.at(0)->switchBtn()->isHidden());
    EXPECT_TRUE(cells.at(1)->switchBtn()->isHidden());
    EXPECT_FALSE(cells.at(2)->switchBtn()->isHidden());
    EXPECT_TRUE(cells.at(2)->switchBtn()->isChecked());
    EXPECT_TRUE(cells.at(3)->switchBtn()->isChecked());
    EXPECT_EQ(cells.at(3)->resultLabel()->text(), QStringLiteral("200°F"));
    EXPECT_EQ(panel->tableView()->height(), 4 * 60);

    panel->setDataSource(rows(QVariant()));
    EXPECT_FALSE(panel->cells().at(3)->switchBtn()->isChecked());
    EXPECT_TRUE(panel->cells().at(3)->resultLabel()->isHidden());
    panel->setDataSource({});
    EXPECT_TRUE(panel->tableView()->isHidden());
}

TEST_F(PanelTest, TheHotAirSwitchReadsItsDefaultAsAnInteger) {
    const struct {
        QVariant value;
        bool on;
    } cases[] = {
        {"1", true},  {"1.0", true},  {" 1", true}, {"2", true},    {1, true},  {1.0, true},
        {"0", false}, {"0.0", false}, {"", false},  {"off", false}, {0, false}, {QVariant(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        panel->setDataSource({KOCookSettingModel::fromDictionary(
            {{"settingTitle", "热风"}, {"settingType", 3}, {"settingDefaultValue", c.value}})});
        panel->showInView(&host);
        ASSERT_EQ(panel->cells().size(), 1);
        EXPECT_EQ(panel->cells().at(0)->switchBtn()->isChecked(), c.on);
    }
}

TEST_F(PanelTest, SwitchReportsAtOnceAndTheProbeOffIsItsOwnKind) {
    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&host);
    panel->cells().at(3)->switchBtn()->click();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), std::make_pair(uint(CookSettingTypeProbeOff), QStringLiteral("0")));
    EXPECT_FALSE(closingWhenReported.first());
    clock->advance(100);
    EXPECT_TRUE(panel->isClosing());
    clock->advance(300);
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(reported.size(), 1);

    panel->setDataSource(rows(QVariant()));
    panel->showInView(&host);
    panel->cells().at(3)->switchBtn()->click();
    EXPECT_EQ(reported.last(), std::make_pair(uint(CookSettingTypeProbe), QStringLiteral("1")));
}

TEST_F(PanelTest, ASwitchCloseDoesNotTakeAwayTheNextShowing) {
    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&host);
    panel->cells().at(2)->switchBtn()->click();
    ASSERT_EQ(reported.size(), 1);
    // Shown again before the flip's close came due: the new showing stays.
    clock->advance(50);
    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&host);
    clock->advance(1000);
    EXPECT_FALSE(panel->isClosing());
    EXPECT_EQ(panel->parentWidget(), &host);
    EXPECT_FALSE(panel->isHidden());

    // A flip on the new showing still closes it.
    panel->cells().at(2)->switchBtn()->click();
    clock->advance(100);
    EXPECT_TRUE(panel->isClosing());
    clock->advance(300);
    EXPECT_EQ(panel->parentWidget(), nullptr);
}

// The colour in the middle of the track's far end from the knob, with the switch off.
QColor offTrackColour(KOQuilSwitch* sw) {
    sw->setChecked(false);
    const QImage picture = sw->grab().toImage();
    return picture.pixelColor(picture.width() - 6, picture.height() / 2);
}

TEST_F(PanelTest, ThePanelSwitchIsDarkAndTheModePageSwitchLight) {
    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&host);
    KOQuilSwitch* dark = panel->cells().at(2)->switchBtn();
    EXPECT_EQ(offTrackColour(dark), QColor(0x49, 0x49, 0x4E));
    dark->setChecked(true);
    const QImage on = dark->grab().toImage();
    EXPECT_EQ(on.pixelColor(5, on.height() / 2), QColor(0xFF, 0x3F, 0x00));

    KOQuilOvenModeSetCell modeRow;
    modeRow.resize(343, 90);
    ASSERT_TRUE(modeRow.switchBtn());
    modeRow.switchBtn()->resize(51, 31);
    EXPECT_EQ(offTrackColour(modeRow.switchBtn()), QColor(216, 219, 229));
}

TEST_F(PanelTest, TapReportsAfterClosingAndBackReportsNothing) {
    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&host);
    panel->didSelectRow(2);
    EXPECT_TRUE(reported.isEmpty());
    clock->advance(250);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), std::make_pair(uint(CookSettingTypeHotWind), QStringLiteral("1")));

    panel->showInView(&host);
    panel->cancelBtn()->click();
    clock->advance(300);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(panel->parentWidget(), nullptr);
}

// By keyboard alone: Tab reaches every row (取消烹饪 has no other control) and the switches, and
// Return on a row chooses it as a tap does.
TEST_F(PanelTest, TabReachesEveryRowAndReturnChoosesIt) {
    KTWindow window;
    window.resize(375, 812);
    window.show();
    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&window);
    clock->advance(600);
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(&window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    for (KOCookSettingTableViewCell* cell : panel->cells())
        EXPECT_TRUE(walk.visited.contains(cell)) << cell->contentLabel()->text().toStdString();

    // The arrows walk the rows as Tab does, with the ring on where they land.
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    for (KOCookSettingTableViewCell* cell : panel->cells()) {
        const std::string row = cell->contentLabel()->text().toStdString();
        cell->setFocus();
        KTTestSupport::pressKey(&window, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        cell->setFocus();
        KTTestSupport::pressKey(&window, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), next) << row;
        EXPECT_TRUE(ring->isVisible()) << row;
        KTTestSupport::pressKey(&window, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), cell) << row;
        EXPECT_TRUE(ring->isVisible()) << row;
    }
    EXPECT_TRUE(reported.isEmpty());

    panel->cells().at(0)->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    clock->advance(250);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().first, uint(CookSettingTypeCancel));
    panel->setParent(nullptr);
}

// Shown over a page whose button has the keyboard's focus, the panel is in front: the page's
// ring goes, Tab stays on the panel, and Escape closes it as "返回" does.
TEST_F(PanelTest, ThePanelIsInFrontOfThePageForTheKeys) {
    KTWindow window;
    window.resize(375, 812);
    window.show();
    QApplication::setActiveWindow(&window);
    int under = 0;
    auto* pageButton = new QPushButton(QStringLiteral("under"), &window);
    pageButton->setGeometry(20, 700, 335, 48);
    pageButton->setFocusPolicy(Qt::StrongFocus);
    pageButton->show();
    QObject::connect(pageButton, &QPushButton::clicked, [&under] { ++under; });
    KTTestSupport::pressKey(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pageButton);
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    ASSERT_TRUE(ring->isVisible());

    panel->setDataSource(rows(QStringLiteral("70")));
    panel->showInView(&window);
    clock->advance(600);
    EXPECT_EQ(window.frontLayer(), panel);
    // The ring is on the panel now, not on the page's button.
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
    EXPECT_FALSE(ring->geometry().intersects(pageButton->geometry()));
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(&window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(walk.visited.contains(pageButton));
    EXPECT_EQ(under, 0);

    KTTestSupport::pressKey(&window, Qt::Key_Escape);
    clock->advance(600);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(under, 0);
    // Closed, the focus is back on the page's button.
    EXPECT_EQ(QApplication::focusWidget(), pageButton);
}

// Opened by Return on the page's "烹饪设置", the panel starts on its first row that leaves the cook
// running, with the ring: that Return and one more never stop the cook. Where "取消烹饪" is its only
// row, it starts on "返回".
TEST_F(PanelTest, ThePanelOpensOnItsFirstRowThatKeepsTheCookRunning) {
    KTWindow window;
    window.resize(375, 812);
    window.show();
    QApplication::setActiveWindow(&window);
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    auto* opener = new QPushButton(QStringLiteral("烹饪设置"), &window);
    opener->setGeometry(20, 700, 335, 48);
    opener->setFocusPolicy(Qt::StrongFocus);
    opener->show();
    QList<KOCookSettingModelPtr> shown;
    QObject::connect(opener, &QPushButton::clicked, [&] {
        panel->setDataSource(shown);
        panel->showInView(&window);
    });
    const auto cancelOnly = QList<KOCookSettingModelPtr>{
        KOCookSettingModel::fromDictionary({{"settingTitle", "取消烹饪"}, {"settingType", 0}})};
    for (const bool onlyCancel : {false, true}) {
        SCOPED_TRACE(onlyCancel ? "only 取消烹饪" : "every row");
        reported.clear();
        shown = onlyCancel ? cancelOnly : rows(QStringLiteral("70"));
        while (QApplication::focusWidget() != opener)
            KTTestSupport::pressKey(&window, Qt::Key_Tab);
        KTTestSupport::pressKey(&window, Qt::Key_Return);
        clock->advance(600);
        QApplication::processEvents();
        ASSERT_EQ(window.frontLayer(), panel);
        QWidget* expected = onlyCancel ? static_cast<QWidget*>(panel->cancelBtn()) : panel->cells().at(1);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, expected));
        KTTestSupport::pressKey(&window, Qt::Key_Return);
        clock->advance(600);
        QApplication::processEvents();
        EXPECT_EQ(panel->parentWidget(), nullptr);
        for (const auto& report : std::as_const(reported))
            EXPECT_NE(report.first, uint(CookSettingTypeCancel));
        EXPECT_EQ(reported.size(), onlyCancel ? 0 : 1);
    }
}

// The hot-air row is one stop of the Tab cycle, ringed as a row: Return or Space on it switches hot
// air as its switch does (and the panel closes as after a switch), where the row's own tap would
// close the panel and change nothing. The probe row keeps its two stops: the row opens the
// probe's target, its switch turns the probe off.
TEST_F(PanelTest, TheHotAirRowIsOneStopThatReturnAndSpaceSwitch) {
    KTWindow window;
    window.resize(375, 812);
    window.show();
    QApplication::setActiveWindow(&window);
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        reported.clear();
        panel->setDataSource(rows(QStringLiteral("70")));
        panel->showInView(&window);
        clock->advance(600);
        KOCookSettingTableViewCell* hotAir = panel->cells().at(2);
        KOCookSettingTableViewCell* probe = panel->cells().at(3);
        const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(&window);
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(walk.visited.contains(hotAir));
        EXPECT_FALSE(walk.visited.contains(hotAir->switchBtn()));
        EXPECT_TRUE(walk.visited.contains(probe));
        EXPECT_TRUE(walk.visited.contains(probe->switchBtn()));
        while (QApplication::focusWidget() != hotAir)
            KTTestSupport::pressKey(&window, Qt::Key_Tab);
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, hotAir));
        KTTestSupport::pressKey(&window, key);
        EXPECT_FALSE(hotAir->switchBtn()->isChecked());
        clock->advance(600);
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported.first(), std::make_pair(uint(CookSettingTypeHotWind), QStringLiteral("0")));
        EXPECT_EQ(panel->parentWidget(), nullptr);
    }
}

// The panel as the oven tab fills it while baking, in every language: each row's title is drawn
// whole where the row has room for it (the temperature row's "Temperatura de horneado" runs on
// over the half of the row it was once given), and the time row names the cooking time, not the
// cooking tab's own word.
TEST_F(PanelTest, RowTitlesAreWholeAndTheTimeRowNamesTheCookingTime) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        auto row = [](const char* key, uint type, const QVariant& value = QVariant()) {
            QVariantMap dict{{"settingTitle", KOLocalized(QString::fromUtf8(key))}, {"settingType", type}};
            if (value.isValid())
                dict.insert("settingDefaultValue", value);
            return KOCookSettingModel::fromDictionary(dict);
        };
        panel->setDataSource({row("取消烹饪", 0), row("烘烤温度", 1), row("烹饪时间", 2), row("热风", 3, "1"),
                              row("设置探针", 4, "65")});
        panel->showInView(&host);
        host.show();
        clock->advance(1000);
        for (KOCookSettingTableViewCell* cell : panel->cells())
            EXPECT_EQ(KTTestSupport::cutOf(cell->contentLabel()), "");
        // The row's title never runs under the reading or the switch beside it.
        KOCookSettingTableViewCell* probe = panel->cells().at(4);
        EXPECT_EQ(KTTestSupport::overlapOf(probe->contentLabel(), probe->resultLabel()), "");
        EXPECT_LE(probe->contentLabel()->geometry().right(), probe->resultLabel()->x());
        const QString time = panel->cells().at(2)->contentLabel()->text();
        EXPECT_NE(time, KOLocalized(QStringLiteral("烹饪")));
        EXPECT_EQ(time, KOLocalized(QStringLiteral("烹饪时间")));
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

} // namespace
