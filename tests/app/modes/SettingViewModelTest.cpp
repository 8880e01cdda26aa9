// A setting keeps its value inside its range, follows gear presets, keeps rotation and probe
// apart, and hands the sheets independent copies.
#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTLocalization.h>
#include <KTLog.h>

#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Builds one entry for a setting's "moreSet" list. The flags are passed as the texts "1" and "0".
// Across these tests kind 0 is hot air, 1 rotation, 2 the probe and 3 preheat.
QVariantMap extra(int type, const char* ctrl, const char* enable) {
    return {{"moreSetName", "旋转"}, {"moreType", QString::number(type)},
            {"moreSetImg", "x"},     {"canControlled", ctrl},
            {"enable", enable},      {"showDetail", "1"}};
}

// Overlays the caller's fields on a complete temperature record (30 to 230, step 5, default 180),
// so a test names only what it changes. Going through fromVariant means the text parsing is
// exercised too, and each call yields a new view model that shares nothing with an earlier one.
KOQuilOvenModeSetViewModelPtr make(QVariantMap m) {
    QVariantMap base{
        {"type", "2"},      {"ownModelId", "9"},     {"tempUnit", "C"},      {"modeSetTitle", "温度"},
        {"minValue", "30"}, {"maxValue", "230"},     {"minRealValue", "30"}, {"maxRealValue", "230"},
        {"unitValue", "5"}, {"defaultValue", "180"}, {"canControlled", "1"}};
    // insert replaces the value of a key that is already there, so the caller's fields win over
    // the base and new keys such as "moreSet" are simply added.
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        base.insert(it.key(), it.value());
    return std::make_shared<KOQuilOvenModeSetViewModel>(KOQuilOvenFunSetModel::fromVariant(base));
}

// Builds a gear setting whose value is a gear number from 1 to 3, with two separate lists:
// "gearTime" holds time presets by gear, "gearTemp" pairs a gear with a temperature. The ids
// differ in their leading zeros on purpose ("01" beside "1", "02" for "2") to tell number
// comparison from text comparison.
KOQuilOvenModeSetViewModelPtr gearSetting() {
    QVariantList presets, pairs;
    const char* ids[] = {"1", "2", "01"};
    for (const char* id : ids) {
        // Only preset "2" may hand its range on; the others leave associateAble blank. The 99 in
        // currentValue and configValue lies far outside 7200 to 21600, so it would show at once if
        // a preset took it over.
        presets << QVariantMap{
            {"gearId", id},           {"gearName", "低"},
            {"associateType", "3"},   {"associateAble", QString::fromUtf8(id) == "2" ? "1" : ""},
            {"minRealValue", "7200"}, {"maxRealValue", "21600"},
            {"minValue", "7200"},     {"maxValue", "21600"},
            {"unitValue", "60"},      {"defaultValue", "14400"},
            {"currentValue", "99"},   {"configValue", "99"}};
    }
    // Gear "02" has a name without a translation, so the name lookup has to fall back to the text
    // itself.
    pairs << QVariantMap{{"gear", "1"}, {"name", "低"}, {"temp", "160"}}
          << QVariantMap{{"gear", "02"}, {"name", "没有这个译文"}, {"temp", "200"}};
    return make({{"type", "0"},
                 {"minRealValue", "1"},
                 {"maxRealValue", "3"},
                 {"defaultValue", "2"},
                 {"gearTime", presets},
                 {"gearTemp", pairs}});
}

