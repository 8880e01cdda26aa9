#pragma once

#include "TBOven.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

struct TBOvenSimOptions {
    std::string brokerHost = "127.0.0.1";
    int brokerPort = 1883;
    std::string ovensFile;
    double speed = 1.0;       // oven seconds per wall second
    std::string qrDir;        // where the binding codes are written; empty: not written
    std::string cameraScript; // starts the stream on demand; empty: no camera
    int cameraPort = 0;
    std::string runDir; // the camera's working folder
    bool printQr = true;
};

// Runs the simulated ovens on the broker: takes their desired topics, answers with reported
// shadows, sends their on-line events and obeys the control surface (a topic and stdin).
class TBOvenSim {
public:
    TBOvenSim() = default;
    ~TBOvenSim();

    bool start(const TBOvenSimOptions& options, std::string* error);
    void run(); // ticks until stop()
    void stop();

    // What a control line came to: "ok", what the simulator lists, or why it refused the line.
    struct Answer {
        bool accepted = false;
        std::string text;
    };
    // One control line, optionally starting with an oven id.
    Answer command(const std::string& line);

    // A line on controlTopic is obeyed and answered on the console only; a line on
    // controlTopic/<reply id> is answered on answerTopic/<reply id> as {"accepted", "text"}, so
    // whoever sent it learns whether it took effect.
    static constexpr const char* controlTopic = "$krv/testbed/ovensim/control";
    static constexpr const char* answerTopic = "$krv/testbed/ovensim/answer";

private:
    static void onConnect(mosquitto* m, void* self, int rc);
    static void onMessage(mosquitto* m, void* self, const mosquitto_message* msg);
    void handleMessage(const std::string& topic, const std::string& payload);
    void emit(TBOven& oven, const std::vector<TBOven::Output>& outputs);
    void startCamera(const std::string& did);
    void writeQrCodes();
    TBOven* find(const std::string& did);

    TBOvenSimOptions m_options;
    mosquitto* m_mosq = nullptr;
    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<TBOven>> m_ovens;
    std::map<std::string, std::set<std::string>> m_users; // did -> uids that hear its events
    // did -> the accounts the cloud last said are bound to it; an oven the cloud has said
    // nothing about takes changes from anyone (a simulator run without a cloud).
    std::map<std::string, std::set<std::string>> m_bound;
    std::atomic<bool> m_running{false};
    std::atomic<double> m_speed{1.0};
    std::set<std::string> m_cameraStarting;
    std::map<std::string, unsigned> m_resets; // did -> how often it was reset
};
