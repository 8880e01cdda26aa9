/*
 * Turns key text, certificate files and PKCS#12 files into shared OpenSSL keys, and runs data
 * through them block by block. Key text is reduced to DER, stripped of its outer wrapper and
 * parsed; the file loaders read the key out of its container. The string overloads convert between
 * text, UTF-8 and Base64 around the byte overloads, which all end in transformBlocks. A failure at
 * one stage travels on as an empty key or a null result, so callers must test for null and not for
 * empty: empty input is valid and succeeds.
 */
#include "session/RSAUtil.h"

#include "session/KOOpenSSL.h"

#include <KTLog.h>

#include <QFile>
#include <QStringDecoder>

namespace {

const QString kCategory = QStringLiteral("rsa");

// Hands ownership of a raw key to the shared reference, which frees it when the last copy goes. A
// null key becomes an empty reference, so the callers' "!key" tests catch a failed parse.
RSAKeyRef wrap(EVP_PKEY* key) {
    return key ? RSAKeyRef(key, KOOpenSSL::api().EVP_PKEY_free) : RSAKeyRef();
}

// Strict decoding: one invalid UTF-8 sequence rejects the whole text with null instead of leaving
// replacement characters in it. Text that decodes to nothing comes back empty but not null, so it
// can't be mistaken for a failure.
QString utf8OrNull(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    return text.isNull() ? QStringLiteral("") : text;
}

// The Base64 body of a PEM block with this label, or the whole text when the block's markers
// are not both there; white space removed.
QByteArray keyBytes(const QString& key, const QString& label) {
    QString body = key;
    const QString begin = QStringLiteral("-----BEGIN %1-----").arg(label);
    const QString end = QStringLiteral("-----END %1-----").arg(label);
    const qsizetype b = key.indexOf(begin);
    const qsizetype e = key.indexOf(end);
    // The end marker must come after the begin marker; otherwise the length passed to mid() would
    // not describe the text between them.
    if (b >= 0 && e >= 0 && e > b)
        body = key.mid(b + begin.size(), e - b - begin.size());
    body.remove(QLatin1Char('\r'))
        .remove(QLatin1Char('\n'))
        .remove(QLatin1Char('\t'))
        .remove(QLatin1Char(' '));
    return QByteArray::fromBase64(body.toLatin1());
}

// Moves index past a DER length field without using its value. A byte above 0x80 says how many
// length bytes follow: 0x82 moves index by 3, one for itself and two for the length, while a short
// length such as 0x0D moves it by 1. The result may equal der.size(), so callers check the bound
// again before they read the next byte.
bool skipLength(const QByteArray& der, qsizetype& index) {
    if (index >= der.size())
        return false;
    const auto byte = quint8(der.at(index));
    index += byte > 0x80 ? (byte - 0x80) + 1 : 1;
    return index <= der.size();
}

// Takes the oldest error off OpenSSL's queue, so a second call reports a different one. An error
// left behind by an earlier operation would be reported first.
QString opensslError() {
    const unsigned long code = KOOpenSSL::api().ERR_get_error();
    char buffer[256] = {};
    KOOpenSSL::api().ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

using InitFn = int (*)(EVP_PKEY_CTX*);
using CryptFn = int (*)(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);

// Runs the key's PKCS#1 v1.5 operation over the input in chunks of chunkSize bytes and joins the
// results. Empty input gives an empty (not null) result; any failed chunk gives null.
QByteArray transformBlocks(const RSAKeyRef& key, const QByteArray& data, int chunkSize, InitFn init,
                           CryptFn crypt) {
    const int blockSize = KOOpenSSL::api().EVP_PKEY_get_size(key.get());
    // A chunk size of zero or less would keep the loop below from moving forward. Encryption gets
    // there with a key of 11 bytes or fewer, since it passes the key size less 11.
    if (chunkSize <= 0 || blockSize <= 0)
        return {};
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        KOOpenSSL::api().EVP_PKEY_CTX_new(key.get(), nullptr), KOOpenSSL::api().EVP_PKEY_CTX_free);
    // The order matters: the padding can be set only after init has chosen the operation. The one
    // context then serves all the chunks.
    if (!ctx || init(ctx.get()) <= 0 ||
        KOOpenSSL::api().EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return {};
    // Starts empty but not null, so input without a single chunk still counts as a success.
    QByteArray result("");
    // With a 2048-bit key, 500 bytes to encrypt go in as 245, 245 and 10 and come out as three
    // blocks of 256, 768 bytes in all. Decryption reads them back in steps of 256.
    for (qsizetype offset = 0; offset < data.size(); offset += chunkSize) {
        const qsizetype length = std::min<qsizetype>(chunkSize, data.size() - offset);
        QByteArray block(blockSize, Qt::Uninitialized);
        // Reset for each chunk, because the call reads it as the room available and overwrites it
        // with the length produced. When decrypting, that length is shorter than the block, and
        // the resize below drops the unused tail.
        size_t outLength = size_t(blockSize);
        if (crypt(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &outLength,
                  reinterpret_cast<const unsigned char*>(data.constData() + offset), size_t(length)) <= 0)
            return {};
        block.resize(qsizetype(outLength));
        result.append(block);
    }
    return result;
}

} // namespace

// Walks the wrapper in order: outer sequence tag and length, algorithm identifier, bit string tag
// and length, then the count of unused bits, which must be 0. What remains is the bare key that
// d2i_PublicKey expects. The lengths are skipped and not compared with the data, so bytes after
// the key stay in the result.
QByteArray RSAUtil::stripPublicKeyHeader(const QByteArray& der) {
    if (der.isEmpty())
        return {};
    qsizetype index = 0;
    if (quint8(der.at(index)) != 0x30)
        return {};
    ++index;
    if (!skipLength(der, index))
        return {};
    // Compared as one run of 15 bytes, so the same algorithm encoded in another way, for instance
    // without the NULL parameters, is refused.
    static const QByteArray rsaIdentifier = QByteArray::fromHex("300d06092a864886f70d0101010500");
    if (der.mid(index, rsaIdentifier.size()) != rsaIdentifier)
        return {};
    index += rsaIdentifier.size();
    if (index >= der.size() || quint8(der.at(index)) != 0x03)
        return {};
    ++index;
    if (!skipLength(der, index))
        return {};
    if (index >= der.size() || quint8(der.at(index)) != 0x00)
        return {};
    ++index;
    return der.mid(index);
}

// Uses fixed offsets where the public counterpart walks the fields. The octet string tag stands at
// 22 when the outer header takes 4 bytes, the version 3 and the algorithm identifier 15. That
// holds for an outer length written in two bytes (0x82), so a key with a shorter or longer header
// is refused.
QByteArray RSAUtil::stripPrivateKeyHeader(const QByteArray& der) {
    if (der.size() < 24 || quint8(der.at(22)) != 0x04)
        return {};
    const auto lengthByte = quint8(der.at(23));
    qsizetype start = 24;
    qsizetype length = lengthByte;
    // Long form: the low seven bits give the number of length bytes, most significant first. For
    // 82 04 A4, count is 2, length becomes 0x04A4 = 1188 and the key starts at 26.
    if (lengthByte & 0x80) {
        const int count = lengthByte & 0x7f;
        if (24 + count > der.size())
            return {};
        length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | quint8(der.at(24 + i));
        start = 24 + count;
    }
    if (length < 0 || start + length > der.size())
        return {};
    return der.mid(start, length);
}

RSAKeyRef RSAUtil::addPublicKey(const QString& key) {
    if (key.isNull())
        return {};
    const QByteArray rsaPublicKey = stripPublicKeyHeader(keyBytes(key, QStringLiteral("PUBLIC KEY")));
    if (rsaPublicKey.isEmpty())
        return {};
    // The d2i functions move the pointer they are given past what they read, hence a separate p
    // here and in the other loaders.
    const auto* p = reinterpret_cast<const unsigned char*>(rsaPublicKey.constData());
    return wrap(KOOpenSSL::api().d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, long(rsaPublicKey.size())));
}

