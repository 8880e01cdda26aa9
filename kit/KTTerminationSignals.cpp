#include "KTTerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0]: written by the handler; [1]: read on the main thread. Open for the whole process: a signal
// may come at any moment, the last ones after the application object went.
int s_socket[2] = {-1, -1};

// Touched by the handler, so lock-free.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
// Every signal taken over so far.
std::atomic<int> s_received{0};
// As many as the event loop has seen and asked the quit for; main thread only.
int s_seen = 0;
// Once the quit has given back what it holds for others, a signal ends the process at once.
std::atomic<bool> s_released{false};
bool s_installed = false;
unsigned s_tidyBoundSeconds = KTTerminationSignals::TidyBoundSeconds;

std::function<void()>& quitStep() {
    static std::function<void()> step;
    return step;
}

QPointer<QSocketNotifier>& notifier() {
    static QPointer<QSocketNotifier> watcher;
    return watcher;
}

void onTerminationSignal(int) {
    const int saved = errno;
    s_received.fetch_add(1);
    if (s_released.load())
        ::_exit(0);
    const char byte = 1;
    // Non-blocking: with the socket's buffer full a quit is on its way already.
    [[maybe_unused]] const ssize_t written = ::write(s_socket[0], &byte, 1);
    errno = saved;
}

void onTidyBoundReached(int) {
    static constexpr char line[] = "quit: the program did not end in its time after releasing what it held; "
                                   "ending it\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(1);
}

bool openSocket() {
    if (s_socket[0] >= 0)
        return true;
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_socket) == 0;
}

} // namespace

bool KTTerminationSignals::install(std::function<void()> quit, unsigned tidyBoundSeconds) {
    quitStep() = std::move(quit);
    s_tidyBoundSeconds = tidyBoundSeconds;
    if (!QCoreApplication::instance() || !openSocket())
        return false;
    if (!notifier()) {
        auto* watcher = new QSocketNotifier(s_socket[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(watcher, &QSocketNotifier::activated, watcher, [] {
            char bytes[16];
            while (::read(s_socket[1], bytes, sizeof bytes) > 0) {
            }
            s_seen = s_received.load();
            // Asked again at each signal: a quit asked for from an event loop of the start-up,
            // before the program's own loop runs, is one Qt lets pass.
            if (quitStep())
                quitStep()();
        });
        notifier() = watcher;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The handler stays for the life of the process: a second signal that ended the process on
    // the spot would race the quit the first one started, and often win.
    action.sa_flags = SA_RESTART;
    bool installed = true;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        installed = ::sigaction(signal, &action, nullptr) == 0 && installed;
    s_installed = installed;
    return installed;
}

void KTTerminationSignals::released() {
    if (!s_installed)
        return;
    s_released = true;
    // A signal the event loop never saw came while this quit ran: it asked for a hurry.
    if (s_received.load() > s_seen) {
        std::fflush(nullptr);
        ::_exit(0);
    }
    // The rest of the quit runs on this thread, after its event loop ended: only the system can
    // keep its time.
    struct sigaction action = {};
    action.sa_handler = onTidyBoundReached;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(s_tidyBoundSeconds);
}
