#pragma once

#include <QString>
#include <functional>
#include <memory>

class KTManualScheduler;
class QProcess;

namespace KTTestSupport {

// Points every persistent folder of the app (defaults, secrets, documents, caches) at a fresh
// temporary folder, and keeps secrets in a file there rather than the system keyring, so tests
// never touch a person's real settings nor share them. Called by the test main.
void isolateStorage();

// The temporary root chosen by isolateStorage().
QString storageRoot();

// The deadline of every wait on a real part (a server, the broker, the simulator, the web engine, a
// player). Such a wait ends as soon as its condition holds, so only a failing test waits it out;
// it is long because a machine running many tests beside other work answers late. A wait that
// shows that nothing happens is the only one with a short time of its own.
constexpr int realPartDeadlineMs = 60000;

// Processes events until pred() holds or timeoutMs passes; returns pred(). For waiting on real
// sockets and processes only: the app's own delays are advanced with the manual clock.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = realPartDeadlineMs);

// The same wait, for a real outside part (a server, the broker, the simulator, a player) while the
// app's own short delays (animations, a request sent a moment later) pass on the manual clock.
// The clock moves by the real time gone since it last moved, never a fixed step per look: ahead of
// the wall, it would fire the app's time-outs (a connection's, a request's) before a loaded
// machine has had the time they allow. pred() is asked before each move as well, so the wait
// ends with the clock where the awaited event left it.
bool waitUntil(KTManualScheduler& clock, const std::function<bool()>& pred,
               int timeoutMs = realPartDeadlineMs);

// Makes a program the test starts get SIGTERM when the test process dies, so a test that
// crashes or is killed (a time-out) leaves no server or simulator running. Call before start().
// (A program that changes its user on start, as mosquitto run by root does, loses this.)
void endWithTest(QProcess& process);

// The X server for a program on xcb: DISPLAY's, or an Xvfb of the test's own on a display number
// it picks itself (-displayfd), so that tests running beside each other never share one, ended
// with the test. display is empty when neither is to be had. A test that reads the screen back
// asks for its own server: on DISPLAY's it could read a developer's desktop or another test's
// windows.
class XServer {
public:
    enum Kind { AnyServer, OwnServer };
    explicit XServer(Kind kind = AnyServer);
    ~XServer();
    // Ends a server of the test's own at once (SIGTERM), as the end of a desktop session ends its
    // X server under the programs still on it; false when it has none running.
    bool end();
    QString display;

private:
    std::unique_ptr<QProcess> m_own;
};

// True when no other account on the machine may read, write or enter path.
bool isPrivateToTheUser(const QString& path);

// The repository's root folder (set by CTest in KORVEL_SOURCE_DIR).
QString sourceDir();

// The base address ("https://127.0.0.1:<port>/app") of a server on this machine that refuses
// every connection: its port is held bound, never listening, for the whole run, so no other
// program takes it. For suites whose app must not reach outside the machine but has no server to
// talk to: its requests fail at once, as without a network.
QString refusingServer();

// A certificate file (PEM) for an environment entry of the refusing server, which names one as
// every entry does; no handshake ever reaches it.
QString refusingServerCertificate();

// Runs the test now running again, alone, in a new process of this program; true when it passed
// there, else false with the process's output. For a case about what a process does before
// something it never undoes (the first web page of a run), when an earlier case of this process
// did it. Test programs only: it is built with the test main, as it asks GoogleTest which test
// is running.
bool passesInANewProcess(QString* output);

} // namespace KTTestSupport
