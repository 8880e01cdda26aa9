#pragma once

#include <QString>

// The shadow topics of an oven.
struct Topic {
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
