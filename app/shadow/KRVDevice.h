#pragma once

#include "shadow/KRVShadowEnums.h"

#include <QJsonObject>
#include <QString>

// The device part of the oven's reported state: measured temperatures, door, sensors, unit,
// fault and status. Built by the shadow reader; pages only read it.
class KRVDevice {
public:
    KRVDevice() = default;

    // A new device filled from the "device" object. Every field is written, so an absent
    // "loadedFood" reads empty even though a new, unfilled device says loaded.
    KRVDevice upDateDeviceWithDict(const QJsonObject& dict) const;

    qint64 probeTemperature() const { return m_probeTemperature; }
    void setProbeTemperature(qint64 v) { m_probeTemperature = v; }
    qint64 ovenTemperature() const { return m_ovenTemperature; }
    void setOvenTemperature(qint64 v) { m_ovenTemperature = v; }
    OvenDoorState door() const { return m_door; }
    void setDoor(OvenDoorState v) { m_door = v; }
    RemoteControlState remoteControl() const { return m_remoteControl; }
    void setRemoteControl(RemoteControlState v) { m_remoteControl = v; }
    OvenDeviceError error() const { return m_error; }
    void setError(OvenDeviceError v) { m_error = v; }
    OvenProbeState probeInsert() const { return m_probeInsert; }
    void setProbeInsert(OvenProbeState v) { m_probeInsert = v; }
    const QString& pullLiveUrl() const { return m_pullLiveUrl; }
    void setPullLiveUrl(const QString& v) { m_pullLiveUrl = v; }
    OvenLoadedFood loadedFood() const { return m_loadedFood; }
    void setLoadedFood(OvenLoadedFood v) { m_loadedFood = v; }
    OvenTempUnit tempUnit() const { return m_tempUnit; }
    void setTempUnit(OvenTempUnit v) { m_tempUnit = v; }
    OvenStatus ovenStatus() const { return m_ovenStatus; }
    void setOvenStatus(OvenStatus v) { m_ovenStatus = v; }
    CookingStatus cookingStatus() const { return m_cookingStatus; }
    void setCookingStatus(CookingStatus v) { m_cookingStatus = v; }

    bool operator==(const KRVDevice&) const = default;

private:
    qint64 m_probeTemperature = 0;
    qint64 m_ovenTemperature = 0;
    OvenDoorState m_door = OvenDoorStateClosed;
    RemoteControlState m_remoteControl = RemoteControlStateEnabled;
    OvenDeviceError m_error = OvenDeviceErrorNone;
    OvenProbeState m_probeInsert = OvenProbeStateOut;
    QString m_pullLiveUrl;
    OvenLoadedFood m_loadedFood = OvenLoadedFoodLoaded;
    OvenTempUnit m_tempUnit = OvenTempUnitCelsius;
    OvenStatus m_ovenStatus = OvenStatusIdle;
    CookingStatus m_cookingStatus = CookingStatusIdle;
};
