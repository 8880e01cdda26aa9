// The change sheets of the oven tab: which setting each opens, at which starting value, with
// which limits, and the catalogue's probe settings they rely on. Commands go to a fake here; the
// documents on the wire are checked against a broker in ChangeCommandsBrokerTest.
#include "CookSettingFixture.h"

#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "widgets/KOPickerWheel.h"

#include <KTLocalization.h>

#include <QApplication>
#include <QJsonDocument>
#include <QTest>
#include <QWheelEvent>

#include <vector>

namespace {

// Puts a recorder in the place of the real send, so a test can read which documents a sheet
// produced and with which action number. Sheets are opened through the same call a tapped row
// makes.
class CookSettingSheetsTest : public CookSettingFixture {
protected:
    void SetUp() override {
        CookSettingFixture::SetUp();
        // Set after the base SetUp, so that the recorder is the sender in force when a test body
        // starts. It returns true, so the code under test sees each send as a success.
        setting.sendControl = [this](const QJsonObject& control, int action) {
            sent << qMakePair(control, action);
            return true;
        };
    }
    // Closes any sheet left from an earlier step, then opens the one for the given row type. The
    // result is null when no sheet opened, so callers assert on it before use.
    KOModifyCookStatusView* open(uint type) {
        setting.closeChangeSheet();
        // Lets the closing of the previous sheet run its course, so that modifyCookStatusView()
        // below cannot hand back the old sheet.
        clock->advance(600);
        auto row = std::make_shared<KOCookSettingModel>();
        // The type is the one field filled in. Title and starting value of the sheet therefore
        // have to come from the fed oven state and the catalogue, not from the row.
        row->settingType = type;
        setting.cookSettingSelected(row);
        return setting.modifyCookStatusView();
    }
    KOQuilOvenModeSetViewModelPtr catalogueSetting(const char* mode, uint type) {
        const auto m = catalogue.getModeViewModelByModeId(QString::fromUtf8(mode));
        // An unknown mode gives null instead of a crash here, but the tests dereference the result
        // directly, so they must ask for modes and types the catalogue has.
        return m ? m->getModeSetViewModelByType(type) : nullptr;
    }

