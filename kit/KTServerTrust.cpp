/*
 * Keeps the certificate files and host of the app's own server in one process-wide state and makes
 * from them what TLS clients ask for. Setting a new host or new file contents raises a generation
 * number, by which a client can tell that its configuration is out of date. For clients that want
 * a PEM file, the system's bundle and the server's certificates are joined in the caches folder,
 * and only the server's own host is given that file.
 */
#include "KTServerTrust.h"

#include "KTLog.h"
#include "KTPaths.h"

#include <QFile>
#include <QSaveFile>

namespace {

struct KTServerTrustState {
    QString name;
    QList<QByteArray> files;
    // Kept in lower case; empty while no host is set.
    QString host;
    quint64 generation = 0;
};

KTServerTrustState& trustState() {
    static KTServerTrustState state;
    return state;
}

// Where the system keeps its authorities as one PEM bundle (Debian, Fedora, openSUSE, Alpine).
QString systemAuthorityBundle() {
    // Looked up once per run, and an empty answer is kept as well.
    static const QString found = [] {
        for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                                 "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"})
            if (QFile::exists(QString::fromLatin1(path)))
                return QString::fromLatin1(path);
        return QString();
    }();
    return found;
}

// The server's certificates as PEM, read as the HTTP backend reads them: those of the first file
// that holds any, DER (an ASN.1 sequence) or PEM. Of a PEM file only its certificates: a key or
// anything else beside them is no authority and is not copied.
QByteArray serverCertificatePem(const QList<QByteArray>& files) {
    const QByteArray begin("-----BEGIN CERTIFICATE-----");
    const QByteArray end("-----END CERTIFICATE-----");
    for (const QByteArray& bytes : files) {
        // A DER file is wrapped whole as one certificate, its base64 cut into lines of 64: 1000
        // bytes give 1336 characters, 20 full lines and one of 56.
        if (bytes.startsWith('\x30')) {
            QByteArray pem = begin + '\n';
            const QByteArray base64 = bytes.toBase64();
            for (qsizetype i = 0; i < base64.size(); i += 64)
                pem += base64.mid(i, 64) + '\n';
            return pem + end + '\n';
        }
        QByteArray pem;
        for (qsizetype at = bytes.indexOf(begin); at >= 0; at = bytes.indexOf(begin, at + begin.size())) {
            // A certificate without its end mark stops the search in this file; the complete ones
            // before it still count.
            const qsizetype stop = bytes.indexOf(end, at);
            if (stop < 0)
                break;
            pem += bytes.mid(at, stop + end.size() - at) + '\n';
        }
        if (!pem.isEmpty())
            return pem;
    }
    return QByteArray();
}

} // namespace

void KTServerTrust::setServerCertificateFiles(const QString& name, const QList<QByteArray>& contents) {
    KTServerTrustState& state = trustState();
    // A new name over the same contents leaves the generation alone.
    state.name = name;
    if (state.files == contents)
        return;
    state.files = contents;
    ++state.generation;
}

QString KTServerTrust::serverCertificateName() {
    return trustState().name;
}

QList<QByteArray> KTServerTrust::serverCertificateFiles() {
    return trustState().files;
}

void KTServerTrust::setServerHost(const QString& host) {
    KTServerTrustState& state = trustState();
    const QString normalised = host.toLower();
    if (state.host == normalised)
        return;
    state.host = normalised;
    ++state.generation;
}

QString KTServerTrust::serverHost() {
    return trustState().host;
}

bool KTServerTrust::isServerHost(const QString& host) {
    const QString& own = trustState().host;
    // Without the first test an empty host would match while no server is set.
    return !own.isEmpty() && host.compare(own, Qt::CaseInsensitive) == 0;
}

quint64 KTServerTrust::generation() {
    return trustState().generation;
}

QString KTServerTrust::certificateAuthorityFileFor(const QString& host) {
    const QString system = systemAuthorityBundle();
    if (!isServerHost(host))
        return system;
    const QByteArray server = serverCertificatePem(trustState().files);
    if (server.isEmpty())
        return system;
    QByteArray bundle;
    if (!system.isEmpty()) {
        QFile file(system);
        if (file.open(QIODevice::ReadOnly))
            bundle = file.readAll() + '\n';
    }
    bundle += server;
    // Written again only when it changes: a player may be reading it.
    const QString path = KTPaths::caches() + QStringLiteral("/server-authorities.pem");
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bundle)
        return path;
    existing.close();
    // QSaveFile writes beside the target and replaces it on commit, so a reader finds the old file
    // or the new one, never half of one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !KTPaths::makePrivate(out) || out.write(bundle) != bundle.size() ||
        !out.commit()) {
        KTLog::warning(QStringLiteral("KPNetwork"),
                       QStringLiteral("server authorities not written: ") + path);
        // After a failure the path may still hold earlier authorities, so it is not handed out.
        return system;
    }
    return path;
}
