// The control dictionary a mode hands to the gateway with a start action: the ten keys, the
// heating elements, the roles gear settings take for broil and toast, and the extras.
#include "modes/KOQuilOvenFunViewModel.h"

#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Builds a setting record with a very wide range, 0 to 100000, so that temperatures, seconds and
// gears fit as defaults without the range interfering. Fields in extra replace the ones above,
// which is how a test locks a setting or adds pairs.
QVariantMap setting(int type, const char* dflt, QVariantMap extra = {}) {
    QVariantMap m{{"type", QString::number(type)}, {"minRealValue", "0"},
                  {"maxRealValue", "100000"},      {"unitValue", "1"},
                  {"defaultValue", dflt},          {"canControlled", "1"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// A bare extra without name or image: its kind, whether it may be controlled and whether it is on
// are enough for the start command.
QVariantMap more(int type, const char* ctrl, const char* enable) {
    return {{"moreType", QString::number(type)}, {"canControlled", ctrl}, {"enable", enable}};
}

// Wraps the settings in a mode record. The id matters as much as the settings, since it decides
// which heating elements run and which roles a gear setting may fill.
KOQuilOvenModeViewModel mode(const char* id, QVariantList sets) {
    return KOQuilOvenModeViewModel(KOQuilOvenFunModel::fromVariant(
        QVariantMap{{"modeId", id}, {"modeName", "烘焙"}, {"canControlled", "1"}, {"modeSet", sets}}));
}

// Values go in as JSON numbers, so a flag sent as true instead of 1 would fail the comparison.
QJsonObject dict(std::initializer_list<std::pair<const char*, int>> values) {
    QJsonObject o;
    for (const auto& [k, v] : values)
        o.insert(QLatin1String(k), v);
    return o;
}

TEST(StartCommandTest, BakeHeatsFromBelowAndCarriesTemperatureAndTimeUp) {
    auto bake = mode("8", {setting(2, "180"), setting(3, "30")});
    const auto control = bake.getStartConfigOvenControlDict(false);
    ASSERT_TRUE(control);
    // Compares the whole object, so a surplus or missing key fails as well. Temperature 180 (type
    // 2) and time 30 (type 3) travel under the "up" keys although only the lower element is on.
    EXPECT_EQ(*control, dict({{"recipeMenu", 8},
                              {"upPipeTemp", 180},
                              {"upPipeTime", 30},
                              {"upPipeEnable", 0},
                              {"downPipeEnable", 1},
                              {"preheatEnable", 0},
                              {"hotWindEnable", 0},
                              {"probeEnable", 0},
                              {"probeTargetTemp", 0},
                              {"recipeGear", 0}}));
}

TEST(StartCommandTest, ExtrasDecideProbePreheatAndHotAir) {
    // Each case puts one extra on the same roast, and the numbers are what the command must then
    // carry.
    struct Case {
        const char* name;
        QVariantList extras;
        bool skipPreheat;
        int preheat, hotWind, probe, target, time;
    } cases[] = {
        {"probe on drops the time", {more(2, "1", "1")}, false, 0, 0, 1, 65, 0},
        {"preheat on", {more(3, "1", "1")}, false, 1, 0, 0, 0, 1800},
        {"preheat skipped", {more(3, "1", "1")}, true, 0, 0, 0, 0, 1800},
        {"preheat locked", {more(3, "0", "1")}, false, 0, 0, 0, 0, 1800},
        {"hot air locked but on", {more(0, "0", "1")}, false, 0, 1, 0, 0, 1800},
        {"rotation never travels", {more(1, "1", "1")}, false, 0, 0, 0, 0, 1800},
    };
    for (const auto& c : cases) {
        // The extras hang on the type 4 setting, whose default 65 is the probe target. With the
        // probe on, the command carries target 65 and time 0; with it off, target 0 and time 1800.
        auto roast =
            mode("9", {setting(2, "190"), setting(3, "1800"), setting(4, "65", {{"moreSet", c.extras}})});
        const auto control = roast.getStartConfigOvenControlDict(c.skipPreheat);
        ASSERT_TRUE(control) << c.name;
        // Preheat needs three things: it is on, it may be controlled, and the caller does not skip
        // it. Each of the three preheat cases varies one of them.
        EXPECT_EQ(control->value("preheatEnable").toInt(), c.preheat) << c.name;
        // Hot air follows its state alone: locked but on still sends 1, whereas locked preheat
        // sends 0.
        EXPECT_EQ(control->value("hotWindEnable").toInt(), c.hotWind) << c.name;
        EXPECT_EQ(control->value("probeEnable").toInt(), c.probe) << c.name;
        EXPECT_EQ(control->value("probeTargetTemp").toInt(), c.target) << c.name;
        EXPECT_EQ(control->value("upPipeTime").toInt(), c.time) << c.name;
        EXPECT_EQ(control->value("upPipeEnable").toInt(), 1) << c.name;
        EXPECT_EQ(control->value("downPipeEnable").toInt(), 1) << c.name;
        // The ten keys are present whatever the extras are. Rotation has no key of its own, so its
        // case looks like a roast without extras.
        EXPECT_EQ(control->size(), 10) << c.name;
    }
}

TEST(StartCommandTest, GearSettingsTakeTheMissingRoles) {
    const QVariantList pairs{QVariantMap{{"gear", "1"}, {"temp", "200"}},
                             QVariantMap{{"gear", "2"}, {"temp", "260"}}};
    // Broil has no temperature setting, so its gear fills two roles: default gear 2 goes out as
    // recipeGear, and its paired 260 as upPipeTemp.
    auto broil = mode("7", {setting(1, "2", {{"gearTemp", pairs}}), setting(3, "600")});
    auto control = broil.getStartConfigOvenControlDict(false);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->value("recipeGear").toInt(), 2);
    EXPECT_EQ(control->value("upPipeTemp").toInt(), 260);
    EXPECT_EQ(control->value("upPipeEnable").toInt(), 1);
    EXPECT_EQ(control->value("downPipeEnable").toInt(), 0);

    const QVariantList levels{QVariantMap{{"gear", "4"}, {"temp", "210"}}};
    // Toast has no time setting. Here the number paired with gear 4, although stored under "temp",
    // goes out as upPipeTime (210), while the temperature comes from the type 2 setting (230).
    auto toast = mode("11", {setting(2, "230"), setting(1, "4", {{"gearTemp", levels}})});
    control = toast.getStartConfigOvenControlDict(false);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->value("recipeGear").toInt(), 4);
    EXPECT_EQ(control->value("upPipeTime").toInt(), 210);
    EXPECT_EQ(control->value("upPipeTemp").toInt(), 230);
}

TEST(StartCommandTest, AMissingRoleGivesNoCommand) {
    // Mode 8 lacks a time, mode 7 lacks its gear, and mode 9 has a gear and a time but no
    // temperature setting. The result is empty in these cases rather than a command with zeros in
    // the gaps.
    EXPECT_FALSE(mode("8", {setting(2, "180")}).getStartConfigOvenControlDict(false));
    EXPECT_FALSE(mode("7", {setting(3, "600")}).getStartConfigOvenControlDict(false));
    EXPECT_FALSE(mode("9", {setting(1, "1"), setting(3, "600")}).getStartConfigOvenControlDict(false));
    // A locked setting still sends its default.
    auto locked =
        mode("4", {setting(2, "70", {{"canControlled", "0"}}), setting(3, "7200", {{"canControlled", "0"}})});
    // The lock stops changes to a setting, not its part in the command: 70 and 7200 are sent as
    // they stand.
    const auto control = locked.getStartConfigOvenControlDict(false);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->value("upPipeTemp").toInt(), 70);
    EXPECT_EQ(control->value("upPipeTime").toInt(), 7200);
}

