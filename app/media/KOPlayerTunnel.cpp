#include "KOPlayerTunnel.h"

#include "session/KOOpenSSL.h"

#include <openssl/x509v3.h>

#include <QRandomGenerator>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a client may take to send its request, and a host to accept the connection.
constexpr int kPlayerTunnelSetupMs = 10000;
// The longest request head taken, and the longest response head.
constexpr size_t kPlayerTunnelMaxHead = 8192;
constexpr size_t kPlayerTunnelMaxResponseHead = 16384;
// The header that carries the tunnel's key.
constexpr char kPlayerTunnelKeyName[] = "x-player-tunnel-key";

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

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && lowerCase(text.substr(0, prefix.size())) == prefix;
}

// The same in constant time, so that a wrong key says nothing of the right one by its timing.
bool sameKey(const std::string& given, const std::string& key) {
    if (given.size() != key.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    return difference == 0;
}

// Header fields the tunnel sets itself or that belong to the hop to it.
bool hopField(const std::string& name) {
    static const char* const fields[] = {
        "connection", "proxy-connection", "keep-alive", "proxy-authorization", "proxy-authenticate", "te",
        "trailer",    "upgrade",          "host",       kPlayerTunnelKeyName};
    for (const char* field : fields)
        if (name == field)
            return true;
    return false;
}

// A request the tunnel may pass on: "GET http://host[:port]/path HTTP/1.x", header fields, no body.
struct TunnelRequest {
    std::string host;
    int port = 80;
    std::string path;
    std::string fields; // every field but the hop's, each with its CRLF
    std::string key;
    bool valid = false;
};

TunnelRequest parseRequest(const std::string& head) {
    TunnelRequest request;
    // Only CRLF ends a line: a bare CR or LF, or another control character, would read as a line
    // break to some servers and smuggle a field or a request past the tunnel.
    for (size_t i = 0; i < head.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if (c == '\r' && i + 1 < head.size() && head[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c < 0x20 && c != '\t')
            return request;
        if (c == 0x7f)
            return request;
    }
    size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t firstSpace = line.find(' ');
    const size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace)
        return request;
    const std::string method = line.substr(0, firstSpace);
    const std::string target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string version = line.substr(lastSpace + 1);
    if (method != "GET" || (version != "HTTP/1.1" && version != "HTTP/1.0") ||
        !startsWithNoCase(target, "http://"))
        return request;
    const std::string rest = target.substr(7);
    const size_t pathStart = std::min(rest.find('/'), rest.find('?'));
    const std::string authority = rest.substr(0, pathStart);
    request.path = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (request.path.front() == '?')
        request.path.insert(0, "/");
    if (authority.empty() || authority.find('@') != std::string::npos ||
        request.path.find(' ') != std::string::npos)
        return request;
    std::string portText;
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return request;
        request.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return request;
            portText = authority.substr(close + 2);
        }
    } else {
        const size_t colon = authority.find(':');
        request.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            portText = authority.substr(colon + 1);
    }
    if (!portText.empty()) {
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return request;
        request.port = std::stoi(portText);
    }
    request.host = lowerCase(request.host);
    // The fields, up to the empty line.
    size_t at = lineEnd + 2;
    for (;;) {
        lineEnd = head.find("\r\n", at);
        if (lineEnd == std::string::npos || lineEnd == at)
            break;
        const std::string field = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const size_t colon = field.find(':');
        if (colon == std::string::npos || colon == 0 || field.find_first_of(" \t") < colon)
            return request;
        const std::string name = lowerCase(field.substr(0, colon));
        std::string value = field.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        // No body: a request that has one is not the player's.
        if (name == "transfer-encoding" || (name == "content-length" && value != "0"))
            return request;
        if (name == kPlayerTunnelKeyName)
            request.key = value;
        if (!hopField(name))
            request.fields += field + "\r\n";
    }
    request.valid = request.port > 0 && request.port < 65536 && !request.host.empty();
    return request;
}

// The response head as the player gets it: the connection closes after this one response.
std::string closingResponseHead(const std::string& head) {
    std::string out;
    size_t at = 0;
    bool first = true;
    for (;;) {
        const size_t lineEnd = head.find("\r\n", at);
        if (lineEnd == std::string::npos || lineEnd == at)
            break;
        const std::string line = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        if (!first) {
            const std::string name = lowerCase(line.substr(0, line.find(':')));
            if (name == "connection" || name == "keep-alive" || name == "proxy-connection")
                continue;
        }
        first = false;
        out += line + "\r\n";
    }
    return out + "Connection: close\r\n\r\n";
}

void refuse(int client, const char* status, int stopFd) {
    writeAll(client, std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
             stopFd);
}

void setTimeouts(int fd, int ms) {
    timeval time{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof(time));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof(time));
}

} // namespace

