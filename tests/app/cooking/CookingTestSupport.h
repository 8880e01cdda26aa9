#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A reported shadow of a working oven: the device and control parts are merged over an online,
// working oven in Celsius. Tests give only the fields that matter to them.
inline QJsonObject ovenShadow(const QJsonObject& device, const QJsonObject& control, int deviceStatus = 1) {
    QJsonObject d{{"ovenStatus", 1}, {"remoteControl", 0}, {"tempUnit", 0}};
    for (auto it = device.begin(); it != device.end(); ++it)
        d.insert(it.key(), it.value());
    QJsonObject c;
    for (auto it = control.begin(); it != control.end(); ++it)
        c.insert(it.key(), it.value());
    return QJsonObject{{"device_status", deviceStatus}, {"device", d}, {"control", c}, {"version", 1}};
}

inline QJsonObject jsonText(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
