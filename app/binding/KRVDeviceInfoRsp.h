/*
 * Holds one device record as plain public members, each exposed under its own name through Qt's
 * property system, so code that knows only a key can set the matching member. The property names
 * are therefore part of the data format: a new field needs both its member and its property line,
 * and a renamed property no longer matches its key. Until they are filled, numbers are 0 and
 * strings null.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

// The oven's binding and device record as the device-information query returns it; every JSON
// key fills the property of the same name.
class KRVDeviceInfoRsp : public QObject {
    Q_OBJECT
    Q_PROPERTY(int bind_status MEMBER bind_status)
    Q_PROPERTY(QString bind_time MEMBER bind_time)
    Q_PROPERTY(QString cook_finish_switch MEMBER cook_finish_switch)
    Q_PROPERTY(QString count_down_switch MEMBER count_down_switch)
    Q_PROPERTY(QString created_time MEMBER created_time)
    Q_PROPERTY(QString custom_device_name MEMBER custom_device_name)
    Q_PROPERTY(int device_id MEMBER device_id)
    Q_PROPERTY(QString did MEMBER did)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString updated_time MEMBER updated_time)
    Q_PROPERTY(int user_id MEMBER user_id)
    Q_PROPERTY(QString warm_up_switch MEMBER warm_up_switch)
    Q_PROPERTY(QString system_upgrade_switch MEMBER system_upgrade_switch)
    Q_PROPERTY(QString product_pic_url MEMBER product_pic_url)
    Q_PROPERTY(QString product_model MEMBER product_model)
    Q_PROPERTY(QString device_status MEMBER device_status)
    Q_PROPERTY(QString device_ecu_version MEMBER device_ecu_version)
    Q_PROPERTY(QString device_app_version MEMBER device_app_version)
    Q_PROPERTY(QString bind_switch MEMBER bind_switch)
    Q_PROPERTY(QString device_os_version MEMBER device_os_version)
    Q_PROPERTY(qint64 product_id MEMBER product_id)
public:
    // The shared pointer owns the record; giving it a QObject parent as well would have it deleted
    // twice.
    static std::shared_ptr<KRVDeviceInfoRsp> fromDictionary(const QVariantMap& dictionary);

    int bind_status = 0;
    QString bind_time;
    QString cook_finish_switch;
    QString count_down_switch;
    QString created_time;
    QString custom_device_name;
    int device_id = 0;
    // Text, and a field separate from both the numeric device_id and the id below.
    QString did;
    QString id;
    QString updated_time;
    int user_id = 0;
    QString warm_up_switch;
    QString system_upgrade_switch;
    QString product_pic_url;
    QString product_model;
    QString device_status;
    QString device_ecu_version;
    QString device_app_version;
    QString bind_switch;
    QString device_os_version;
    // 64 bits wide, unlike device_id and user_id, so copying it into an int could cut it off.
    qint64 product_id = 0;
};
using KRVDeviceInfoRspPtr = std::shared_ptr<KRVDeviceInfoRsp>;
