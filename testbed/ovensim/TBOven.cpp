#include "TBOven.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using nlohmann::json;

namespace {

const double kAmbient = 25.0;
const double kHeatRate = 0.5;          // °C per second with the elements on (about 5 min to 180 °C)
const double kFanBoost = 1.3;          // hot air heats faster
const double kCoolRate = 0.002;        // fraction of the gap to the room lost per second
const double kProbeRate = 0.0008;      // fraction of the gap to the oven the food closes per second
const double kCountdownDoneHold = 60;  // seconds in "countdown done" before "complete"
const double kCompleteHold = 600;      // seconds in "complete" before the oven idles
const double kWaitFoodLimit = 1200;    // waiting for food this long ends in "time-out"
const double kCountUpLimit = 4 * 3600; // an open-ended programme stops after this
const double kTimeoutHold = 30;        // seconds the time-out status shows
const double kSampleEvery = 10;        // seconds between temperature-list samples
const long long kOpenEnded = 2147483647;
const long long kAnnounceEveryMs = 60'000; // the oven re-announces its elapsed time once a minute

// Whole numbers arrive as JSON numbers and, from a few sheets, as numeric texts.
std::optional<long long> intValue(const json& c, const char* key) {
    if (!c.contains(key))
        return std::nullopt;
    const json& v = c[key];
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float() && std::isfinite(v.get<double>()))
        return static_cast<long long>(std::llround(v.get<double>()));
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        const long long n = std::strtoll(s.c_str(), &end, 10);
        if (!s.empty() && end && *end == '\0')
            return n;
    }
    return std::nullopt;
}

std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += t[(n >> 18) & 63];
        out += t[(n >> 12) & 63];
        out += t[(n >> 6) & 63];
        out += t[n & 63];
    }
    if (i < in.size()) {
        unsigned n = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size())
            n |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += t[(n >> 18) & 63];
        out += t[(n >> 12) & 63];
        out += i + 1 < in.size() ? t[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

json freshControl() {
    return {{"recipeCtrl", json::object()},
            {"updateTimeNow", 0},
            {"optType", 0},
            {"downPipeEnable", 0},
            {"upPipeEnable", 0},
            {"upPipeTemp", 0},
            {"upPipeTime", 0},
            {"recipeGear", 0},
            {"currentCookingTime", 0},
            {"cookFinishedTime", 0},
            {"hotWindEnable", 0},
            {"preheatBeginTemp", 0},
            {"preheatEnable", 0},
            {"probeTime", 0},
            {"probeTargetTemp", 0},
            {"probeBeginTemp", 0},
            {"probeEnable", 0},
            {"recipeMenu", 0},
            {"timeNow", 0},
            {"startCookingTime", 0},
            {"userMemberId", ""},
            {"userMemberNickname", ""},
            {"pullLiveIp", ""},
            {"pullLiveUser", ""},
            {"recipeId", 0},
            {"cookParamsIndex", 0},
            {"recipeStep", ""},
            {"programsCookMode", 0}};
}

} // namespace

TBOven::TBOven(Identity identity, long long clockMs)
    : m_id(std::move(identity)), m_clockMs(clockMs), m_control(freshControl()) {}

int TBOven::toUnit(double celsius) const {
    return static_cast<int>(std::lround(m_tempUnit == 1 ? celsius * 9.0 / 5.0 + 32.0 : celsius));
}

double TBOven::fromUnit(long long value) const {
    return m_tempUnit == 1 ? (static_cast<double>(value) - 32.0) * 5.0 / 9.0 : static_cast<double>(value);
}

json TBOven::reportedDocument() const {
    json device = {{"probeTemperature", m_probeInsert ? toUnit(m_probeTemp) : 0},
                   {"ovenTemperature", toUnit(m_ovenTemp)},
                   {"door", m_door},
                   {"remoteControl", m_remoteControl},
                   {"error", m_error},
                   {"probeInsert", m_probeInsert},
                   {"pullLiveUrl", m_pullLiveUrl},
                   {"loadedFood", m_loadedFood},
                   {"tempUnit", m_tempUnit},
                   {"ovenStatus", m_ovenStatus},
                   {"cookingStatus", m_cookingStatus}};
    json control = m_control;
    if (working())
        control["currentCookingTime"] = m_clockMs;
    return {{"state",
             {{"reported",
               {{"action", m_lastAction},
                {"control", control},
                {"device", device},
                {"bizErrorCode", m_bizError}}}}},
            {"version", m_version},
            {"timestamp", m_clockMs}};
}

