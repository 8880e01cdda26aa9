#pragma once

#include <QString>
#include <optional>

// The topic wire format of the oven link. Every topic the app subscribes to or publishes on is
// built here; ids are inserted unchanged.
struct Topic {
    // Shadow topic suffixes.
    enum Shadow : int {
        ShadowGET,
        ShadowGET_ACCEPTED,
        ShadowGET_REJECTED,
        ShadowUPDATE,
        ShadowUPDATE_ACCEPTED,
        ShadowUPDATE_REJECTED,
        ShadowUPDATE_DELTA,
        ShadowUPDATE_DOCUMENTS,
        ShadowDELETE,
        ShadowDELETE_ACCEPTED,
        ShadowDELETE_REJECTED,
        ShadowPUB_DESIRED,
        ShadowSUB_REPORTED,
    };
    enum Biz : int { BizEVENT };
    enum Sys : int { SysUPDATE };

    static QString rawValue(Shadow shadow);
    static QString rawValue(Biz biz);
    static QString rawValue(Sys sys);
    // Exact, case-sensitive match of the raw text; anything else is no value.
    static std::optional<Shadow> shadowFromRaw(const QString& raw);
    static std::optional<Biz> bizFromRaw(const QString& raw);
    static std::optional<Sys> sysFromRaw(const QString& raw);

    // "$krv/iot/{uid}/{did}/shadow{suffix}", or without the user level when uid is empty.
    static QString getShadowTopic(const QString& uid, const QString& did, Shadow type);
    // "$krv/iot/{uid}/{did}/biz/event"; the user level is written also when uid is empty.
    static QString getBizTopic(const QString& did, const QString& uid);
};