RSAKeyRef RSAUtil::addPrivateKey(const QString& key) {
    if (key.isNull())
        return {};
    const QByteArray rsaPrivateKey = stripPrivateKeyHeader(keyBytes(key, QStringLiteral("RSA PRIVATE KEY")));
    if (rsaPrivateKey.isEmpty())
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(rsaPrivateKey.constData());
    return wrap(KOOpenSSL::api().d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, long(rsaPrivateKey.size())));
}

// Returns the cipher blocks joined without separators, so its length is a multiple of the key
// size. A missing key returns null without a log line; a failed operation is logged with OpenSSL's
// reason.
QByteArray RSAUtil::encryptData(const QByteArray& data, const RSAKeyRef& publicKey) {
    if (!publicKey)
        return {};
    const int blockSize = KOOpenSSL::api().EVP_PKEY_get_size(publicKey.get());
    // PKCS#1 v1.5 padding takes 11 bytes of every block.
    const QByteArray cipher =
        transformBlocks(publicKey, data, blockSize - 11, KOOpenSSL::api().EVP_PKEY_encrypt_init,
                        KOOpenSSL::api().EVP_PKEY_encrypt);
    if (cipher.isNull())
        KTLog::warning(kCategory, QStringLiteral("SecKeyEncrypt fail. Error Code: %1").arg(opensslError()));
    return cipher;
}

