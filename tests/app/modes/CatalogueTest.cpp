// The catalogue as the tables give it: what is offered, how texts read, the unit switch and
// the temperature arithmetic every temperature setting relies on.
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "settingsheets/KOPopupSettingView.h"
#include "shadow/KRVShadowSnapshot.h"

#include <KTManualScheduler.h>
#include <KTPropertyList.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Ptr = KOQuilOvenModeViewModelPtr;

// Builds one setting as a table row holds it. The same min and max fill both the shown and the
// real limits. The unit "C" and owning mode "8" are fixed, so rows made for mode 1 or for the
// Fahrenheit file carry them too.
QVariantMap setting(const QString& type, const QString& min, const QString& max, const QString& step,
                    const QString& dflt) {
    return {{"type", type},      {"ownModelId", "8"},    {"tempUnit", "C"},     {"modeSetTitle", "温度"},
            {"minValue", min},   {"maxValue", max},      {"minRealValue", min}, {"maxRealValue", max},
            {"unitValue", step}, {"defaultValue", dflt}, {"canControlled", "1"}};
}

// Writes a pair of small tables into a temporary folder and points the catalogue at them.
class SmallTables : public ::testing::Test {
protected:
    // Must run before the catalogue is constructed. The local QFile closes on return, which puts
    // the whole table on disk. A failed ASSERT here leaves this helper, not the test that called
    // it.
    void write(const QString& unit, const QVariantList& modes) {
        QFile f(dir.filePath(QStringLiteral("KOQuil_Property_List_%1.plist").arg(unit)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KTPropertyList::toXml(modes));
    }
    // Mode 8 in both units, mode 1 (selected at 180 °C by the unit cases) only in Celsius.
    void writeTablesWhereFahrenheitLacksMode1() {
        // Wraps a single temperature setting in a mode marked "1", so the mode is offered.
        const auto mode = [](const char* id, const QVariantMap& temperature) {
            return QVariantMap{{"modeName", "烘焙"},
                               {"modeId", id},
                               {"canControlled", "1"},
                               {"modeSet", QVariantList{temperature}}};
        };
        write("C", {mode("8", setting("2", "30", "230", "5", "180")),
                    mode("1", setting("2", "120", "230", "5", "200"))});
        // The Fahrenheit grid starts at 85, not at 86 (the converted 30 °C), so carried values
        // land on multiples of 5: 200 °C is 392 °F, which snaps to 390.
        write("F", {mode("8", setting("2", "85", "450", "5", "355"))});
    }
    // The table directory is static and shared by every catalogue, so TearDown has to put it back.
    // gtest runs TearDown after a failed test too; without it, later tests would look for their
    // tables in a deleted folder.
    void SetUp() override { KOQuilOvenFunViewModel::setTableDirectory(dir.path()); }
    void TearDown() override { KOQuilOvenFunViewModel::setTableDirectory(QString()); }
    // gtest builds a new fixture for each test, so the folder starts empty and a table the test
    // does not write is simply missing.
    QTemporaryDir dir;
};

// An integer is read from optional spaces, a sign and digits up to the first other character, so
// "+7x" gives 7 and a text without leading digits gives 0. Truth is a separate reading: "Yes" and
// "t" are true although their integer is 0, and " -40" is true because it is not zero.
TEST(QuilTextTest, ReadingsFollowTheTableRules) {
    struct Case {
        const char* text;
        qint64 integer;
        bool truth;
    } cases[] = {{"180", 180, true}, {" -40", -40, true}, {"+7x", 7, true}, {"", 0, false},
                 {"abc", 0, false},  {"0", 0, false},     {"1.0", 1, true}, {"Yes", 0, true},
                 {"t", 0, true},     {"005", 5, true},    {"N", 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(KOQuilText::integerValue(QString::fromUtf8(c.text)), c.integer) << c.text;
        EXPECT_EQ(KOQuilText::boolValue(QString::fromUtf8(c.text)), c.truth) << c.text;
    }
}

TEST(CatalogueTest, ShippedTablesListTheSameModesInBothUnits) {
    KOQuilOvenFunViewModel catalogue;
    // Without this check two empty lists would agree and the loop would test nothing.
    ASSERT_FALSE(catalogue.modelArr_C().isEmpty());
    ASSERT_EQ(catalogue.modelArr_C().size(), catalogue.modelArr_F().size());
    for (qsizetype i = 0; i < catalogue.modelArr_C().size(); ++i) {
        const Ptr c = catalogue.modelArr_C().at(i);
        const Ptr f = catalogue.modelArr_F().at(i);
        EXPECT_EQ(c->modeId(), f->modeId());
        EXPECT_EQ(c->tempUnit(), QStringLiteral("C"));
        EXPECT_EQ(f->tempUnit(), QStringLiteral("F"));
        // Has to be an ASSERT: the loop below indexes both lists by the same position, so a
        // shorter Fahrenheit list would be read past its end.
        ASSERT_EQ(c->modeSet().size(), f->modeSet().size()) << c->modeId().toStdString();
        for (qsizetype s = 0; s < c->modeSet().size(); ++s) {
            EXPECT_EQ(c->modeSet().at(s)->type(), f->modeSet().at(s)->type());
            EXPECT_EQ(c->modeSet().at(s)->gearTime().size(), f->modeSet().at(s)->gearTime().size());
            EXPECT_EQ(c->modeSet().at(s)->moreSet().size(), f->modeSet().at(s)->moreSet().size());
            // Every default must be choosable, or the mode could never be started as shown.
            for (const auto& set : {c->modeSet().at(s), f->modeSet().at(s)}) {
                // These two types hold plain numbers in a range. A gear setting holds the id of
                // its gear as its value, which has no minimum or maximum to compare with.
                if (set->type() == ModeSetTypeTemperature || set->type() == ModeSetTypeTime) {
                    const qint64 v = KOQuilText::integerValue(set->defaultValue());
                    // Compared as integers because the table values are texts, and as texts "30"
                    // would sort after "180".
                    EXPECT_GE(v, KOQuilText::integerValue(set->minRealValue()));
                    EXPECT_LE(v, KOQuilText::integerValue(set->maxRealValue()));
                }
            }
        }
        // Asked of a mode with nothing edited: an empty optional would mean its defaults alone
        // give no control dictionary.
        EXPECT_TRUE(c->getStartConfigOvenControlDict(false).has_value()) << c->modeId().toStdString();
        EXPECT_TRUE(f->getStartConfigOvenControlDict(false).has_value()) << f->modeId().toStdString();
    }
    // The cleaning programme is in the tables but not offered.
    EXPECT_EQ(catalogue.getModeViewModelByModeId(QStringLiteral("12")), nullptr);
    // The first Celsius mode starts selected.
    ASSERT_TRUE(catalogue.curSelectedViewModel());
    EXPECT_EQ(catalogue.curSelectedViewModel(), catalogue.modelArr_C().first());
    EXPECT_TRUE(catalogue.curSelectedViewModel()->isSelected());
}

// The flag is matched as text, not through KOQuilText: "1.0" reads there as 1 and true, yet mode 3
// is left out. Of the five modes, 1 and 5 remain, in table order.
TEST_F(SmallTables, OnlyModesMarkedExactlyOneAreOffered) {
    QVariantList modes;
    const char* flags[] = {"1", "0", "1.0", "", "1"};
    int id = 1;
    for (const char* flag : flags) {
        QVariantMap m{{"modeName", "烘焙"}, {"modeId", QString::number(id++)}, {"tempUnit", "C"}};
        // id has already moved past this mode. At the empty flag, which belongs to mode 4, it is
        // 5, so that mode gets the key with an empty text.
        if (*flag || id == 5)
            m.insert("canControlled", QString::fromUtf8(flag));
        modes << m;
    }
    write("C", modes);
    write("F", modes);
    KOQuilOvenFunViewModel catalogue;
    ASSERT_EQ(catalogue.modelArr_C().size(), 2);
    EXPECT_EQ(catalogue.modelArr_C().at(0)->modeId(), QStringLiteral("1"));
    EXPECT_EQ(catalogue.modelArr_C().at(1)->modeId(), QStringLiteral("5"));
}

// Covers two failures at once: the Celsius file exists but does not parse, and the Fahrenheit file
// does not exist. Both must end in an empty list, and selecting a mode then returns false and
// leaves the selection null.
TEST_F(SmallTables, MissingOrBrokenTablesGiveEmptyListsAndNoSelection) {
    QFile f(dir.filePath(QStringLiteral("KOQuil_Property_List_C.plist")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a property list");
    // Flushes the text to disk now; f stays in scope while the catalogue reads the file.
    f.close();
    KOQuilOvenFunViewModel catalogue;
    EXPECT_TRUE(catalogue.modelArr_C().isEmpty());
    EXPECT_TRUE(catalogue.modelArr_F().isEmpty());
    EXPECT_EQ(catalogue.curSelectedViewModel(), nullptr);
    EXPECT_FALSE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    EXPECT_TRUE(catalogue.getModelsWithTempType(2).isEmpty());
}

TEST_F(SmallTables, PlistNumbersAndBooleansReadLikeTheirTexts) {
    QVariantMap set = setting("2", "30", "230", "5", "180");
    // Replaces the texts from setting() with a real boolean, and below with an integer, so the
    // table holds types other than strings. The getters must still answer as for "1" and "180".
    set.insert("canControlled", true);
    set.insert("defaultValue", qint64(180));
    write(
        "C",
        {QVariantMap{
            {"modeName", "烘焙"}, {"modeId", "8"}, {"canControlled", "1"}, {"modeSet", QVariantList{set}}}});
    KOQuilOvenFunViewModel catalogue;
    ASSERT_EQ(catalogue.modelArr_C().size(), 1);
    const auto temp = catalogue.modelArr_C().first()->getModeSetViewModelByType(ModeSetTypeTemperature);
    ASSERT_TRUE(temp);
    EXPECT_TRUE(temp->canControlled());
    // Nothing has set a value yet, so the current value is the default, turned back into text.
    EXPECT_EQ(temp->currentValue(), QStringLiteral("180"));
}

// A Fahrenheit table that lacks the selected mode: the selection stays on the Celsius mode, and
// neither switch rewrites its values in the other unit; a mode both tables have is still carried.
TEST_F(SmallTables, AModeOneUnitLacksKeepsItsValuesThroughBothSwitches) {
    writeTablesWhereFahrenheitLacksMode1();
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("1")));
    const Ptr airFry = catalogue.curSelectedViewModel();
    const auto temperature = airFry->getModeSetViewModelByType(ModeSetTypeTemperature);
    ASSERT_TRUE(temperature);
    // Differs from the default of 200, so a reset to the default would show as well as a
    // conversion.
    temperature->updateCurrentValue(QStringLiteral("180"));

    // The catalogue starts in Celsius, so each pass is a real change of unit. The way back matters
    // as much as the way out: 180 wrongly taken for Fahrenheit would convert to 82 °C.
    for (const uint unit : {1u, 0u, 1u, 0u}) {
        SCOPED_TRACE(unit);
        catalogue.switchToTempType(unit);
        EXPECT_EQ(catalogue.tempType(), unit);
        // The unit has changed but the selection is still the same object in the Celsius list, so
        // the current unit does not tell which list the selected mode belongs to.
        EXPECT_EQ(catalogue.curSelectedViewModel(), airFry);
        EXPECT_TRUE(airFry->isSelected());
        EXPECT_EQ(temperature->currentValue(), QStringLiteral("180"));
    }

    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    catalogue.curSelectedViewModel()
        ->getModeSetViewModelByType(ModeSetTypeTemperature)
        ->updateCurrentValue(QStringLiteral("200"));
    // 200 °C is 392 °F. From the minimum 85 that is 61.4 steps of 5, rounded to 61, so the carried
    // value is 85 + 305 = 390.
    catalogue.switchToTempType(1);
    ASSERT_EQ(catalogue.curSelectedViewModel(), catalogue.modelArr_F().first());
    EXPECT_EQ(
        catalogue.curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeTemperature)->currentValue(),
        QStringLiteral("390"));
}

// The mode page with a value sheet open when the oven reports its unit: the sheet is refilled in
// the new unit only when the selection really moved into the other unit's list.
TEST_F(SmallTables, AnOpenSheetIsConvertedOnlyWhenTheModeMovedToTheOtherUnit) {
    writeTablesWhereFahrenheitLacksMode1();
    // Apart from the unit every report is identical, so a change on the sheet can come from the
    // unit alone.
    const auto unitReport = [](int unit) {
        return KRVShadowSnapshot(QJsonObject{{"device_status", 1},
                                             {"device", QJsonObject{{"ovenStatus", 0}, {"tempUnit", unit}}},
                                             {"control", QJsonObject{}},
                                             {"action", 0}});
    };
    // The shadow reader already reads a unit number outside 0 and 1 as Celsius; the page is handed
    // such a number directly, as another reader might.
    const auto reportUnit = [&](KOQuilOvenFunController& page, int unit) {
        if (unit == 0 || unit == 1)
            page.updateSmartShadow(unitReport(unit));
        else
            page.cookingViewModel()->tempUnitValue.set(qint64(unit));
    };
    struct Case {
        const char* name;
        const char* modeId;
        int unitBefore; // reported before the sheet opens
        QString edited; // the value on the sheet
        int unitReported;
        QString expected; // the sheet's value afterwards
    };
    // The two moves snap to the grid of the new list: 200 °C is 392 °F and becomes 390; 390 °F is
    // 199 °C, 33.8 steps of 5 above 30, and becomes 200. In the first two cases the mode stays in
    // its list, so the number on the sheet must not change at all.
    const Case cases[] = {
        {"the Fahrenheit table lacks the mode", "1", 0, "180", 1, "180"},
        {"an unknown unit while already in Fahrenheit", "8", 1, "390", 2, "390"},
        {"the mode moves to the Fahrenheit list", "8", 0, "200", 1, "390"},
        {"the mode moves back to the Celsius list", "8", 1, "390", 0, "200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the page is built, so what the page schedules runs on this clock and
        // time passes only at advance().
        auto clock = KTManualScheduler::installNew();
        KOQuilOvenFunViewModel catalogue;
        ASSERT_TRUE(catalogue.setSelectedModeByModeId(QString::fromLatin1(c.modeId)));
        KTWindow window;
        KOQuilOvenFunController page;
        page.setViewModel(&catalogue);
        window.setRootViewController(&page);
        window.resize(375, 812);
        reportUnit(page, c.unitBefore);
        // The premise of the case: the first report has already reached the catalogue, so the
        // sheet opens in the unit the case names.
        ASSERT_EQ(catalogue.tempType(), uint(c.unitBefore == 0 ? 0 : 1));

        // Each mode in the small tables has one setting, its temperature, so the first row opens
        // the temperature sheet.
        page.didSelectRow(page.tableView(), KTIndexPath(0, 0));
        ASSERT_TRUE(page.popupSettingView());
        page.popupSettingView()->viewModel()->updateCurrentValue(c.edited);
        reportUnit(page, c.unitReported);
        // The sheet must survive the report. It is asked of the page again, so the next check also
        // holds if the page puts a new sheet in place of the old one.
        ASSERT_TRUE(page.popupSettingView());
        EXPECT_EQ(page.popupSettingView()->viewModel()->currentValue(), c.expected);

        page.popupSettingView()->cancel();
        // Runs what closing the sheet may have scheduled while the page and the catalogue still
        // exist.
        clock->advance(1000);
        // The page is a local declared after the window and is destroyed before it, so the window
        // has to let go of it first.
        window.setRootViewController(nullptr);
        // Takes the manual clock out of the global scheduler, so neither the next case nor a later
        // test runs on it.
        KTScheduler::install(nullptr);
    }
}

// Results are rounded to the nearest degree, below zero too: -18 °C is -0.4 °F and gives 0.
TEST(CatalogueTest, ConversionRoundsHalvesAwayFromZero) {
    const std::pair<qint64, qint64> toF[] = {{0, 32},    {30, 86},   {100, 212}, {180, 356},
                                             {230, 446}, {-40, -40}, {-18, 0}};
    for (auto [c, f] : toF)
        EXPECT_EQ(KOQuilOvenFunViewModel::converTemp(c, 0, 1), f) << c;
    // 100 °F is 37.78 °C and goes up to 38; 400 °F is 204.44 °C and goes down to 204.
    const std::pair<qint64, qint64> toC[] = {{32, 0},    {100, 38},  {212, 100}, {350, 177},
                                             {400, 204}, {450, 232}, {-40, -40}};
    for (auto [f, c] : toC)
        EXPECT_EQ(KOQuilOvenFunViewModel::converTemp(f, 1, 0), c) << f;
    // Going there and back is not exact: 350 °F gives 177 °C, which is 350.6 °F and gives 351.
    // Equal units, or a unit other than 0 and 1 on either side, return the number unchanged.
    EXPECT_EQ(KOQuilOvenFunViewModel::converTemp(177, 0, 1), 351);
    EXPECT_EQ(KOQuilOvenFunViewModel::converTemp(123, 1, 1), 123);
    EXPECT_EQ(KOQuilOvenFunViewModel::converTemp(123, 0, 2), 123);
    EXPECT_EQ(KOQuilOvenFunViewModel::converTemp(123, 5, 0), 123);
}

TEST(CatalogueTest, SnappingStartsTheGridAtTheMinimum) {
    struct Case {
        const char *min, *max, *step;
        qint64 value;
        const char* expected;
    } cases[] = {
        {"40", "230", "5", 39, "40"},   {"40", "230", "5", 40, "40"},    {"40", "230", "5", 42, "40"},
        {"40", "230", "5", 43, "45"},   {"40", "230", "5", 47, "45"},    {"40", "230", "5", 48, "50"},
        {"40", "230", "5", 229, "230"}, {"40", "230", "5", 230, "230"},  {"40", "230", "5", 300, "230"},
        {"30", "230", "10", 35, "40"},  {"100", "450", "5", 356, "355"}, {"0", "9", "5", 8, "10"}};
    for (const auto& c : cases) {
        KOQuilOvenModeSetViewModel set(
            KOQuilOvenFunSetModel::fromVariant(setting("2", c.min, c.max, c.step, c.min)));
        EXPECT_EQ(KOQuilOvenFunViewModel::locationRulerValueWith(c.value, set), QString::fromUtf8(c.expected))
            << c.min << " " << c.step << " " << c.value;
    }
}

TEST(CatalogueTest, SelectingTheSameModeAgainRestoresItsDefaults) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    auto bake = catalogue.curSelectedViewModel();
    auto time = bake->getModeSetViewModelByType(ModeSetTypeTime);
    time->updateCurrentValue(QStringLiteral("600"));
    // Proves that the edit took hold; otherwise the return to the default below would show
    // nothing.
    ASSERT_EQ(time->currentValue(), QStringLiteral("600"));
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    // The setting is fetched from the mode again, so the check holds whether selecting resets the
    // setting or replaces it.
    EXPECT_EQ(bake->getModeSetViewModelByType(ModeSetTypeTime)->currentValue(),
              bake->getModeSetViewModelByType(ModeSetTypeTime)->defaultValue());
    // An empty or unknown id is refused with false, and the selection stays as it was.
    EXPECT_FALSE(catalogue.setSelectedModeByModeId(QString()));
    EXPECT_FALSE(catalogue.setSelectedModeByModeId(QStringLiteral("99")));
    EXPECT_EQ(catalogue.curSelectedViewModel(), bake);
}

TEST(CatalogueTest, UnitSwitchCarriesTheSelectedModeOver) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(
        catalogue.setSelectedModeByModeId(QStringLiteral("9"))); // roast: temperature, time, four extras
    auto roastC = catalogue.curSelectedViewModel();
    roastC->getModeSetViewModelByType(ModeSetTypeTemperature)->updateCurrentValue(QStringLiteral("180"));
    roastC->getModeSetViewModelByType(ModeSetTypeTime)->updateCurrentValue(QStringLiteral("1800"));
    // This one setting carries both the probe temperature and the switches for the extras, so the
    // switch of units has to copy its value and each switch.
    auto extrasC = roastC->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    extrasC->getMoreSetViewModelbyMoreSetType(MoreSetTypeHotWind)->updateMoreSetIsEnable(false);
    extrasC->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
    extrasC->updateCurrentValue(QStringLiteral("70"));

