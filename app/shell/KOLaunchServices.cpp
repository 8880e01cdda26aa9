/*
 * Hands the version check to KOLoginUtil, ignoring its answer, and the device-list fetch to
 * KOLoginModViewModel with the caller's block.
 */
#include "shell/KOLaunchServices.h"

#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"

void KOCloudLaunchServices::checkVersion() {
    KOLoginUtil::checkVersion([](const QVariant&) {});
}

void KOCloudLaunchServices::fetchDeviceList(DeviceListBlock block) {
    KOLoginModViewModel::getDeviceListCallback(true, std::move(block));
}