    // Pairs of control document and action number, in the order sent. open() does not clear the
    // list, so a test that counts per case has to clear it itself.
    QList<QPair<QJsonObject, int>> sent;
};

// Feeds a running programme for each case, opens one row's sheet and compares title, setting type,
// starting value and parent. No sheet is confirmed, so the list of sent commands must still be
// empty at the end.
TEST_F(CookSettingSheetsTest, SheetsOpenAtTheRunningValuesWithTheirTitles) {
    struct Case {
        const char* name;
        QJsonObject control;
        uint row;
        // Not the same numbering as the row type. Row 1 leads to setting 2 for bake, 1 for broil
        // and toast, and 0 for slow cook; row 2 leads to setting 3, and row 4 to setting 4.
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
        // Puts the selected setting back before each feed, so one case does not start from what
        // the last one left. Roast runs twice in a row, at 2400 and then at 0, and the second must
        // show the default 3600.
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
    // The feed has no recipeGear, so the gear has to be found from the temperature: upPipeTemp 120
    // selects gear "2", and the time limits checked below follow from that.
    EXPECT_EQ(catalogueSetting("2", ModeSetTypeTempGear)->currentValue(), QStringLiteral("2"));
    EXPECT_EQ(sheet->viewModel()->maxRealValue(), QStringLiteral("21600"));
    // The running time is 0, which is no time to start from, so the sheet shows the gear's default
    // of 14400 seconds, four hours. The gear's limit above is 21600, six hours.
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("14400"));

    // Bake at 80 °C with the probe on at 70: the probe target cannot pass the oven.
    feed({{"cookingStatus", 3}, {"probeInsert", 1}, {"tempUnit", 1}},
         {{"recipeMenu", 8}, {"upPipeTemp", 210}, {"probeEnable", 1}, {"probeTargetTemp", 150}});
    // The catalogue's unit is set by hand to the one just fed, before the sheet opens, so that
    // limits and target are compared in the same unit.
    catalogue.switchToTempType(1);
    sheet = open(CookSettingTypeProbe);
    ASSERT_TRUE(sheet);
    // The cap is the running upPipeTemp, 210, and not the probe setting's own upper limit. The
    // target 150 lies below it and is therefore shown unchanged.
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
    // This feed has no probeEnable, so the switch must read as off, although the bake programme
    // before it had the probe on.
    EXPECT_FALSE(sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    sheet->viewModel()->updateCurrentValue(QStringLiteral("75"));
    sheet->clickOkBtn();
    clock->advance(600);
    // The list is not cleared in this test, so a count of one also shows that the two earlier
    // sheets, opened and closed without confirming, sent nothing.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().first.value("probeTargetTemp").toInt(), 75);
    EXPECT_EQ(sent.first().second, 5);
}

// A sheet opened at the oven's value shows it on the picker, a temperature off the steps as a row
// of its own (174 °C opens at 174, 347 °F at 347), a time off the minute on its nearer minute. A
// sheet confirmed with its wheels never moved carries the oven's own value, with the status fields
// the cooking status calls for (a time that ran out starts cooking again on it): the oven keeps
// 347 °F, and the probe is judged against 347. When the oven's value is none the setting takes
// (out of its range, or an open-ended or probe cook's time), the value the sheet shows is what the
// user confirms, so it goes. Once the user turned the wheels, what the sheet shows is what goes.
TEST_F(CookSettingSheetsTest, ConfirmingASheetSendsTheChangeAndKeepsTheOvensOwnValueUntouched) {
    // A marker recognised by its address, not its text. Table entries have to use this very
    // variable: a literal with the same words need not compare equal and would be taken for a
    // wheel value.
    static const char* const kPressInPlace = "press in place";
    struct Case {
        const char* name;
        int unit;
        // 2 is preheating, 3 cooking and 7 the set time run out. A temperature change adds
        // preheatTargetTemp and recipeCookingStatus 1 under 2, and recipeCookingStatus 3 with
        // upPipeTime 0 under 7. A time change adds nothing under 2 and just recipeCookingStatus 3
        // under 7.
        int status;
        QJsonObject control;
        uint row;
        const char* opens; // what the picker shows when the sheet opens
        // The values the user turns the wheels to, in order; kPressInPlace presses the value wheel
        // where it stands and lets go without a drag, which is no turn.
        std::vector<const char*> turns;
        // Temperature goes with optType 1, probe with 3 and time with 4. A time command also
        // switches the probe off and zeroes its fields, and a probe command zeroes both pipe
        // times, so a programme ends by one or the other. For a time of 1810 the sheet opens at
        // 1800; untouched it sends 1810, turned one minute on it sends 1860.
        QJsonObject command; // the whole document that goes to the oven
    } cases[] = {
        {"347 °F untouched while cooking",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "347",
         {},
         {{"upPipeTemp", 347}, {"optType", 1}}},
        {"347 °F untouched while preheating",
         1,
         2,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "347",
         {},
         {{"upPipeTemp", 347}, {"preheatTargetTemp", 347}, {"recipeCookingStatus", 1}, {"optType", 1}}},
        {"347 °F untouched after the set time ran out",
         1,
         7,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}, {"upPipeTime", 1800}},
         1,
         "347",
         {},
         {{"upPipeTemp", 347}, {"recipeCookingStatus", 3}, {"upPipeTime", 0}, {"optType", 1}}},
        {"347 °F turned to 400 and back to 345",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "347",
         {"400", "345"},
         {{"upPipeTemp", 345}, {"optType", 1}}},
        {"347 °F turned to 400 and back to 347",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "347",
         {"400", "347"},
         {{"upPipeTemp", 347}, {"optType", 1}}},
        {"347 °F turned to 400",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "347",
         {"400"},
         {{"upPipeTemp", 400}, {"optType", 1}}},
        {"347 °F turned to 350",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}},
         1,
         "347",
         {"350"},
         {{"upPipeTemp", 350}, {"optType", 1}}},
        {"79 °C is below the range: the sheet opens at 175, and 175 is what goes",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 79}},
         1,
         "175",
         {},
         {{"upPipeTemp", 175}, {"optType", 1}}},
        {"500 °C is above the range: the sheet opens at 175, and 175 is what goes",
         0,
         7,
         {{"recipeMenu", 8}, {"upPipeTemp", 500}, {"upPipeTime", 1800}},
         1,
         "175",
         {},
         {{"upPipeTemp", 175}, {"recipeCookingStatus", 3}, {"upPipeTime", 0}, {"optType", 1}}},
        {"a minute of drying is below the range: the sheet opens at 4 hours, and they go",
         0,
         3,
         {{"recipeMenu", 5}, {"upPipeTemp", 60}, {"upPipeTime", 60}},
         2,
         "14400",
         {},
         {{"upPipeTime", 14400},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"500 °C is out of range: turned to 180, 180 goes",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 500}},
         1,
         "175",
         {"180"},
         {{"upPipeTemp", 180}, {"optType", 1}}},
        {"347 °F pressed without a drag, the probe on at 346: the oven's own value passes the probe",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 347}, {"probeEnable", 1}, {"probeTargetTemp", 346}},
         1,
         "347",
         {kPressInPlace},
         {{"upPipeTemp", 347}, {"optType", 1}}},
        {"350 °F on a step, untouched",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 350}},
         1,
         "350",
         {},
         {{"upPipeTemp", 350}, {"optType", 1}}},
        {"time off the minute, untouched",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTime", 1810}},
         2,
         "1800",
         {},
         {{"upPipeTime", 1810},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"time off the minute turned a minute on",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTime", 1810}},
         2,
         "1800",
         {"1860"},
         {{"upPipeTime", 1860},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"174 °C untouched: the sheet opens at 174, and 174 goes",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 174}},
         1,
         "174",
         {},
         {{"upPipeTemp", 174}, {"optType", 1}}},
        {"374 °F untouched: the sheet opens at 374, and 374 goes",
         1,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 374}},
         1,
         "374",
         {},
         {{"upPipeTemp", 374}, {"optType", 1}}},
        {"an open-ended bake, confirmed where the sheet opens: the time shown goes",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 175}, {"upPipeTime", 0}},
         2,
         "1800",
         {},
         {{"upPipeTime", 1800},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"the probe cook's endless time, confirmed where the sheet opens: the time goes",
         0,
         3,
         {{"recipeMenu", 8},
          {"upPipeTime", 0},
          {"probeEnable", 1},
          {"probeTime", 2147483647},
          {"probeTargetTemp", 72}},
         2,
         "1800",
         {},
         {{"upPipeTime", 1800},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"an open-ended probe cook (no time at all), confirmed where the sheet opens: the time goes",
         0,
         3,
         {{"recipeMenu", 8},
          {"upPipeTime", 0},
          {"probeEnable", 1},
          {"probeTime", 0},
          {"probeTargetTemp", 72}},
         2,
         "1800",
         {},
         {{"upPipeTime", 1800},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"the probe cook's endless time turned to an hour: the hour goes and the probe is let go",
         0,
         3,
         {{"recipeMenu", 8},
          {"upPipeTime", 0},
          {"probeEnable", 1},
          {"probeTime", 2147483647},
          {"probeTargetTemp", 72}},
         2,
         "1800",
         {"3600"},
         {{"upPipeTime", 3600},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"time on the minute, untouched, after it ran out: cooking goes on",
         0,
         7,
         {{"recipeMenu", 8}, {"upPipeTime", 2400}},
         2,
         "2400",
         {},
         {{"upPipeTime", 2400},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"recipeCookingStatus", 3},
          {"optType", 4}}},
        {"time on the minute, untouched, while preheating",
         0,
         2,
         {{"recipeMenu", 8}, {"upPipeTime", 2400}},
         2,
         "2400",
         {},
         {{"upPipeTime", 2400},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"optType", 4}}},
        {"probe target untouched",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 72}},
         4,
         "72",
         {},
         {{"probeTargetTemp", 72},
          {"probeEnable", 1},
          {"probeTime", 2147483647},
          {"upPipeTime", 0},
          {"downPipeTime", 0},
          {"optType", 3}}},
        {"probe target untouched after the set time ran out",
         0,
         7,
         {{"recipeMenu", 8}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 72}},
         4,
         "72",
         {},
         {{"probeTargetTemp", 72},
          {"probeEnable", 1},
          {"probeTime", 2147483647},
          {"upPipeTime", 0},
          {"downPipeTime", 0},
          {"recipeCookingStatus", 3},
          {"optType", 3}}},
        {"probe target turned to 80",
         0,
         3,
         {{"recipeMenu", 8}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 72}},
         4,
         "72",
         {"80"},
         {{"probeTargetTemp", 80},
          {"probeEnable", 1},
          {"probeTime", 2147483647},
          {"upPipeTime", 0},
          {"downPipeTime", 0},
          {"optType", 3}}},
    };
    // The window has to be visible, because childAt() passes over hidden widgets and the checks on
    // what lies under the pointer would fail.
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        // Cases switch between Celsius and Fahrenheit, so the catalogue gets its unit before the
        // state is fed and the sheet reads its range and steps.
        catalogue.switchToTempType(uint(c.unit));
        catalogue.curSelectedViewModel()->restoreViewWithModel();
        feed({{"cookingStatus", c.status}, {"tempUnit", c.unit}}, c.control);
        KOModifyCookStatusView* sheet = open(c.row);
        ASSERT_TRUE(sheet);
        // Gives the sheet time to finish opening before positions are worked out and the mouse is
        // used on it.
        clock->advance(600);
        EXPECT_EQ(sheet->setPickView()->shownValue(), QString::fromUtf8(c.opens));
        // Time sheets are left out, as their shown value is a count of seconds such as 1800 and
        // not a text to look for on the left wheel.
        if (c.row != CookSettingTypeTime) {
            // The number the user reads on the wheel.
            const KOPickerWheel* wheel = sheet->setPickView()->pickerViewLeft();
            EXPECT_EQ(wheel->rows().value(wheel->selectedRow()), QString::fromUtf8(c.opens));
        }
        for (const char* turn : c.turns) {
            // Compares pointers on purpose. In this case the probe target is 346, one below the
            // oven's 347, so a value that slipped to the 345 step would fall under the target,
            // while the untouched 347 stays above it.
            if (turn == kPressInPlace) {
                QWidget* wheel = sheet->setPickView()->pickerViewLeft();
                const QPoint centre = wheel->rect().center();
                // QTest::mouseClick delivers to the widget it is given even when another one
                // covers it. Looking the widget up by position first shows that a real press would
                // land on the wheel.
                ASSERT_EQ(wheel->window()->childAt(wheel->mapTo(wheel->window(), centre)), wheel);
                QTest::mouseClick(wheel, Qt::LeftButton, Qt::NoModifier, centre);
                clock->advance(400);
                EXPECT_EQ(sheet->setPickView()->shownValue(), QString::fromUtf8(c.opens));
                continue;
            }
            // Fails when the picker has no such value. For the turn to 400 and back to 347 this
            // means the oven's own off-step row must still be on the wheel after the user has left
            // it.
            ASSERT_TRUE(sheet->setPickView()->selectValue(QString::fromUtf8(turn)));
        }
        QWidget* ok = sheet->okBtn();
        QWidget* pressed = ok->window()->childAt(ok->mapTo(ok->window(), ok->rect().center()));
        // Same check as for the wheel: the button must be the topmost widget at its centre, or a
        // user could not press it.
        ASSERT_EQ(pressed, ok);
        QTest::mouseClick(pressed, Qt::LeftButton);
        clock->advance(600);
        EXPECT_FALSE(setting.modifyCookStatusView()) << "the sheet closes";
        EXPECT_EQ(sent.size(), 1) << "the change goes";
        // The count is an expectation and not an assertion, so the remaining cases still run.
        // Skipping the rest of this one keeps first() from being called on an empty list.
        if (sent.size() != 1)
            continue;
        // Compares the whole document, so a missing field fails as well as an extra one.
        // QJsonObject keeps its keys sorted, so the order in which the fields were written makes
        // no difference, and a failure prints both texts.
        EXPECT_EQ(QJsonDocument(sent.first().first).toJson(QJsonDocument::Compact),
                  QJsonDocument(c.command).toJson(QJsonDocument::Compact));
        EXPECT_EQ(sent.first().second, 5);
    }
}

