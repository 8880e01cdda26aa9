#include "KOPlayerTunnel.h"

#include "session/KOOpenSSL.h"

#include <openssl/x509v3.h>

#include <QRandomGenerator>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a host may take to accept the connection and complete its TLS handshake.
constexpr int kPlayerTunnelSetupMs = 10000;
// The longest request head taken, and the longest response head.
constexpr size_t kPlayerTunnelMaxHead = 8192;
constexpr size_t kPlayerTunnelMaxResponseHead = 16384;
// The longest playlist passed on: it is read whole to name its addresses anew.
constexpr size_t kPlayerTunnelMaxPlaylist = 1 << 20;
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
        "trailer",    "upgrade",          "host",       "accept-encoding",     kPlayerTunnelKeyName};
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

// The whole answer that refuses a request with the status ("502 Bad Gateway").
std::string refusal(const char* status) {
    std::string answer = "HTTP/1.1 ";
    answer.append(status);
    answer.append("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return answer;
}

void refuse(int client, const char* status, int stopFd) {
    writeAll(client, refusal(status), stopFd);
}

// The same from the thread that accepts, which waits on nobody: a short answer fits in the
// socket's buffer, or is not sent.
void refuseAndClose(int client, const char* status) {
    const std::string answer = refusal(status);
    (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(client);
}

void setTimeouts(int fd, int ms) {
    timeval time{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof(time));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof(time));
}

// The owner and inode of the socket at the other end of a loopback connection, asked of the
// kernel's table of sockets for that one pair of addresses: one look-up, however many sockets the
// machine holds (a flood of connections leaves tens of thousands behind it). False where the
// kernel does not say.
bool peerSocket(const sockaddr_in& peer, const sockaddr_in& local, uid_t* owner, unsigned long* inode) {
    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0)
        return false;
    setTimeouts(link, kPlayerTunnelSetupMs);
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    // The peer's own socket: from its address, to this one.
    message.request.id.idiag_sport = peer.sin_port;
    message.request.id.idiag_src[0] = peer.sin_addr.s_addr;
    message.request.id.idiag_dport = local.sin_port;
    message.request.id.idiag_dst[0] = local.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool found = false;
    if (::sendto(link, &message, sizeof(message), 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof(kernel)) == ssize_t(sizeof(message))) {
        alignas(nlmsghdr) char answer[1024];
        const ssize_t n = ::recv(link, answer, sizeof(answer), 0);
        const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
        if (n > 0 && NLMSG_OK(reply, size_t(n)) && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
            *owner = socket->idiag_uid;
            *inode = socket->idiag_inode;
            found = true;
        }
    }
    ::close(link);
    return found;
}

// Whether a connection accepted on loopback was opened by this process. A TCP peer has no
// credentials to ask for, but the kernel's table of sockets names the owner and the inode of the
// one at the other end: another account's is refused at once, and of this account's only a
// socket that is one of this process's open files is taken.
bool openedByThisProcess(int fd) {
    sockaddr_in peer{};
    sockaddr_in local{};
    socklen_t peerLength = sizeof(peer);
    socklen_t localLength = sizeof(local);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        peer.sin_family != AF_INET || local.sin_family != AF_INET)
        return false;
    uid_t owner = 0;
    unsigned long inode = 0;
    // A socket already closed at its end (one that lingers) has no inode.
    if (!peerSocket(peer, local, &owner, &inode) || owner != ::geteuid() || inode == 0)
        return false;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    DIR* files = ::opendir("/proc/self/fd");
    if (!files)
        return false;
    bool ours = false;
    while (dirent* entry = ::readdir(files)) {
        char target[64];
        const ssize_t n = ::readlinkat(::dirfd(files), entry->d_name, target, sizeof(target));
        if (n > 0 && std::string(target, size_t(n)) == wanted) {
            ours = true;
            break;
        }
    }
    ::closedir(files);
    return ours;
}

