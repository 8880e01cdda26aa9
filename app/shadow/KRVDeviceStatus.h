#pragma once

// The oven's connection status as the device list and the shadow ("device_status") carry it.
enum DeviceStatus : int {
    DeviceStatusOffline = 0,
    DeviceStatusOnline = 1,
    // Pages treat it as offline and clear the oven values.
    DeviceStatusOfflineAlt = 2,
};
