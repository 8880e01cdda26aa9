/*
 * Fills device records from property maps, turns them back into maps, and tells listeners about
 * changed fields. KOObjectMapper does both conversions, so no field names are listed here. Every
 * setter follows one pattern: leave if the value is equal, store it, then emit the field's signal.
 * That order matters, because a directly connected listener reads the new value from the getter,
 * and a binding that writes the same value back stops at the comparison instead of looping.
 */
#include "session/KOOvenDeviceModel.h"

#include "session/KOObjectMapper.h"

#include <KTLocalization.h>

std::shared_ptr<KOOvenDeviceModel> KOOvenDeviceModel::fromDictionary(const QVariantMap& dictionary) {
    auto model = std::make_shared<KOOvenDeviceModel>();
    // The mapper gets a bare pointer for the length of the call; ownership stays with the shared
    // pointer returned below. A key absent from the map leaves the default from the member
    // declaration.
    KOObjectMapper::fill(model.get(), dictionary);
    return model;
}

QVariantMap KOOvenDeviceModel::toDictionary() const {
    return KOObjectMapper::toDictionary(this);
}

void KOOvenDeviceModel::setDevice_status(const QVariant& value) {
    // Compares whole variants, so a status map counts as changed when one entry inside it differs.
    // An invalid value set on a new record equals the initial one and emits nothing.
    if (m_device_status == value)
        return;
    m_device_status = value;
    emit device_statusChanged();
}

void KOOvenDeviceModel::setOrgName(const QString& value) {
    // QString treats null and empty as equal, here and in the other text setters: writing "" to a
    // field that was never filled emits nothing and leaves it null.
    if (m_orgName == value)
        return;
    m_orgName = value;
    emit orgNameChanged();
}

void KOOvenDeviceModel::setDeviceExplain(const QString& value) {
    if (m_deviceExplain == value)
        return;
    m_deviceExplain = value;
    emit deviceExplainChanged();
}

void KOOvenDeviceModel::setSoftWareVersion(const QString& value) {
    if (m_softWareVersion == value)
        return;
    m_softWareVersion = value;
    emit softWareVersionChanged();
}

void KOOvenDeviceModel::setHardWareVersion(const QString& value) {
    if (m_hardWareVersion == value)
        return;
    m_hardWareVersion = value;
    emit hardWareVersionChanged();
}

void KOOvenDeviceModel::setRegion(const QString& value) {
    if (m_region == value)
        return;
    m_region = value;
    emit regionChanged();
}

void KOOvenDeviceModel::setDeviceType(const QString& value) {
    if (m_deviceType == value)
        return;
    m_deviceType = value;
    emit deviceTypeChanged();
}

void KOOvenDeviceModel::setModel(const QString& value) {
    if (m_model == value)
        return;
    m_model = value;
    emit modelChanged();
}

void KOOvenDeviceModel::setBind_status(int value) {
    // The field starts at 0, so a first value of 0 passes without a signal.
    if (m_bind_status == value)
        return;
    m_bind_status = value;
    emit bind_statusChanged();
}

void KOOvenDeviceModel::setBind_time(const QString& value) {
    // Times are compared as text, so the same moment written in another format counts as a change.
    if (m_bind_time == value)
        return;
    m_bind_time = value;
    emit bind_timeChanged();
}

void KOOvenDeviceModel::setCreated_time(const QString& value) {
    if (m_created_time == value)
        return;
    m_created_time = value;
    emit created_timeChanged();
}

void KOOvenDeviceModel::setCustom_device_name(const QString& value) {
    // CustomNameLimit is not applied here: a name of 17 characters is stored whole, so code that
    // takes typed input has to check the length before calling.
    if (m_custom_device_name == value)
        return;
    m_custom_device_name = value;
    emit custom_device_nameChanged();
}

void KOOvenDeviceModel::setDid(const QString& value) {
    if (m_did == value)
        return;
    m_did = value;
    emit didChanged();
}

void KOOvenDeviceModel::setUpdated_time(const QString& value) {
    if (m_updated_time == value)
        return;
    m_updated_time = value;
    emit updated_timeChanged();
}

void KOOvenDeviceModel::setUser_id(const QString& value) {
    if (m_user_id == value)
        return;
    m_user_id = value;
    emit user_idChanged();
}

void KOOvenDeviceModel::setWarm_up_switch(const QString& value) {
    // The switch fields hold text, not booleans, so going from "1" to "true" is a change and
    // emits.
    if (m_warm_up_switch == value)
        return;
    m_warm_up_switch = value;
    emit warm_up_switchChanged();
}

void KOOvenDeviceModel::setCook_finish_switch(const QString& value) {
    if (m_cook_finish_switch == value)
        return;
    m_cook_finish_switch = value;
    emit cook_finish_switchChanged();
}

void KOOvenDeviceModel::setCount_down_switch(const QString& value) {
    if (m_count_down_switch == value)
        return;
    m_count_down_switch = value;
    emit count_down_switchChanged();
}

void KOOvenDeviceModel::setSystem_upgrade_switch(const QString& value) {
    if (m_system_upgrade_switch == value)
        return;
    m_system_upgrade_switch = value;
    emit system_upgrade_switchChanged();
}

void KOOvenDeviceModel::setBind_switch(const QString& value) {
    if (m_bind_switch == value)
        return;
    m_bind_switch = value;
    emit bind_switchChanged();
}

void KOOvenDeviceModel::setProduct_id(qint64 value) {
    // Both sides are 64-bit, so ids that differ only above the lower 32 bits are still told apart.
    if (m_product_id == value)
        return;
    m_product_id = value;
    emit product_idChanged();
}

void KOOvenDeviceModel::setProduct_pic_url(const QString& value) {
    if (m_product_pic_url == value)
        return;
    m_product_pic_url = value;
    emit product_pic_urlChanged();
}

void KOOvenDeviceModel::setProduct_model(const QString& value) {
    if (m_product_model == value)
        return;
    m_product_model = value;
    emit product_modelChanged();
}

void KOOvenDeviceModel::setDevice_os_version(const QString& value) {
    if (m_device_os_version == value)
        return;
    m_device_os_version = value;
    emit device_os_versionChanged();
}

void KOOvenDeviceModel::setDevice_ecu_version(const QString& value) {
    if (m_device_ecu_version == value)
        return;
    m_device_ecu_version = value;
    emit device_ecu_versionChanged();
}

void KOOvenDeviceModel::setDevice_app_version(const QString& value) {
    if (m_device_app_version == value)
        return;
    m_device_app_version = value;
    emit device_app_versionChanged();
}

// Swaps the default name for a localized text and returns anything else unchanged, an empty name
// included. Only an exact match counts: the default name with a space after it is shown as saved.
// The result is meant for display; the record keeps the original.
QString KOOvenDeviceModel::shownCustomName(const QString& saved) {
    // Built once, since it is the fixed stored text; the localized one is looked up at each call
    // and never cached here.
    static const QString kDefaultName = QStringLiteral("智能烤箱");
    // A text of its own: a name within the name's limit in every language.
    return saved == kDefaultName ? KOLocalized(QStringLiteral("智能烤箱_默认名称")) : saved;
}
