// The rows of the oven tab's cook-setting panel for the running mode, and how the panel shows them.
#include "CookSettingFixture.h"

#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"

#include <KTLocalization.h>

#include <QLabel>

namespace {

using CookSettingRowsTest = CookSettingFixture;

// One expected row, compared field by field with the model at the same index. The tables below
// fill it by position, so a new field belongs at the end, or every initialiser has to change with
// it.
struct Row {
    const char* title; // localisation key
    const char* image;
    uint type;
    const char* value; // nullptr: no value
    // 0 reads as Celsius and 1 as Fahrenheit. In the roast case the oven reports 1, yet just the
    // temperature row is expected to carry it: time, hot air and the switched-off probe stay at 0.
    qint64 unit;
};

const Row kCancel{"取消烹饪", "common_icon_cancel", 0, nullptr, 0};
const Row kTime{"烹饪时间", "common_icon_time", 2, nullptr, 0};
// A probe that is off has no value at all, whereas hot air that is off still has the value "0", as
// the roast case shows.
const Row kProbeOff{"设置探针", "common_icon_probe", 4, nullptr, 0};
// The title differs by mode while image and type stay the same. Broil's power row also comes as
// type 1, so which setting a tap opens has to be settled from the mode, not from the row type.
Row temperature(const char* title, qint64 unit = 0) {
    return {title, "common_icon_temperature", 1, nullptr, unit};
}

TEST_F(CookSettingRowsTest, EachModeListsItsRowsUnderTheCancelRow) {
    const Row hotAirOn{"热风", "common_icon_hotwind", 3, "1", 0};
    const Row probeOn{"设置探针", "common_icon_probe", 4, "65", 0};
    struct Case {
        const char* name;
        // Slow cook is the mode here whose rows turn on probeInsert: 0 gives the time row and 1
        // gives the probe row, not both.
        QJsonObject device;
        QJsonObject control;
        std::vector<Row> rows;
    } cases[] = {
        {"no programme", {}, {}, {kCancel}},
        {"air fry", {}, {{"recipeMenu", 1}}, {kCancel, temperature("空气炸温度"), kTime, kProbeOff}},
        {"slow cook, probe out", {{"probeInsert", 0}}, {{"recipeMenu", 2}}, {kCancel, kTime}},
        {"slow cook, probe in", {{"probeInsert", 1}}, {{"recipeMenu", 2}}, {kCancel, kProbeOff}},
        {"reheat", {}, {{"recipeMenu", 3}}, {kCancel, kTime, kProbeOff}},
        {"keep warm", {}, {{"recipeMenu", 4}}, {kCancel}},
        {"dehydrate", {}, {{"recipeMenu", 5}}, {kCancel, temperature("烘干温度"), kTime}},
        {"proof", {}, {{"recipeMenu", 6}}, {kCancel, temperature("发酵温度"), kTime, kProbeOff}},
        {"broil", {}, {{"recipeMenu", 7}}, {kCancel, temperature("炙烤火力"), kTime, kProbeOff}},
        {"bake, hot air on, probe on",
         {},
         {{"recipeMenu", 8}, {"hotWindEnable", 1}, {"probeEnable", 1}, {"probeTargetTemp", 65}},
         {kCancel, temperature("烘焙温度"), kTime, hotAirOn, probeOn}},
        {"roast, Fahrenheit",
         {{"tempUnit", 1}},
         {{"recipeMenu", 9}, {"hotWindEnable", 0}},
         {kCancel, temperature("烘烤温度", 1), kTime, {"热风", "common_icon_hotwind", 3, "0", 0}, kProbeOff}},
        {"recipe", {}, {{"recipeMenu", 10}}, {kCancel}},
        {"toast", {}, {{"recipeMenu", 11}}, {kCancel}},
        {"cleaning", {}, {{"recipeMenu", 12}}, {kCancel}},
        {"unknown mode", {}, {{"recipeMenu", 42}}, {kCancel}},
    };
    for (const auto& c : cases) {
        feed(c.device, c.control);
        const auto rows = setting.cookingSettingDataSource();
        // Stops the test on a wrong count, because the loop below reads rows by the expected index
        // and would run past the end of a shorter list.
        ASSERT_EQ(rows.size(), qsizetype(c.rows.size())) << c.name;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const Row& want = c.rows[i];
            const auto& got = rows.at(qsizetype(i));
            EXPECT_EQ(got->settingTitle, KOLocalized(QString::fromUtf8(want.title)))
                << c.name << " row " << i;
            EXPECT_EQ(got->settingImageName, QString::fromUtf8(want.image)) << c.name << " row " << i;
            EXPECT_EQ(got->settingType, want.type) << c.name << " row " << i;
            // A missing value must be a null string. An empty but non-null string would fail
            // isNull(), so the two are kept apart here.
            if (want.value) {
                EXPECT_EQ(got->settingDefaultValue, QString::fromUtf8(want.value)) << c.name << " row " << i;
            } else {
                EXPECT_TRUE(got->settingDefaultValue.isNull()) << c.name << " row " << i;
            }
            EXPECT_EQ(got->tempUnit, want.unit) << c.name << " row " << i;
        }
    }
}

