#pragma once

#include <QString>
#include <optional>

// Names of the notifications the connection and session services post. A notification is posted
// under the raw text of its case.
struct NotificationName {
    enum Name : int {
        MQTT_didConnect_sucess,
        MQTT_didReceiveMessage,
        MQTT_didSubscribeTopics,
        MQTT_didUnsubscribeTopics,
        MQTT_didDisconnect,
        MQTT_didPublishAck,
        MQTT_didPublishMessage,
        MQTT_didStateChange,
        SHADOW_didChange,
        SHADOW_cookingStatus_change,
        SHADOW_bootProcess_change,
        SHADOW_cookingMode_change,
        SHADOW_timeRange_change,
        SHADOW_cavityTemperature_change,
        SHADOW_probeTemperature_change,
        SHADOW_isHotWindOpen_change,
        SHADOW_heatingUpLevel_change,
        SHADOW_startTime_change,
        SHADOW_currentTime_change,
        SHADOW_finishedTime_change,
        SHADOW_loadedFood_change,
        SHADOW_probeInsert_change,
        SHADOW_door_change,
        SHADOW_remoteControl_change,
        SHADOW_updating_change,
        SHADOW_startFromMobile_change,
        SHADOW_cancelFromMobile_change,
        SHADOW_error_change,
        SHADOW_tempUnit_change,
        SHADOW_online_change,
        Device_online_change,
        Device_bind_change,
    };
    static constexpr int count = Device_bind_change + 1;

    static QString rawValue(Name name);
    // Exact, case-sensitive match; "SHADOW_didChange" names nothing (its raw text is lower case).
    static std::optional<Name> fromRaw(const QString& raw);
};
