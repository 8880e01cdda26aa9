// testbed-ovensim: simulated ovens on the broker. See testbed/README.md for the protocol sheet.
//   testbed-ovensim --broker-port N --ovens FILE [--speed F] [--qr-dir DIR] [--camera SCRIPT --camera-port N
//                   --run-dir DIR] [--quiet]
//   testbed-ovensim --broker-port N --send "[did] command args"   (the control surface from a shell: prints
//                   the simulator's answer, "ok" or why it refused the line, and exits 1 on a refusal)
#include "TBOvenSim.h"

#include <mosquitto.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TBOvenSim* g_sim = nullptr;

void onSignal(int) {
    if (g_sim)
        g_sim->stop();
}

// What --send waits for: its subscription to the answer, then the answer itself.
struct SendState {
    std::string answerTopic;
    bool subscribed = false;
    bool answered = false;
    std::string answer;
};

// Sends one control line and prints the simulator's answer: 0 when the line took effect, 1 when it
// was refused or nothing answered.
int sendControl(int port, const std::string& line) {
    mosquitto_lib_init();
    SendState state;
    const std::string replyId = "send-" + std::to_string(getpid()) + "-" +
                                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    state.answerTopic = std::string(TBOvenSim::answerTopic) + "/" + replyId;
    mosquitto* m = mosquitto_new(nullptr, true, &state);
    if (!m || mosquitto_connect(m, "127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "ovensim: no broker on port %d\n", port);
        if (m)
            mosquitto_destroy(m);
        mosquitto_lib_cleanup();
        return 1;
    }
    mosquitto_subscribe_callback_set(
        m, [](mosquitto*, void* s, int, int, const int*) { static_cast<SendState*>(s)->subscribed = true; });
    mosquitto_message_callback_set(m, [](mosquitto*, void* s, const mosquitto_message* msg) {
        auto* st = static_cast<SendState*>(s);
        if (st->answerTopic != msg->topic)
            return;
        st->answer.assign(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
        st->answered = true;
    });
    // Subscribed before the line goes out, so the answer cannot pass by unheard.
    mosquitto_subscribe(m, nullptr, state.answerTopic.c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto waitFor = [&](const bool& flag) {
        while (!flag && std::chrono::steady_clock::now() < deadline)
            if (mosquitto_loop(m, 50, 1) != MOSQ_ERR_SUCCESS)
                break;
        return flag;
    };
    if (waitFor(state.subscribed)) {
        const std::string topic = std::string(TBOvenSim::controlTopic) + "/" + replyId;
        mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(line.size()), line.data(), 1, false);
        waitFor(state.answered);
    }
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
    mosquitto_lib_cleanup();
    if (!state.answered) {
        std::fprintf(stderr, "ovensim: no answer from the simulator on port %d\n", port);
        return 1;
    }
    const nlohmann::json answer = nlohmann::json::parse(state.answer, nullptr, false);
    const bool accepted = answer.is_object() && answer.value("accepted", false);
    const std::string text = answer.is_object() ? answer.value("text", std::string()) : state.answer;
    if (!accepted) {
        std::fprintf(stderr, "ovensim: refused: %s\n", text.c_str());
        return 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TBOvenSimOptions options;
    std::string send;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quiet") {
            options.printQr = false;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ovensim: %s needs a value\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--broker-port")
            options.brokerPort = std::atoi(v.c_str());
        else if (a == "--ovens")
            options.ovensFile = v;
        else if (a == "--speed")
            options.speed = std::atof(v.c_str());
        else if (a == "--qr-dir")
            options.qrDir = v;
        else if (a == "--camera")
            options.cameraScript = v;
        else if (a == "--camera-port")
            options.cameraPort = std::atoi(v.c_str());
        else if (a == "--run-dir")
            options.runDir = v;
        else if (a == "--send")
            send = v;
        else {
            std::fprintf(stderr, "ovensim: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!send.empty())
        return sendControl(options.brokerPort, send);
    if (options.speed <= 0)
        options.speed = 1;
    TBOvenSim sim;
    std::string error;
    if (!sim.start(options, &error)) {
        std::fprintf(stderr, "ovensim: %s\n", error.c_str());
        return 1;
    }
    g_sim = &sim;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Control lines typed on the console; the thread ends quietly when stdin is closed.
    std::thread([&sim] {
        std::string line;
        while (std::getline(std::cin, line))
            std::printf("%s\n", sim.command(line).text.c_str()), std::fflush(stdout);
    }).detach();
    sim.run();
    std::printf("ovensim: stopped\n");
    std::fflush(stdout);
    std::_Exit(0); // the console thread may still wait on stdin
}