TEST(StartCommandTest, RestoringDropsTheUsersChanges) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    // This pointer is held while the selection moves away and back, so the defaults must be
    // restored in the same object and not in a replacement.
    auto bake = catalogue.curSelectedViewModel();
    bake->getModeSetViewModelByType(ModeSetTypeTime)->updateCurrentValue(QStringLiteral("600"));
    // Proves that the change took hold; without it the final 1800 could pass on a setting that
    // never moved.
    ASSERT_EQ(bake->getStartConfigOvenControlDict(false)->value("upPipeTime").toInt(), 600);
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("1")));
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    EXPECT_EQ(bake->getStartConfigOvenControlDict(false)->value("upPipeTime").toInt(), 1800);
}

// Every shipped mode's start command with its defaults, in both units, against the committed
// documents, which were written by hand from the mode tables.
TEST(StartCommandTest, ShippedModesMatchTheGoldenDocuments) {
    KOQuilOvenFunViewModel catalogue;
    QJsonObject actual;
    // Unit 0 stands for the Celsius list and unit 1 for the Fahrenheit list.
    for (uint unit = 0; unit <= 1; ++unit) {
        QJsonObject modes;
        for (const auto& m : unit == 0 ? catalogue.modelArr_C() : catalogue.modelArr_F()) {
            const auto control = m->getStartConfigOvenControlDict(false);
            // A mode that yields no command is recorded as null instead of being left out, so the
            // document has to list it too.
            modes.insert(m->modeId(), control ? QJsonValue(*control) : QJsonValue());
        }
        actual.insert(unit == 0 ? QStringLiteral("C") : QStringLiteral("F"), modes);
    }
    // The path starts from the source directory, so the test does not depend on where it is run.
    const QString path =
        KTTestSupport::sourceDir() + QStringLiteral("/tests/app/modes/golden/start_commands.json");
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    // Unparsable text would give an empty object, which cannot equal one holding "C" and "F", so a
    // broken document fails here too.
    EXPECT_EQ(QJsonDocument::fromJson(in.readAll()).object(), actual);
}

} // namespace
