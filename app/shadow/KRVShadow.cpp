/*
 * Assembles the whole reported model by passing each nested object to the reader of its part; a
 * missing part is read from an empty object and so takes that reader's fallbacks, not the
 * constructor defaults.
 */
#include "shadow/KRVShadow.h"

#include "shadow/KRVJson.h"

KRVShadow KRVShadow::upDateShadowWithDict(const QJsonObject& dict) const {
    KRVShadow shadow;
    shadow.m_control = m_control.upDateControlWithDict(KRVJson::object(dict.value(QLatin1String("control"))));
    shadow.m_device = m_device.upDateDeviceWithDict(KRVJson::object(dict.value(QLatin1String("device"))));
    shadow.m_action = KRVJson::enumeration<ActionType>(dict.value(QLatin1String("action")));
    shadow.m_tempList =
        m_tempList.upDateTempListWithDict(KRVJson::object(dict.value(QLatin1String("tempList"))));
    shadow.m_bizErrorCode = KRVJson::enumeration<BizErrorType>(dict.value(QLatin1String("bizErrorCode")));
    shadow.m_deviceStatus = KRVJson::integer(dict.value(QLatin1String("device_status")), 0);
    return shadow;
}
