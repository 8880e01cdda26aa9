/*
 * Turns a named PKCS#12 file into an identity for the TLS layer. addSearchPath fills a
 * process-wide folder list under gSearchLock; loadClientCertificates copies it into candidate
 * paths, reads the first file that exists and lets OpenSSL decode it. A folder counts only for
 * loads that start after it was added.
 */
#include "devicelink/KRVMQTTSSL.h"

#include "session/KOOpenSSL.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

namespace {
QMutex gSearchLock;
QStringList& searchPaths() {
    static QStringList paths;
    return paths;
}
} // namespace

void KRVMQTTSSL::addSearchPath(const QString& folder) {
    QMutexLocker lock(&gSearchLock);
    // The newest folder goes in front: after A, then B, B is searched first. Adding A again leaves
    // it in place.
    if (!searchPaths().contains(folder))
        searchPaths().prepend(folder);
}

std::optional<QList<KRVClientIdentity>> KRVMQTTSSL::loadClientCertificates(const QString& certName,
                                                                           const QString& passphrase) {
    QStringList candidates;
    {
        QMutexLocker lock(&gSearchLock);
        for (const QString& folder : searchPaths())
            candidates << folder + QLatin1Char('/') + certName + QStringLiteral(".p12");
    }
    candidates << QStringLiteral(":/certificates/") + certName + QStringLiteral(".p12");
    QByteArray bytes;
    bool found = false;
    for (const QString& path : candidates) {
        QFile file(path);
        if (!file.exists())
            continue;
        // The first existing file decides: if it cannot be opened or is empty, later candidates
        // are not tried.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bytes = file.readAll();
        found = true;
        break;
    }
    if (!found || bytes.isEmpty())
        return std::nullopt;

    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(bytes.constData());
    PKCS12* p12 = KOOpenSSL::api().d2i_PKCS12(nullptr, &cursor, long(bytes.size()));
    if (!p12) {
        KOOpenSSL::api().ERR_clear_error();
        return std::nullopt;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* extra = nullptr;
    const QByteArray pass = passphrase.toUtf8();
    const int ok = KOOpenSSL::api().PKCS12_parse(p12, pass.constData(), &key, &cert, &extra);
    KOOpenSSL::api().PKCS12_free(p12);
    // OpenSSL's error queue is per thread: an entry left here could be mistaken for a later TLS
    // call's failure.
    KOOpenSSL::api().ERR_clear_error();
    if (!ok || !cert || !key) {
        KOOpenSSL::api().X509_free(cert);
        KOOpenSSL::api().EVP_PKEY_free(key);
        KOOpenSSL::api().freeCertificates(extra);
        return std::nullopt;
    }
    KRVClientIdentity identity;
    identity.certificate.reset(cert, KOOpenSSL::api().X509_free);
    identity.privateKey.reset(key, KOOpenSSL::api().EVP_PKEY_free);
    if (extra) {
        // Popping takes the last certificate first, so prepending keeps the stack's order: A, B
        // pops B, then A, giving A, B.
        while (KOOpenSSL::api().OPENSSL_sk_num(reinterpret_cast<OPENSSL_STACK*>(extra)) > 0)
            identity.chain.prepend(std::shared_ptr<X509>(
                static_cast<X509*>(KOOpenSSL::api().OPENSSL_sk_pop(reinterpret_cast<OPENSSL_STACK*>(extra))),
                KOOpenSSL::api().X509_free));
        // Frees only the emptied stack; the certificates now belong to the chain.
        KOOpenSSL::api().OPENSSL_sk_free(reinterpret_cast<OPENSSL_STACK*>(extra));
    }
    return QList<KRVClientIdentity>{identity};
}