json TBOven::temperatureList(const std::vector<Sample>& samples) const {
    json list = json::array();
    for (const Sample& s : samples)
        list.push_back({{"timestamp", s.timestamp}, {"temp", toUnit(s.celsius)}});
    return list;
}

json TBOven::tempListDocument() const {
    return {{"state",
             {{"reported",
               {{"action", 2},
                {"tempList",
                 {{"ovenTempList", temperatureList(m_ovenTempList)},
                  {"probeTempList", temperatureList(m_probeTempList)}}}}}}},
            {"version", m_version},
            {"timestamp", m_clockMs}};
}

std::string TBOven::qrJson() const {
    return json{{"key", m_id.key}, {"deviceId", m_id.did}, {"productId", m_id.productId}}.dump();
}

std::string TBOven::qrUrl() const {
    // The key comes first and the query stays within three items: the app reads it that way.
    return "https://oven.korvel.example/bind?key=" + m_id.key + "&deviceId=" + m_id.did;
}

std::string TBOven::qrEncoded() const {
    std::string text = base64(qrJson());
    std::reverse(text.begin(), text.end());
    return text;
}

void TBOven::publishState(std::vector<Output>* out) {
    ++m_version;
    m_reportClock = 0;
    if (m_online)
        out->push_back({Output::Reported, reportedDocument()});
}

void TBOven::refuse(const std::string&, std::vector<Output>* out) {
    m_bizError = 1;
    publishState(out);
    m_bizError = 0;
}

void TBOven::restartClock() {
    m_control["startCookingTime"] = m_clockMs;
    m_control["timeNow"] = 0;
    m_control["updateTimeNow"] = m_clockMs;
    m_statusSinceMs = m_clockMs;
}

void TBOven::beginCooking() {
    m_cookingStatus = 3;
    m_control["probeBeginTemp"] = m_probeInsert ? toUnit(m_probeTemp) : 0;
    restartClock();
}

bool TBOven::applyDesired(const json& document, std::vector<Output>* out, std::string* reason) {
    if (!document.is_object() || !document.contains("state") || !document["state"].is_object() ||
        !document["state"].contains("desired") || !document["state"]["desired"].is_object()) {
        *reason = "no state.desired object";
        return false;
    }
    const json& desired = document["state"]["desired"];
    // The action is a JSON number on the wire; a text is not an action.
    const auto action = desired.contains("action") && desired["action"].is_number_integer()
                            ? std::optional<long long>(desired["action"].get<long long>())
                            : std::nullopt;
    if (!action || *action < 1 || *action > 6 || *action == 3) {
        *reason = "no known action";
        return false;
    }
    if (!m_online) {
        *reason = "oven is off line";
        return false;
    }
    if (*action == 1) {
        out->push_back({Output::Reported, reportedDocument()});
        return true;
    }
    if (*action == 2) {
        out->push_back({Output::Reported, tempListDocument()});
        return true;
    }
    const json control =
        desired.contains("control") && desired["control"].is_object() ? desired["control"] : json::object();
    // Who sent the command travels back with the state, as the cooking card shows it.
    for (const char* k : {"userMemberId", "userMemberNickname"})
        if (control.contains(k) && control[k].is_string())
            m_control[k] = control[k];
    if (m_remoteControl == 1) {
        refuse("remote control is off", out);
        return true;
    }
    if (*action == 4)
        startProgram(control, out);
    else if (*action == 5)
        modifyProgram(control, out);
    else
        stopProgram(0, out);
    return true;
}

// The options of a recipe programme's first position ("opts"), or an empty object.
static json recipeOptions(const json& c) {
    if (!c.contains("recipeCtrl") || !c["recipeCtrl"].is_object())
        return json::object();
    const json& steps = c["recipeCtrl"].value("control_steps", json::array());
    if (!steps.is_array() || steps.empty() || !steps[0].is_object())
        return json::object();
    const json& pos = steps[0].value("control_step", json::array());
    if (!pos.is_array() || pos.empty() || !pos[0].is_object() || !pos[0].contains("opts") ||
        !pos[0]["opts"].is_object())
        return json::object();
    return pos[0]["opts"];
}

