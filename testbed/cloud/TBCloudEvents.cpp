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
    std::lock_guard lock(m_mutex);
    LiveState& live = m_live[did];
    // Temperature-list answers carry neither part: they leave the camera state as it is.
    if (reported.contains("device") && reported["device"].is_object()) {
        const nlohmann::json& url = reported["device"].value("pullLiveUrl", nlohmann::json());
        if (url.is_string())
            live.pullLiveUrl = url.get<std::string>();
    }
    if (reported.contains("control") && reported["control"].is_object()) {
        const nlohmann::json& user = reported["control"].value("pullLiveUser", nlohmann::json());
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
    events->m_online[did] = payload == "1" ? 1 : 0;
}