// Collects console lines so the refusals can be checked (the lines carry a prefix, so the
// checks look for the message inside them).
class LogCapture {
public:
    LogCapture() {
        s_lines.clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture the object. That is
        // why the lines live in a static list, and why two captures alive together would share it.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { s_lines << m; });
    }
    // Hands the console back to the handler that was active before; otherwise later tests would go
    // on writing into the static list.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    int count(const QString& message) const {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the message twice still adds one.
        for (const auto& line : s_lines)
            n += line.contains(message) ? 1 : 0;
        return n;
    }
    bool contains(const QString& message) const { return count(message) > 0; }
    bool isEmpty() const { return s_lines.isEmpty(); }
    static inline QStringList s_lines;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST(SettingViewModelTest, CurrentValueIsGuardedByRangeAndLock) {
    LogCapture log;
    auto set = make({});
    // 180 is already the value and the second text is empty. Neither is treated as a refusal, so
    // no line may appear.
    set->updateCurrentValue(QStringLiteral("180"));
    set->updateCurrentValue(QString());
    EXPECT_TRUE(log.isEmpty());
    // The bounds are inclusive: 230 is accepted, while 231 and 29 miss by one. Each of those two
    // leaves 230 in place and writes one line, hence the count of 2.
    set->updateCurrentValue(QStringLiteral("230"));
    EXPECT_EQ(set->currentValue(), QStringLiteral("230"));
    set->updateCurrentValue(QStringLiteral("231"));
    set->updateCurrentValue(QStringLiteral("29"));
    EXPECT_EQ(set->currentValue(), QStringLiteral("230"));
    EXPECT_EQ(log.count(QStringLiteral("---> warning : 更新数值超范围")), 2);

    // The lock refuses even a value well inside the range: 100 lies between 30 and 230, yet the
    // default 180 stays. It has its own message, distinct from the range warning.
    auto locked = make({{"canControlled", "0"}});
    locked->updateCurrentValue(QStringLiteral("100"));
    EXPECT_EQ(locked->currentValue(), QStringLiteral("180"));
    EXPECT_TRUE(log.contains(QStringLiteral("---> warning : 该控制参数(currentValue)不可调节")));
    // The copy's state and a gear preset still reach a locked setting.
    auto other = make({});
    other->updateCurrentValue(QStringLiteral("120"));
    locked->updateDataByMoreSetViewModel(*other);
    EXPECT_EQ(locked->currentValue(), QStringLiteral("120"));
}

TEST(SettingViewModelTest, GearLookupsCompareIdsAsNumbersAndPresetsAsText) {
    auto set = gearSetting();
    EXPECT_EQ(set->curGearSelectViewModel(), set->gearTime().first());
    EXPECT_TRUE(set->gearTime().first()->selected());
    EXPECT_EQ(set->currentValue(), QStringLiteral("2")); // the table's default, not the first preset
    // The reverse lookup goes from temperature to gear and returns the id as the record wrote it,
    // "02", without normalising it to "2".
    EXPECT_EQ(set->getGearIdWithValue(QStringLiteral("200")), QStringLiteral("02"));
    // Here "2" finds the pair stored as "02", because the ids are compared as numbers.
    EXPECT_EQ(set->getGearSelectedValueWithGearId(QStringLiteral("2")), QStringLiteral("200"));
    // Gear 3 is inside the setting's range but has no pair. The answer is then the text "0", not
    // an empty one, so callers cannot detect a miss by emptiness.
    EXPECT_EQ(set->getGearSelectedValueWithGearId(QStringLiteral("3")), QStringLiteral("0"));
    EXPECT_EQ(set->getGearNameWithGearId(QString()), QString());
    EXPECT_EQ(set->getGearNameWithGearId(QStringLiteral("2")), QStringLiteral("没有这个译文"));
    // For a gear setting configValue is the paired temperature and not the gear: current value 2
    // matches pair "02", which gives 200.
    EXPECT_EQ(set->configValue(), QStringLiteral("200"));

    // Choosing a gear moves three things together: the selected preset, the current value (1) and
    // through it configValue (160).
    set->setSelectedGearByGearId(QStringLiteral("1"));
    EXPECT_EQ(set->curGearSelectViewModel(), set->gearTime().at(0));
    EXPECT_EQ(set->currentValue(), QStringLiteral("1"));
    EXPECT_EQ(set->configValue(), QStringLiteral("160"));
    // An unknown id clears the selection but does not touch the value, so a null selection can
    // stand beside a current value of "1". Callers must check the pointer.
    set->setSelectedGearByGearId(QStringLiteral("9"));
    EXPECT_EQ(set->curGearSelectViewModel(), nullptr);
    EXPECT_FALSE(set->gearTime().at(0)->selected());
    EXPECT_EQ(set->currentValue(), QStringLiteral("1"));

    // Works backwards from a temperature: 200 belongs to pair "02", and that text becomes the
    // current value unchanged.
    set->updateCurrentValueByGearValue(QStringLiteral("200"));
    EXPECT_EQ(set->currentValue(), QStringLiteral("02"));
}

