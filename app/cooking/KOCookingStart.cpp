/*
 * Copies the oven's report into plain numbers, combines it with the session record's link state to
 * decide whether the oven counts as online, and sends start commands. fromShadow leaves
 * recordOffLink at false, so a caller needs withCurrentRecord before isOnline can reflect the
 * record.
 */
#include "cooking/KOCookingStart.h"

#include "devicelink/KRVMqttMsgService.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVDeviceStatus.h"
#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>

KOMenuOvenState KOMenuOvenState::fromShadow(const KRVShadow& shadow) {
    const KRVDevice& d = shadow.device();
    KOMenuOvenState s;
    s.device_status_value = shadow.device_status();
    s.errorValue = qint64(d.error());
    s.recipeMenuValue = qint64(shadow.control().recipeMenu());
    s.ovenStatusValue = qint64(d.ovenStatus());
    s.actionValue = qint64(shadow.action());
    s.remoteControlValue = qint64(d.remoteControl());
    s.doorValue = qint64(d.door());
    s.loadedFoodValue = qint64(d.loadedFood());
    s.probeInsertValue = qint64(d.probeInsert());
    s.cookingStatusValue = qint64(d.cookingStatus());
    return s;
}

KOMenuOvenState KOMenuOvenState::withCurrentRecord() const {
    KOMenuOvenState s = *this;
    s.recordOffLink = KOUserInfo::userInfo()->workingDeviceIsOffLink();
    return s;
}

bool KOMenuOvenState::isOnline() const {
    return device_status_value == DeviceStatusOnline && !recordOffLink;
}

// True means controlSmartOven took the command, not that the oven has begun; on false the tip has
// already been shown here.
bool KOCookingStart::send(const QJsonObject& control) {
    if (KRVMqttMsgService::share()->controlSmartOven(control, ActionTypeStart))
        return true;
    KPTipsUtil::showTips(KOLocalized(QStringLiteral("网络连接失败")));
    return false;
}
