// The change sheets of the oven tab: which setting each opens, at which starting value, with
// which limits, and the catalogue's probe settings they rely on. Commands go to a fake here; the
// documents on the wire are checked against a broker in ChangeCommandsBrokerTest.
#include "CookSettingFixture.h"

#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"

#include <KTLocalization.h>

#include <QTest>

namespace {

class CookSettingSheetsTest : public CookSettingFixture {
protected:
    void SetUp() override {
        CookSettingFixture::SetUp();
        setting.sendControl = [this](const QJsonObject& control, int action) {
            sent << qMakePair(control, action);
            return true;
        };
    }
    KOModifyCookStatusView* open(uint type) {
        setting.closeChangeSheet();
        clock->advance(600);
        auto row = std::make_shared<KOCookSettingModel>();
        row->settingType = type;
        setting.cookSettingSelected(row);
        return setting.modifyCookStatusView();
    }
    KOQuilOvenModeSetViewModelPtr catalogueSetting(const char* mode, uint type) {
        const auto m = catalogue.getModeViewModelByModeId(QString::fromUtf8(mode));
        return m ? m->getModeSetViewModelByType(type) : nullptr;
    }

    QList<QPair<QJsonObject, int>> sent;
};

TEST_F(CookSettingSheetsTest, SheetsOpenAtTheRunningValuesWithTheirTitles) {
    struct Case {
        const char* name;
        QJsonObject control;
        uint row;
        uint settingType;
        const char* title;
        const char* start;
    } cases[] = {
        {"bake temperature", {{"recipeMenu", 8}, {"upPipeTemp", 190}}, 1, 2, "烘焙温度", "190"},
        {"air fry temperature", {{"recipeMenu", 1}, {"upPipeTemp", 150}}, 1, 2, "空气炸温度", "150"},
        {"broil power", {{"recipeMenu", 7}, {"recipeGear", 2}}, 1, 1, "炙烤火力", "2"},
        {"slow-cook gear", {{"recipeMenu", 2}, {"recipeGear", 2}}, 1, 0, "烤箱档位设置", "2"},
        {"toast level", {{"recipeMenu", 11}, {"recipeGear", 6}}, 1, 1, "烤箱档位设置", "6"},
        {"time at the running time", {{"recipeMenu", 9}, {"upPipeTime", 2400}}, 2, 3, "烹饪时间", "2400"},
        {"time 0: the setting's default", {{"recipeMenu", 9}, {"upPipeTime", 0}}, 2, 3, "烹饪时间", "3600"},
        {"time out of range: left as it was",
         {{"recipeMenu", 5}, {"upPipeTime", 60}},
         2,
         3,
         "烹饪时间",
         "14400"},
        {"probe target",
         {{"recipeMenu", 8}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 72}},
         4,
         4,
         "食物目标温度",
         "72"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue.curSelectedViewModel()->restoreViewWithModel();
        feed({{"cookingStatus", 3}, {"tempUnit", 0}}, c.control);
        KOModifyCookStatusView* sheet = open(c.row);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), KOLocalized(QString::fromUtf8(c.title)));
        ASSERT_TRUE(sheet->viewModel());
        EXPECT_EQ(sheet->viewModel()->type(), c.settingType);
        EXPECT_EQ(sheet->viewModel()->currentValue(), QString::fromUtf8(c.start));
        if (c.settingType == ModeSetTypeTempGear || c.settingType == ModeSetTypePowerGear) {
            // The picker shows the selected preset: it is the running gear.
            ASSERT_TRUE(sheet->viewModel()->curGearSelectViewModel());
            EXPECT_EQ(sheet->viewModel()->curGearSelectViewModel()->gearId(), QString::fromUtf8(c.start));
        }
        EXPECT_EQ(sheet->parentWidget(), &window);
        EXPECT_EQ(sheet->tempUnit(), 0);
    }
    EXPECT_TRUE(sent.isEmpty()) << "opening a sheet sends nothing";
}

TEST_F(CookSettingSheetsTest, TimeFollowsTheSlowCookGearAndTheProbeIsCappedByTheOven) {
    // Slow cook on its high gear (120 °C): the time range and default are the gear's.
    feed({{"cookingStatus", 3}, {"probeInsert", 0}},
         {{"recipeMenu", 2}, {"upPipeTemp", 120}, {"upPipeTime", 0}});
    KOModifyCookStatusView* sheet = open(CookSettingTypeTime);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(catalogueSetting("2", ModeSetTypeTempGear)->currentValue(), QStringLiteral("2"));
    EXPECT_EQ(sheet->viewModel()->maxRealValue(), QStringLiteral("21600"));
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("14400"));

    // Bake at 80 °C with the probe on at 70: the probe target cannot pass the oven.
    feed({{"cookingStatus", 3}, {"probeInsert", 1}, {"tempUnit", 1}},
         {{"recipeMenu", 8}, {"upPipeTemp", 210}, {"probeEnable", 1}, {"probeTargetTemp", 150}});
    catalogue.switchToTempType(1);
    sheet = open(CookSettingTypeProbe);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->viewModel()->maxRealValue(), QStringLiteral("210"));
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("150"));
    EXPECT_EQ(sheet->tempUnit(), 1);
    // The catalogue's own probe switch follows the running programme.
    EXPECT_TRUE(catalogueSetting("8", ModeSetTypeProbeTemp)
                    ->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)
                    ->enable());

    // Broil has no temperature setting: its power gear stands for the oven.
    feed({{"cookingStatus", 3}, {"tempUnit", 0}}, {{"recipeMenu", 7}, {"recipeGear", 1}});
    catalogue.switchToTempType(0);
    sheet = open(CookSettingTypeProbe);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(catalogueSetting("7", ModeSetTypePowerGear)->currentValue(), QStringLiteral("1"));
    EXPECT_FALSE(sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    sheet->viewModel()->updateCurrentValue(QStringLiteral("75"));
    sheet->clickOkBtn();
    clock->advance(600);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().first.value("probeTargetTemp").toInt(), 75);
    EXPECT_EQ(sent.first().second, 5);
}

