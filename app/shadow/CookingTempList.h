#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One point of a temperature curve: text keys to 64-bit integers ("temp", "timeNow" and whatever
// else the oven sends). It keeps the oven's own object, already checked, so reading a 200-point
// list copies nothing.
class KRVTempPoint {
public:
    KRVTempPoint() = default;
    // Only CookingTempList makes points from the wire, after checking every value is an integer.
    explicit KRVTempPoint(const QJsonObject& values) : m_values(values) {}

    bool contains(QLatin1StringView key) const { return m_values.contains(key); }
    qint64 value(QLatin1StringView key, qint64 fallback = 0) const;
    QStringList keys() const { return m_values.keys(); }
    qsizetype size() const { return m_values.size(); }

    qint64 temp() const { return value(QLatin1StringView("temp")); }
    qint64 timeNow() const { return value(QLatin1StringView("timeNow")); }

    const QJsonObject& toJsonObject() const { return m_values; }
    bool operator==(const KRVTempPoint& other) const { return m_values == other.m_values; }

private:
    QJsonObject m_values;
};

// The oven and probe temperature lists of a report.
class CookingTempList {
public:
    CookingTempList() = default;

    // A list counts only when it is an array of objects whose every value is an integer; one bad
    // point empties that whole list (a curve with holes would mislead), the other list is judged
    // on its own.
    CookingTempList upDateTempListWithDict(const QJsonObject& dict) const;

    const QList<KRVTempPoint>& ovenTempList() const { return m_ovenTempList; }
    void setOvenTempList(const QList<KRVTempPoint>& v) { m_ovenTempList = v; }
    const QList<KRVTempPoint>& probeTempList() const { return m_probeTempList; }
    void setProbeTempList(const QList<KRVTempPoint>& v) { m_probeTempList = v; }

    bool operator==(const CookingTempList&) const = default;

private:
    QList<KRVTempPoint> m_ovenTempList;
    QList<KRVTempPoint> m_probeTempList;
};
