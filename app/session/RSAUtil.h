#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// A loaded RSA key. Shared: a key obtained once can serve any number of operations.
using RSAKeyRef = std::shared_ptr<EVP_PKEY>;

// RSA with PKCS#1 v1.5 padding for the login text and its counterpart on the decrypting side.
// Keys come as text (PEM, or bare Base64 of the DER key), as a DER certificate file (public key;
// the certificate must be trusted) or as a PKCS#12 file (private key). Plain text enters as
// UTF-8; cipher text leaves as Base64 (standard alphabet, "=" padding, no line breaks). Long
// input is split into blocks of the key size less 11 bytes, each encrypted on its own.
// Every failure gives a null result.
class RSAUtil {
public:
    static QString encryptString(const QString& text, const QString& publicKey);
    static QByteArray encryptData(const QByteArray& data, const QString& publicKey);
    static QString encryptStringWithContentsOfFile(const QString& text, const QString& certificatePath);
    static RSAKeyRef getPublicKeyRefWithContentsOfFile(const QString& certificatePath);
    static QString encryptString(const QString& text, const RSAKeyRef& publicKey);

    static QString decryptString(const QString& base64, const QString& privateKey);
    static QByteArray decryptData(const QByteArray& data, const QString& privateKey);
    static QString decryptStringWithContentsOfFile(const QString& base64, const QString& pkcs12Path,
                                                   const QString& password);
    static RSAKeyRef getPrivateKeyRefWithContentsOfFile(const QString& pkcs12Path, const QString& password);
    static QString decryptString(const QString& base64, const RSAKeyRef& privateKey);

    // Key text to key: a "PUBLIC KEY" PEM block or bare Base64 of a SubjectPublicKeyInfo; a
    // "RSA PRIVATE KEY" PEM block or bare Base64 of a PKCS#8 PrivateKeyInfo.
    static RSAKeyRef addPublicKey(const QString& key);
    static RSAKeyRef addPrivateKey(const QString& key);
    // The RSAPublicKey inside a SubjectPublicKeyInfo of rsaEncryption; null otherwise.
    static QByteArray stripPublicKeyHeader(const QByteArray& der);
    // The RSAPrivateKey inside a PKCS#8 PrivateKeyInfo; null otherwise.
    static QByteArray stripPrivateKeyHeader(const QByteArray& der);

    static QByteArray encryptData(const QByteArray& data, const RSAKeyRef& publicKey);
    static QByteArray decryptData(const QByteArray& data, const RSAKeyRef& privateKey);
};
