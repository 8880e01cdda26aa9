/*
 * Fixes how loosely typed JSON values become typed fields. It works upwards in layers: the KRVJson
 * conversions come first, then the number sets of KRVShadowEnum, then the fields of KRVDevice,
 * KRVControl and KRVShadow that are filled from a JSON object. The last test covers objects that
 * no JSON has touched, whose initial values differ in places from what an absent key reads as.
 * Most checks are tables, so a new rule is usually a new row.
 */
#include "ShadowTestSupport.h"

#include "shadow/KRVControl.h"
#include "shadow/KRVDevice.h"
#include "shadow/KRVJson.h"
#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowEnums.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One JSON text and the integer it must read as; std::nullopt means the value is refused, which is
// different from reading as 0.
struct IntegerCase {
    const char* json;
    std::optional<qint64> expected;
};

TEST(ShadowReadingRules, IntegerRuleTakesExactWholeNumbersAndBooleansOnly) {
    // What counts is the value and not the spelling: 180.0 is whole and reads as 180, while 180.5
    // is refused and not rounded. Numbers in quotes are refused too. The two 64-bit limits must
    // come out exact, and 9223372036854775808, which is 2^63, must be refused and not clamped or
    // wrapped.
    const IntegerCase cases[] = {
        {"180", 180},
        {"180.0", 180},
        {"-5", -5},
        {"0", 0},
        {"-0.0", 0},
        {"true", 1},
        {"false", 0},
        {"1099511627776", 1099511627776LL},             // 2^40
        {"1767225600123", 1767225600123LL},             // a millisecond time, kept exact
        {"9223372036854775807", 9223372036854775807LL}, // the largest 64-bit integer
        {"-9223372036854775808", (-9223372036854775807LL - 1)},
        {"180.5", std::nullopt},
        {"0.5", std::nullopt},
        {"-0.25", std::nullopt},
        {"\"180\"", std::nullopt},
        {"null", std::nullopt},
        {"[180]", std::nullopt},
        {"{\"v\":180}", std::nullopt},
        {"9223372036854775808", std::nullopt}, // one past the 64-bit range
        {"1e300", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(KRVJson::integer(jsonValue(c.json)), c.expected);
    }
    // Undefined is checked apart from the table because no JSON text can spell it. It is what
    // QJsonObject::value returns for a missing key, so this is the absent-field case.
    EXPECT_EQ(KRVJson::integer(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

TEST(ShadowReadingRules, TextFlagAndBooleanRules) {
    EXPECT_EQ(KRVJson::text(jsonValue("\"abc\"")), QStringLiteral("abc"));
    // Qt treats a null and an empty QString as equal, so this accepts either one.
    EXPECT_EQ(KRVJson::text(jsonValue("\"\"")), QString());
    // Numbers and booleans are not turned into text. text gives an empty string for them, which
    // looks the same as a real "", so a caller that has to know the difference needs optionalText.
    for (const char* notText : {"12345", "null", "true", "[]", "{}"}) {
        SCOPED_TRACE(notText);
        EXPECT_TRUE(KRVJson::text(jsonValue(notText)).isEmpty());
        EXPECT_FALSE(KRVJson::optionalText(jsonValue(notText)).has_value());
    }

    // Flags of the recipe programme: true/false and the numbers 1/0; everything else is NO.
    EXPECT_TRUE(KRVJson::flag(jsonValue("true")));
    EXPECT_TRUE(KRVJson::flag(jsonValue("1")));
    // Not the C rule for truth: 2 and -1 are non-zero and still read as false.
    for (const char* no : {"false", "0", "2", "\"1\"", "null", "-1"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(KRVJson::flag(jsonValue(no)));
    }

    // Booleans of business events: absent unless true/false or a number equal to 1 or 0.
    EXPECT_EQ(KRVJson::boolean(jsonValue("true")), true);
    EXPECT_EQ(KRVJson::boolean(jsonValue("false")), false);
    EXPECT_EQ(KRVJson::boolean(jsonValue("1")), true);
    EXPECT_EQ(KRVJson::boolean(jsonValue("0")), false);
    EXPECT_EQ(KRVJson::boolean(jsonValue("1.0")), true);
    // This is where boolean and flag part: for 2, flag answers false and boolean gives no value,
    // so a caller can ignore a malformed event and not act on a false it never contained.
    EXPECT_EQ(KRVJson::boolean(jsonValue("2")), std::nullopt);
    EXPECT_EQ(KRVJson::boolean(jsonValue("\"0\"")), std::nullopt);
    EXPECT_EQ(KRVJson::boolean(jsonValue("null")), std::nullopt);
}

// Each enumeration: the edges of its set convert to members, the numbers just outside to none.
TEST(ShadowReadingRules, EnumerationsConvertOnlyTheirOwnNumbers) {
    // Holds a pointer to each enumeration's contains function, so that one loop can test template
    // instances that share no type.
    struct Range {
        const char* name;
        bool (*contains)(qint64);
        std::vector<qint64> in;
        std::vector<qint64> out;
    };
    // Most sets run without a gap from 0, so their two ends are enough. OvenDeviceError has a
    // hole: 0 is a member and so are 193 and 201, but 1 and 192 are not. Its row tests both sides
    // of that hole, which a plain check between smallest and largest would miss. Extending an
    // enumeration means moving the edges in its row.
    const Range ranges[] = {
        {"ActionType", &KRVShadowEnum<ActionType>::contains, {0, 6}, {-1, 7}},
        {"CookingOptType", &KRVShadowEnum<CookingOptType>::contains, {0, 7}, {-1, 8}},
        {"BizErrorType", &KRVShadowEnum<BizErrorType>::contains, {0, 1}, {-1, 2}},
        {"CookingMode", &KRVShadowEnum<CookingMode>::contains, {0, 12}, {-1, 13}},
        {"OvenDoorState", &KRVShadowEnum<OvenDoorState>::contains, {0, 1}, {-1, 2}},
        {"RemoteControlState", &KRVShadowEnum<RemoteControlState>::contains, {0, 2}, {-1, 3}},
        {"OvenDeviceError", &KRVShadowEnum<OvenDeviceError>::contains, {0, 193, 201}, {1, 192, 202, -1}},
        {"OvenProbeState", &KRVShadowEnum<OvenProbeState>::contains, {0, 1}, {-1, 2}},
        {"OvenLoadedFood", &KRVShadowEnum<OvenLoadedFood>::contains, {0, 1}, {-1, 2}},
        {"OvenTempUnit", &KRVShadowEnum<OvenTempUnit>::contains, {0, 1}, {-1, 2}},
        {"OvenHotWindEnable", &KRVShadowEnum<OvenHotWindEnable>::contains, {0, 1}, {-1, 2}},
        {"CookingStatus", &KRVShadowEnum<CookingStatus>::contains, {0, 12}, {-1, 13}},
        {"OvenStatus", &KRVShadowEnum<OvenStatus>::contains, {0, 7}, {-1, 8}},
    };
    // The last check in the loop uses 2^40 + 1. Cut to 32 bits it becomes 1, which is a member of
    // OvenDoorState, for example, so a contains that narrowed its argument before comparing would
    // wrongly accept it.
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        for (qint64 raw : r.in)
            EXPECT_TRUE(r.contains(raw)) << raw;
        for (qint64 raw : r.out)
            EXPECT_FALSE(r.contains(raw)) << raw;
        // A number past 32 bits must not wrap into the set.
        EXPECT_FALSE(r.contains(1099511627776LL + 1));
    }
    EXPECT_EQ(KRVShadowEnum<OvenDeviceError>::fromRaw(196), OvenDeviceErrorRT1Short);
    // An unknown number gives no value here and not a default. The fallback is chosen where a
    // field is read, which lets fields differ in it, as the next test shows.
    EXPECT_EQ(KRVShadowEnum<CookingMode>::fromRaw(13), std::nullopt);
    EXPECT_EQ(KRVShadowEnum<OvenStatus>::toRaw(OvenStatusOvenOverheat), 7);
}

// What each enumerated field reads for an absent key, a non-integer, an in-set number and a number
// outside the set: the 0 member throughout, except loaded food and hot air, whose unknown numbers
// read as 1 while absent values still read 0.
TEST(ShadowReadingRules, EnumeratedFieldsTakeTheirFallbacks) {
    struct FieldCase {
        const char* part; // "device", "control" or "root"
        const char* key;
        const char* json; // nullptr: key absent
        // Held as a plain integer so that members of different enumerations fit in one column.
        qint64 expected;
    };
    // The integer rule runs first and the set check second. For error, 201.0 is whole and a
    // member, so it is kept, while 150 is whole but no member and reads as OvenDeviceErrorNone.
    // For loadedFood the two failures part: "1" in quotes is no integer and reads as empty, while
    // 5 is an integer outside the set and reads as loaded.
    const FieldCase cases[] = {
        {"device", "door", nullptr, OvenDoorStateClosed},
        {"device", "door", "true", OvenDoorStateOpen},
        {"device", "door", "\"1\"", OvenDoorStateClosed},
        {"device", "door", "2", OvenDoorStateClosed},
        {"device", "remoteControl", "2", RemoteControlStatePreheatDisabled},
        {"device", "remoteControl", "3", RemoteControlStateEnabled},
        {"device", "error", "196", OvenDeviceErrorRT1Short},
        {"device", "error", "150", OvenDeviceErrorNone},
        {"device", "error", "201.0", OvenDeviceErrorProbeShort},
        {"device", "probeInsert", "1", OvenProbeStateInserted},
        {"device", "probeInsert", "1.5", OvenProbeStateOut},
        {"device", "loadedFood", nullptr, OvenLoadedFoodEmpty},
        {"device", "loadedFood", "0", OvenLoadedFoodEmpty},
        {"device", "loadedFood", "1", OvenLoadedFoodLoaded},
        {"device", "loadedFood", "5", OvenLoadedFoodLoaded},
        {"device", "loadedFood", "\"1\"", OvenLoadedFoodEmpty},
        {"device", "tempUnit", "1", OvenTempUnitFahrenheit},
        {"device", "tempUnit", "9", OvenTempUnitCelsius},
        {"device", "ovenStatus", "7", OvenStatusOvenOverheat},
        {"device", "ovenStatus", "8", OvenStatusIdle},
        {"device", "cookingStatus", "12", CookingStatusTimeout},
        {"device", "cookingStatus", "13", CookingStatusIdle},
        {"control", "hotWindEnable", nullptr, OvenHotWindEnableOff},
        {"control", "hotWindEnable", "1", OvenHotWindEnableOn},
        {"control", "hotWindEnable", "7", OvenHotWindEnableOn},
        {"control", "hotWindEnable", "null", OvenHotWindEnableOff},
        {"control", "recipeMenu", "10", CookingModeRecipe},
        {"control", "recipeMenu", "13", CookingModeNone},
        {"control", "optType", "7", CookingOptTypeLiveVideo},
        {"control", "optType", "8", CookingOptTypeFinish},
        {"root", "action", "4", ActionTypeStart},
        {"root", "action", "4.0", ActionTypeStart},
        {"root", "action", "9", ActionTypeNone},
        {"root", "bizErrorCode", "1", BizErrorTypeError},
        {"root", "bizErrorCode", "2", BizErrorTypeNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1.%2 = %3").arg(c.part, c.key, c.json ? c.json : "absent").toStdString());
        // Stays empty when the row has no JSON, so the update runs on an object without the key.
        // That is not the same as the "null" row, where the key is present.
        QJsonObject part;
        if (c.json)
            part.insert(QLatin1String(c.key), jsonValue(c.json));
        const QString which = QLatin1String(c.part);
        // No row expects -1, since it belongs to none of the enumerations, so it cannot pass for a
        // real reading.
        qint64 read = -1;
        if (which == QLatin1String("device")) {
            // The update's return value is what gets read. It starts from a new device, whose
            // loadedFood is loaded, yet the absent-key row expects empty: an update overwrites a
            // missing field with its fallback and does not keep the earlier value.
            const KRVDevice d = KRVDevice().upDateDeviceWithDict(part);
            const QString key = QLatin1String(c.key);
            // The casts give the branches one type, as each getter returns its own enumeration.
            // The last branch takes any key not named above it, so a row for another device field
            // needs a branch of its own, or it would be compared with cookingStatus.
            read = key == QLatin1String("door")            ? qint64(d.door())
                   : key == QLatin1String("remoteControl") ? qint64(d.remoteControl())
                   : key == QLatin1String("error")         ? qint64(d.error())
                   : key == QLatin1String("probeInsert")   ? qint64(d.probeInsert())
                   : key == QLatin1String("loadedFood")    ? qint64(d.loadedFood())
                   : key == QLatin1String("tempUnit")      ? qint64(d.tempUnit())
                   : key == QLatin1String("ovenStatus")    ? qint64(d.ovenStatus())
                                                           : qint64(d.cookingStatus());
        } else if (which == QLatin1String("control")) {
            const KRVControl ctl = KRVControl().upDateControlWithDict(part);
            const QString key = QLatin1String(c.key);
            // hotWindEnable follows the loadedFood pattern: 7 reads as on, while an absent key or
            // null reads as off. Here optType is the branch for keys not named.
            read = key == QLatin1String("hotWindEnable") ? qint64(ctl.hotWindEnable())
                   : key == QLatin1String("recipeMenu")  ? qint64(ctl.recipeMenu())
                                                         : qint64(ctl.optType());
        } else {
            // Reached for any part other than "device" or "control"; the table writes "root" for
            // fields that sit directly in the shadow object.
            const KRVShadow s = KRVShadow().upDateShadowWithDict(part);
            read = QLatin1String(c.key) == QLatin1String("action") ? qint64(s.action())
                                                                   : qint64(s.bizErrorCode());
        }
        EXPECT_EQ(read, c.expected);
    }
}

// Covers objects built without any JSON, which do not match an update from an empty object:
// loadedFood and hotWindEnable start at 1 here but read as 0 when their key is absent.
TEST(ShadowReadingRules, NewObjectsHoldTheirOwnInitialValues) {
    const KRVDevice device;
    EXPECT_EQ(device.loadedFood(), OvenLoadedFoodLoaded);
    EXPECT_EQ(device.door(), OvenDoorStateClosed);
    EXPECT_TRUE(device.pullLiveUrl().isEmpty());
    const KRVControl control;
    // Starts at -1 and not 0, so an object that has had no update can be told from one holding the
    // time 0.
    EXPECT_EQ(control.updateTimeNow(), -1);
    EXPECT_EQ(control.hotWindEnable(), OvenHotWindEnableOn);
    EXPECT_TRUE(control.recipeCtrl().control_steps().isEmpty());
    const KRVShadow shadow;
    // Compares by value: the parts inside a new shadow must equal separately built ones, so a
    // changed initial value in KRVDevice or KRVControl has to show up in the shadow too.
    EXPECT_EQ(shadow.device(), KRVDevice());
    EXPECT_EQ(shadow.control(), KRVControl());
    EXPECT_EQ(shadow.device_status(), 0);
    EXPECT_TRUE(shadow.tempList().ovenTempList().isEmpty());
}

} // namespace
