/*
 * Turns the two temperature arrays of a report into checked point lists, using a helper that both
 * share.
 */
#include "shadow/CookingTempList.h"

#include "shadow/KRVJson.h"

#include <QJsonArray>

namespace {

QList<KRVTempPoint> readPoints(const QJsonValue& value) {
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    QList<KRVTempPoint> points;
    points.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return {};
        const QJsonObject point = element.toObject();
        // An empty object has nothing to fail here, so it is kept as a point without keys.
        for (auto it = point.begin(); it != point.end(); ++it)
            if (!KRVJson::integer(it.value()))
                return {};
        points.append(KRVTempPoint(point));
    }
    return points;
}

} // namespace

qint64 KRVTempPoint::value(QLatin1StringView key, qint64 fallback) const {
    return KRVJson::integer(m_values.value(key), fallback);
}

// Reads nothing from this object: a key missing from dict gives an empty list, not the earlier
// curve.
CookingTempList CookingTempList::upDateTempListWithDict(const QJsonObject& dict) const {
    CookingTempList list;
    list.m_ovenTempList = readPoints(dict.value(QLatin1String("ovenTempList")));
    list.m_probeTempList = readPoints(dict.value(QLatin1String("probeTempList")));
    return list;
}
