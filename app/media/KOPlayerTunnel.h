#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The one way out of the camera player while it plays from the environment's own server under
// that server's certificate: a local port on loopback that the player reaches in plain text, and
// that carries what it asks for over TLS itself, to that one host and its given ports alone, with
// the certificate checked for that host and for a server's use. The player's own TLS is not used
// then, nor any of its protocols that open a connection where an address says (an HLS playlist
// names its variants, segments and keys on any host, over any scheme), so what a stream names
// inside itself never takes the server's trust, nor a connection, anywhere else.
//
// As a web proxy (WebProxy) it takes one plain GET per connection. Only the player may use it:
// every request carries a key the tunnel made (keyHeader()), and one without it is refused before
// anything is opened. A playlist it passes on names the addresses of its own host and ports over
// TLS as the tunnel's plain ones, so that a standard playlist's absolute addresses are fetched
// through it too.
//
// As a pipe (StreamPipe), for a protocol that cannot ask a proxy (RTMP), each connection is one
// byte stream to the host's first port; only connections this process opened are taken.
//
// A connection holds a slot (a thread of its own: the player's threads read the picture through
// it, and must not wait on the user interface) only once it is known to be the player's: a
// request must come whole within RequestMs of the connection. What a connection has sent is read
// as it is accepted and before any waiting connection is dropped, so a request that has arrived is
// served however many connections come after it; of those still to send theirs, the oldest that
// has sent nothing is dropped first. At most MaxConnections are served at a time; more are
// refused. Closing the tunnel (the destructor) ends every connection and waits for its
// threads.
class KOPlayerTunnel {
public:
    enum Kind { WebProxy, StreamPipe };
    // host: the environment's host; ports: the ones it may be reached on; authorities: a PEM file
    // of the certificates trusted for it (empty: the system's).
    KOPlayerTunnel(const QString& host, const QList<int>& ports, const QString& authorities,
                   Kind kind = WebProxy);
    ~KOPlayerTunnel();
    KOPlayerTunnel(const KOPlayerTunnel&) = delete;
    KOPlayerTunnel& operator=(const KOPlayerTunnel&) = delete;

    static constexpr int MaxConnections = 16;
    // How long a connection may take to send its whole request, and how many may be waiting to.
    static constexpr int RequestMs = 3000;
    static constexpr int MaxWaiting = 64;

    QString host() const { return m_host; }
    QList<int> ports() const { return m_ports; }
    QString authorities() const { return m_authorities; }
    Kind kind() const { return m_kind; }
    // The proxy's address ("http://127.0.0.1:<port>"); empty for a pipe, or when it could not listen
    // or has no TLS.
    QString proxyUrl() const;
    // The loopback port it listens on; 0 when it could not listen or has no TLS.
    int localPort() const;
    // The header line every request through the tunnel must carry ("Name: key").
    QByteArray keyHeader() const;

private:
    struct Shared;
    QString m_host;
    QList<int> m_ports;
    QString m_authorities;
    Kind m_kind;
    std::shared_ptr<Shared> m_shared;
};
