#include "KOPlayerTunnel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace {

// How long a client may take to send its request, and a host to accept the connection.
constexpr int kPlayerTunnelSetupMs = 10000;
// The longest request head taken.
constexpr size_t kPlayerTunnelMaxHead = 8192;

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Waits until fd is ready for events or the tunnel stops: true when fd is ready.
bool waitFor(int fd, short events, int stopFd, int timeoutMs) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (fds[1].revents & POLLIN))
            return false;
        return fds[0].revents != 0;
    }
}

// Writes all of data to a non-blocking socket, waiting while it is full.
bool writeAll(int fd, const char* data, size_t size, int stopFd) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, stopFd, -1))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& text, int stopFd) {
    return writeAll(fd, text.data(), text.size(), stopFd);
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A connection to host:port, or -1.
int connectTo(const std::string& host, const std::string& port, int stopFd) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        if (errno == EINPROGRESS && waitFor(fd, POLLOUT, stopFd, kPlayerTunnelSetupMs)) {
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                break;
        }
        closeFd(fd);
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

struct KOPlayerTunnel::Shared {
    std::string host;
    int listenFd = -1;
    quint16 port = 0;
    // Readable once the tunnel closes: every thread waits on it beside its sockets.
    int stopFd = -1;
    std::thread acceptor;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex; // guards connections
    std::list<Connection> connections;

    void acceptLoop();
    void serve(int client);
    void relay(int client, int upstream);
    void reapFinished();
};

void KOPlayerTunnel::Shared::acceptLoop() {
    while (waitFor(listenFd, POLLIN, stopFd, -1)) {
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        reapFinished();
        if (client < 0)
            continue;
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard<std::mutex> lock(mutex);
        connections.push_back({std::thread([this, client, done] {
                                   serve(client);
                                   done->store(true);
                               }),
                               done});
    }
}

void KOPlayerTunnel::Shared::reapFinished() {
    std::list<Connection> finished;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = connections.begin(); it != connections.end();) {
            auto next = std::next(it);
            if (it->done->load())
                finished.splice(finished.end(), connections, it);
            it = next;
        }
    }
    for (Connection& c : finished)
        c.thread.join();
}

void KOPlayerTunnel::Shared::serve(int client) {
    // The request: "CONNECT host:port HTTP/1.1", headers, an empty line.
    std::string head;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    while (headEnd == std::string::npos && head.size() < kPlayerTunnelMaxHead) {
        if (!waitFor(client, POLLIN, stopFd, kPlayerTunnelSetupMs)) {
            ::close(client);
            return;
        }
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            ::close(client);
            return;
        }
        head.append(buffer, size_t(n));
        headEnd = head.find("\r\n\r\n");
    }
    std::string host;
    std::string port;
    const size_t lineEnd = head.find("\r\n");
    if (headEnd != std::string::npos && head.compare(0, 8, "CONNECT ") == 0) {
        const std::string line = head.substr(8, lineEnd - 8);
        const std::string authority = line.substr(0, line.find(' '));
        const size_t colon = authority.rfind(':');
        if (colon != std::string::npos && colon > 0) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
        }
    }
    // Only the one host; a plain request for a page (no CONNECT) is refused too.
    if (host.empty() || port.empty() || lowerCase(host) != this->host) {
        writeAll(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", stopFd);
        ::close(client);
        return;
    }
    const int upstream = connectTo(host, port, stopFd);
    if (upstream < 0) {
        writeAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                 stopFd);
        ::close(client);
        return;
    }
    const std::string rest = head.substr(headEnd + 4);
    if (writeAll(client, "HTTP/1.1 200 Connection established\r\n\r\n", stopFd) &&
        writeAll(upstream, rest, stopFd))
        relay(client, upstream);
    ::close(upstream);
    ::close(client);
}

void KOPlayerTunnel::Shared::relay(int client, int upstream) {
    char buffer[65536];
    pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 3, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (fds[2].revents & POLLIN))
            return;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents)
                continue;
            const ssize_t got = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            // Either side closing ends the tunnel: TLS has its own close.
            if (got <= 0 || !writeAll(fds[1 - i].fd, buffer, size_t(got), stopFd))
                return;
        }
    }
}

KOPlayerTunnel::KOPlayerTunnel(const QString& host) : m_host(host), m_shared(std::make_shared<Shared>()) {
    Shared& s = *m_shared;
    QString bare = host.toLower();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    s.host = bare.toStdString();
    s.stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (s.stopFd < 0 || s.listenFd < 0 ||
        ::bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(s.listenFd, 16) != 0 ||
        ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closeFd(s.listenFd);
        return;
    }
    s.port = ntohs(address.sin_port);
    s.acceptor = std::thread([shared = m_shared.get()] { shared->acceptLoop(); });
}

KOPlayerTunnel::~KOPlayerTunnel() {
    Shared& s = *m_shared;
    if (s.stopFd >= 0) {
        const eventfd_t one = 1;
        ::eventfd_write(s.stopFd, one);
    }
    if (s.acceptor.joinable())
        s.acceptor.join();
    // The acceptor is gone: nobody adds connections any more.
    for (Shared::Connection& c : s.connections)
        c.thread.join();
    s.connections.clear();
    closeFd(s.listenFd);
    closeFd(s.stopFd);
}

QString KOPlayerTunnel::proxyUrl() const {
    if (m_shared->listenFd < 0)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1").arg(m_shared->port);
}
