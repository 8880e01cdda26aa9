#pragma once

#include <QString>
#include <optional>

// The MQTT quality of service of a request.
enum class KRVQOS : int { qos0 = 0, qos1 = 1, qos2 = 2 };

// Levels 0 to 2 map to their case; anything else is no level at all.
inline std::optional<KRVQOS> KRVQOSFromRaw(int raw) {
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return KRVQOS(raw);
}

inline QString KRVQOSText(KRVQOS qos) {
    return QStringLiteral("qos%1").arg(int(qos));
}