// The same through the wheel itself, as a hand meets it: a press that lets go without dragging
// leaves the wheel on the oven's 347 °F, and a turn away and back comes to rest on it again: the
// 347 the wheel shows goes either way.
TEST_F(CookSettingSheetsTest, OnlyARealTurnOfTheWheelMakesThePickersValueTheUsers) {
    window.show();
    catalogue.switchToTempType(1);
    // Both ways start from the same feed and must end in the same command. In between, one leaves
    // the wheel where it is and the other moves it off its row and back.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned away and back" : "pressed without a drag");
        sent.clear();
        feed({{"cookingStatus", 3}, {"tempUnit", 1}}, {{"recipeMenu", 8}, {"upPipeTemp", 347}});
        KOModifyCookStatusView* sheet = open(CookSettingTypeTemperature);
        ASSERT_TRUE(sheet);
        clock->advance(600);
        QWidget* wheel = sheet->setPickView()->pickerViewLeft();
        const QPoint centre = wheel->rect().center();
        ASSERT_EQ(wheel->window()->childAt(wheel->mapTo(wheel->window(), centre)), wheel);
        if (turned) {
            // 120 is one notch of a standard mouse wheel, so this turns one row away and one row
            // back, and the wheel ends where it began.
            for (int delta : {-120, 120}) {
                // Built by hand with the position both in the wheel's own coordinates and on the
                // screen. The notch goes into the angle delta, and the pixel delta stays empty, as
                // with a plain mouse.
                QWheelEvent turn(QPointF(centre), QPointF(wheel->mapToGlobal(centre)), QPoint(),
                                 QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(wheel, &turn);
                // Each notch gets time to come to rest before the next one, so the second starts
                // from a settled row.
                clock->advance(400);
            }
        } else {
            QTest::mouseClick(wheel, Qt::LeftButton, Qt::NoModifier, centre);
            clock->advance(400);
        }
        EXPECT_EQ(sheet->setPickView()->shownValue(), QStringLiteral("347"));
        const KOPickerWheel* shown = sheet->setPickView()->pickerViewLeft();
        // Reads the text of the selected row as well as the picker's value, since the two could
        // drift apart after a turn. 347 lies off the steps, so its extra row must have survived
        // the turn.
        EXPECT_EQ(shown->rows().value(shown->selectedRow()), QStringLiteral("347"));
        QTest::mouseClick(sheet->okBtn(), Qt::LeftButton);
        clock->advance(600);
        // An assertion here, because the next line reads the first entry.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().first.value(QStringLiteral("upPipeTemp")).toInt(), 347);
    }
}

// Every mode that offers a probe row while cooking carries a probe setting with its switch, in
// both units, with a default the range admits.
TEST(CookSettingCatalogueTest, ProbeModesCarryAProbeSettingInBothUnits) {
    // A catalogue of its own, with no oven state fed and no window, so what is checked is the
    // setting data as it stands after a change of unit.
    KOQuilOvenFunViewModel catalogue;
    for (uint unit : {0u, 1u}) {
        catalogue.switchToTempType(unit);
        // The modes whose rows can include the probe: air fry, slow cook, reheat, proof, broil,
        // bake and roast. A mode that gains a probe row has to be added here too.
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
            // The settings keep their numbers as text. They are turned into integers first,
            // because as text "95" would sort after "100".
            const qint64 dflt = KOQuilText::integerValue(probe->defaultValue());
            EXPECT_GE(dflt, KOQuilText::integerValue(probe->minRealValue()));
            EXPECT_LE(dflt, KOQuilText::integerValue(probe->maxRealValue()));
            // Switched on, the target is what goes out.
            extra->updateMoreSetIsEnable(true);
            EXPECT_EQ(probe->configValue(), probe->currentValue());
            // Switched off again, because the same catalogue is used for the second unit, where
            // the switch is once more expected to be off at the start.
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