struct KOPlayerTunnel::Shared {
    std::string host;
    std::vector<int> ports;
    std::string key;
    SSL_CTX* tls = nullptr;
    int listenFd = -1;
    quint16 port = 0;
    // Readable once the tunnel closes: every thread waits on it beside its sockets.
    int stopFd = -1;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        // The connection to the server while one is open (-1 otherwise), so that closing the
        // tunnel can end a read that waits on it.
        std::shared_ptr<int> upstream;
    };
    std::mutex mutex; // guards connections and every Connection::upstream
    std::list<Connection> connections;

    void acceptLoop();
    void serve(int client, const std::shared_ptr<int>& upstreamSlot);
    void relay(int client, SSL* ssl, int upstream);
    size_t reapFinished();
    int openUpstream(const TunnelRequest& request, const std::shared_ptr<int>& slot);
    void closeUpstream(const std::shared_ptr<int>& slot);
};

void KOPlayerTunnel::Shared::acceptLoop() {
    while (waitFor(listenFd, POLLIN, stopFd, -1)) {
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        const size_t open = reapFinished();
        if (client < 0)
            continue;
        if (open >= size_t(MaxConnections)) {
            // Busy: refused at once, on no thread of its own.
            const char busy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(client, busy, sizeof(busy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(client);
            continue;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto upstream = std::make_shared<int>(-1);
        std::lock_guard<std::mutex> lock(mutex);
        connections.push_back({std::thread([this, client, done, upstream] {
                                   serve(client, upstream);
                                   done->store(true);
                               }),
                               done, upstream});
    }
}

size_t KOPlayerTunnel::Shared::reapFinished() {
    std::list<Connection> finished;
    size_t open = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = connections.begin(); it != connections.end();) {
            auto next = std::next(it);
            if (it->done->load())
                finished.splice(finished.end(), connections, it);
            it = next;
        }
        open = connections.size();
    }
    for (Connection& c : finished)
        c.thread.join();
    return open;
}

int KOPlayerTunnel::Shared::openUpstream(const TunnelRequest& request, const std::shared_ptr<int>& slot) {
    const int fd = connectTo(request.host, std::to_string(request.port), stopFd);
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping.load()) {
        ::close(fd);
        return -1;
    }
    *slot = fd;
    return fd;
}

void KOPlayerTunnel::Shared::closeUpstream(const std::shared_ptr<int>& slot) {
    std::lock_guard<std::mutex> lock(mutex);
    if (*slot >= 0)
        ::close(*slot);
    *slot = -1;
}

void KOPlayerTunnel::Shared::serve(int client, const std::shared_ptr<int>& upstreamSlot) {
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
    if (headEnd == std::string::npos) {
        refuse(client, "431 Request Header Fields Too Large", stopFd);
        ::close(client);
        return;
    }
    const TunnelRequest request = parseRequest(head.substr(0, headEnd + 2));
    // Nothing is opened for a request that is not the player's, for another host or port, or for
    // anything but one plain GET: a tunnel (CONNECT) above all, which would carry anything anywhere.
    const char* refusal = nullptr;
    if (!request.valid)
        refusal = "400 Bad Request";
    else if (!sameKey(request.key, key))
        refusal = "407 Proxy Authentication Required";
    else if (request.host != host || std::find(ports.begin(), ports.end(), request.port) == ports.end())
        refusal = "403 Forbidden";
    if (refusal) {
        refuse(client, refusal, stopFd);
        ::close(client);
        return;
    }
    const int upstream = openUpstream(request, upstreamSlot);
    if (upstream < 0) {
        refuse(client, "502 Bad Gateway", stopFd);
        ::close(client);
        return;
    }
    // The server's socket blocks, within a limit, as TLS reads and writes whole records.
    ::fcntl(upstream, F_SETFL, ::fcntl(upstream, F_GETFL) & ~O_NONBLOCK);
    setTimeouts(upstream, kPlayerTunnelSetupMs);
    const KOOpenSSL& ssl = KOOpenSSL::api();
    SSL* connection = ssl.SSL_new(tls);
    bool handshaken = false;
    if (connection) {
        X509_VERIFY_PARAM* param = ssl.SSL_get0_param(connection);
        // The certificate must name the host, and be one for a server (its extended key usage,
        // where it has one, allows server authentication): a certificate of the same authority
        // for code signing or a client is not the server's.
        in6_addr address6{};
        in_addr address4{};
        const bool numeric = ::inet_pton(AF_INET, host.c_str(), &address4) == 1 ||
                             ::inet_pton(AF_INET6, host.c_str(), &address6) == 1;
        const int named = numeric ? ssl.X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                  : ssl.X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
        if (!numeric)
            ssl.SSL_ctrl(connection, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                         const_cast<char*>(host.c_str()));
        handshaken = named == 1 && ssl.X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER) == 1 &&
                     ssl.SSL_set_fd(connection, upstream) == 1 && ssl.SSL_connect(connection) == 1 &&
                     ssl.SSL_get_verify_result(connection) == X509_V_OK;
    }
    if (!handshaken) {
        if (connection)
            ssl.SSL_free(connection);
        closeUpstream(upstreamSlot);
        refuse(client, "502 Bad Gateway", stopFd);
        ::close(client);
        return;
    }
    const std::string authority = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string forward = "GET " + request.path + " HTTP/1.1\r\nHost: " + authority + ":" +
                                std::to_string(request.port) + "\r\n" + request.fields +
                                "Connection: close\r\n\r\n";
    // No timeout for the stream itself: a live picture may pause; closing the tunnel ends it.
    setTimeouts(upstream, 0);
    if (ssl.SSL_write(connection, forward.data(), int(forward.size())) == int(forward.size()))
        relay(client, connection, upstream);
    ssl.SSL_shutdown(connection);
    ssl.SSL_free(connection);
    closeUpstream(upstreamSlot);
    ::close(client);
}

