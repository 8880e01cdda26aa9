#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A client-certificate identity: the certificate, its private key and any further certificates of
// its chain, as the TLS layer needs them.
struct KRVClientIdentity {
    std::shared_ptr<X509> certificate;
    std::shared_ptr<EVP_PKEY> privateKey;
    QList<std::shared_ptr<X509>> chain;
};

// Loads the client-certificate identity from a PKCS#12 file among the app's resources.
class KRVMQTTSSL {
public:
    // "<certName>.p12" under the app's certificates (and the folders added below). Exactly one
    // identity, or no value for a missing or unreadable file, a wrong passphrase or a file without
    // an identity. Logs nothing: the passphrase must never reach the console.
    static std::optional<QList<KRVClientIdentity>> loadClientCertificates(const QString& certName,
                                                                          const QString& passphrase);

    // Further folders searched before the embedded certificates (tests put generated files there).
    static void addSearchPath(const QString& folder);
};
