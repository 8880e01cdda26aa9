/*
 * Keeps the server's TLS key and certificate and the RSA account key as PEM files in a data
 * folder, and does the password encryption, hashing, Base64 and random text around them. The two
 * ensure functions reuse what is on disk when it reads and checks well, and otherwise make it
 * anew. ensureAccountKey has to succeed before accountPublicKeyBase64 and decryptWithAccountKey
 * can give a result, since both read its file again on each call. Keys, certificates and contexts
 * sit in unique_ptr, so the early returns free them.
 */
#include "TBCloudCrypto.h"

#include "TBPrivateFile.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// The key files are read only where they stand: a link at their names is no key of the cloud's, and
// the files are then made anew in its place.
Pkey readPrivateKey(const std::string& path) {
    FILE* f = TBPrivateFile::openForReading(path);
    if (!f)
        return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return Pkey(key);
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// What OpenSSL wrote into a memory buffer.
std::string bioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// The key becomes PEM in memory first, so the file gets its whole text in one write together with
// its mode. The null cipher leaves the PEM unencrypted, so access is limited by the file mode
// alone.
bool writePrivateKey(EVP_PKEY* key, const std::string& path) {
    std::unique_ptr<BIO, BioFree> pem(BIO_new(BIO_s_mem()));
    // Private from the start: the key never exists on disk with wider rights.
    return pem && PEM_write_bio_PrivateKey(pem.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
           TBPrivateFile::write(path, bioBytes(pem.get()), 0600);
}

std::unique_ptr<X509, X509Free> readCertificate(const std::string& path) {
    FILE* f = TBPrivateFile::openForReading(path);
    if (!f)
        return nullptr;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return std::unique_ptr<X509, X509Free>(cert);
}

// The file's bytes, empty when it cannot be read.
std::string readFile(const std::string& path) {
    FILE* f = TBPrivateFile::openForReading(path);
    if (!f)
        return {};
    std::string bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// A certificate file the app can trust as this server alone: exactly one certificate and nothing
// else (the app trusts every certificate the file holds, so one added after the leaf would be
// trusted too), a leaf (a trusted authority would vouch for every host it signs for), for both of
// the server's names, of the key beside it, and valid now. Data folders made by older testbeds
// hold an authority; those are made anew, as is a file anyone changed.
bool isServerLeafCertificate(const std::string& certPath, const std::string& keyPath) {
    // PEM_read_X509 stops after the first certificate it finds, so extra blocks can only be seen
    // in the raw text. The search for a second BEGIN turns down a file with a chain or a key
    // added, and 27 is the length of the certificate's BEGIN line.
    const std::string pem = readFile(certPath);
    const std::string begin = "-----BEGIN ";
    const size_t first = pem.find(begin);
    if (first == std::string::npos || pem.find(begin, first + 1) != std::string::npos ||
        pem.compare(first, 27, "-----BEGIN CERTIFICATE-----") != 0)
        return false;
    const auto cert = readCertificate(certPath);
    const Pkey key = readPrivateKey(keyPath);
    if (!cert || !key)
        return false;
    // X509_check_ca gives 0 for a certificate that cannot act as an authority. The flag makes the
    // host check ignore the common name, so localhost has to stand among the alternative names.
    // X509_cmp_current_time gives 0 on an error, and the strict signs turn that into a refusal.
    return X509_check_ca(cert.get()) == 0 &&
           X509_check_host(cert.get(), "localhost", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr) == 1 &&
           X509_check_ip_asc(cert.get(), "127.0.0.1", 0) == 1 &&
           X509_check_private_key(cert.get(), key.get()) == 1 &&
           X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(cert.get())) > 0;
}

} // namespace

namespace TBCloudCrypto {

bool ensureServerCertificate(const std::string& dir, std::string* error) {
    const std::string keyPath = dir + "/key.pem";
    const std::string certPath = dir + "/cert.pem";
    if (isServerLeafCertificate(certPath, keyPath))
        return true;
    Pkey key(EVP_RSA_gen(2048));
    std::unique_ptr<X509, X509Free> cert(X509_new());
    if (!key || !cert) {
        *error = "cannot make the server key";
        return false;
    }
    // Version numbers start at 0, so 2 means X.509 v3, the version that has extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::time(nullptr)));
    // One hour in the past, so the strict not-before check in isServerLeafCertificate passes at
    // once, as it does for a client whose clock runs a little behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Korvel testbed"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const char* exts[][2] = {{"subjectAltName", "DNS:localhost,IP:127.0.0.1"},
                             // The server's own certificate, trusted as itself: it may sign nothing
                             // else, so trusting it makes it no authority for other hosts.
                             {"basicConstraints", "critical,CA:FALSE"},
                             {"keyUsage", "critical,digitalSignature,keyEncipherment"},
                             {"extendedKeyUsage", "serverAuth"}};
    for (auto& e : exts) {
        X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, e[0], e[1]);
        if (!ext) {
            *error = std::string("cannot add certificate extension ") + e[0];
            return false;
        }
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after the names, dates, key and extensions are set because the signature
    // covers them; a later change would make it invalid.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        *error = "cannot sign the certificate";
        return false;
    }
    fs::create_directories(dir);
    // The key goes first. If the certificate then fails to be written, an old cert.pem does not
    // match the new key, and the next call makes both anew.
    if (!writePrivateKey(key.get(), keyPath)) {
        *error = "cannot write " + keyPath;
        return false;
    }
    std::unique_ptr<BIO, BioFree> pem(BIO_new(BIO_s_mem()));
    if (!pem || PEM_write_bio_X509(pem.get(), cert.get()) != 1 ||
        !TBPrivateFile::write(certPath, bioBytes(pem.get()), 0644)) {
        *error = "cannot write " + certPath;
        return false;
    }
    // The same certificate in DER, for clients that pin the raw bytes.
    unsigned char* der = nullptr;
    const int derLength = i2d_X509(cert.get(), &der);
    if (derLength > 0)
        TBPrivateFile::write(dir + "/cert.der", std::string(reinterpret_cast<char*>(der), size_t(derLength)),
                             0644);
    OPENSSL_free(der);
    return true;
}