    int deliveries = 0;
    // Counts from before the subscription, so what arrives on subscribing is included. The total
    // must be 2 after the real switch and stay 2 when the current unit is set again.
    auto sub = catalogue.curSelectedObservable().subscribe([&](const Ptr&) { ++deliveries; });
    catalogue.switchToTempType(1);
    EXPECT_EQ(deliveries, 2);
    auto roastF = catalogue.curSelectedViewModel();
    // The selection must now be another object; with the same one, the checks below would read the
    // Celsius mode. Both modes are marked selected afterwards, so the current one is known from
    // curSelectedViewModel(), not from isSelected().
    ASSERT_NE(roastF, roastC);
    EXPECT_EQ(roastF->modeId(), QStringLiteral("9"));
    EXPECT_EQ(roastF->tempUnit(), QStringLiteral("F"));
    // 180 °C is 356 °F, which snaps to 355 on the Fahrenheit grid. The probe's 70 °C converts
    // exactly to 158, and the time is copied without conversion.
    EXPECT_EQ(roastF->getModeSetViewModelByType(ModeSetTypeTemperature)->currentValue(),
              QStringLiteral("355"));
    EXPECT_EQ(roastF->getModeSetViewModelByType(ModeSetTypeTime)->currentValue(), QStringLiteral("1800"));
    auto extrasF = roastF->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    EXPECT_FALSE(extrasF->getMoreSetViewModelbyMoreSetType(MoreSetTypeHotWind)->enable());
    EXPECT_TRUE(extrasF->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_EQ(extrasF->currentValue(), QStringLiteral("158"));
    // The Celsius mode keeps its mark and its values.
    EXPECT_TRUE(roastC->isSelected());
    EXPECT_EQ(roastC->getModeSetViewModelByType(ModeSetTypeTemperature)->currentValue(),
              QStringLiteral("180"));

    catalogue.switchToTempType(1); // already current
    EXPECT_EQ(deliveries, 2);
    // The subscriber writes to deliveries by reference, so it is ended before that local goes
    // away.
    sub.dispose();
}

TEST(CatalogueTest, UnitSwitchCarriesTheGearAndTheTime) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("2"))); // slow cook: temperature gear + time
    auto slowC = catalogue.curSelectedViewModel();
    auto gearC = slowC->getModeSetViewModelByType(ModeSetTypeTempGear);
    gearC->setSelectedGearByGearId(QStringLiteral("2"));
    auto timeC = slowC->getModeSetViewModelByType(ModeSetTypeTime);
    // The order counts: choose the gear, fit the time setting to it, then set the time. Fitting
    // afterwards could replace the chosen time; the ASSERT below confirms that it stayed.
    timeC->updateModeSetWithGearTimeViewModel(gearC->curGearSelectViewModel());
    timeC->updateCurrentValue(QStringLiteral("18000"));
    ASSERT_EQ(timeC->currentValue(), QStringLiteral("18000"));

    catalogue.switchToTempType(1);
    auto slowF = catalogue.curSelectedViewModel();
    // A gear setting's value is the id of the gear, so it passes between units as it is, with no
    // temperature arithmetic.
    EXPECT_EQ(slowF->getModeSetViewModelByType(ModeSetTypeTempGear)->currentValue(), QStringLiteral("2"));
    auto timeF = slowF->getModeSetViewModelByType(ModeSetTypeTime);
    EXPECT_EQ(timeF->currentValue(), QStringLiteral("18000"));
}

