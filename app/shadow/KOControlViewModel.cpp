#include "shadow/KOControlViewModel.h"

#include "shadow/KOShadowStatus.h"
#include "shadow/KRVDeviceStatus.h"

namespace {

std::optional<QString> koControlViewModelText(const QString& text) {
    // The model reads an absent text as a null string: that is nil here, not an empty text.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

KOControlViewModel::KOControlViewModel(QObject* parent) : QObject(parent) {
    m_shadowSubscription = ovenShadow.signal().subscribe(
        [this](const std::shared_ptr<const KRVShadow>& shadow) {
            if (shadow)
                handleShadow(*shadow);
        },
        this);
}

KOControlViewModel::~KOControlViewModel() {
    m_shadowSubscription.dispose();
}

void KOControlViewModel::updateSmartOvenShadow(const QJsonObject& shadow) {
    ovenShadow.set(std::make_shared<const KRVShadow>(KRVShadow().upDateShadowWithDict(shadow)));
}

void KOControlViewModel::updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
    if (snapshot.isNull())
        return;
    ovenShadow.set(snapshot.sharedShadow());
}

QList<ShowWaitingType> KOControlViewModel::waitingTypesForShadow(const KRVShadow& shadow) {
    const KRVDevice& device = shadow.device();
    const KRVControl& control = shadow.control();
    const qint64 ovenStatus = device.ovenStatus();
    if (shadow.device_status() != DeviceStatusOnline)
        return {ShowWaitingTypeOffline};
    if (qint64(device.error()) > 0)
        return {ShowWaitingTypeFault};
    if (device.remoteControl() == RemoteControlStateDisabled)
        return {ShowWaitingTypeRemoteDisabled};
    if (ovenStatus == OvenStatusUpgrading)
        return {ShowWaitingTypeUpgrading};
    if (control.recipeMenu() == CookingModeClean)
        return {ShowWaitingTypeCleaning};
    if (ovenStatus == OvenStatusFirstBootSetup)
        return {ShowWaitingTypeFirstBootSetup};
    if (ovenStatus == OvenStatusUnavailableA || ovenStatus == OvenStatusUnavailableB)
        return {ShowWaitingTypeUnavailable};
    // An overheat has ended the programme, and the oven says so with a stop: the cooking card,
    // which tells the user what overheated, stays in front of the ready card until the oven has
    // cooled, rather than offer a preheat the oven would refuse.
    if (ovenStatus == OvenStatusProbeOverheat || ovenStatus == OvenStatusOvenOverheat)
        return {ShowWaitingTypeHidden};
    if (shadow.action() == ActionTypeStop)
        return {ShowWaitingTypeReady};
    if (ovenStatus == OvenStatusIdle)
        return {ShowWaitingTypeReady};
    if (ovenStatus == OvenStatusWorking) {
        // The oven still says working while its programme has already ended: the cooking pages
        // go first, then the ready card covers them. Cleaning never gets this far, so these are
        // the white-tab-bar states.
        if (KOShadowStatus::isShowWhiteTabBar(qint64(control.recipeMenu()), qint64(device.cookingStatus())))
            return {ShowWaitingTypeHidden, ShowWaitingTypeReady};
        return {ShowWaitingTypeHidden};
    }
    // Anything else the oven may report: the cooking pages stay.
    return {ShowWaitingTypeHidden};
}

void KOControlViewModel::handleShadow(const KRVShadow& shadow) {
    const KRVDevice& device = shadow.device();
    const KRVControl& control = shadow.control();

    device_status_value.set(shadow.device_status());
    for (ShowWaitingType type : waitingTypesForShadow(shadow))
        showWaitingType.set(qint64(type));
    remoteControlValue.set(qint64(device.remoteControl()));

    if (shadow.device_status() == DeviceStatusOfflineAlt ||
        device.remoteControl() == RemoteControlStateDisabled) {
        clearControlViewModelData();
        return;
    }

    tempUnitValue.set(qint64(device.tempUnit()));
    pullLiveUserValue.set(koControlViewModelText(control.pullLiveUser()));
    errorValue.set(qint64(device.error()));
    ovenStatusValue.set(qint64(device.ovenStatus()));
    recipeCookingStatusValue.set(qint64(device.cookingStatus()));
    recipeMenuValue.set(qint64(control.recipeMenu()));
    probeInsertValue.set(qint64(device.probeInsert()));
    probeEnableValue.set(control.probeEnable());
    loadedFoodValue.set(qint64(device.loadedFood()));
    pullLiveUrlValue.set(koControlViewModelText(device.pullLiveUrl()));
    doorValue.set(qint64(device.door()));
    hotWindEnableValue.set(qint64(control.hotWindEnable()));
}

void KOControlViewModel::clearControlViewModelData() {
    ovenStatusValue.set(std::nullopt);
    recipeMenuValue.set(std::nullopt);
    errorValue.set(std::nullopt);
    recipeCookingStatusValue.set(std::nullopt);
    probeInsertValue.set(std::nullopt);
    tempUnitValue.set(std::nullopt);
    loadedFoodValue.set(std::nullopt);
    pullLiveUrlValue.set(std::nullopt);
    hotWindEnableValue.set(std::nullopt);
}
