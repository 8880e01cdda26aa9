#pragma once

#include <QProcess>

#include "TestSupport.h"
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;

// What the testbed suites share: free loopback ports, a real mosquitto on one of them, and a small
// MQTT client that records what arrives.
namespace TBTestKit {

int freeLoopbackPort();

class Broker {
public:
    ~Broker();
    bool start(); // a mosquitto with the repo's configuration on a free port; waits until it answers
    int port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

struct Message {
    std::string topic;
    std::string payload;
    bool retained = false;
    nlohmann::json json() const { return nlohmann::json::parse(payload, nullptr, false); }
};

class Client {
public:
    ~Client();
    bool connect(int port);
    void subscribe(const std::string& topic);
    void publish(const std::string& topic, const std::string& payload);
    std::vector<Message> messages();
    void clear();
    // Waits (with the Qt event loop turning) until some message satisfies pred; returns it.
    std::optional<Message> waitFor(const std::function<bool(const Message&)>& pred,
                                   int timeoutMs = KTTestSupport::realPartDeadlineMs);
    // The same without turning the event loop, woken by the arrival itself: for timing figures.
    std::optional<Message> waitForBlocking(const std::function<bool(const Message&)>& pred,
                                           int timeoutMs = KTTestSupport::realPartDeadlineMs);

private:
    mosquitto* m_mosq = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Message> m_messages;
};

} // namespace TBTestKit