// Only a Fahrenheit table exists, so the catalogue starts with no Celsius mode to select. The
// switch then has nothing to carry over and takes the first mode of the new list.
TEST(CatalogueTest, UnitSwitchWithoutSelectionSelectsTheFirstMode) {
    QTemporaryDir dir;
    KOQuilOvenFunViewModel::setTableDirectory(dir.path());
    {
        // The inner block closes the file, and so completes it, before the catalogue is built.
        QFile f(dir.filePath(QStringLiteral("KOQuil_Property_List_F.plist")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KTPropertyList::toXml(
            QVariantList{QVariantMap{{"modeName", "烘焙"}, {"modeId", "8"}, {"canControlled", "1"}}}));
    }
    KOQuilOvenFunViewModel catalogue;
    // The catalogue keeps the tables it was constructed with, so the shared directory can go back
    // at once. Done here, a failed ASSERT further down cannot leave later tests pointing at this
    // folder.
    KOQuilOvenFunViewModel::setTableDirectory(QString());
    EXPECT_EQ(catalogue.curSelectedViewModel(), nullptr);
    catalogue.switchToTempType(1);
    ASSERT_TRUE(catalogue.curSelectedViewModel());
    EXPECT_EQ(catalogue.curSelectedViewModel()->modeId(), QStringLiteral("8"));
    EXPECT_TRUE(catalogue.curSelectedViewModel()->isSelected());
    // A unit that is neither 0 nor 1 is accepted but has no list, so even mode 8, found a moment
    // ago, can no longer be looked up.
    catalogue.switchToTempType(7);
    EXPECT_TRUE(catalogue.modelArr().isEmpty());
    EXPECT_EQ(catalogue.getModeViewModelByModeId(QStringLiteral("8")), nullptr);
}

TEST(CatalogueTest, ProbeNoteFlagLivesInTheUserDefaults) {
    // The defaults may hold an answer from before, and the first check needs the key absent, which
    // reads as false.
    KTUserDefaults::standard().removeObject(QStringLiteral("KO_iS_PromptProbeInsert_Alert_Show"));
    EXPECT_FALSE(KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert());
    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
    EXPECT_TRUE(KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert());
    // Reads the stored key directly, which fixes its exact spelling: under another key, an answer
    // already saved would not be found.
    EXPECT_TRUE(
        KTUserDefaults::standard().object(QStringLiteral("KO_iS_PromptProbeInsert_Alert_Show")).toBool());
}

} // namespace

#include "modes/KOQuilOvenFunModeCatalogue.h"

namespace {

TEST(CatalogueTest, CookingCardNamesModesAndGearsThroughTheCatalogue) {
    KOQuilOvenFunViewModel catalogue;
    // Works on the catalogue it is given by pointer, so the catalogue is declared first and
    // outlives it.
    const KOQuilOvenFunModeCatalogue names(&catalogue);
    EXPECT_EQ(names.modeName(8), QStringLiteral("烘焙"));
    EXPECT_EQ(names.imageUrl(7), QStringLiteral("mode_icon_broil"));
    EXPECT_EQ(names.gearName(7, KOCookingModeCatalogue::GearSetTypePower, 3), QStringLiteral("高"));
    // Two different misses: a mode that has power gears but not this one gives an empty text,
    // while a mode without power gears, or an unknown mode, gives nullopt. Callers can tell them
    // apart only if both stay as they are.
    EXPECT_EQ(names.gearName(7, KOCookingModeCatalogue::GearSetTypePower, 9), QString());
    EXPECT_EQ(names.gearName(8, KOCookingModeCatalogue::GearSetTypePower, 1), std::nullopt);
    EXPECT_EQ(names.modeName(10), std::nullopt);
}

} // namespace
