#pragma once

// The level enumeration and the request records are shared with the shadow model, which fills
// the records in.
#include "shadow/KRVMQTTRequests.h"

#include <QString>
#include <optional>

// Levels 0 to 2 map to their case; anything else is no level at all.
inline std::optional<KRVQOS> KRVQOSFromRaw(int raw) {
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return KRVQOS(raw);
}

inline QString KRVQOSText(KRVQOS qos) {
    return QStringLiteral("qos%1").arg(int(qos));
}