void TBOven::startProgram(const json& c, std::vector<Output>* out) {
    const long long menu = intValue(c, "recipeMenu").value_or(-1);
    // A recipe carries its settings in its first position when the command leaves them out.
    const json recipeOpts = menu == 10 ? recipeOptions(c) : json::object();
    const bool recipePreheat = intValue(recipeOpts, "preHeatEnable").value_or(0) == 1;
    // A preheat is asked for by the switch, by the recipe or by the status the programme is to
    // take; 3 means cook now.
    const long long requested = intValue(c, "recipeCookingStatus").value_or(0);
    const bool preheat =
        (intValue(c, "preheatEnable").value_or(0) == 1 || recipePreheat || requested == 1) && requested != 3;
    const bool blocked = m_ovenStatus >= 2 || m_error != 0;
    const bool remotePreheatRefused = m_remoteControl == 2 && preheat && !m_probeInsert && !m_loadedFood;
    if (menu < 1 || menu > 12 || blocked || m_door == 1 || remotePreheatRefused)
        return refuse("start refused", out);
    json control = freshControl();
    for (const char* k : {"userMemberId", "userMemberNickname", "pullLiveIp", "pullLiveUser"})
        control[k] = m_control[k];
    for (const char* k : {"upPipeTemp", "upPipeTime", "recipeGear", "hotWindEnable", "preheatEnable",
                          "probeEnable", "probeTargetTemp", "probeTime", "upPipeEnable", "downPipeEnable",
                          "recipeId", "cookParamsIndex", "programsCookMode"})
        if (auto v = intValue(c, k))
            control[k] = *v;
    control["recipeMenu"] = menu;
    if (c.contains("recipeCtrl") && c["recipeCtrl"].is_object())
        control["recipeCtrl"] = c["recipeCtrl"];
    if (c.contains("recipeStep") && c["recipeStep"].is_string())
        control["recipeStep"] = c["recipeStep"];
    if (menu == 10 && !recipeOpts.empty()) {
        const json& o = recipeOpts;
        if (control["upPipeTemp"] == 0)
            control["upPipeTemp"] = intValue(o, "ovenTemp").value_or(180);
        if (control["upPipeTime"] == 0)
            control["upPipeTime"] = intValue(o, "cookTime").value_or(0);
        if (intValue(o, "probeEnable").value_or(0) == 1 && control["probeEnable"] == 0) {
            control["probeEnable"] = 1;
            control["probeTargetTemp"] = intValue(o, "probeTemp").value_or(0);
        }
        if (recipePreheat)
            control["preheatEnable"] = 1;
        control["programsCookMode"] = intValue(o, "cookMode").value_or(0);
    }
    // Modes without a temperature get one the oven chooses: broil by power gear, keep warm low.
    long long temp = control["upPipeTemp"].get<long long>();
    if (menu == 7 && temp == 0)
        temp = static_cast<long long>(
            toUnit(200.0 + 30.0 * std::max<long long>(0, control["recipeGear"].get<long long>() - 1)));
    if (menu == 4 && temp == 0)
        temp = toUnit(70);
    if (menu == 11 && temp == 0)
        temp = toUnit(230);
    if (menu == 12 && temp == 0)
        temp = toUnit(300);
    if (temp == 0)
        temp = toUnit(180);
    control["upPipeTemp"] = temp;
    m_targetC = fromUnit(temp);
    m_probeTargetC = fromUnit(control["probeTargetTemp"].get<long long>());
    control["optType"] = intValue(c, "optType").value_or(0);
    m_control = control;
    m_cookedMs = 0;
    m_ovenStatus = 1;
    m_lastAction = 4;
    m_ovenTempList.clear();
    m_probeTempList.clear();
    m_sampleClock = 0;
    // A programme that waits for the food still heats first when it preheats: the oven asks for
    // the food once it has reached the temperature ("preheat finished"), not while it is cold.
    if (requested == 10 && !m_loadedFood && !(recipePreheat && !m_probeInsert)) {
        m_cookingStatus = 10;
        restartClock();
    } else if (preheat && !m_probeInsert && !m_loadedFood) {
        m_cookingStatus = 1;
        m_control["preheatBeginTemp"] = toUnit(m_ovenTemp);
        restartClock();
    } else {
        beginCooking();
    }
    sample();
    publishState(out);
}

