/*
 * Fills the table of OpenSSL functions by looking each one up by name. The first call of
 * KOOpenSSL::api() runs loadOpenSSL, which opens both libraries, resolves each listed name into
 * the field of the same name and returns the table; later calls only hand out that table. A
 * function added to the struct needs a line here too, or its field stays null.
 */
#include "session/KOOpenSSL.h"

#include <KTSystemLibrary.h>

namespace {

KOOpenSSL loadOpenSSL() {
    KTSystemLibrary crypto(QStringLiteral("crypto"), 3);
    KTSystemLibrary ssl(QStringLiteral("ssl"), 3);
    KOOpenSSL f;
// Takes the field and the looked-up symbol from one spelling, so the two cannot drift apart.
#define KO_OPENSSL_RESOLVE(library, name) library.resolve(f.name, #name)
    KO_OPENSSL_RESOLVE(crypto, ERR_clear_error);
    KO_OPENSSL_RESOLVE(crypto, ERR_get_error);
    KO_OPENSSL_RESOLVE(crypto, ERR_error_string_n);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_free);
    // OpenSSL 3 exports this name; before it the function was called EVP_PKEY_size.
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_get_size);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_CTX_new);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_CTX_free);
    // A real function since OpenSSL 3; before that it was a macro and had no symbol to look up.
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_CTX_set_rsa_padding);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_encrypt_init);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_encrypt);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_decrypt_init);
    KO_OPENSSL_RESOLVE(crypto, EVP_PKEY_decrypt);
    KO_OPENSSL_RESOLVE(crypto, d2i_PublicKey);
    KO_OPENSSL_RESOLVE(crypto, d2i_PrivateKey);
    KO_OPENSSL_RESOLVE(crypto, d2i_X509);
    KO_OPENSSL_RESOLVE(crypto, d2i_PKCS12);
    KO_OPENSSL_RESOLVE(crypto, PKCS12_parse);
    KO_OPENSSL_RESOLVE(crypto, PKCS12_free);
    KO_OPENSSL_RESOLVE(crypto, X509_free);
    KO_OPENSSL_RESOLVE(crypto, X509_get_pubkey);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_new);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_free);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_set_default_paths);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_new);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_free);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_init);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_get_error);
    KO_OPENSSL_RESOLVE(crypto, X509_verify_cert);
    KO_OPENSSL_RESOLVE(crypto, X509_verify_cert_error_string);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_get0_cert);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_get0_untrusted);
    KO_OPENSSL_RESOLVE(crypto, X509_STORE_CTX_set_error);
    KO_OPENSSL_RESOLVE(crypto, X509_VERIFY_PARAM_set1_host);
    KO_OPENSSL_RESOLVE(crypto, X509_VERIFY_PARAM_set1_ip_asc);
    KO_OPENSSL_RESOLVE(crypto, X509_VERIFY_PARAM_set_purpose);
    KO_OPENSSL_RESOLVE(crypto, i2d_X509);
    // The typed calls such as sk_X509_num are inline wrappers in the headers. The library exports
    // only these untyped ones, so they are what can be resolved.
    KO_OPENSSL_RESOLVE(crypto, OPENSSL_sk_num);
    KO_OPENSSL_RESOLVE(crypto, OPENSSL_sk_value);
    KO_OPENSSL_RESOLVE(crypto, OPENSSL_sk_pop);
    KO_OPENSSL_RESOLVE(crypto, OPENSSL_sk_free);
    KO_OPENSSL_RESOLVE(crypto, OPENSSL_sk_pop_free);
    // From here on the names belong to libssl; looking them up in libcrypto would not find them.
    KO_OPENSSL_RESOLVE(ssl, TLS_client_method);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_new);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_free);
    // Several settings, such as SSL_CTX_set_min_proto_version, are macros over this call and
    // cannot be looked up themselves.
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_ctrl);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_set_verify);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_set_default_verify_paths);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_set_cert_verify_callback);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_get0_param);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_use_certificate);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_use_PrivateKey);
    KO_OPENSSL_RESOLVE(ssl, SSL_CTX_load_verify_locations);
    KO_OPENSSL_RESOLVE(ssl, SSL_new);
    KO_OPENSSL_RESOLVE(ssl, SSL_free);
    // Serves the macros for a single connection, such as SSL_set_tlsext_host_name, in the same
    // way.
    KO_OPENSSL_RESOLVE(ssl, SSL_ctrl);
    KO_OPENSSL_RESOLVE(ssl, SSL_get0_param);
    KO_OPENSSL_RESOLVE(ssl, SSL_set_fd);
    KO_OPENSSL_RESOLVE(ssl, SSL_connect);
    KO_OPENSSL_RESOLVE(ssl, SSL_read);
    KO_OPENSSL_RESOLVE(ssl, SSL_write);
    KO_OPENSSL_RESOLVE(ssl, SSL_pending);
    KO_OPENSSL_RESOLVE(ssl, SSL_get_error);
    KO_OPENSSL_RESOLVE(ssl, SSL_get_verify_result);
    KO_OPENSSL_RESOLVE(ssl, SSL_shutdown);
#undef KO_OPENSSL_RESOLVE
    // Only the pointers are copied out; they stay usable only as long as the libraries remain
    // loaded after the two local objects are gone.
    return f;
}

} // namespace

const KOOpenSSL& KOOpenSSL::api() {
    // The language runs this initialisation once even when several threads arrive together. The
    // result is const, so a failed lookup is not tried again.
    static const KOOpenSSL functions = loadOpenSSL();
    return functions;
}
