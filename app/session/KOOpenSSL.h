/*
 * Describes a table of OpenSSL function pointers. Each field takes its type from the library's own
 * declaration through decltype, so calls are checked by the compiler like direct ones, yet the
 * declaration alone makes no link to the symbol. Callers take the shared table from api() and call
 * through its fields; a table made in any other way holds only null pointers.
 */
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

// The OpenSSL functions the app calls itself (RSA sign-in, the link's client certificate and TLS
// context, the camera player's tunnel), looked up in libcrypto and libssl when first needed: the two
// libraries are large and loading them held up every start, though the first screen never uses them (Qt's own
// TLS loads them too, after the first frame). Calls go through api().
struct KOOpenSSL {
    // libcrypto
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
    // Takes the oldest error off the calling thread's queue, so a loop until 0 empties it. Clear
    // the queue before an operation, or an older error may be taken for its own.
    decltype(&::ERR_get_error) ERR_get_error = nullptr;
    decltype(&::ERR_error_string_n) ERR_error_string_n = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    // Gives the largest output of one operation with the key, which is the buffer size to reserve.
    decltype(&::EVP_PKEY_get_size) EVP_PKEY_get_size = nullptr;
    decltype(&::EVP_PKEY_CTX_new) EVP_PKEY_CTX_new = nullptr;
    decltype(&::EVP_PKEY_CTX_free) EVP_PKEY_CTX_free = nullptr;
    // Works only after encrypt_init or decrypt_init has set the operation on the context.
    decltype(&::EVP_PKEY_CTX_set_rsa_padding) EVP_PKEY_CTX_set_rsa_padding = nullptr;
    decltype(&::EVP_PKEY_encrypt_init) EVP_PKEY_encrypt_init = nullptr;
    decltype(&::EVP_PKEY_encrypt) EVP_PKEY_encrypt = nullptr;
    decltype(&::EVP_PKEY_decrypt_init) EVP_PKEY_decrypt_init = nullptr;
    decltype(&::EVP_PKEY_decrypt) EVP_PKEY_decrypt = nullptr;
    // The d2i functions for keys and certificates move the pointer they are given past the bytes
    // read, so pass a copy and keep the original for freeing the buffer.
    decltype(&::d2i_PublicKey) d2i_PublicKey = nullptr;
    decltype(&::d2i_PrivateKey) d2i_PrivateKey = nullptr;
    decltype(&::d2i_X509) d2i_X509 = nullptr;
    decltype(&::d2i_PKCS12) d2i_PKCS12 = nullptr;
    // The key, certificate and extra certificates it hands out belong to the caller;
    // freeCertificates can release the last.
    decltype(&::PKCS12_parse) PKCS12_parse = nullptr;
    decltype(&::PKCS12_free) PKCS12_free = nullptr;
    decltype(&::X509_free) X509_free = nullptr;
    // Returns a reference of its own, to be released with EVP_PKEY_free.
    decltype(&::X509_get_pubkey) X509_get_pubkey = nullptr;
    decltype(&::X509_STORE_new) X509_STORE_new = nullptr;
    decltype(&::X509_STORE_free) X509_STORE_free = nullptr;
    decltype(&::X509_STORE_set_default_paths) X509_STORE_set_default_paths = nullptr;
    decltype(&::X509_STORE_CTX_new) X509_STORE_CTX_new = nullptr;
    decltype(&::X509_STORE_CTX_free) X509_STORE_CTX_free = nullptr;
    decltype(&::X509_STORE_CTX_init) X509_STORE_CTX_init = nullptr;
    decltype(&::X509_STORE_CTX_get_error) X509_STORE_CTX_get_error = nullptr;
    // Only 1 means verified; a negative result is a failure too, so do not test for non-zero.
    decltype(&::X509_verify_cert) X509_verify_cert = nullptr;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string = nullptr;
    // As "get0" says, the certificate is borrowed from the context and must not be freed.
    decltype(&::X509_STORE_CTX_get0_cert) X509_STORE_CTX_get0_cert = nullptr;
    decltype(&::X509_STORE_CTX_get0_untrusted) X509_STORE_CTX_get0_untrusted = nullptr;
    decltype(&::X509_STORE_CTX_set_error) X509_STORE_CTX_set_error = nullptr;
    decltype(&::X509_VERIFY_PARAM_set1_host) X509_VERIFY_PARAM_set1_host = nullptr;
    // Numeric addresses need this call, since set1_host compares names.
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc = nullptr;
    decltype(&::X509_VERIFY_PARAM_set_purpose) X509_VERIFY_PARAM_set_purpose = nullptr;
    decltype(&::i2d_X509) i2d_X509 = nullptr;
    decltype(&::OPENSSL_sk_num) OPENSSL_sk_num = nullptr;
    decltype(&::OPENSSL_sk_value) OPENSSL_sk_value = nullptr;
    // The removed element passes to the caller, who must free it.
    decltype(&::OPENSSL_sk_pop) OPENSSL_sk_pop = nullptr;
    // Frees the stack alone and leaves its elements, unlike OPENSSL_sk_pop_free.
    decltype(&::OPENSSL_sk_free) OPENSSL_sk_free = nullptr;
    decltype(&::OPENSSL_sk_pop_free) OPENSSL_sk_pop_free = nullptr;
    // libssl
    decltype(&::TLS_client_method) TLS_client_method = nullptr;
    decltype(&::SSL_CTX_new) SSL_CTX_new = nullptr;
    decltype(&::SSL_CTX_free) SSL_CTX_free = nullptr;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl = nullptr;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths = nullptr;
    // The callback replaces the built-in chain check altogether, so it has to verify the chain
    // itself.
    decltype(&::SSL_CTX_set_cert_verify_callback) SSL_CTX_set_cert_verify_callback = nullptr;
    decltype(&::SSL_CTX_get0_param) SSL_CTX_get0_param = nullptr;
    decltype(&::SSL_CTX_use_certificate) SSL_CTX_use_certificate = nullptr;
    decltype(&::SSL_CTX_use_PrivateKey) SSL_CTX_use_PrivateKey = nullptr;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations = nullptr;
    decltype(&::SSL_new) SSL_new = nullptr;
    decltype(&::SSL_free) SSL_free = nullptr;
    decltype(&::SSL_ctrl) SSL_ctrl = nullptr;
    decltype(&::SSL_get0_param) SSL_get0_param = nullptr;
    // The descriptor still belongs to the caller: SSL_free does not close it.
    decltype(&::SSL_set_fd) SSL_set_fd = nullptr;
    decltype(&::SSL_connect) SSL_connect = nullptr;
    decltype(&::SSL_read) SSL_read = nullptr;
    decltype(&::SSL_write) SSL_write = nullptr;
    // Counts bytes already decrypted; waiting on the socket does not show them, so ask here first.
    decltype(&::SSL_pending) SSL_pending = nullptr;
    // Reads the thread's error queue as well, so call it on the same thread straight after the
    // failed operation.
    decltype(&::SSL_get_error) SSL_get_error = nullptr;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result = nullptr;
    // A result of 0 means that the closing message was sent but the peer's has not arrived yet.
    decltype(&::SSL_shutdown) SSL_shutdown = nullptr;

    // The functions, loaded on the first call.
    static const KOOpenSSL& api();
    // Frees a stack of certificates with everything in it.
    void freeCertificates(STACK_OF(X509) * certificates) const {
        // Inside the struct both names mean the fields, so the call goes through the loaded table.
        // The casts are needed because the exported function knows only untyped stacks; a null
        // stack is accepted and does nothing.
        OPENSSL_sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(certificates),
                            reinterpret_cast<OPENSSL_sk_freefunc>(X509_free));
    }
};