void TBOven::modifyProgram(const json& c, std::vector<Output>* out) {
    const long long opt = intValue(c, "optType").value_or(-1);
    if (opt >= 0)
        m_control["optType"] = opt;
    // The camera answers whatever the oven is doing.
    if (c.contains("pullLiveIp") && c["pullLiveIp"].is_string())
        m_control["pullLiveIp"] = c["pullLiveIp"];
    if (c.contains("pullLiveUser") && c["pullLiveUser"].is_string())
        m_control["pullLiveUser"] = c["pullLiveUser"];
    if (!working()) {
        m_lastAction = 5;
        return publishState(out);
    }
    if (opt == 6 && m_cookingStatus == 5) {
        // The phone's continue names no time (0, cook on open-ended); a recipe whose programme
        // offers more time once it completes goes on for exactly that time instead.
        auto time = intValue(c, "upPipeTime");
        const json opts = m_control["recipeMenu"] == 10 ? recipeOptions(m_control) : json::object();
        const long long extra =
            intValue(opts, "canGoOn").value_or(0) == 1 ? intValue(opts, "goOnTime").value_or(0) : 0;
        if (extra > 0 && time.value_or(0) == 0)
            time = extra;
        if (time)
            m_control["upPipeTime"] = *time;
        if (intValue(c, "probeEnable").value_or(1) == 0) {
            m_control["probeEnable"] = 0;
            m_control["probeTargetTemp"] = 0;
            m_control["probeTime"] = 0;
            m_probeTargetC = 0;
        }
        beginCooking();
    } else {
        // One cavity: the lower element's temperature and time are the upper one's when the
        // command names only those (the slow-cook gear and the toast level send both).
        auto temp = intValue(c, "upPipeTemp");
        if (!temp)
            temp = intValue(c, "downPipeTemp");
        if (auto t = intValue(c, "preheatTargetTemp"))
            temp = t;
        auto gear = intValue(c, "recipeGear");
        // Broil heats by its power gear: a new gear is a new temperature.
        if (!temp && gear && m_control["recipeMenu"] == 7)
            temp = static_cast<long long>(toUnit(200.0 + 30.0 * std::max<long long>(0, *gear - 1)));
        if (temp) {
            m_control["upPipeTemp"] = *temp;
            m_targetC = fromUnit(*temp);
        }
        for (const char* k :
             {"recipeGear", "hotWindEnable", "probeEnable", "probeTime", "downPipeEnable", "upPipeEnable"})
            if (auto v = intValue(c, k))
                m_control[k] = *v;
        if (auto t = intValue(c, "probeTargetTemp")) {
            m_control["probeTargetTemp"] = *t;
            m_probeTargetC = fromUnit(*t);
        }
        auto time = intValue(c, "upPipeTime");
        if (!time)
            time = intValue(c, "downPipeTime");
        const auto status = intValue(c, "recipeCookingStatus");
        if (status && *status == 1 && !m_probeInsert) {
            m_cookingStatus = 1;
            m_control["preheatBeginTemp"] = toUnit(m_ovenTemp);
            restartClock();
        } else if (status && *status == 3) {
            if (time)
                m_control["upPipeTime"] = *time;
            beginCooking();
        } else if (time) {
            // A new time counts from now; 0 turns the programme into an open-ended one. After the
            // set time ran out, a time (or 0) resumes cooking.
            m_control["upPipeTime"] = *time;
            if (m_cookingStatus == 3 || m_cookingStatus == 4)
                restartClock();
            else if (m_cookingStatus == 7)
                beginCooking();
        }
    }
    m_lastAction = 5;
    publishState(out);
}

void TBOven::stopProgram(int cookingStatus, std::vector<Output>* out) {
    m_ovenStatus = m_ovenStatus == 1 ? 0 : m_ovenStatus;
    m_cookingStatus = cookingStatus;
    const json keep = {{"userMemberId", m_control["userMemberId"]},
                       {"userMemberNickname", m_control["userMemberNickname"]},
                       {"pullLiveIp", m_control["pullLiveIp"]},
                       {"pullLiveUser", m_control["pullLiveUser"]}};
    m_control = freshControl();
    m_control.update(keep);
    m_targetC = 0;
    m_lastAction = 6;
    publishState(out);
}

void TBOven::setStreamUrl(const std::string& url, std::vector<Output>* out) {
    m_pullLiveUrl = url;
    publishState(out);
}

void TBOven::sample() {
    m_ovenTempList.push_back({m_clockMs, m_ovenTemp});
    if (m_probeInsert)
        m_probeTempList.push_back({m_clockMs, m_probeTemp});
}

void TBOven::advance(double seconds, std::vector<Output>* out) {
    // Whole-second steps keep the model stable at any time factor and let every status change be
    // reported on its own, in order.
    while (seconds > 0) {
        const double dt = std::min(1.0, seconds);
        step(dt, out);
        seconds -= dt;
    }
}

