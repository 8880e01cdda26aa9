/*
 * Links the cloud to the MQTT broker: it publishes events, follows which ovens are online and
 * turns their reported states into reminders and camera state. connect starts mosquitto's network
 * thread, and from then on onConnect and onMessage run there, filling tables that deviceOnline and
 * liveState read for their callers; m_mutex guards those tables. A report goes from onMessage to
 * onReported to follow, which compares it with the last one kept for that oven.
 */
#include "TBCloudEvents.h"

#include <mosquitto.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <unistd.h>

TBCloudEvents::~TBCloudEvents() {
    stop();
}

bool TBCloudEvents::connect(const std::string& host, int port, std::string* error) {
    mosquitto_lib_init();
    const std::string id = "testbed-cloud-" + std::to_string(getpid());
    // Passing this as the user data is what gives onMessage its object, since the callbacks are
    // static. The true asks for a clean session, so the broker keeps no subscriptions and
    // onConnect makes them again after each reconnect.
    m_mosq = mosquitto_new(id.c_str(), true, this);
    if (!m_mosq) {
        *error = "cannot make an MQTT client";
        return false;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &TBCloudEvents::onConnect);
    mosquitto_message_callback_set(m_mosq, &TBCloudEvents::onMessage);
    mosquitto_reconnect_delay_set(m_mosq, 1, 5, false);
    const int rc = mosquitto_connect(m_mosq, host.c_str(), port, 30);
    // A broker that cannot be reached now is an error for the caller; the automatic reconnect, 1
    // to 5 seconds apart, works only once the loop runs.
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = std::string("broker: ") + mosquitto_strerror(rc);
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        return false;
    }
    mosquitto_loop_start(m_mosq);
    return true;
}

void TBCloudEvents::stop() {
    if (!m_mosq)
        return;
    // The order matters: mosquitto_loop_stop without force waits for the network thread, which
    // ends only after a disconnect, and the client may be destroyed only when that thread no
    // longer uses it.
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

void TBCloudEvents::publish(const std::string& topic, const std::string& payload, bool retain) {
    std::fprintf(stderr, "cloud: event %s %s\n", topic.c_str(), payload.c_str());
    if (!m_mosq)
        return;
    mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 2,
                      retain);
}

int TBCloudEvents::deviceOnline(const std::string& did) {
    std::lock_guard lock(m_mutex);
    auto it = m_online.find(did);
    // -1 means no word yet from that oven, as distinct from 0 for offline and 1 for online.
    return it == m_online.end() ? -1 : it->second;
}

void TBCloudEvents::onConnect(mosquitto* m, void*, int rc) {
    if (rc == 0) {
        mosquitto_subscribe(m, nullptr, "$krv/testbed/+/online", 1);
        mosquitto_subscribe(m, nullptr, "$krv/iot/+/shadow/sub/reported", 1);
    }
}

TBCloudEvents::LiveState TBCloudEvents::liveState(const std::string& did) {
    std::lock_guard lock(m_mutex);
    auto it = m_live.find(did);
    return it == m_live.end() ? LiveState() : it->second;
}

void TBCloudEvents::onReported(const std::string& did, const std::string& payload) {
    const nlohmann::json doc = nlohmann::json::parse(payload, nullptr, false);
    if (!doc.is_object() || !doc.contains("state") || !doc["state"].is_object())
        return;
    const nlohmann::json& reported = doc["state"].value("reported", nlohmann::json::object());
    if (!reported.is_object())
        return;
    std::vector<std::string> reminders;
    {
        // Reminders are collected under the lock and sent after it is released, so a handler that
        // calls liveState or deviceOnline does not wait on a lock its own thread holds.
        std::lock_guard lock(m_mutex);
        follow(did, reported, &reminders);
    }
    if (m_reminder)
        for (const std::string& code : reminders)
            m_reminder(did, code);
}

namespace {
int number(const nlohmann::json& object, const char* key, int fallback) {
    if (!object.is_object())
        return fallback;
    const nlohmann::json& v = object.value(key, nlohmann::json());
    return v.is_number() ? v.get<int>() : fallback;
}
long long longNumber(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return 0;
    const nlohmann::json& v = object.value(key, nlohmann::json());
    return v.is_number() ? v.get<long long>() : 0;
}
} // namespace

