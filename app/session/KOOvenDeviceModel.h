/*
 * Declares an observable record with one property, getter, setter, change signal and member for
 * each field. A map enters through fromDictionary and leaves through toDictionary; in between,
 * code reads the getters and follows the signals. A new field needs all five parts, and its
 * property name must equal the key used in the data, or the value will not find its field. Records
 * are owned by shared pointers, so giving one a QObject parent as well would create a second owner
 * that deletes it.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include "shadow/KRVDeviceStatus.h"

// One oven bound to the signed-in user, as an element of the bound-device list describes it.
// The JSON key of every field is its property name, in the server's list and in the stored
// session record alike. Records are shared: the session store and the device gateway hold the
// same object, and the device pages rename it in place.
class KOOvenDeviceModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant device_status READ device_status WRITE setDevice_status NOTIFY device_statusChanged)
    Q_PROPERTY(QString orgName READ orgName WRITE setOrgName NOTIFY orgNameChanged)
    Q_PROPERTY(QString deviceExplain READ deviceExplain WRITE setDeviceExplain NOTIFY deviceExplainChanged)
    Q_PROPERTY(
        QString softWareVersion READ softWareVersion WRITE setSoftWareVersion NOTIFY softWareVersionChanged)
    Q_PROPERTY(
        QString hardWareVersion READ hardWareVersion WRITE setHardWareVersion NOTIFY hardWareVersionChanged)
    Q_PROPERTY(QString region READ region WRITE setRegion NOTIFY regionChanged)
    Q_PROPERTY(QString deviceType READ deviceType WRITE setDeviceType NOTIFY deviceTypeChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int bind_status READ bind_status WRITE setBind_status NOTIFY bind_statusChanged)
    Q_PROPERTY(QString bind_time READ bind_time WRITE setBind_time NOTIFY bind_timeChanged)
    Q_PROPERTY(QString created_time READ created_time WRITE setCreated_time NOTIFY created_timeChanged)
    Q_PROPERTY(QString custom_device_name READ custom_device_name WRITE setCustom_device_name NOTIFY
                   custom_device_nameChanged)
    Q_PROPERTY(QString did READ did WRITE setDid NOTIFY didChanged)
    Q_PROPERTY(QString updated_time READ updated_time WRITE setUpdated_time NOTIFY updated_timeChanged)
    Q_PROPERTY(QString user_id READ user_id WRITE setUser_id NOTIFY user_idChanged)
    Q_PROPERTY(
        QString warm_up_switch READ warm_up_switch WRITE setWarm_up_switch NOTIFY warm_up_switchChanged)
    Q_PROPERTY(QString cook_finish_switch READ cook_finish_switch WRITE setCook_finish_switch NOTIFY
                   cook_finish_switchChanged)
    Q_PROPERTY(QString count_down_switch READ count_down_switch WRITE setCount_down_switch NOTIFY
                   count_down_switchChanged)
    Q_PROPERTY(QString system_upgrade_switch READ system_upgrade_switch WRITE setSystem_upgrade_switch NOTIFY
                   system_upgrade_switchChanged)
    Q_PROPERTY(QString bind_switch READ bind_switch WRITE setBind_switch NOTIFY bind_switchChanged)
    Q_PROPERTY(qint64 product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(
        QString product_pic_url READ product_pic_url WRITE setProduct_pic_url NOTIFY product_pic_urlChanged)
    Q_PROPERTY(QString product_model READ product_model WRITE setProduct_model NOTIFY product_modelChanged)
    Q_PROPERTY(QString device_os_version READ device_os_version WRITE setDevice_os_version NOTIFY
                   device_os_versionChanged)
    Q_PROPERTY(QString device_ecu_version READ device_ecu_version WRITE setDevice_ecu_version NOTIFY
                   device_ecu_versionChanged)
    Q_PROPERTY(QString device_app_version READ device_app_version WRITE setDevice_app_version NOTIFY
                   device_app_versionChanged)
public:
    // The longest name a person may give an oven, in characters.
    static constexpr int CustomNameLimit = 16;
    // The name an oven carries until its person names it: the cloud stores it in Chinese, and
    // it shows in the app's language like every other text of the app's own.
    static QString shownCustomName(const QString& saved);

    // Returns a copy: changing a map taken from it leaves the record alone and emits nothing. To
    // alter one entry, copy, edit and pass the whole value to the setter.
    QVariant device_status() const { return m_device_status; }
    void setDevice_status(const QVariant& value);
    // The getters hand back QString by value, which is cheap because Qt shares the text until one
    // side changes it.
    QString orgName() const { return m_orgName; }
    void setOrgName(const QString& value);
    QString deviceExplain() const { return m_deviceExplain; }
    void setDeviceExplain(const QString& value);
    QString softWareVersion() const { return m_softWareVersion; }
    void setSoftWareVersion(const QString& value);
    QString hardWareVersion() const { return m_hardWareVersion; }
    void setHardWareVersion(const QString& value);
    QString region() const { return m_region; }
    void setRegion(const QString& value);
    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString& value);
    QString model() const { return m_model; }
    void setModel(const QString& value);
    // An int without named values here; 0 is also what a record holds before anything is filled
    // in.
    int bind_status() const { return m_bind_status; }
    void setBind_status(int value);
    QString bind_time() const { return m_bind_time; }
    void setBind_time(const QString& value);
    QString created_time() const { return m_created_time; }
    void setCreated_time(const QString& value);
    // Gives the stored name, which may still be the default one; pass it through shownCustomName
    // before showing it.
    QString custom_device_name() const { return m_custom_device_name; }
    // Expects the name itself, never the result of shownCustomName. Once a translated default is
    // stored it no longer equals the Chinese text, so it would stay in that one language wherever
    // it is shown.
    void setCustom_device_name(const QString& value);
    QString did() const { return m_did; }
    void setDid(const QString& value);
    QString updated_time() const { return m_updated_time; }
    void setUpdated_time(const QString& value);
    QString user_id() const { return m_user_id; }
    void setUser_id(const QString& value);
    // Text, so test it against the expected string; a non-empty "0" would pass a plain emptiness
    // test as if it were on.
    QString warm_up_switch() const { return m_warm_up_switch; }
    void setWarm_up_switch(const QString& value);
    QString cook_finish_switch() const { return m_cook_finish_switch; }
    void setCook_finish_switch(const QString& value);
    QString count_down_switch() const { return m_count_down_switch; }
    void setCount_down_switch(const QString& value);
    QString system_upgrade_switch() const { return m_system_upgrade_switch; }
    void setSystem_upgrade_switch(const QString& value);
    QString bind_switch() const { return m_bind_switch; }
    void setBind_switch(const QString& value);
    qint64 product_id() const { return m_product_id; }
    // Takes qint64 to match the property type; narrowing it to int would cut ids above 2147483647.
    void setProduct_id(qint64 value);
    QString product_pic_url() const { return m_product_pic_url; }
    void setProduct_pic_url(const QString& value);
    QString product_model() const { return m_product_model; }
    void setProduct_model(const QString& value);
    QString device_os_version() const { return m_device_os_version; }
    void setDevice_os_version(const QString& value);
    QString device_ecu_version() const { return m_device_ecu_version; }
    void setDevice_ecu_version(const QString& value);
    QString device_app_version() const { return m_device_app_version; }
    void setDevice_app_version(const QString& value);
signals:
    // The signals carry no value. A listener calls the getter, which already returns the new one
    // because the setters store before they emit.
    void device_statusChanged();
    void orgNameChanged();
    void deviceExplainChanged();
    void softWareVersionChanged();
    void hardWareVersionChanged();
    void regionChanged();
    void deviceTypeChanged();
    void modelChanged();
    void bind_statusChanged();
    void bind_timeChanged();
    void created_timeChanged();
    // Since records are shared, a rename made by one holder reaches the listeners of all the
    // others through this signal, with no need to reload the list.
    void custom_device_nameChanged();
    void didChanged();
    void updated_timeChanged();
    void user_idChanged();
    void warm_up_switchChanged();
    void cook_finish_switchChanged();
    void count_down_switchChanged();
    void system_upgrade_switchChanged();
    void bind_switchChanged();
    void product_idChanged();
    void product_pic_urlChanged();
    void product_modelChanged();
    void device_os_versionChanged();
    void device_ecu_versionChanged();
    void device_app_versionChanged();

public:
    // Public because std::make_shared has to reach it in fromDictionary. It takes no parent, in
    // keeping with shared ownership. QObject forbids copying, so a separate record has to be built
    // from a map.
    KOOvenDeviceModel() = default;

    // A record made from one element of the list (missing keys leave their fields empty).
    static std::shared_ptr<KOOvenDeviceModel> fromDictionary(const QVariantMap& dictionary);
    // The record's set fields under their own names.
    QVariantMap toDictionary() const;

private:
    // A QVariant, so the record does not fix the shape of the status. It starts invalid, which
    // lets isValid() tell a status never set from one that is merely empty.
    QVariant m_device_status;
    // The text members start null, and isEmpty() is true for null and "" alike, so that test
    // covers a missing key and an empty value together.
    QString m_orgName;
    QString m_deviceExplain;
    QString m_softWareVersion;
    QString m_hardWareVersion;
    QString m_region;
    QString m_deviceType;
    QString m_model;
    // Needs its initialiser, as a plain int would otherwise start undefined. A 0 that was received
    // cannot be told from a field that was never filled.
    int m_bind_status = 0;
    // Kept as the text received, without parsing or time-zone handling; code that sorts or shows
    // it must know the format.
    QString m_bind_time;
    QString m_created_time;
    // Holds the name as stored, untranslated, because shownCustomName recognises the default by
    // comparing with this exact text.
    QString m_custom_device_name;
    QString m_did;
    QString m_updated_time;
    QString m_user_id;
    QString m_warm_up_switch;
    QString m_cook_finish_switch;
    QString m_count_down_switch;
    QString m_system_upgrade_switch;
    QString m_bind_switch;
    // Like m_bind_status, 0 doubles as "not filled in", so test for it before using the id in a
    // lookup.
    qint64 m_product_id = 0;
    QString m_product_pic_url;
    QString m_product_model;
    // The version fields are plain text. Ordering them needs the numbers parsed out, since as
    // strings "1.10" sorts before "1.9".
    QString m_device_os_version;
    QString m_device_ecu_version;
    QString m_device_app_version;
};

using KOOvenDeviceModelPtr = std::shared_ptr<KOOvenDeviceModel>;