bool isPlaylistType(std::string type) {
    type = lowerCase(type.substr(0, type.find(';')));
    type.erase(type.find_last_not_of(" \t") + 1);
    return type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl" ||
           type == "audio/mpegurl" || type == "audio/x-mpegurl";
}

bool isPlaylistPath(const std::string& path) {
    const std::string file = lowerCase(path.substr(0, path.find_first_of("?#")));
    const auto endsWith = [&file](const std::string& end) {
        return file.size() >= end.size() && file.compare(file.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".m3u8") || endsWith(".m3u");
}

// The value of a response head's field, or empty.
std::string responseField(const std::string& head, const std::string& name) {
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        at += 2;
        const size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lowerCase(line.substr(0, colon)) == name) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            return value;
        }
        at = end;
    }
    return std::string();
}

// A chunked body decoded into body: 1 when whole, 0 while more is to come, -1 when malformed.
int decodeChunked(const std::string& raw, std::string& body) {
    body.clear();
    size_t at = 0;
    for (;;) {
        const size_t lineEnd = raw.find("\r\n", at);
        if (lineEnd == std::string::npos)
            return raw.size() - at > 64 ? -1 : 0;
        std::string sizeText = raw.substr(at, lineEnd - at);
        sizeText = sizeText.substr(0, sizeText.find(';'));
        sizeText.erase(sizeText.find_last_not_of(" \t") + 1);
        if (sizeText.empty() || sizeText.size() > 8 ||
            sizeText.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return -1;
        const size_t size = std::stoul(sizeText, nullptr, 16);
        at = lineEnd + 2;
        if (size == 0)
            return raw.find("\r\n\r\n", lineEnd) != std::string::npos ? 1 : 0;
        if (raw.size() < at + size + 2)
            return 0;
        if (raw.compare(at + size, 2, "\r\n") != 0)
            return -1;
        body.append(raw, at, size);
        at += size + 2;
    }
}

// An address a playlist names on the tunnel's host and one of its ports over TLS, as the tunnel
// is asked for it (plain, with its port written out); empty for any other address.
std::string throughTunnel(const std::string& address, const std::string& host,
                          const std::vector<int>& ports) {
    if (!startsWithNoCase(address, "https://"))
        return std::string();
    const std::string rest = address.substr(8);
    const size_t pathStart = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, pathStart);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::string();
    std::string name;
    std::string portText;
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return std::string();
        name = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return std::string();
            portText = authority.substr(close + 2);
        }
    } else {
        const size_t colon = authority.find(':');
        name = authority.substr(0, colon);
        if (colon != std::string::npos)
            portText = authority.substr(colon + 1);
    }
    int port = 443;
    if (!portText.empty()) {
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return std::string();
        port = std::stoi(portText);
    }
    if (lowerCase(name) != host || std::find(ports.begin(), ports.end(), port) == ports.end())
        return std::string();
    const std::string bare = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "http://" + bare + ":" + std::to_string(port) +
           (pathStart == std::string::npos ? std::string("/") : rest.substr(pathStart));
}

// A playlist with every address it names on the tunnel's host over TLS (a line of its own, or a
// tag's URI attribute) named as the tunnel's: the player asks for them through the tunnel, which
// fetches them over TLS. Every other address stays as it is, for the player to refuse.
std::string playlistThroughTunnel(const std::string& playlist, const std::string& host,
                                  const std::vector<int>& ports) {
    std::string out;
    size_t at = 0;
    while (at < playlist.size()) {
        size_t end = playlist.find('\n', at);
        end = end == std::string::npos ? playlist.size() : end + 1;
        std::string line = playlist.substr(at, end - at);
        at = end;
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#') {
            for (size_t uri = line.find("URI=\""); uri != std::string::npos; uri = line.find("URI=\"", uri)) {
                const size_t valueStart = uri + 5;
                const size_t valueEnd = line.find('"', valueStart);
                if (valueEnd == std::string::npos)
                    break;
                const std::string mapped =
                    throughTunnel(line.substr(valueStart, valueEnd - valueStart), host, ports);
                if (!mapped.empty())
                    line.replace(valueStart, valueEnd - valueStart, mapped);
                uri = valueStart + (mapped.empty() ? valueEnd - valueStart : mapped.size());
            }
        } else if (first != std::string::npos) {
            const size_t last = line.find_last_not_of(" \t\r\n");
            const std::string mapped = throughTunnel(line.substr(first, last + 1 - first), host, ports);
            if (!mapped.empty())
                line.replace(first, last + 1 - first, mapped);
        }
        out += line;
    }
    return out;
}