QByteArray RSAUtil::decryptData(const QByteArray& data, const RSAKeyRef& privateKey) {
    if (!privateKey)
        return {};
    const QByteArray plain =
        transformBlocks(privateKey, data, KOOpenSSL::api().EVP_PKEY_get_size(privateKey.get()),
                        KOOpenSSL::api().EVP_PKEY_decrypt_init, KOOpenSSL::api().EVP_PKEY_decrypt);
    // Decryption failures are not logged, so their errors are dropped here; left in the queue,
    // they would show up as the reason for a later encryption failure.
    KOOpenSSL::api().ERR_clear_error();
    return plain;
}

// Parses the key text on every call. For repeated use, call addPublicKey once and pass the
// reference.
QByteArray RSAUtil::encryptData(const QByteArray& data, const QString& publicKey) {
    if (data.isNull() || publicKey.isNull())
        return {};
    return encryptData(data, addPublicKey(publicKey));
}

QString RSAUtil::encryptString(const QString& text, const QString& publicKey) {
    if (text.isNull())
        return {};
    // An empty text must not turn into null bytes on the way, because encryptData refuses null
    // data.
    const QByteArray cipher = encryptData(text.toUtf8().isNull() ? QByteArray("") : text.toUtf8(), publicKey);
    if (cipher.isNull())
        return {};
    return QString::fromLatin1(cipher.toBase64());
}

QString RSAUtil::encryptString(const QString& text, const RSAKeyRef& publicKey) {
    if (text.isNull() || !publicKey)
        return {};
    const QByteArray cipher = encryptData(text.toUtf8().isNull() ? QByteArray("") : text.toUtf8(), publicKey);
    if (cipher.isNull())
        return {};
    return QString::fromLatin1(cipher.toBase64());
}

