#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The one way out of the camera player while it plays from the environment's own server under
// that server's certificate: a web proxy on loopback that the player asks in plain HTTP, and that
// fetches each address over TLS itself, from that one host and its given ports alone, with the
// certificate checked for that host and for a server's use. The player's own TLS is not used
// then, nor any of its protocols that open a connection where an address says (an HLS playlist
// names its variants, segments and keys on any host, over any scheme), so what a stream names
// inside itself never takes the server's trust, nor a connection, anywhere else.
//
// Only the player may use it: every request carries a key the tunnel made (keyHeader()), and one
// without it is refused before anything is opened. One address per connection; at most
// MaxConnections at a time, each on a thread of its own (the player's threads read the picture
// through it, and must not wait on the user interface); more are refused. Closing it (the
// destructor) ends every connection and waits for its threads.
class KOPlayerTunnel {
public:
    // host: the environment's host; ports: the ones it may be reached on; authorities: a PEM file
    // of the certificates trusted for it (empty: the system's).
    KOPlayerTunnel(const QString& host, const QList<int>& ports, const QString& authorities);
    ~KOPlayerTunnel();
    KOPlayerTunnel(const KOPlayerTunnel&) = delete;
    KOPlayerTunnel& operator=(const KOPlayerTunnel&) = delete;

    static constexpr int MaxConnections = 16;

    QString host() const { return m_host; }
    QList<int> ports() const { return m_ports; }
    QString authorities() const { return m_authorities; }
    // The proxy's address ("http://127.0.0.1:<port>"); empty when it could not listen or has no TLS.
    QString proxyUrl() const;
    // The header line every request through the tunnel must carry ("Name: key").
    QByteArray keyHeader() const;

private:
    struct Shared;
    QString m_host;
    QList<int> m_ports;
    QString m_authorities;
    std::shared_ptr<Shared> m_shared;
};