// Writes all of data over TLS on a socket that does not block, waiting while TLS waits on it.
bool sslWriteAll(SSL* connection, int fd, const char* data, size_t size, int stopFd) {
    const KOOpenSSL& ssl = KOOpenSSL::api();
    while (size > 0) {
        const int sent = ssl.SSL_write(connection, data, int(size));
        if (sent > 0) {
            data += sent;
            size -= size_t(sent);
            continue;
        }
        const int error = ssl.SSL_get_error(connection, sent);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            return false;
        if (!waitFor(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, stopFd, -1))
            return false;
    }
    return true;
}

} // namespace

struct KOPlayerTunnel::Shared {
    std::string host;
    std::vector<int> ports;
    std::string key;
    KOPlayerTunnel::Kind kind = KOPlayerTunnel::WebProxy;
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
    // A connection accepted that has not sent its whole request yet: it holds no thread.
    struct Waiting {
        int fd = -1;
        std::string head;
        std::chrono::steady_clock::time_point deadline;
    };

    void acceptLoop();
    void readRequest(Waiting& waiting);
    void makeRoom(std::vector<Waiting>& waiting);
    void start(int client, std::function<void(const std::shared_ptr<int>&)> work);
    void serve(int client, const TunnelRequest& request, const std::shared_ptr<int>& upstreamSlot);
    void pipe(int client, const std::shared_ptr<int>& upstreamSlot);
    SSL* secureUpstream(int port, const std::shared_ptr<int>& slot);
    void relay(int client, SSL* ssl, int upstream, const TunnelRequest& request);
    void pump(int client, SSL* ssl, int upstream);
    size_t reapFinished();
    int openUpstream(int port, const std::shared_ptr<int>& slot);
    void closeUpstream(const std::shared_ptr<int>& slot);
};

void KOPlayerTunnel::Shared::acceptLoop() {
    // Connections still to send their request, oldest first. They are read here, on no thread of
    // their own: one that says nothing costs a socket until its time is up, never a slot.
    std::vector<Waiting> waiting;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        int timeoutMs = -1;
        for (const Waiting& w : waiting) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count();
            const int ms = int(std::max<long long>(0, left)) + 1;
            timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
        }
        std::vector<pollfd> fds{{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        for (const Waiting& w : waiting)
            fds.push_back({w.fd, POLLIN, 0});
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && (fds[1].revents & POLLIN))
            break;
        const auto later = std::chrono::steady_clock::now();
        std::vector<Waiting> still;
        for (size_t i = 0; i < waiting.size(); ++i) {
            Waiting& w = waiting[i];
            if (n > 0 && fds[i + 2].revents)
                readRequest(w);
            if (w.fd >= 0 && later >= w.deadline)
                closeFd(w.fd);
            if (w.fd >= 0)
                still.push_back(std::move(w));
        }
        waiting.swap(still);
        if (n <= 0 || !fds[0].revents)
            continue;
        // A bounded number each round, so that a flood of connections never keeps the loop from
        // the ones it has, nor from closing.
        for (int accepted = 0; accepted < MaxWaiting; ++accepted) {
            const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0)
                break;
            if (kind == KOPlayerTunnel::StreamPipe) {
                // No request to read: the stream is the player's if this process opened it. One its
                // peer has closed already goes at once (as a flood of them would, one after another).
                char first = 0;
                if (::recv(client, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 0 || !openedByThisProcess(client)) {
                    ::close(client);
                    continue;
                }
                start(client, [this, client](const std::shared_ptr<int>& slot) { pipe(client, slot); });
                continue;
            }
            // What came with the connection is read at once: the player sends its request as it
            // connects, and it is served then, whatever was accepted after it; a connection its
            // peer has closed already goes.
            Waiting fresh{client, std::string(), later + std::chrono::milliseconds(RequestMs)};
            readRequest(fresh);
            if (fresh.fd < 0)
                continue;
            if (waiting.size() >= size_t(MaxWaiting))
                makeRoom(waiting);
            waiting.push_back(std::move(fresh));
        }
    }
    for (Waiting& w : waiting)
        closeFd(w.fd);
}