TEST_F(CookSettingRowsTest, ProbeRowCarriesTheTargetInTheOvensUnitAndThePanelPrintsIt) {
    // Fahrenheit from the oven: the value is passed on as reported, not converted.
    feed({{"tempUnit", 1}}, {{"recipeMenu", 9}, {"probeEnable", 1}, {"probeTargetTemp", 65}});
    auto rows = setting.cookingSettingDataSource();
    // Roast gives cancel, temperature, time, hot air and probe. The hot-air row is listed although
    // this feed has no hotWindEnable, and the probe comes last, which the last() calls below rely
    // on.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last()->settingDefaultValue, QStringLiteral("65"));
    EXPECT_EQ(rows.last()->tempUnit, 1);

    setting.showCookSettingView(9);
    ASSERT_TRUE(setting.isPanelOnWindow());
    const auto cells = setting.cookSettingControl()->cells();
    // One cell per row in the same order, so the last cell belongs to the probe row and prints
    // that row's 65 with the unit behind it.
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells.last()->resultLabel()->text(), QStringLiteral("65°F"));
    EXPECT_TRUE(cells.last()->switchBtn()->isChecked());

    // Slow cook takes the unit from the cooking card; a shadow without a unit reads as Celsius.
    feed({{"probeInsert", 1}, {"tempUnit", 1}},
         {{"recipeMenu", 2}, {"probeEnable", 1}, {"probeTargetTemp", 150}});
    rows = setting.cookingSettingDataSource();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last()->tempUnit, 1);
    EXPECT_EQ(rows.last()->settingDefaultValue, QStringLiteral("150"));
}

TEST_F(CookSettingRowsTest, EveryCallBuildsNewRows) {
    feed({}, {{"recipeMenu", 8}, {"hotWindEnable", 1}});
    const auto first = setting.cookingSettingDataSource();
    const auto second = setting.cookingSettingDataSource();
    ASSERT_EQ(first.size(), second.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        // The pointers must differ while the contents agree. Shared rows would let a change made
        // through one list show up in the other.
        EXPECT_NE(first.at(i).get(), second.at(i).get());
        EXPECT_EQ(first.at(i)->settingTitle, second.at(i)->settingTitle);
        EXPECT_EQ(first.at(i)->settingType, second.at(i)->settingType);
        EXPECT_EQ(first.at(i)->settingDefaultValue, second.at(i)->settingDefaultValue);
    }
    // A switch the panel turned changes its own row only.
    first.at(3)->settingDefaultValue = QStringLiteral("0");
    // Index 3 is bake's hot-air row, after cancel, temperature and time. A third call must read
    // "1" from the fed hotWindEnable again, not the "0" just written into the first list.
    EXPECT_EQ(setting.cookingSettingDataSource().at(3)->settingDefaultValue, QStringLiteral("1"));
}

TEST_F(CookSettingRowsTest, PanelOpensOnThePagesWindowAndClosesOnlyWhenOpen) {
    feed({}, {{"recipeMenu", 1}});
    EXPECT_FALSE(setting.isPanelOnWindow());
    EXPECT_EQ(setting.panelRowCount(), 0);
    setting.closePanel(); // nothing open: nothing happens
    setting.closeChangeSheet();
    EXPECT_EQ(setting.modifyCookStatusView(), nullptr);

    // The argument does not pick the rows: air fry is fed as recipeMenu 1 and the panel shows its
    // four rows, where roast would have five.
    setting.showCookSettingView(9);
    ASSERT_TRUE(setting.isPanelOnWindow());
    EXPECT_EQ(setting.cookSettingControl()->parentWidget(), &window);
    EXPECT_EQ(setting.panelRowCount(), 4);

    // The oven moves on: rows rebuilt in place.
    feed({}, {{"recipeMenu", 9}});
    setting.rebuildRows();
    EXPECT_EQ(setting.panelRowCount(), 5);

    setting.closePanel();
    // The panel counts as closed once the clock has moved on by 300; nothing is claimed about the
    // moments before that.
    clock->advance(300);
    EXPECT_FALSE(setting.isPanelOnWindow());
    // Opening again replaces the rows.
    feed({}, {{"recipeMenu", 5}});
    setting.showCookSettingView(9);
    EXPECT_TRUE(setting.isPanelOnWindow());
    EXPECT_EQ(setting.panelRowCount(), 3);
    setting.cookSettingControl()->clickCancelBtn();
    clock->advance(300);
    EXPECT_FALSE(setting.isPanelOnWindow());
}

} // namespace
