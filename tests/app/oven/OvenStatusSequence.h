#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QtGlobal>
#include <cmath>

// A cooking run as the oven simulator reports it, one second at a time, in the form the gateway
// hands to the pages (the reported state flattened, "device_status" added):
// - a report every second while the oven works, with control.currentCookingTime = the oven's
//   clock (ms) and control.timeNow = seconds in the current status;
// - the programme starts with a preheat (cookingStatus 1) from the room's 25 degrees, or straight
//   in cooking (3) when a probe is in; the oven heats one degree (Celsius) per second up to the
//   target and then holds it; when the preheat reaches the target the oven goes on cooking and
//   restarts its clock: startCookingTime and updateTimeNow become the oven's clock again;
// - the temperature lists are sampled at the programme's start and every 10 s after it, with the
//   oven's clock as "timestamp" (ms), and are kept over the preheat -> cooking restart;
// - the probe, when in, starts at 25 degrees and gains one degree every 10 s;
// - temperatures are reported in the oven's unit (Fahrenheit = C * 9 / 5 + 32, rounded), the
//   lists in the unit of the moment they were sampled.
// Whole degrees and whole seconds keep every expected figure countable by hand.
class OvenStatusSequence {
public:
    struct Options {
        qint64 startMs = 1767225600000LL; // the oven's clock at the programme's start
        int recipeMenu = 8;               // bake
        int targetC = 180;
        bool preheat = true;
        bool probe = false;
        bool fan = true;
        int tempUnit = 0;
    };

    explicit OvenStatusSequence(Options options) : m_o(options) {
        m_startOfClock = m_o.startMs;
        m_cookingStatus = m_o.preheat && !m_o.probe ? 1 : 3;
        sample();
    }

    qint64 second() const { return m_second; }
    qint64 clockMs() const { return m_o.startMs + m_second * 1000; }
    int ovenC() const { return m_ovenC; }
    int probeC() const { return m_probeC; }
    int cookingStatus() const { return m_cookingStatus; }
    // When the oven restarted its clock for cooking (seconds after the programme's start).
    qint64 cookingStartSecond() const { return m_cookingStartSecond; }

    void setTempUnit(int unit) { m_o.tempUnit = unit; }
    int tempUnit() const { return m_o.tempUnit; }
    void setProbe(bool in) {
        m_o.probe = in;
        if (!in)
            m_probeC = 25;
    }

    // One more second of oven time.
    void step() {
        ++m_second;
        if (m_ovenC < m_o.targetC)
            ++m_ovenC;
        if (m_o.probe && m_second % 10 == 0 && m_probeC < m_o.targetC)
            ++m_probeC;
        if (m_cookingStatus == 1 && m_ovenC >= m_o.targetC) {
            m_cookingStatus = 3;
            m_startOfClock = clockMs();
            m_cookingStartSecond = m_second;
        }
        if (m_second % 10 == 0)
            sample();
    }

    int toUnit(int celsius) const {
        return m_o.tempUnit == 1 ? int(std::lround(celsius * 9.0 / 5.0 + 32.0)) : celsius;
    }

    QJsonObject device() const {
        return QJsonObject{{"probeTemperature", m_o.probe ? toUnit(m_probeC) : 0},
                           {"ovenTemperature", toUnit(m_ovenC)},
                           {"door", 0},
                           {"remoteControl", 0},
                           {"error", 0},
                           {"probeInsert", m_o.probe ? 1 : 0},
                           {"pullLiveUrl", ""},
                           {"loadedFood", 1},
                           {"tempUnit", m_o.tempUnit},
                           {"ovenStatus", 1},
                           {"cookingStatus", m_cookingStatus}};
    }

    QJsonObject control() const {
        return QJsonObject{{"recipeCtrl", QJsonObject()},
                           {"updateTimeNow", m_startOfClock},
                           {"optType", 0},
                           {"downPipeEnable", 0},
                           {"upPipeEnable", 0},
                           {"upPipeTemp", toUnit(m_o.targetC)},
                           {"upPipeTime", 3600},
                           {"recipeGear", 0},
                           {"currentCookingTime", clockMs()},
                           {"cookFinishedTime", 0},
                           {"hotWindEnable", m_o.fan ? 1 : 0},
                           {"preheatBeginTemp", m_o.preheat ? toUnit(25) : 0},
                           {"probeTime", 0},
                           {"probeTargetTemp", m_o.probe ? toUnit(70) : 0},
                           {"probeBeginTemp", m_o.probe ? toUnit(25) : 0},
                           {"probeEnable", m_o.probe ? 1 : 0},
                           {"recipeMenu", m_o.recipeMenu},
                           {"timeNow", (clockMs() - m_startOfClock) / 1000},
                           {"startCookingTime", m_startOfClock},
                           {"recipeStep", ""},
                           {"programsCookMode", 0}};
    }

    // The report of this second.
    QJsonObject shadow() const {
        return QJsonObject{{"action", 4},       {"control", control()},    {"device", device()},
                           {"bizErrorCode", 0}, {"version", m_second + 2}, {"device_status", 1}};
    }

    // The reply to a temperature-list query at this second.
    QJsonObject tempListMessage() const {
        return QJsonObject{
            {"action", 2},
            {"control", QJsonValue()},
            {"device", QJsonValue()},
            {"version", m_second + 2},
            {"tempList", QJsonObject{{"ovenTempList", m_ovenList}, {"probeTempList", m_probeList}}}};
    }

    const QJsonArray& ovenList() const { return m_ovenList; }
    const QJsonArray& probeList() const { return m_probeList; }

private:
    void sample() {
        m_ovenList.append(QJsonObject{{"timestamp", clockMs()}, {"temp", toUnit(m_ovenC)}});
        if (m_o.probe)
            m_probeList.append(QJsonObject{{"timestamp", clockMs()}, {"temp", toUnit(m_probeC)}});
    }

    Options m_o;
    qint64 m_second = 0;
    int m_ovenC = 25;
    int m_probeC = 25;
    int m_cookingStatus = 1;
    qint64 m_startOfClock = 0;
    qint64 m_cookingStartSecond = 0;
    QJsonArray m_ovenList;
    QJsonArray m_probeList;
};