void KOPlayerTunnel::Shared::makeRoom(std::vector<Waiting>& waiting) {
    // What has arrived on each is taken first: a whole request is served, a closed connection goes.
    for (Waiting& w : waiting)
        readRequest(w);
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [](const Waiting& w) { return w.fd < 0; }),
                  waiting.end());
    if (waiting.size() < size_t(MaxWaiting))
        return;
    // Then the oldest that has sent nothing goes; a request that has begun to arrive goes only
    // when every one waiting has begun one.
    auto victim =
        std::find_if(waiting.begin(), waiting.end(), [](const Waiting& w) { return w.head.empty(); });
    if (victim == waiting.end())
        victim = waiting.begin();
    closeFd(victim->fd);
    waiting.erase(victim);
}

void KOPlayerTunnel::Shared::readRequest(Waiting& w) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(w.fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            closeFd(w.fd);
            return;
        }
        w.head.append(buffer, size_t(n));
        if (w.head.find("\r\n\r\n") != std::string::npos || w.head.size() >= kPlayerTunnelMaxHead)
            break;
    }
    const size_t headEnd = w.head.find("\r\n\r\n");
    const int client = w.fd;
    w.fd = -1;
    if (headEnd == std::string::npos) {
        refuseAndClose(client, "431 Request Header Fields Too Large");
        return;
    }
    const TunnelRequest request = parseRequest(w.head.substr(0, headEnd + 2));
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
        refuseAndClose(client, refusal);
        return;
    }
    start(client,
          [this, client, request](const std::shared_ptr<int>& slot) { serve(client, request, slot); });
}

