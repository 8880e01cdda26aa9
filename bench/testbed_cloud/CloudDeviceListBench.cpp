// bench_testbed_cloud: GET /app/v1.0/users/user-bind/bind-device-list against an in-process cloud on
// loopback, one keep-alive HTTPS connection per benchmark thread. items_per_second is the figure.
#include "TBCloudServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace {

// Brings the server to a state where the list request can succeed: it starts, answers, logs a
// phone in and binds two devices. All of this happens once, before any timed loop, so setup is not
// part of the figure.
struct Cloud {
    TBCloudServer server;
    std::thread thread;
    std::string token;
    // The process id keeps runs that overlap in time out of each other's data.
    std::string dir = "/tmp/korvel-bench-cloud-" + std::to_string(getpid());

    Cloud() {
        TBCloudOptions o;
        o.dataDir = dir;
        o.ovensFile = KORVEL_SOURCE_DIR "/testbed/ovensim/ovens.json";
        std::string error;
        if (!server.start(o, &error))
            std::abort();
        // run() gets its own thread because this constructor goes on to act as the server's
        // client.
        thread = std::thread([this] { server.run(); });
        httplib::SSLClient c("127.0.0.1", server.port());
        c.enable_server_certificate_verification(false);
        // The result is false until a response arrives, so the loop ends at the first answer,
        // whatever its status.
        while (!c.Get("/testbed/health"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string phone = "13900000001";
        c.Post("/app/v1.0/users/code/send-mobile-code", nlohmann::json{{"phone", phone}, {"flag", 1}}.dump(),
               "application/json");
        // The login code is read back from the test outbox, so this must follow the send request.
        auto outbox = nlohmann::json::parse(c.Get(("/testbed/outbox?phone=" + phone).c_str())->body);
        auto login = c.Post("/app/v1.0/users/login-by-code",
                            nlohmann::json{{"phone", phone},
                                           {"mobile_code", outbox["data"]["code"]},
                                           {"login_confirm_flag", true},
                                           {"mobile_id", "bench"}}
                                .dump(),
                            "application/json");
        token = login->get_header_value("token");
        for (const char* key : {"bk-7f3a9c41e2d84b06", "bk-2d51e8b0c7a94f13"})
            c.Post("/app/v1.0/users/user-bind/bind-device", {{"token", token}},
                   nlohmann::json{{"key", key}}.dump(), "application/json");
    }
    ~Cloud() {
        // stop() has to precede join(), which waits for run() to return; the directory goes last,
        // once the server thread has ended.
        server.stop();
        thread.join();
        std::filesystem::remove_all(dir);
    }
};

Cloud& cloud() {
    // Initialised once even when four benchmark threads arrive together: the others wait, then
    // share the server and token.
    static Cloud c;
    return c;
}

void DeviceList(benchmark::State& state) {
    Cloud& c = cloud();
    httplib::SSLClient client("127.0.0.1", c.server.port());
    client.enable_server_certificate_verification(false);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers headers = {{"token", c.token}};
    for (auto _ : state) {
        auto r = client.Get("/app/v1.0/users/user-bind/bind-device-list", headers);
        if (!r || r->status != 200)
            state.SkipWithError("request failed");
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Real time is used because the threads mostly wait on the server, which their own CPU time would
// leave out.
BENCHMARK(DeviceList)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
