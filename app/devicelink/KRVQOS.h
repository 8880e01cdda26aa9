#pragma once

#include <QString>
#include <optional>

// The MQTT quality-of-service level of a message or request. The numbers are the wire levels.
enum KRVQOS : quint8 { KRVQOSQos0 = 0, KRVQOSQos1 = 1, KRVQOSQos2 = 2 };

// Levels 0 to 2 map to their case; anything else is no level at all.
inline std::optional<KRVQOS> KRVQOSFromRaw(int raw) {
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return KRVQOS(raw);
}

inline QString KRVQOSText(KRVQOS qos) {
    return QStringLiteral("qos%1").arg(int(qos));
}
