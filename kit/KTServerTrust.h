#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The one TLS trust of every HTTPS client of the app (requests, transfers, pictures, documents):
// the system's authorities plus, for the environment's own server, its certificate; peers always
// verified, host names always checked. The HTTP module installs the certificate whenever the
// environment's certificate setting changes; each client applies the trust to every request it
// sends, so a switch of environment takes effect at once, without a restart. Main thread only.
//
// Kept here as the certificate files' contents: choosing an environment at start reads them but
// loads no network library. The HTTP backend reads the certificates out of them, and builds the
// TLS configuration, when it next sends after a change (KTQtServerTrust).
class KTServerTrust {
public:
    // The server certificate's name (for messages) and the contents of every file found under it,
    // in the order they were looked at: every certificate of the first that holds any (DER, else
    // PEM) is trusted, for the environment's host alone; so the file may name the authority that
    // signs the server's certificate. No file: the system's authorities only.
    static void setServerCertificateFiles(const QString& name, const QList<QByteArray>& contents);
    static QString serverCertificateName();
    static QList<QByteArray> serverCertificateFiles();
    // The host the certificate is trusted for: the environment's own server (any port). Every
    // other host is verified against the system's authorities alone, so a certificate that may
    // sign others is no authority for the rest of the web.
    static void setServerHost(const QString& host);
    static QString serverHost();
    static bool isServerHost(const QString& host);
    // Goes up with every change of the files.
    static quint64 generation();

    // For TLS clients outside the HTTP backend (the camera player): a PEM file of the authorities
    // trusted for host, the system's bundle plus, for the environment's server, its certificate.
    // Empty when the system keeps no bundle where one is looked for and nothing is added: the
    // client then keeps its own default, the system's authorities.
    static QString certificateAuthorityFileFor(const QString& host);
};