void KOPlayerTunnel::Shared::start(int client, std::function<void(const std::shared_ptr<int>&)> work) {
    if (reapFinished() >= size_t(MaxConnections)) {
        // Busy: refused at once, on no thread of its own.
        refuseAndClose(client, "503 Service Unavailable");
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto upstream = std::make_shared<int>(-1);
    std::lock_guard<std::mutex> lock(mutex);
    connections.push_back({std::thread([work = std::move(work), done, upstream] {
                               work(upstream);
                               done->store(true);
                           }),
                           done, upstream});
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

int KOPlayerTunnel::Shared::openUpstream(int port, const std::shared_ptr<int>& slot) {
    const int fd = connectTo(host, std::to_string(port), stopFd);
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

SSL* KOPlayerTunnel::Shared::secureUpstream(int port, const std::shared_ptr<int>& slot) {
    const int upstream = openUpstream(port, slot);
    if (upstream < 0)
        return nullptr;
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
        closeUpstream(slot);
        return nullptr;
    }
    // From here on the socket does not block, and has no time limit (a live picture may pause;
    // closing the tunnel ends it): a record of TLS's own (a session ticket) followed by no data
    // must not hold a read while the player hangs up or has more to send.
    setTimeouts(upstream, 0);
    ::fcntl(upstream, F_SETFL, ::fcntl(upstream, F_GETFL) | O_NONBLOCK);
    return connection;
}

void KOPlayerTunnel::Shared::serve(int client, const TunnelRequest& request,
                                   const std::shared_ptr<int>& upstreamSlot) {
    SSL* connection = secureUpstream(request.port, upstreamSlot);
    if (!connection) {
        refuse(client, "502 Bad Gateway", stopFd);
        ::close(client);
        return;
    }
    const KOOpenSSL& ssl = KOOpenSSL::api();
    const int upstream = *upstreamSlot;
    const std::string authority = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // Plain bytes: a playlist is read as text.
    const std::string forward = "GET " + request.path + " HTTP/1.1\r\nHost: " + authority + ":" +
                                std::to_string(request.port) + "\r\n" + request.fields +
                                "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
    if (sslWriteAll(connection, upstream, forward.data(), forward.size(), stopFd))
        relay(client, connection, upstream, request);
    ssl.SSL_shutdown(connection);
    ssl.SSL_free(connection);
    closeUpstream(upstreamSlot);
    ::close(client);
}

void KOPlayerTunnel::Shared::relay(int client, SSL* connection, int upstream, const TunnelRequest& request) {
    const KOOpenSSL& ssl = KOOpenSSL::api();
    char buffer[65536];
    // The next bytes from the server: 0 once it ends, the player hangs up or the tunnel closes.
    const auto read = [&]() -> int {
        for (;;) {
            if (ssl.SSL_pending(connection) <= 0) {
                pollfd fds[3] = {{upstream, POLLIN, 0}, {client, POLLIN, 0}, {stopFd, POLLIN, 0}};
                const int n = ::poll(fds, 3, -1);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 || fds[1].revents || fds[2].revents)
                    return 0;
            }
            const int got = ssl.SSL_read(connection, buffer, sizeof(buffer));
            if (got > 0)
                return got;
            const int error = ssl.SSL_get_error(connection, got);
            if (error == SSL_ERROR_WANT_WRITE && waitFor(upstream, POLLOUT, stopFd, -1))
                continue;
            if (error != SSL_ERROR_WANT_READ)
                return 0;
        }
    };
    std::string head;
    size_t end = std::string::npos;
    while (end == std::string::npos) {
        const int got = read();
        if (got <= 0 || head.size() > kPlayerTunnelMaxResponseHead)
            return;
        head.append(buffer, size_t(got));
        end = head.find("\r\n\r\n");
    }
    std::string body = head.substr(end + 4);
    head.resize(end + 2);
    const bool success = head.size() > 12 && head.compare(0, 5, "HTTP/") == 0 && head[9] == '2';
    const bool playlist =
        success && (isPlaylistType(responseField(head, "content-type")) || isPlaylistPath(request.path));
    if (!playlist) {
        if (!writeAll(client, closingResponseHead(head), stopFd) || !writeAll(client, body, stopFd))
            return;
        for (int got = read(); got > 0; got = read())
            if (!writeAll(client, buffer, size_t(got), stopFd))
                return;
        return;
    }
    // A playlist is read whole, as the server frames it, before it is passed on; one that cannot
    // be is not passed on at all.
    const auto passPlaylist = [&]() -> bool {
        const std::string encoding = lowerCase(responseField(head, "content-encoding"));
        if (!encoding.empty() && encoding != "identity")
            return false;
        const bool chunked =
            lowerCase(responseField(head, "transfer-encoding")).find("chunked") != std::string::npos;
        const std::string lengthText = responseField(head, "content-length");
        if (!chunked && !lengthText.empty() &&
            (lengthText.size() > 9 || lengthText.find_first_not_of("0123456789") != std::string::npos))
            return false;
        const size_t length = !chunked && !lengthText.empty() ? std::stoul(lengthText) : std::string::npos;
        if (length != std::string::npos && length > kPlayerTunnelMaxPlaylist)
            return false;
        std::string text;
        for (;;) {
            if (chunked) {
                const int whole = decodeChunked(body, text);
                if (whole < 0)
                    return false;
                if (whole > 0)
                    break;
            } else if (length != std::string::npos && body.size() >= length) {
                text = body.substr(0, length);
                break;
            }
            if (body.size() > kPlayerTunnelMaxPlaylist + 65536)
                return false;
            const int got = read();
            if (got <= 0) {
                // Only a body that runs to the connection's end is whole when it ends.
                if (chunked || length != std::string::npos)
                    return false;
                text = body;
                break;
            }
            body.append(buffer, size_t(got));
        }
        if (text.size() > kPlayerTunnelMaxPlaylist)
            return false;
        // Named anew, the playlist has another length: the part of it a range asked for (the player
        // asks from its start) is passed on as the whole, or not at all.
        const size_t statusEnd = head.find("\r\n") + 2;
        std::string passed = head.substr(0, statusEnd);
        if (head.compare(9, 3, "206") == 0) {
            if (responseField(head, "content-range") !=
                "bytes 0-" + std::to_string(text.size() - 1) + "/" + std::to_string(text.size()))
                return false;
            passed = head.substr(0, 9) + "200 OK\r\n";
        }
        text = playlistThroughTunnel(text, host, ports);
        // The head with the playlist's new length in place of the server's framing.
        for (size_t at = statusEnd; at < head.size();) {
            const size_t lineEnd = head.find("\r\n", at);
            const std::string line = head.substr(at, lineEnd - at);
            at = lineEnd + 2;
            const std::string name = lowerCase(line.substr(0, line.find(':')));
            if (name != "content-length" && name != "transfer-encoding" && name != "content-range")
                passed += line + "\r\n";
        }
        passed += "Content-Length: " + std::to_string(text.size()) + "\r\n";
        if (writeAll(client, closingResponseHead(passed), stopFd))
            writeAll(client, text, stopFd);
        return true;
    };
    if (!passPlaylist())
        refuse(client, "502 Bad Gateway", stopFd);
}

void KOPlayerTunnel::Shared::pipe(int client, const std::shared_ptr<int>& upstreamSlot) {
    SSL* connection = secureUpstream(ports.front(), upstreamSlot);
    if (!connection) {
        ::close(client);
        return;
    }
    pump(client, connection, *upstreamSlot);
    const KOOpenSSL& ssl = KOOpenSSL::api();
    ssl.SSL_shutdown(connection);
    ssl.SSL_free(connection);
    closeUpstream(upstreamSlot);
    ::close(client);
}

void KOPlayerTunnel::Shared::pump(int client, SSL* connection, int upstream) {
    const KOOpenSSL& ssl = KOOpenSSL::api();
    char buffer[16384];
    for (;;) {
        pollfd fds[3] = {{upstream, POLLIN, 0}, {client, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, 3, ssl.SSL_pending(connection) > 0 ? 0 : -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[2].revents)
            return;
        if (fds[1].revents) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                return;
            if (got > 0 && !sslWriteAll(connection, upstream, buffer, size_t(got), stopFd))
                return;
        }
        if (fds[0].revents || ssl.SSL_pending(connection) > 0) {
            for (;;) {
                const int got = ssl.SSL_read(connection, buffer, sizeof(buffer));
                if (got > 0) {
                    if (!writeAll(client, buffer, size_t(got), stopFd))
                        return;
                    continue;
                }
                const int error = ssl.SSL_get_error(connection, got);
                if (error == SSL_ERROR_WANT_READ)
                    break;
                if (error != SSL_ERROR_WANT_WRITE || !waitFor(upstream, POLLOUT, stopFd, -1))
                    return;
            }
        }
    }
}

KOPlayerTunnel::KOPlayerTunnel(const QString& host, const QList<int>& ports, const QString& authorities,
                               Kind kind)
    : m_host(host), m_ports(ports), m_authorities(authorities), m_kind(kind),
      m_shared(std::make_shared<Shared>()) {
    Shared& s = *m_shared;
    s.kind = kind;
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
    if (!s.tls || s.stopFd < 0 || s.listenFd < 0 || s.ports.empty() ||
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
    if (m_shared->listenFd < 0 || m_kind != WebProxy)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1").arg(m_shared->port);
}

int KOPlayerTunnel::localPort() const {
    return m_shared->listenFd < 0 ? 0 : m_shared->port;
}

QByteArray KOPlayerTunnel::keyHeader() const {
    return QByteArray("X-Player-Tunnel-Key: ") + QByteArray::fromStdString(m_shared->key);
}