void TBOven::step(double dt, std::vector<Output>* out) {
    const long long stepMs = static_cast<long long>(dt * 1000);
    m_clockMs += stepMs;
    const bool heating = working() && m_cookingStatus != 5 && m_cookingStatus != 12;
    const double before = m_ovenTemp;
    if (heating && m_ovenTemp < m_targetC) {
        const double rate = kHeatRate * (m_control["hotWindEnable"] == 1 ? kFanBoost : 1.0);
        m_ovenTemp = std::min(m_targetC, m_ovenTemp + rate * dt);
    } else {
        const double floor = heating ? m_targetC : kAmbient;
        m_ovenTemp = std::max(floor, m_ovenTemp - (m_ovenTemp - kAmbient) * kCoolRate * dt);
    }
    if (m_probeInsert)
        m_probeTemp += (m_ovenTemp - m_probeTemp) * kProbeRate * dt;
    else
        m_probeTemp = kAmbient;

    if (!working()) {
        m_reportClock += dt;
        if (std::lround(before) != std::lround(m_ovenTemp) && m_reportClock >= m_reportEvery)
            publishState(out);
        return;
    }
    const double inStatus = static_cast<double>(m_clockMs - m_statusSinceMs) / 1000.0;
    const int status = m_cookingStatus;
    if (status == 3 || status == 4)
        m_cookedMs += stepMs;
    m_control["timeNow"] = static_cast<long long>(inStatus);
    if (status == 1 || status == 9) {
        if (m_ovenTemp >= m_targetC - 0.5) {
            m_cookingStatus = 2;
            m_statusSinceMs = m_clockMs;
        }
    } else if (status == 2 || status == 10) {
        if (m_loadedFood)
            beginCooking();
        else if (inStatus >= kWaitFoodLimit) {
            m_cookingStatus = 12;
            m_statusSinceMs = m_clockMs;
        }
    } else if (status == 3 || status == 4) {
        const long long time = m_control["upPipeTime"].get<long long>();
        const bool probeProgramme = m_control["probeEnable"] == 1;
        // cookFinishedTime is the length of the cook in seconds (the app shows its minutes), not
        // a time of day: every second the programme cooked, across new times and continuing, but
        // not the minute the oven holds "countdown done".
        if (probeProgramme && m_probeInsert && m_probeTargetC > 0 && m_probeTemp >= m_probeTargetC) {
            m_cookingStatus = 5;
            m_control["cookFinishedTime"] = (m_cookedMs + 500) / 1000;
            m_statusSinceMs = m_clockMs;
        } else if (!probeProgramme && time > 0 && time != kOpenEnded &&
                   inStatus >= static_cast<double>(time)) {
            m_cookingStatus = 7;
            // The time ran out within this step: what it ran over was not cooked.
            m_cookedMs -= (m_clockMs - m_statusSinceMs) - time * 1000;
            m_statusSinceMs = m_clockMs;
        } else if (inStatus >= kCountUpLimit) {
            m_cookingStatus = 12;
            m_statusSinceMs = m_clockMs;
        }
    } else if (status == 7) {
        if (inStatus >= kCountdownDoneHold) {
            m_cookingStatus = 5;
            m_control["cookFinishedTime"] = (m_cookedMs + 500) / 1000;
            m_statusSinceMs = m_clockMs;
        }
    } else if (status == 5) {
        if (inStatus >= kCompleteHold)
            return stopProgram(0, out);
    } else if (status == 12) {
        if (inStatus >= kTimeoutHold)
            return stopProgram(0, out);
    }
    m_sampleClock += dt;
    if (m_sampleClock >= kSampleEvery) {
        m_sampleClock = 0;
        sample();
    }
    m_reportClock += dt;
    if (m_cookingStatus != status) {
        if (m_cookingStatus != 3 || status != 2)
            m_control["timeNow"] = 0;
        publishState(out);
    } else if (m_reportClock >= m_reportEvery) {
        // A report at least a minute after the last announcement announces the elapsed time
        // again, so a phone that counts on by itself in between is set right at any time factor.
        if (m_clockMs - m_control["updateTimeNow"].get<long long>() >= kAnnounceEveryMs)
            m_control["updateTimeNow"] = m_clockMs;
        publishState(out);
    }
}

void TBOven::announceClock(std::vector<Output>* out) {
    if (!working())
        return;
    m_control["updateTimeNow"] = m_clockMs;
    publishState(out);
}