bool ensureAccountKey(const std::string& dir, std::string* error) {
    const std::string path = dir + "/account-key.pem";
    // A key that reads is kept, since a new one would leave apps that hold the old public half
    // sending passwords this cloud cannot decrypt. A missing or unreadable file is replaced.
    if (readPrivateKey(path))
        return true;
    Pkey key(EVP_RSA_gen(2048));
    fs::create_directories(dir);
    if (!key || !writePrivateKey(key.get(), path)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string accountPublicKeyBase64(const std::string& dir) {
    Pkey key = readPrivateKey(dir + "/account-key.pem");
    if (!key)
        return {};
    unsigned char* der = nullptr;
    const int len = i2d_PUBKEY(key.get(), &der);
    if (len <= 0)
        return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(len));
    OPENSSL_free(der);
    return base64Encode(bytes);
}

std::optional<std::string> decryptWithAccountKey(const std::string& dir, const std::string& base64Cipher) {
    Pkey key = readPrivateKey(dir + "/account-key.pem");
    const std::string cipher = base64Decode(base64Cipher);
    if (!key || cipher.empty())
        return std::nullopt;
    PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return std::nullopt;
    // The first call, with no output buffer, only gives the largest size, 256 bytes for a 2048-bit
    // key; the second gives the real length, and resize cuts the text to it.
    size_t outLen = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, in, cipher.size()) <= 0)
        return std::nullopt;
    std::string out(outLen, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen, in,
                         cipher.size()) <= 0)
        return std::nullopt;
    out.resize(outLen);
    return out;
}

// PKCS#1 v1.5 padding takes at least 11 bytes, so a 2048-bit key carries at most 245 bytes of
// plain text; anything longer gives nothing.
std::optional<std::string> encryptWithPublicKey(const std::string& publicKeyBase64,
                                                const std::string& plain) {
    const std::string der = base64Decode(publicKeyBase64);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    Pkey key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
    if (!key)
        return std::nullopt;
    PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return std::nullopt;
    size_t outLen = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, in, plain.size()) <= 0)
        return std::nullopt;
    std::string out(outLen, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen, in,
                         plain.size()) <= 0)
        return std::nullopt;
    out.resize(outLen);
    return base64Encode(out);
}

std::string base64Encode(const std::string& bytes) {
    // Three bytes become four characters, with a started group rounded up, and EVP_EncodeBlock
    // adds a closing zero byte: 4 bytes need 8 + 1. The returned count leaves that zero out, so
    // resize drops it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned int buffer = 0;
    int bits = 0;
    for (char c : text) {
        const auto pos = alphabet.find(c);
        if (pos == std::string::npos)
            continue; // padding and stray characters carry no bits
        // For "TWFu", after T (19) and W (22) the buffer is 1238 with 12 bits; shifting by 4 gives
        // 77, "M", and 4 bits wait for the next character. Bits already given out stay in the
        // buffer, and the 0xFF mask hides them.
        buffer = (buffer << 6) | static_cast<unsigned int>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

static std::string sha256Hex(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[md[i] >> 4]);
        out.push_back(hex[md[i] & 15]);
    }
    return out;
}

// 16 random bytes give a 32-character salt, so the result has 32 + 1 + 64 = 97 characters. The
// salt is hashed as hex text, not as raw bytes, and verifyPassword has to do the same.
std::string hashPassword(const std::string& password) {
    const std::string salt = randomHex(16);
    return salt + "$" + sha256Hex(salt + password);
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    const auto dollar = stored.find('$');
    if (dollar == std::string::npos)
        return false;
    const std::string salt = stored.substr(0, dollar);
    const std::string expected = stored.substr(dollar + 1);
    const std::string actual = sha256Hex(salt + password);
    // CRYPTO_memcmp takes the same time wherever the bytes differ. The shorter length bounds the
    // read, and the size check is needed beside it: a stored "salt$" with no hash would compare
    // zero bytes and pass.
    return CRYPTO_memcmp(expected.data(), actual.data(), std::min(expected.size(), actual.size())) == 0 &&
           expected.size() == actual.size();
}

std::string randomHex(int bytes) {
    std::string raw(static_cast<size_t>(bytes), '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string randomDigits(int digits) {
    std::string out;
    unsigned char b = 0;
    while (static_cast<int>(out.size()) < digits) {
        RAND_bytes(&b, 1);
        // 250 is 25 times 10, so each digit has 25 byte values: 237 gives 7. Values 250 to 255
        // would favour the digits 0 to 5, so they are thrown away and a new byte is drawn.
        if (b < 250) // keeps the digits uniform
            out.push_back(static_cast<char>('0' + b % 10));
    }
    return out;
}

} // namespace TBCloudCrypto
