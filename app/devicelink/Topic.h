#pragma once

// The shadow topic suffixes and the two topic builders live with the shadow model, which builds
// the requests; the rest of the topic vocabulary is here.
#include "shadow/KRVTopic.h"

#include <QString>
#include <optional>

struct TopicNames {
    enum class Biz : int { EVENT };
    enum class Sys : int { UPDATE };

    static QString rawValue(Biz) { return QStringLiteral("biz_event"); }
    static QString rawValue(Sys) { return QStringLiteral("sys_update"); }
    // Exact, case-sensitive matches of the raw texts; anything else is no value.
    static std::optional<Topic::Shadow> shadowFromRaw(const QString& raw) {
        for (int i = int(Topic::Shadow::GET); i <= int(Topic::Shadow::SUB_REPORTED); ++i)
            if (Topic::suffix(Topic::Shadow(i)) == raw)
                return Topic::Shadow(i);
        return std::nullopt;
    }
    static std::optional<Biz> bizFromRaw(const QString& raw) {
        return raw == rawValue(Biz::EVENT) ? std::optional<Biz>(Biz::EVENT) : std::nullopt;
    }
    static std::optional<Sys> sysFromRaw(const QString& raw) {
        return raw == rawValue(Sys::UPDATE) ? std::optional<Sys>(Sys::UPDATE) : std::nullopt;
    }
};
