#pragma once

// What the oven tab expects of the app around it, set up for a page built outside the app: the
// manual clock, the phone profile, a signed-in member with the bound oven "D1", the version check
// done (received reports are let in) and the one-time probe note already shown. Shared by the
// page's tests and its benchmarks.

#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>

#include <memory>

inline std::shared_ptr<KTManualScheduler> ovenTabSignedInSession() {
    auto clock = KTManualScheduler::installNew();
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
    KRVMqttMsgService::share()->disConnectMQTTService();
    KOUserInfo* session = KOUserInfo::userInfo();
    session->setMember_id(QStringLiteral("U7"));
    session->setNick_name(QStringLiteral("Chef"));
    auto device = std::make_shared<KOOvenDeviceModel>();
    device->setDid(QStringLiteral("D1"));
    device->setDevice_status(1);
    session->setDeviceModel(device);
    session->setCurrDeviceModel(device);
    KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
    return clock;
}
