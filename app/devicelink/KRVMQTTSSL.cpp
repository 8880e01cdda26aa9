#include "devicelink/KRVMQTTSSL.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {
QMutex gSearchLock;
QStringList& searchPaths() {
    static QStringList paths;
    return paths;
}
} // namespace

void KRVMQTTSSL::addSearchPath(const QString& folder) {
    QMutexLocker lock(&gSearchLock);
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
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bytes = file.readAll();
        found = true;
        break;
    }
    if (!found || bytes.isEmpty())
        return std::nullopt;

    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(bytes.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, long(bytes.size()));
    if (!p12) {
        ERR_clear_error();
        return std::nullopt;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* extra = nullptr;
    const QByteArray pass = passphrase.toUtf8();
    const int ok = PKCS12_parse(p12, pass.constData(), &key, &cert, &extra);
    PKCS12_free(p12);
    ERR_clear_error();
    if (!ok || !cert || !key) {
        X509_free(cert);
        EVP_PKEY_free(key);
        sk_X509_pop_free(extra, X509_free);
        return std::nullopt;
    }
    KRVClientIdentity identity;
    identity.certificate.reset(cert, X509_free);
    identity.privateKey.reset(key, EVP_PKEY_free);
    if (extra) {
        while (sk_X509_num(extra) > 0)
            identity.chain.prepend(std::shared_ptr<X509>(sk_X509_pop(extra), X509_free));
        sk_X509_free(extra);
    }
    return QList<KRVClientIdentity>{identity};
}
