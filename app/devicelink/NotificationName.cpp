/*
 * Translates between notification cases and the raw texts they are posted under. One table serves
 * both directions: a case's number is its index, so MQTT_didSubscribeTopics, number 2, finds the
 * third entry. The table must keep the order of the enum; an entry out of place would post under
 * another case's name, and a missing one would leave a null pointer at the end.
 */
#include "devicelink/NotificationName.h"

namespace {
// The connection names keep their case name as raw text; the shadow and device names start in
// lower case on the wire.
const char* const kRaw[NotificationName::count] = {
    "MQTT_didConnect_sucess",
    "MQTT_didReceiveMessage",
    "MQTT_didSubscribeTopics",
    "MQTT_didUnsubscribeTopics",
    "MQTT_didDisconnect",
    "MQTT_didPublishAck",
    "MQTT_didPublishMessage",
    "MQTT_didStateChange",
    "shadow_didChange",
    "shadow_cookingStatus_change",
    "shadow_bootProcess_change",
    "shadow_cookingMode_change",
    "shadow_timeRange_change",
    "shadow_cavityTemperature_change",
    "shadow_probeTemperature_change",
    "shadow_isHotWindOpen_change",
    "shadow_heatingUpLevel_change",
    "shadow_startTime_change",
    "shadow_currentTime_change",
    "shadow_finishedTime_change",
    "shadow_loadedFood_change",
    "shadow_probeInsert_change",
    "shadow_door_change",
    "shadow_remoteControl_change",
    "shadow_updating_change",
    "shadow_startFromMobile_change",
    "shadow_cancelFromMobile_change",
    "shadow_error_change",
    "shadow_tempUnit_change",
    "shadow_online_change",
    "device_online_change",
    "device_bind_change",
};
} // namespace

// The name must be a declared case, since it indexes the table directly.
QString NotificationName::rawValue(Name name) {
    return QString::fromLatin1(kRaw[name]);
}

// A linear search over the table; "shadow_didChange" matches at index 8 and gives
// SHADOW_didChange.
std::optional<NotificationName::Name> NotificationName::fromRaw(const QString& raw) {
    for (int i = 0; i < count; ++i)
        if (raw == QLatin1String(kRaw[i]))
            return Name(i);
    return std::nullopt;
}
