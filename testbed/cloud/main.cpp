// testbed-cloud: the local REST service. See testbed/README.md for the protocol sheet.
#include "TBCloudServer.h"
#include "TBPrivateFile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A signal handler receives no context, so the server is reached through this pointer. It is set
// once start() has succeeded and before the handlers are installed.
TBCloudServer* g_server = nullptr;

void onSignal(int) {
    if (g_server)
        g_server->stop();
}

void usage() {
    std::fprintf(stderr, "usage: testbed-cloud --data DIR [--port N] [--static DIR] [--ovens FILE]\n"
                         "                     [--broker-port N] [--session-ttl SECONDS] [--ready-file FILE] "
                         "[--qr-dir DIR]\n");
}

} // namespace

// Exits with 2 for a bad command line, 1 when the server cannot start and 0 once run() has
// returned.
int main(int argc, char** argv) {
    TBCloudOptions options;
    std::string readyFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Each option takes a value, so a last argument standing alone, as in "--data d --port",
        // ends in the usage text.
        if (!next) {
            usage();
            return 2;
        }
        // --session-ttl is given in seconds and kept in milliseconds: 60 becomes 60000.
        if (a == "--data")
            options.dataDir = next;
        else if (a == "--port")
            options.port = std::atoi(next);
        else if (a == "--static")
            options.staticDir = next;
        else if (a == "--ovens")
            options.ovensFile = next;
        else if (a == "--broker-port")
            options.brokerPort = std::atoi(next);
        else if (a == "--session-ttl")
            options.sessionTtlMs = std::atoll(next) * 1000;
        else if (a == "--qr-dir")
            options.qrDir = next;
        else if (a == "--ready-file")
            readyFile = next;
        else {
            usage();
            return 2;
        }
        // Steps over the value just used; the loop's own increment then reaches the next option.
        ++i;
    }
    if (options.dataDir.empty()) {
        usage();
        return 2;
    }
    TBCloudServer server;
    std::string error;
    if (!server.start(options, &error)) {
        std::fprintf(stderr, "cloud: %s\n", error.c_str());
        return 1;
    }
    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // By default, writing to a connection the peer has closed would end the process; ignored, the
    // write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("cloud: listening on %s\n", server.baseUrl().c_str());
    // Piped output is buffered in blocks, so without the flush a waiting parent process would not
    // see the line yet.
    std::fflush(stdout);
    if (!readyFile.empty()) {
        // The environment entry the app reads (testbed/README.md). Written whole under a temporary
        // name, so a reader never sees half a file, and where its name stands.
        const std::string data = std::filesystem::absolute(options.dataDir).string();
        // Built after start(), because with port 0 the real port is known only then. The
        // certificate paths are absolute so that a reader in another working directory can use
        // them.
        const nlohmann::json entry = {
            {"name", "Testbed"},
            {"type", "testbed"},
            {"value", server.baseUrl()},
            {"serverHost", options.host},
            {"serverPort", server.port()},
            {"serverCertificate", data + "/cert.pem"},
            {"serverCertificateDer", data + "/cert.der"},
            {"rsaPublicKey", server.accountPublicKey()},
            {"broker", {{"host", options.brokerHost}, {"port", options.brokerPort}}},
            {"pushServer", server.pushUrl()},
            {"outbox", "https://" + options.host + ":" + std::to_string(server.port()) + "/testbed/outbox"},
        };
        // Mode 0644 lets other users read the entry, unlike the default 0600. A failure is
        // reported, but the server still runs.
        if (!TBPrivateFile::write(readyFile, entry.dump(2) + "\n", 0644))
            std::fprintf(stderr, "cloud: cannot write %s\n", readyFile.c_str());
    }
    server.run();
    std::printf("cloud: stopped\n");
    return 0;
}
