#include "TBCloudEvents.h"

#include <mosquitto.h>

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
    if (rc == 0)
        mosquitto_subscribe(m, nullptr, "$krv/testbed/+/online", 1);
}

void TBCloudEvents::onMessage(mosquitto*, void* self, const mosquitto_message* msg) {
    auto* events = static_cast<TBCloudEvents*>(self);
    // "$krv/testbed/<did>/online" with the payload "1" or "0".
    const std::string topic = msg->topic;
    const std::string prefix = "$krv/testbed/";
    const auto end = topic.rfind("/online");
    if (topic.rfind(prefix, 0) != 0 || end == std::string::npos || end <= prefix.size())
        return;
    const std::string did = topic.substr(prefix.size(), end - prefix.size());
    const std::string payload(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
    std::lock_guard lock(events->m_mutex);
    events->m_online[did] = payload == "1" ? 1 : 0;
}
