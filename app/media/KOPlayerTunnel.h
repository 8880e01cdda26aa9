#pragma once

#include <QString>

#include <memory>

// A proxy on loopback through which the camera player makes its TLS connections while it plays
// from the environment's own server, under that server's certificate: it opens a tunnel
// (HTTP CONNECT) to that one host, on any port, and refuses every other, so an address that a
// stream names inside itself (an HLS variant, segment or key) never takes the server's trust, nor
// a connection, to another host.
//
// Its sockets are served on threads of its own, not the main thread: the player's threads read
// the picture through it, and must not wait on the user interface. Closing it (the destructor)
// ends every tunnel and waits for its threads.
class KOPlayerTunnel {
public:
    explicit KOPlayerTunnel(const QString& host);
    ~KOPlayerTunnel();
    KOPlayerTunnel(const KOPlayerTunnel&) = delete;
    KOPlayerTunnel& operator=(const KOPlayerTunnel&) = delete;

    // The one host tunnels are opened to, as given.
    QString host() const { return m_host; }
    // The proxy's address ("http://127.0.0.1:<port>"); empty when it could not listen.
    QString proxyUrl() const;

private:
    struct Shared;
    QString m_host;
    std::shared_ptr<Shared> m_shared;
};
