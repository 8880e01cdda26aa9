/*
 * Turns the "device" object into a typed value by reading each key through the shared KRVJson
 * rules, so missing or malformed input ends in a fallback and never in an error.
 */
#include "shadow/KRVDevice.h"

#include "shadow/KRVJson.h"

KRVDevice KRVDevice::upDateDeviceWithDict(const QJsonObject& dict) const {
    KRVDevice device;
    // A fallback of 0 cannot be told from a measured 0. A fraction counts as absent, so 180.5
    // reads 0 while 180.0 reads 180.
    device.m_probeTemperature = KRVJson::integer(dict.value(QLatin1String("probeTemperature")), 0);
    device.m_ovenTemperature = KRVJson::integer(dict.value(QLatin1String("ovenTemperature")), 0);
    // Without a second argument, both an absent value and a number outside the set give the
    // enumeration's 0 member.
    device.m_door = KRVJson::enumeration<OvenDoorState>(dict.value(QLatin1String("door")));
    device.m_remoteControl =
        KRVJson::enumeration<RemoteControlState>(dict.value(QLatin1String("remoteControl")));
    device.m_error = KRVJson::enumeration<OvenDeviceError>(dict.value(QLatin1String("error")));
    device.m_probeInsert = KRVJson::enumeration<OvenProbeState>(dict.value(QLatin1String("probeInsert")));
    device.m_pullLiveUrl = KRVJson::text(dict.value(QLatin1String("pullLiveUrl")));
    // An unknown number counts as food loaded, so the pages skip the put-food-in prompt rather
    // than ask for food the oven may already hold.
    device.m_loadedFood =
        KRVJson::enumeration<OvenLoadedFood>(dict.value(QLatin1String("loadedFood")), OvenLoadedFoodLoaded);
    device.m_tempUnit = KRVJson::enumeration<OvenTempUnit>(dict.value(QLatin1String("tempUnit")));
    device.m_ovenStatus = KRVJson::enumeration<OvenStatus>(dict.value(QLatin1String("ovenStatus")));
    device.m_cookingStatus = KRVJson::enumeration<CookingStatus>(dict.value(QLatin1String("cookingStatus")));
    return device;
}