// A sheet opened at the oven's value shows it on the picker, rounded to a step when it lies off
// the steps; confirmed as it opened, it must not change the oven's value. Any other pick goes,
// one step from the oven's value as well as far from it.
TEST_F(CookSettingSheetsTest, ConfirmingASheetUntouchedKeepsTheOvensValue) {
    struct Case {
        const char* name;
        int unit;
        QJsonObject control;
        uint row;
        const char* pick; // what the user turns the picker to, or nullptr
        const char* key;  // the command's key
        int running;      // the oven's value
        int sent;         // the value that must go, or -1: nothing goes
    } cases[] = {
        {"347 °F untouched", 1, {{"recipeMenu", 8}, {"upPipeTemp", 347}}, 1, nullptr, "upPipeTemp", 347, -1},
        {"347 °F turned to 400",
         1,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "400",
         "upPipeTemp",
         347,
         400},
        {"347 °F turned to 350",
         1,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "350",
         "upPipeTemp",
         347,
         350},
        {"347 °F turned to 340",
         1,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "340",
         "upPipeTemp",
         347,
         340},
        {"350 °F confirmed as it opened",
         1,
         {{"recipeMenu", 8}, {"upPipeTemp", 350}},
         1,
         nullptr,
         "upPipeTemp",
         350,
         -1},
        {"time off the minute",
         0,
         {{"recipeMenu", 8}, {"upPipeTime", 1830}},
         2,
         nullptr,
         "upPipeTime",
         1830,
         -1},
        {"time off the minute turned a minute on",
         0,
         {{"recipeMenu", 8}, {"upPipeTime", 1830}},
         2,
         "1860",
         "upPipeTime",
         1830,
         1860},
        {"time on the minute confirmed as it opened",
         0,
         {{"recipeMenu", 8}, {"upPipeTime", 2400}},
         2,
         nullptr,
         "upPipeTime",
         2400,
         -1},
        {"probe target confirmed as it opened",
         0,
         {{"recipeMenu", 8}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 72}},
         4,
         nullptr,
         "probeTargetTemp",
         72,
         -1},
        {"probe target turned to 80",
         0,
         {{"recipeMenu", 8}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 72}},
         4,
         "80",
         "probeTargetTemp",
         72,
         80},
        {"time on the minute turned to 45 minutes",
         0,
         {{"recipeMenu", 8}, {"upPipeTime", 2400}},
         2,
         "2700",
         "upPipeTime",
         2400,
         2700},
    };
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        catalogue.switchToTempType(uint(c.unit));
        catalogue.curSelectedViewModel()->restoreViewWithModel();
        feed({{"cookingStatus", 3}, {"tempUnit", c.unit}}, c.control);
        KOModifyCookStatusView* sheet = open(c.row);
        ASSERT_TRUE(sheet);
        clock->advance(600);
        if (c.pick) {
            ASSERT_TRUE(sheet->setPickView()->selectValue(QString::fromUtf8(c.pick)));
        }
        QWidget* ok = sheet->okBtn();
        QWidget* pressed = ok->window()->childAt(ok->mapTo(ok->window(), ok->rect().center()));
        ASSERT_EQ(pressed, ok);
        QTest::mouseClick(pressed, Qt::LeftButton);
        clock->advance(600);
        EXPECT_FALSE(setting.modifyCookStatusView()) << "the sheet closes either way";
        if (c.sent < 0) {
            EXPECT_TRUE(sent.isEmpty()) << "the oven keeps " << c.running;
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().first.value(QString::fromUtf8(c.key)).toVariant().toInt(), c.sent);
        EXPECT_EQ(sent.first().second, 5);
    }
}

// Every mode that offers a probe row while cooking carries a probe setting with its switch, in
// both units, with a default the range admits.
TEST(CookSettingCatalogueTest, ProbeModesCarryAProbeSettingInBothUnits) {
    KOQuilOvenFunViewModel catalogue;
    for (uint unit : {0u, 1u}) {
        catalogue.switchToTempType(unit);
        for (const char* id : {"1", "2", "3", "6", "7", "8", "9"}) {
            SCOPED_TRACE(std::string(id) + (unit ? " F" : " C"));
            const auto mode = catalogue.getModeViewModelByModeId(QString::fromUtf8(id));
            ASSERT_TRUE(mode);
            const auto probe = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp);
            ASSERT_TRUE(probe);
            EXPECT_TRUE(probe->canControlled());
            const auto extra = probe->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
            ASSERT_TRUE(extra);
            EXPECT_TRUE(extra->canControlled());
            EXPECT_FALSE(extra->enable()) << "off until the user turns it on";
            const qint64 dflt = KOQuilText::integerValue(probe->defaultValue());
            EXPECT_GE(dflt, KOQuilText::integerValue(probe->minRealValue()));
            EXPECT_LE(dflt, KOQuilText::integerValue(probe->maxRealValue()));
            // Switched on, the target is what goes out.
            extra->updateMoreSetIsEnable(true);
            EXPECT_EQ(probe->configValue(), probe->currentValue());
            extra->updateMoreSetIsEnable(false);
            // The oven can reach the lowest target: it lies within the mode's temperatures.
            if (const auto temperature = mode->getModeSetViewModelByType(ModeSetTypeTemperature)) {
                EXPECT_LE(KOQuilText::integerValue(probe->minRealValue()),
                          KOQuilText::integerValue(temperature->maxRealValue()));
            }
        }
    }
}

} // namespace
