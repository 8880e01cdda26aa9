#pragma once

#include <QString>

// The testbed cloud as a process of its own for one test program: a fresh state folder, the
// simulator's ovens, and the app pointed at it through KORVEL_ENV_FILE. One cloud at a time:
// starting another stops the first (each start makes a new certificate).
namespace TestbedCloud {

struct Options {
    // Also serve the recipe pictures and documents under testbed/cloud/static.
    bool staticFiles = false;
    // The broker whose address the cloud hands out and whose event topics it uses (0: none).
    int brokerPort = 0;
};

// Starts the cloud program and waits until it has written its environment entry; false when
// it did not come up.
bool start(const QString& program, Options options = {});
// Stops it at once (the app's kept-alive connections would hold a graceful stop; the state is
// thrown away with its folder) and forgets the environment entry.
void stop();

// Kills the cloud as a crash would, keeping its state, certificate and address for restart():
// requests meanwhile fail as against an unreachable server.
void kill();
// Stops the cloud's process where it is (SIGSTOP), as a server that takes connections and never
// answers: requests meanwhile wait. Returns once every thread of it has stopped, so that nothing
// sent after it is answered. resume() lets it go on and answer them.
bool pause();
bool resume();

// Starts the killed cloud again on its address with its state, so sessions stay valid; false
// when it did not come up.
bool restart();

} // namespace TestbedCloud