RSAKeyRef RSAUtil::getPublicKeyRefWithContentsOfFile(const QString& certificatePath) {
    QFile file(certificatePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray der = file.readAll();
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    // The smart pointers here are released in reverse order, so the verification context goes
    // before the store and the certificate it refers to. Keep the declarations in this order.
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        KOOpenSSL::api().d2i_X509(nullptr, &p, long(der.size())), KOOpenSSL::api().X509_free);
    if (!certificate)
        return {};
    // Only a certificate the system trusts may supply the key the login text is encrypted with.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(KOOpenSSL::api().X509_STORE_new(),
                                                                  KOOpenSSL::api().X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(
        KOOpenSSL::api().X509_STORE_CTX_new(), KOOpenSSL::api().X509_STORE_CTX_free);
    // The last argument passes no intermediate certificates, so the chain has to be completed from
    // the system's store alone.
    if (!store || !context || KOOpenSSL::api().X509_STORE_set_default_paths(store.get()) != 1 ||
        KOOpenSSL::api().X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), nullptr) != 1)
        return {};
    if (KOOpenSSL::api().X509_verify_cert(context.get()) != 1) {
        KTLog::warning(kCategory, QStringLiteral("certificate not trusted: %1")
                                      .arg(QString::fromLatin1(KOOpenSSL::api().X509_verify_cert_error_string(
                                          KOOpenSSL::api().X509_STORE_CTX_get_error(context.get())))));
        return {};
    }
    // X509_get_pubkey returns a reference of its own, so the key outlives the certificate freed on
    // return.
    return wrap(KOOpenSSL::api().X509_get_pubkey(certificate.get()));
}

QString RSAUtil::encryptStringWithContentsOfFile(const QString& text, const QString& certificatePath) {
    if (text.isNull() || certificatePath.isNull())
        return {};
    return encryptString(text, getPublicKeyRefWithContentsOfFile(certificatePath));
}

RSAKeyRef RSAUtil::getPrivateKeyRefWithContentsOfFile(const QString& pkcs12Path, const QString& password) {
    QFile file(pkcs12Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pkcs12(
        KOOpenSSL::api().d2i_PKCS12(nullptr, &p, long(bytes.size())), KOOpenSSL::api().PKCS12_free);
    if (!pkcs12)
        return {};
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const QByteArray passphrase = password.toUtf8();
    const int ok =
        KOOpenSSL::api().PKCS12_parse(pkcs12.get(), passphrase.constData(), &key, &certificate, &chain);
    // PKCS12_parse hands over the certificate and the chain along with the key. Neither is needed,
    // so both are released before the result is checked, on success and failure alike.
    KOOpenSSL::api().X509_free(certificate);
    KOOpenSSL::api().freeCertificates(chain);
    if (ok != 1) {
        KOOpenSSL::api().EVP_PKEY_free(key);
        KOOpenSSL::api().ERR_clear_error();
        return {};
    }
    // A container without a private key can parse successfully and leave key null; wrap then gives
    // an empty reference.
    return wrap(key);
}

QString RSAUtil::decryptString(const QString& base64, const RSAKeyRef& privateKey) {
    if (base64.isNull() || !privateKey)
        return {};
    const QByteArray plain = decryptData(QByteArray::fromBase64(base64.toLatin1()), privateKey);
    if (plain.isNull())
        return {};
    return utf8OrNull(plain);
}

QByteArray RSAUtil::decryptData(const QByteArray& data, const QString& privateKey) {
    if (data.isNull() || privateKey.isNull())
        return {};
    return decryptData(data, addPrivateKey(privateKey));
}

// The key text is not tested here: decryptData returns null for a null or unusable key, and that
// becomes a null string.
QString RSAUtil::decryptString(const QString& base64, const QString& privateKey) {
    if (base64.isNull())
        return {};
    const QByteArray plain = decryptData(QByteArray::fromBase64(base64.toLatin1()), privateKey);
    if (plain.isNull())
        return {};
    return utf8OrNull(plain);
}

QString RSAUtil::decryptStringWithContentsOfFile(const QString& base64, const QString& pkcs12Path,
                                                 const QString& password) {
    if (base64.isNull() || pkcs12Path.isNull())
        return {};
    return decryptString(
        base64, getPrivateKeyRefWithContentsOfFile(pkcs12Path, password.isNull() ? QString("") : password));
}