void KOPlayerTunnel::Shared::relay(int client, SSL* connection, int upstream) {
    const KOOpenSSL& ssl = KOOpenSSL::api();
    std::string head;
    bool headSent = false;
    char buffer[65536];
    for (;;) {
        if (ssl.SSL_pending(connection) <= 0) {
            // The player hanging up, or the tunnel closing, ends the response.
            pollfd fds[3] = {{upstream, POLLIN, 0}, {client, POLLIN, 0}, {stopFd, POLLIN, 0}};
            const int n = ::poll(fds, 3, -1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || fds[1].revents || fds[2].revents)
                return;
        }
        const int got = ssl.SSL_read(connection, buffer, sizeof(buffer));
        if (got <= 0) {
            const int error = ssl.SSL_get_error(connection, got);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                continue;
            return;
        }
        if (headSent) {
            if (!writeAll(client, buffer, size_t(got), stopFd))
                return;
            continue;
        }
        head.append(buffer, size_t(got));
        const size_t end = head.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (head.size() > kPlayerTunnelMaxResponseHead)
                return;
            continue;
        }
        headSent = true;
        if (!writeAll(client, closingResponseHead(head.substr(0, end + 2)), stopFd) ||
            !writeAll(client, head.substr(end + 4), stopFd))
            return;
        head.clear();
    }
}

KOPlayerTunnel::KOPlayerTunnel(const QString& host, const QList<int>& ports, const QString& authorities)
    : m_host(host), m_ports(ports), m_authorities(authorities), m_shared(std::make_shared<Shared>()) {
    Shared& s = *m_shared;
    QString bare = host.toLower();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    s.host = bare.toStdString();
    for (int port : ports)
        s.ports.push_back(port);
    // The key: 32 bytes from the system's generator, as hex.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    s.key = QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex().toStdString();

    const KOOpenSSL& ssl = KOOpenSSL::api();
    s.tls = ssl.SSL_CTX_new(ssl.TLS_client_method());
    if (s.tls) {
        ssl.SSL_CTX_set_verify(s.tls, SSL_VERIFY_PEER, nullptr);
        const QByteArray file = authorities.toLocal8Bit();
        const bool trusted = file.isEmpty()
                                 ? ssl.SSL_CTX_set_default_verify_paths(s.tls) == 1
                                 : ssl.SSL_CTX_load_verify_locations(s.tls, file.constData(), nullptr) == 1;
        if (!trusted) {
            ssl.SSL_CTX_free(s.tls);
            s.tls = nullptr;
        }
    }
    s.stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (!s.tls || s.stopFd < 0 || s.listenFd < 0 ||
        ::bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(s.listenFd, SOMAXCONN) != 0 ||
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
    // The acceptor is gone: nobody adds connections any more. A thread within a TLS read or
    // handshake is woken by its socket's end.
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping.store(true);
        for (Shared::Connection& c : s.connections)
            if (*c.upstream >= 0)
                ::shutdown(*c.upstream, SHUT_RDWR);
    }
    for (Shared::Connection& c : s.connections)
        c.thread.join();
    s.connections.clear();
    closeFd(s.listenFd);
    closeFd(s.stopFd);
    if (s.tls)
        KOOpenSSL::api().SSL_CTX_free(s.tls);
}

QString KOPlayerTunnel::proxyUrl() const {
    if (m_shared->listenFd < 0)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1").arg(m_shared->port);
}

QByteArray KOPlayerTunnel::keyHeader() const {
    return QByteArray("X-Player-Tunnel-Key: ") + QByteArray::fromStdString(m_shared->key);
}