bool TBOven::control(const std::string& line, std::vector<Output>* out, std::string* reason) {
    std::istringstream in(line);
    std::string cmd, arg;
    in >> cmd >> arg;
    auto flag = [&](const char* on, const char* off) -> int {
        if (arg == on)
            return 1;
        if (arg == off)
            return 0;
        return -1;
    };
    if (cmd == "door") {
        const int v = flag("open", "close");
        if (v < 0)
            return *reason = "door open|close", false;
        m_door = v;
    } else if (cmd == "food") {
        const int v = flag("load", "remove");
        if (v < 0)
            return *reason = "food load|remove", false;
        m_loadedFood = v;
    } else if (cmd == "probe") {
        const int v = flag("in", "out");
        if (v < 0)
            return *reason = "probe in|out", false;
        m_probeInsert = v;
        m_probeTemp = kAmbient;
        // A probe put in during the preheat ends it: the food is in.
        if (v == 1 && (m_cookingStatus == 1 || m_cookingStatus == 2 || m_cookingStatus == 10))
            beginCooking();
    } else if (cmd == "remote") {
        if (arg == "on")
            m_remoteControl = 0;
        else if (arg == "off")
            m_remoteControl = 1;
        else if (arg == "nopreheat")
            m_remoteControl = 2;
        else
            return *reason = "remote on|off|nopreheat", false;
    } else if (cmd == "fault") {
        const int code = arg == "clear" ? 0 : std::atoi(arg.c_str());
        if (code != 0 && (code < 193 || code > 201))
            return *reason = "fault 193..201|clear", false;
        m_error = code;
        if (code != 0 && working())
            return stopProgram(0, out), true;
    } else if (cmd == "overheat") {
        if (arg == "oven" || arg == "probe") {
            const bool wasWorking = working();
            m_ovenStatus = arg == "oven" ? 7 : 6;
            // The oven ends the programme itself and says so, as after a fault: its last action
            // reads as the stop, not as the start that began it, or the oven would still count
            // as working once it has cooled.
            if (wasWorking)
                return stopProgram(6, out), true;
            m_cookingStatus = 0;
        } else if (arg == "clear") {
            if (m_ovenStatus == 6 || m_ovenStatus == 7)
                m_ovenStatus = 0;
            m_cookingStatus = 0;
        } else
            return *reason = "overheat oven|probe|clear", false;
    } else if (cmd == "upgrade" || cmd == "setup") {
        const int v = flag("on", "off");
        if (v < 0)
            return *reason = cmd + " on|off", false;
        const int status = cmd == "upgrade" ? 2 : 4;
        if (v == 1) {
            if (working())
                stopProgram(0, out);
            m_ovenStatus = status;
        } else if (m_ovenStatus == status) {
            m_ovenStatus = 0;
        }
    } else if (cmd == "reset") {
        // The oven as it was first switched on (on line, idle, no fault, no stream, nothing set),
        // for whoever drives it next; its clock, its time factor and its version go on, so the
        // report of the new state is a new one.
        const bool wasOnline = m_online;
        const long long version = m_version;
        const double reportEvery = m_reportEvery;
        *this = TBOven(m_id, m_clockMs);
        m_version = version;
        m_reportEvery = reportEvery;
        if (!wasOnline)
            out->push_back(
                {Output::OnlineEvent, {{"eventType", "onlineType"}, {"body", {{"online", true}}}}});
    } else if (cmd == "offline" || cmd == "online") {
        const bool on = cmd == "online";
        if (on == m_online)
            return true;
        m_online = on;
        out->push_back({Output::OnlineEvent, {{"eventType", "onlineType"}, {"body", {{"online", on}}}}});
        // Back on line the oven cooked on meanwhile: its first report announces where it is.
        if (on && working())
            m_control["updateTimeNow"] = m_clockMs;
    } else if (cmd == "unit") {
        const int v = flag("f", "c");
        if (v < 0)
            return *reason = "unit c|f", false;
        if (v != m_tempUnit) {
            for (const char* k : {"upPipeTemp", "probeTargetTemp", "preheatBeginTemp", "probeBeginTemp"}) {
                const double c = fromUnit(m_control[k].get<long long>());
                m_tempUnit = v;
                m_control[k] = m_control[k] == 0 ? 0 : toUnit(c);
                m_tempUnit = 1 - v;
            }
            m_tempUnit = v;
        }
    } else {
        *reason = "unknown command: " + cmd;
        return false;
    }
    publishState(out);
    return true;
}
