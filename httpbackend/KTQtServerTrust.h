#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

// KTServerTrust in the network library's terms: the certificates read out of its files and the
// TLS configuration every request goes out with, both made again at the first use after the
// trust changed (reading the system's authorities for every request would be slow).
class KTQtServerTrust {
public:
    // The system's authorities alone while no server certificate is set; peers always verified.
    static QSslConfiguration configuration();
    // The system's authorities alone: for every host but the environment's server.
    static QSslConfiguration systemConfiguration();
    // The trust for a request to url.
    static QSslConfiguration configurationFor(const QUrl& url);
    // True when a request to url goes out under more than the system's authorities.
    static bool isExtended(const QUrl& url);
    static QList<QSslCertificate> serverCertificates();
    // Sets the trust on a request about to go out on manager. When the trust changed since that
    // manager last sent, its kept-alive connections go first: they were verified under the old one.
    static void prepare(QNetworkAccessManager* manager, QNetworkRequest& request);
};
