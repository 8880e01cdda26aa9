#pragma once

#include "session/KONetworkBaseRequest.h"

// The operations on a bound oven; the number picks the request's path, method and encoding.
enum DeviceMenuOption : uint {
    DeviceMenuOptionRename = 0,
    DeviceMenuOptionUnbind = 1,
    DeviceMenuOptionPushSwitches = 2,
    DeviceMenuOptionUpdateSwitch = 3,
    DeviceMenuOptionFeedback = 4,
    DeviceMenuOptionDeviceInfos = 5,
};

// One request about a bound oven. Its parameters are its own properties: texts travel when set,
// the two integers always (0 when unset).
class KODeviceMenuModel : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString switchType READ switchType WRITE setSwitchType)
    Q_PROPERTY(qint64 value READ value WRITE setValue)
    Q_PROPERTY(QString feedback_content READ feedback_content WRITE setFeedback_content)
    Q_PROPERTY(qint64 product_id READ product_id WRITE setProduct_id)
    Q_PROPERTY(QString did READ did WRITE setDid)
    Q_PROPERTY(QString custom_device_name READ custom_device_name WRITE setCustom_device_name)
public:
    explicit KODeviceMenuModel(uint option);

    QString switchType() const { return m_switchType; }
    void setSwitchType(const QString& v) { m_switchType = v; }
    qint64 value() const { return m_value; }
    void setValue(qint64 v) { m_value = v; }
    QString feedback_content() const { return m_feedback_content; }
    void setFeedback_content(const QString& v) { m_feedback_content = v; }
    qint64 product_id() const { return m_product_id; }
    void setProduct_id(qint64 v) { m_product_id = v; }
    QString did() const { return m_did; }
    void setDid(const QString& v) { m_did = v; }
    QString custom_device_name() const { return m_custom_device_name; }
    void setCustom_device_name(const QString& v) { m_custom_device_name = v; }

private:
    QString m_switchType;
    qint64 m_value = 0;
    QString m_feedback_content;
    qint64 m_product_id = 0;
    QString m_did;
    QString m_custom_device_name;
};
