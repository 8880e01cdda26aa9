#include "cooking/KOCookingStart.h"

#include "devicelink/KRVMqttMsgService.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>

bool KOCookingStart::send(const QJsonObject& control) {
    if (KRVMqttMsgService::share()->controlSmartOven(control, ActionTypeStart))
        return true;
    KPTipsUtil::showTips(KOLocalized(QStringLiteral("网络连接失败")));
    return false;
}
