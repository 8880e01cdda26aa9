#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

class QNetworkAccessManager;
class QNetworkRequest;

// The one TLS trust of every HTTPS client of the app (requests, transfers, pictures, documents):
// the system's authorities plus the server certificate of the environment in use, peers always
// verified, host names always checked. The HTTP module installs the certificate whenever the
// environment's certificate setting changes; each client applies the trust to every request it
// sends, so a switch of environment takes effect at once, without a restart. Main thread only.
class KTServerTrust {
public:
    // The configuration to send with; the system's authorities alone while no certificate is set.
    static QSslConfiguration configuration();
    static QList<QSslCertificate> serverCertificates();
    // Replaces the server certificates (an empty list trusts the system's authorities only).
    static void setServerCertificates(const QList<QSslCertificate>& certificates);
    // Goes up with every change of the trust.
    static quint64 generation();
    // Sets the trust on a request about to go out on manager. When the trust changed since that
    // manager last sent, its kept-alive connections go first: they were verified under the old one.
    static void prepare(QNetworkAccessManager* manager, QNetworkRequest& request);
};
