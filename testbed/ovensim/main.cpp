// testbed-ovensim: simulated ovens on the broker. See testbed/README.md for the protocol sheet.
//   testbed-ovensim --broker-port N --ovens FILE [--speed F] [--qr-dir DIR] [--camera SCRIPT --camera-port N
//                   --run-dir DIR] [--quiet]
//   testbed-ovensim --broker-port N --send "[did] command args"   (the control surface from a shell)
#include "TBOvenSim.h"

#include <mosquitto.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

TBOvenSim* g_sim = nullptr;

void onSignal(int) {
    if (g_sim)
        g_sim->stop();
}

int sendControl(int port, const std::string& line) {
    mosquitto_lib_init();
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    if (!m || mosquitto_connect(m, "127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "ovensim: no broker on port %d\n", port);
        return 1;
    }
    int mid = 0;
    mosquitto_publish(m, &mid, TBOvenSim::controlTopic, static_cast<int>(line.size()), line.data(), 1, false);
    for (int i = 0; i < 20; ++i)
        mosquitto_loop(m, 50, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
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
            std::printf("%s\n", sim.command(line).c_str()), std::fflush(stdout);
    }).detach();
    sim.run();
    std::printf("ovensim: stopped\n");
    std::fflush(stdout);
    std::_Exit(0); // the console thread may still wait on stdin
}
