/*
 * Copies a reported shadow into observables in two stages: link values first, then the oven's
 * readings if it is online and open to remote control.
 */
#include "modes/KOQuilOvenStateViewModel.h"

#include "shadow/KRVShadowEnums.h"

KOQuilOvenStateViewModel::KOQuilOvenStateViewModel(QObject* parent) : QObject(parent) {}

void KOQuilOvenStateViewModel::updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
    if (snapshot.isNull())
        return;
    const KRVShadow& shadow = snapshot.shadow();
    const KRVDevice& device = shadow.device();
    device_status_value.set(shadow.device_status());
    actionValue.set(qint64(shadow.action()));
    remoteControlValue.set(qint64(device.remoteControl()));
    // Door, fault, unit and working state keep their last reading on this path, so check the link
    // values before relying on them.
    if (shadow.device_status() != 1 || device.remoteControl() == RemoteControlStateDisabled) {
        probeTemperatureValue.set(std::nullopt);
        ovenTemperatureValue.set(std::nullopt);
        recipeMenuValue.set(std::nullopt);
        return;
    }
    tempUnitValue.set(qint64(device.tempUnit()));
    probeTemperatureValue.set(device.probeTemperature());
    ovenTemperatureValue.set(device.ovenTemperature());
    doorValue.set(qint64(device.door()));
    errorValue.set(qint64(device.error()));
    probeInsertValue.set(qint64(device.probeInsert()));
    ovenStatusValue.set(qint64(device.ovenStatus()));
    loadedFoodValue.set(qint64(device.loadedFood()));
    cookingStatusValue.set(qint64(device.cookingStatus()));
    const qint64 menu = qint64(shadow.control().recipeMenu());
    // After mode 3, a reported 0 leaves 3; after the clearing above, a 0 leaves the value empty.
    if (menu > 0)
        recipeMenuValue.set(menu);
}