void TBCloudEvents::follow(const std::string& did, const nlohmann::json& reported,
                           std::vector<std::string>* reminders) {
    const nlohmann::json device = reported.value("device", nlohmann::json());
    const nlohmann::json control = reported.value("control", nlohmann::json());
    // Temperature-list answers carry no device part: they change nothing here.
    const int cookingStatus = number(device, "cookingStatus", -1);
    const int ovenStatus = number(device, "ovenStatus", -1);
    if (cookingStatus >= 0 && ovenStatus >= 0) {
        Programme& p = m_programmes[did];
        // Stored statuses come only from reports that passed the check above, so a negative one
        // means there is nothing to compare with yet.
        const bool known = p.cookingStatus >= 0;
        if (known && p.cookingStatus == 1 && cookingStatus == 2)
            reminders->push_back("warm_up_finish");
        // The set time ran out or the probe reached its target; a resumed cook that ends again is
        // another end.
        const bool ended = cookingStatus == 7 || cookingStatus == 5;
        // 3 followed by 7 tells the end; 7 followed by 7 or by 5 does not, because the stored
        // status is then no longer 3 or 4.
        if (known && ended && (p.cookingStatus == 3 || p.cookingStatus == 4))
            reminders->push_back("cook_finish");
        if (known && ovenStatus == 2 && p.ovenStatus != 2)
            reminders->push_back("system_upgrade");
        // One minute of the set time left, said once while it runs; a new, longer time may say it
        // again. An oven at a high time factor may skip the minute between two reports: then the
        // end is all there is to say.
        const long long time = longNumber(control, "upPipeTime");
        // With upPipeTime 600 and timeNow 550, 50 are left and the reminder goes out; at 555 the
        // mark keeps it quiet. A new time of 900 leaves 345, which clears the mark.
        const long long left = time - longNumber(control, "timeNow");
        if (cookingStatus == 3 && time > 0 && left > 60)
            p.minuteLeftSaid = false;
        else if (cookingStatus == 3 && time > 0 && left > 0 && left <= 60 && !p.minuteLeftSaid) {
            p.minuteLeftSaid = true;
            reminders->push_back("count_down");
        }
        // Status 4 keeps the mark, so going from 3 to 4 and back inside the last minute does not
        // repeat the reminder.
        if (cookingStatus != 3 && cookingStatus != 4 && cookingStatus != 7)
            p.minuteLeftSaid = false;
        p.cookingStatus = cookingStatus;
        p.ovenStatus = ovenStatus;
    }
    LiveState& live = m_live[did];
    // Temperature-list answers carry neither part: they leave the camera state as it is.
    if (reported.contains("device") && reported["device"].is_object()) {
        const nlohmann::json& url = reported["device"].value("pullLiveUrl", nlohmann::json());
        if (url.is_string())
            live.pullLiveUrl = url.get<std::string>();
    }
    if (reported.contains("control") && reported["control"].is_object()) {
        const nlohmann::json& user = reported["control"].value("pullLiveUser", nlohmann::json());
        // The time is stamped only when the user text changes, so repeated reports of the same
        // user keep the moment of the change.
        if (user.is_string() && user.get<std::string>() != live.pullLiveUser) {
            live.pullLiveUser = user.get<std::string>();
            using namespace std::chrono;
            live.viewerChangedMs =
                duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        }
    }
}

void TBCloudEvents::onMessage(mosquitto*, void* self, const mosquitto_message* msg) {
    auto* events = static_cast<TBCloudEvents*>(self);
    const std::string topic = msg->topic;
    // "$krv/iot/<did>/shadow/sub/reported": the oven's reported state.
    const std::string iot = "$krv/iot/";
    const std::string reportedSuffix = "/shadow/sub/reported";
    // The size check asks for at least one character of id between prefix and suffix.
    // "$krv/iot/ab12/shadow/sub/reported" has 33 characters, and 33 - 9 - 20 leaves the 4 of
    // "ab12".
    if (topic.rfind(iot, 0) == 0 && topic.size() > iot.size() + reportedSuffix.size() &&
        topic.compare(topic.size() - reportedSuffix.size(), reportedSuffix.size(), reportedSuffix) == 0) {
        const std::string did = topic.substr(iot.size(), topic.size() - iot.size() - reportedSuffix.size());
        if (did.find('/') == std::string::npos)
            events->onReported(did, std::string(static_cast<const char*>(msg->payload),
                                                static_cast<size_t>(msg->payloadlen)));
        return;
    }
    // "$krv/testbed/<did>/online" with the payload "1" or "0".
    const std::string prefix = "$krv/testbed/";
    const auto end = topic.rfind("/online");
    if (topic.rfind(prefix, 0) != 0 || end == std::string::npos || end <= prefix.size())
        return;
    const std::string did = topic.substr(prefix.size(), end - prefix.size());
    const std::string payload(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
    std::lock_guard lock(events->m_mutex);
    // Anything but "1", an empty payload included, counts as offline.
    events->m_online[did] = payload == "1" ? 1 : 0;
}
