/*
 * Declares the topic kinds of an oven, the builders for the full topic strings, and the lookups
 * from raw text back to a kind. A shadow kind's raw text is its topic suffix, so the lookup and
 * the builder share one source.
 */
#pragma once

#include <QString>
#include <optional>

// The shadow topics of an oven.
struct Topic {
    // The values run without gaps from GET to SUB_REPORTED, and shadowFromRaw walks that range. A
    // new case belongs between the two, with its text in suffix.
    enum class Shadow : int {
        GET,
        GET_ACCEPTED,
        GET_REJECTED,
        UPDATE,
        UPDATE_ACCEPTED,
        UPDATE_REJECTED,
        UPDATE_DELTA,
        UPDATE_DOCUMENTS,
        DELETE,
        DELETE_ACCEPTED,
        DELETE_REJECTED,
        PUB_DESIRED,
        SUB_REPORTED,
    };

    // "/get", "/update/accepted", "/pub/desired" ...
    static QString suffix(Shadow type);
};

// "$krv/iot/<uid>/<did>/shadow<suffix>", or without "<uid>/" when uid is empty.
QString getShadowTopic(const QString& uid, const QString& did, Topic::Shadow type);
// "$krv/iot/<uid>/<did>/biz/event".
QString getBizTopic(const QString& did, const QString& uid);

struct TopicNames {
    enum class Biz : int { EVENT };
    enum class Sys : int { UPDATE };

    // The enum type of the argument picks the overload.
    static QString rawValue(Biz) { return QStringLiteral("biz_event"); }
    static QString rawValue(Sys) { return QStringLiteral("sys_update"); }
    // Exact, case-sensitive matches of the raw texts; anything else is no value.
    static std::optional<Topic::Shadow> shadowFromRaw(const QString& raw) {
        // Compares with each suffix in turn, so "/get/accepted" gives GET_ACCEPTED, while "get"
        // without its slash gives nothing.
        for (int i = int(Topic::Shadow::GET); i <= int(Topic::Shadow::SUB_REPORTED); ++i)
            if (Topic::suffix(Topic::Shadow(i)) == raw)
                return Topic::Shadow(i);
        return std::nullopt;
    }
    static std::optional<Biz> bizFromRaw(const QString& raw) {
        // The optional is spelled out because a bare enum value and nullopt have no common type
        // for the conditional.
        return raw == rawValue(Biz::EVENT) ? std::optional<Biz>(Biz::EVENT) : std::nullopt;
    }
    static std::optional<Sys> sysFromRaw(const QString& raw) {
        return raw == rawValue(Sys::UPDATE) ? std::optional<Sys>(Sys::UPDATE) : std::nullopt;
    }
};