TEST(SettingViewModelTest, OnlyAssociablePresetsHandTheirRangeOn) {
    auto gears = gearSetting();
    EXPECT_EQ(gears->gearTime().at(0)->associateAble(), 0);
    EXPECT_EQ(gears->gearTime().at(1)->associateAble(), 1);
    EXPECT_EQ(gears->gearTime().at(1)->currentValue(), QStringLiteral("14400")); // never the record's own
    // A locked time setting whose own maximum, 3600, lies below the preset's 14400. The preset can
    // therefore only land if its range is taken over with its value.
    auto time = make({{"type", "3"},
                      {"minRealValue", "60"},
                      {"maxRealValue", "3600"},
                      {"defaultValue", "600"},
                      {"canControlled", "0"}});
    // Preset 0 has associateAble 0, so the time setting keeps its 600.
    time->updateModeSetWithGearTimeViewModel(gears->gearTime().at(0));
    EXPECT_EQ(time->currentValue(), QStringLiteral("600"));
    time->updateModeSetWithGearTimeViewModel(gears->gearTime().at(1));
    EXPECT_EQ(time->currentValue(), QStringLiteral("14400"));
    EXPECT_EQ(time->maxRealValue(), QStringLiteral("21600"));

    // The copy below takes its range from the selected preset. The selection starts on preset 0,
    // which is not associable, so gear 2 has to be chosen first.
    gears->setSelectedGearByGearId(QStringLiteral("2"));
    auto time2 =
        make({{"type", "3"}, {"minRealValue", "60"}, {"maxRealValue", "3600"}, {"defaultValue", "600"}});
    // The new range and value land on the copy only; the original still reads 600.
    auto copy = time2->copyMyselfObjectUpdateTimeConfigRangeByAssociateViewModel(gears);
    EXPECT_EQ(copy->currentValue(), QStringLiteral("14400"));
    EXPECT_EQ(time2->currentValue(), QStringLiteral("600"));
}

TEST(SettingViewModelTest, RotationAndProbeExcludeEachOther) {
    LogCapture log;
    // Starts with rotation on and the probe off, so switching the probe on creates the conflict.
    // Preheat is on but locked, for the second half of the test.
    auto set = make({{"type", "4"},
                     {"moreSet", QVariantList{extra(0, "1", "1"), extra(1, "1", "1"), extra(2, "1", "0"),
                                              extra(3, "0", "1")}}});
    auto rotate = set->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate);
    auto probe = set->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
    probe->updateMoreSetIsEnable(true);
    // The check is given the extra that was just switched: that one stays on and its rival goes
    // off. Passing the other one would name the wrong winner.
    set->checkMoreSetViewModelMutex(probe);
    EXPECT_TRUE(probe->enable());
    EXPECT_FALSE(rotate->enable());
    rotate->updateMoreSetIsEnable(true);
    set->checkMoreSetViewModelMutex(rotate);
    EXPECT_TRUE(rotate->enable());
    EXPECT_FALSE(probe->enable());
    // The setting's default is 180, yet configValue reads 0 once the probe is off.
    EXPECT_EQ(set->configValue(), QStringLiteral("0")); // the probe target travels only with the probe

    // An extra that may not be switched keeps its state and says so.
    auto preheat = set->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat);
    int notified = 0;
    auto sub = preheat->enableObservable().subscribe([&](bool) { ++notified; });
    preheat->updateMoreSetIsEnable(false);
    EXPECT_TRUE(preheat->enable());
    EXPECT_TRUE(log.contains(QStringLiteral("---> warning : 该控制参数(enable)不可调节")));
    // The lock can be lifted at run time, after which the call refused above goes through.
    preheat->updateMoreSetIsCanControlled(true);
    preheat->updateMoreSetIsEnable(false);
    preheat->updateMoreSetIsEnable(false); // the same value notifies again
    // The count is read with no event loop in between, so subscribers are called within the update
    // itself.
    EXPECT_EQ(notified, 3);
    sub.dispose();
    // Three extras were controllable from the start, and preheat became the fourth when it was
    // unlocked above.
    EXPECT_EQ(set->canControlledMoreSetCount(), 4u);
}

