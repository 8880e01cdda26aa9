#pragma once

#include "shadow/CookingTempList.h"
#include "shadow/KRVControl.h"
#include "shadow/KRVDevice.h"
#include "shadow/KRVDeviceStatus.h"
#include "shadow/KRVShadowEnums.h"

#include <QJsonObject>

// The root of the reported-state model: device part, control part, reported action,
// temperature lists, business error and connection state, read from the normalised shadow
// dictionary in one call. Build it once per report (KRVShadowSnapshot does) and share it.
class KRVShadow {
public:
    KRVShadow() = default;

    // A new shadow built only from dict; the receiver plays no part and is not changed.
    KRVShadow upDateShadowWithDict(const QJsonObject& dict) const;

    const KRVDevice& device() const { return m_device; }
    void setDevice(const KRVDevice& v) { m_device = v; }
    const KRVControl& control() const { return m_control; }
    void setControl(const KRVControl& v) { m_control = v; }
    ActionType action() const { return m_action; }
    void setAction(ActionType v) { m_action = v; }
    const CookingTempList& tempList() const { return m_tempList; }
    void setTempList(const CookingTempList& v) { m_tempList = v; }
    BizErrorType bizErrorCode() const { return m_bizErrorCode; }
    void setBizErrorCode(BizErrorType v) { m_bizErrorCode = v; }
    // Stored as read, without checking it against DeviceStatus.
    qint64 device_status() const { return m_deviceStatus; }
    void setDevice_status(qint64 v) { m_deviceStatus = v; }

    bool operator==(const KRVShadow&) const = default;

private:
    KRVDevice m_device;
    KRVControl m_control;
    ActionType m_action = ActionTypeNone;
    CookingTempList m_tempList;
    BizErrorType m_bizErrorCode = BizErrorTypeNone;
    qint64 m_deviceStatus = 0;
};
