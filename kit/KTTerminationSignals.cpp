#include "KTTerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0]: written by the handler; [1]: read on the main thread. Open for the whole process: a signal
// may come at any moment, the last ones after the application object went.
int s_socket[2] = {-1, -1};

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
    const char byte = 1;
    // Non-blocking: with the socket's buffer full a quit is on its way already.
    [[maybe_unused]] const ssize_t written = ::write(s_socket[0], &byte, 1);
    errno = saved;
}

bool openSocket() {
    if (s_socket[0] >= 0)
        return true;
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_socket) == 0;
}

} // namespace

bool KTTerminationSignals::install(std::function<void()> quit) {
    quitStep() = std::move(quit);
    if (!QCoreApplication::instance() || !openSocket())
        return false;
    if (!notifier()) {
        auto* watcher = new QSocketNotifier(s_socket[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(watcher, &QSocketNotifier::activated, watcher, [] {
            char bytes[16];
            while (::read(s_socket[1], bytes, sizeof bytes) > 0) {
            }
            if (quitStep())
                quitStep()();
        });
        notifier() = watcher;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the handler serves once, so a second signal ends a quit that hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    bool installed = true;
    for (const int signal : {SIGTERM, SIGINT})
        installed = ::sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}