TEST(SettingViewModelTest, FirstVisibleExtraAndDefaults) {
    auto set = make({{"type", "4"},
                     {"moreSet", QVariantList{extra(0, "0", "1"), extra(1, "1", "0"), extra(2, "1", "0"),
                                              QVariantMap{{"moreSetName", "热风"}}}}});
    // Index 0 is locked and therefore skipped, so index 1 counts as first. Index 2 is controllable
    // too but comes later, and a null extra answers false.
    EXPECT_FALSE(set->checkIsFirstCanControlledMoreSet(set->moreSet().at(0)));
    EXPECT_TRUE(set->checkIsFirstCanControlledMoreSet(set->moreSet().at(1)));
    EXPECT_FALSE(set->checkIsFirstCanControlledMoreSet(set->moreSet().at(2)));
    EXPECT_FALSE(set->checkIsFirstCanControlledMoreSet(nullptr));
    // An extra without kind or state is a hot-air extra that is off.
    EXPECT_EQ(set->moreSet().at(3)->moreType(), uint(MoreSetTypeHotWind));
    EXPECT_FALSE(set->moreSet().at(3)->enable());
    // An empty type replaces the "2" of the base record and falls back to the gear kind instead of
    // failing.
    auto untyped = make({{"type", ""}});
    EXPECT_EQ(untyped->type(), uint(ModeSetTypeTempGear));
}

TEST(SettingViewModelTest, CopiesAreIndependent) {
    auto set = make({{"type", "4"},
                     {"minValue", "40"},
                     {"minRealValue", "40"},
                     {"maxRealValue", "100"},
                     {"unitValue", "1"},
                     {"defaultValue", "90"},
                     {"moreSet", QVariantList{extra(1, "1", "0"), extra(2, "1", "1")}}});
    // The copy has to be deep: if it shared its extras, switching its probe off would switch the
    // original's as well.
    auto copy = set->copyMyselfObject();
    copy->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(false);
    copy->updateCurrentValue(QStringLiteral("60"));
    EXPECT_TRUE(set->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_EQ(set->currentValue(), QStringLiteral("90"));

    // A cap of 80 falls inside 40 to 100, so the real maximum drops to 80 and the current 90 is
    // pulled down with it. maxValue is a separate figure: it becomes 130, neither the cap nor the
    // 230 it had before.
    auto capped = set->copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(QStringLiteral("80"));
    EXPECT_EQ(capped->maxRealValue(), QStringLiteral("80"));
    EXPECT_EQ(capped->currentValue(), QStringLiteral("80"));
    EXPECT_EQ(capped->maxValue(), QStringLiteral("130"));
    // 120 lies above the maximum of 100; a cap may narrow the range but not widen it.
    auto uncapped = set->copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(QStringLiteral("120"));
    EXPECT_EQ(uncapped->maxRealValue(), QStringLiteral("100"));
    EXPECT_EQ(uncapped->currentValue(), QStringLiteral("90"));
    // 20 lies below the minimum of 40 and would leave an empty range, so it is ignored.
    auto tooCold = set->copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(QStringLiteral("20"));
    EXPECT_EQ(tooCold->maxRealValue(), QStringLiteral("100"));
}

TEST(SettingViewModelTest, NamesAreTranslatedAtEachRead) {
    KTLocalization::setTableOverride(QStringLiteral("en_US"),
                                     {{QStringLiteral("旋转"), QStringLiteral("Rotate")},
                                      {QStringLiteral("温度"), QStringLiteral("Temperature")}});
    KTLocalization::setLanguage(QStringLiteral("en_US"));
    auto set = make({{"type", "4"}, {"moreSet", QVariantList{extra(1, "1", "0")}}});
    EXPECT_EQ(set->moreSet().first()->moreSetName(), QStringLiteral("Rotate"));
    EXPECT_EQ(set->modeSetTitle(), QStringLiteral("Temperature"));
    // The same object, built while English was active, now answers in Chinese. A name translated
    // once at construction would still read "Rotate" here.
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(set->moreSet().first()->moreSetName(), QStringLiteral("旋转"));
    // The override is set through static calls and would otherwise outlast this test.
    KTLocalization::clearOverrides();
}

} // namespace
