/*
 * Names the integer codes and gives each enumeration a KRVShadowEnum specialisation that checks a
 * raw number before casting it. A macro writes the specialisation where the values run from 0
 * without gaps; the fault codes have a gap and get theirs by hand. A new member needs its range
 * widened as well, or fromRaw keeps answering nullopt for it.
 */
#pragma once

#include <QtGlobal>
#include <optional>

// The oven's state travels as small integer codes. These enumerations name them; the numbers are
// wire format and never change. Pages compare the model's enumerated fields with these members
// as plain integers.

enum ActionType : int {
    ActionTypeNone = 0,
    ActionTypeGet = 1,
    ActionTypeTempList = 2,
    // Keeps 3 inside the accepted range: fromRaw(3) gives this member, not nullopt.
    ActionTypeUnused = 3,
    ActionTypeStart = 4,
    ActionTypeModify = 5,
    ActionTypeStop = 6,
};

enum CookingOptType : int {
    CookingOptTypeFinish = 0,
    CookingOptTypeTemperature = 1,
    CookingOptTypeHotWind = 2,
    CookingOptTypeProbe = 3,
    CookingOptTypeTime = 4,
    CookingOptTypeGear = 5,
    CookingOptTypeContinue = 6,
    CookingOptTypeLiveVideo = 7,
};

enum BizErrorType : int {
    BizErrorTypeNone = 0,
    BizErrorTypeError = 1,
};

enum CookingMode : int {
    CookingModeNone = 0,
    CookingModeAirFry = 1,
    CookingModeSlowCook = 2,
    CookingModeReheat = 3,
    CookingModeKeepWarm = 4,
    CookingModeDehydrate = 5,
    CookingModeProof = 6,
    CookingModeBroil = 7,
    CookingModeBake = 8,
    CookingModeRoast = 9,
    CookingModeRecipe = 10,
    CookingModeToast = 11,
    CookingModeClean = 12,
};

enum OvenDoorState : int {
    OvenDoorStateClosed = 0,
    OvenDoorStateOpen = 1,
};

enum RemoteControlState : int {
    // Zero is the enabled state here, so testing the raw number as a truth value would read it
    // backwards.
    RemoteControlStateEnabled = 0,
    RemoteControlStateDisabled = 1,
    RemoteControlStatePreheatDisabled = 2,
};

enum OvenDeviceError : int {
    OvenDeviceErrorNone = 0,
    // From here to 201 the codes have no gap, and the range test in the specialisation below
    // relies on that.
    OvenDeviceErrorUpperSensorOpen = 193,
    OvenDeviceErrorUpperSensorShort = 194,
    OvenDeviceErrorRT1Open = 195,
    OvenDeviceErrorRT1Short = 196,
    OvenDeviceErrorRT2Open = 197,
    OvenDeviceErrorRT2Short = 198,
    OvenDeviceErrorBoardLink = 199,
    OvenDeviceErrorProbeOpen = 200,
    OvenDeviceErrorProbeShort = 201,
};

enum OvenProbeState : int {
    OvenProbeStateOut = 0,
    OvenProbeStateInserted = 1,
};

enum OvenLoadedFood : int {
    OvenLoadedFoodEmpty = 0,
    OvenLoadedFoodLoaded = 1,
};

enum OvenTempUnit : int {
    OvenTempUnitCelsius = 0,
    OvenTempUnitFahrenheit = 1,
};

enum OvenHotWindEnable : int {
    OvenHotWindEnableOff = 0,
    OvenHotWindEnableOn = 1,
};

enum CookingStatus : int {
    CookingStatusIdle = 0,
    CookingStatusPreheating = 1,
    CookingStatusPreheatDone = 2,
    CookingStatusCooking = 3,
    // Cooking has two codes, 3 and 4, and so has preheating, 1 and 9; a comparison with one member
    // misses the other. The numbers do not follow the order of a cook either, since 9 lies above
    // CookingStatusComplete, so test for members and not with less-than.
    CookingStatusCookingAlt = 4,
    CookingStatusComplete = 5,
    CookingStatusQuit = 6,
    CookingStatusCountdownDone = 7,
    CookingStatusInactiveA = 8,
    CookingStatusPreheatingAlt = 9,
    CookingStatusWaitFood = 10,
    CookingStatusInactiveB = 11,
    CookingStatusTimeout = 12,
};

enum OvenStatus : int {
    OvenStatusIdle = 0,
    OvenStatusWorking = 1,
    OvenStatusUpgrading = 2,
    // The two unavailable codes, 3 and 5, enclose first-boot setup at 4; a range test from 3 to 5
    // would take that in too.
    OvenStatusUnavailableA = 3,
    OvenStatusFirstBootSetup = 4,
    OvenStatusUnavailableB = 5,
    OvenStatusProbeOverheat = 6,
    OvenStatusOvenOverheat = 7,
};

// Which raw numbers belong to each enumeration. The enumerations never substitute a member on
// their own: the document readers decide what a number outside the set becomes.
template <class E> struct KRVShadowEnum;

// Both bounds are inclusive: for CookingMode, 12 gives CookingModeClean, while 13 and -1 give
// nullopt. The test runs on the full qint64 before the cast to an int-based enumeration; cast
// first, 4294967297 would wrap to 1 and pass as a valid member.
#define KRV_SHADOW_ENUM_RANGE(E, LOW, HIGH)                                                                  \
    template <> struct KRVShadowEnum<E> {                                                                    \
        static constexpr bool contains(qint64 raw) { return raw >= (LOW) && raw <= (HIGH); }                 \
        static constexpr std::optional<E> fromRaw(qint64 raw) {                                              \
            return contains(raw) ? std::optional<E>(E(raw)) : std::nullopt;                                  \
        }                                                                                                    \
        static constexpr qint64 toRaw(E value) { return qint64(value); }                                     \
    };

// The bounds repeat each enumeration's first and last member by hand, and the compiler does not
// check that they agree.
KRV_SHADOW_ENUM_RANGE(ActionType, 0, 6)
KRV_SHADOW_ENUM_RANGE(CookingOptType, 0, 7)
KRV_SHADOW_ENUM_RANGE(BizErrorType, 0, 1)
KRV_SHADOW_ENUM_RANGE(CookingMode, 0, 12)
KRV_SHADOW_ENUM_RANGE(OvenDoorState, 0, 1)
KRV_SHADOW_ENUM_RANGE(RemoteControlState, 0, 2)
KRV_SHADOW_ENUM_RANGE(OvenProbeState, 0, 1)
KRV_SHADOW_ENUM_RANGE(OvenLoadedFood, 0, 1)
KRV_SHADOW_ENUM_RANGE(OvenTempUnit, 0, 1)
KRV_SHADOW_ENUM_RANGE(OvenHotWindEnable, 0, 1)
KRV_SHADOW_ENUM_RANGE(CookingStatus, 0, 12)
KRV_SHADOW_ENUM_RANGE(OvenStatus, 0, 7)

#undef KRV_SHADOW_ENUM_RANGE

// The fault codes skip from 0 to 193: 1 to 192 and everything above 201 are not faults we know.
template <> struct KRVShadowEnum<OvenDeviceError> {
    // So 0, 193 and 201 pass, while 192 and 202 do not.
    static constexpr bool contains(qint64 raw) { return raw == 0 || (raw >= 193 && raw <= 201); }
    static constexpr std::optional<OvenDeviceError> fromRaw(qint64 raw) {
        return contains(raw) ? std::optional<OvenDeviceError>(OvenDeviceError(raw)) : std::nullopt;
    }
    static constexpr qint64 toRaw(OvenDeviceError value) { return qint64(value); }
};
