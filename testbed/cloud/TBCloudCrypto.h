#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Key material of the local cloud: the TLS certificate it serves and the account key pair whose
// public half the app uses to encrypt passwords. Both are made once and kept in the data folder,
// so an app configured against this cloud keeps working across restarts.
namespace TBCloudCrypto {

// Makes key.pem and cert.pem (self-signed, for localhost and 127.0.0.1) in dir unless both exist
// and cert.pem holds exactly one certificate, such a leaf of that key, valid now: an authority,
// one without those names or not valid yet, or a file holding anything more, is replaced.
bool ensureServerCertificate(const std::string& dir, std::string* error);

// Makes account-key.pem (RSA 2048, private, mode 0600) in dir unless it exists.
bool ensureAccountKey(const std::string& dir, std::string* error);

// Base64 of the DER SubjectPublicKeyInfo of the account key: one line, as the app holds it.
std::string accountPublicKeyBase64(const std::string& dir);

// RSA PKCS#1 v1.5 decryption of Base64 cipher text with the account key; nothing on any failure.
std::optional<std::string> decryptWithAccountKey(const std::string& dir, const std::string& base64Cipher);

// RSA PKCS#1 v1.5 encryption with a Base64 SubjectPublicKeyInfo (what the app does; for tests).
std::optional<std::string> encryptWithPublicKey(const std::string& publicKeyBase64, const std::string& plain);

std::string base64Encode(const std::string& bytes);
std::string base64Decode(const std::string& text);

// Salted SHA-256 in hex, "salt$hash": passwords are never stored as sent.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& password, const std::string& stored);

// Hex text of n random bytes from the system's generator.
std::string randomHex(int bytes);
// A decimal text of the given number of digits.
std::string randomDigits(int digits);

} // namespace TBCloudCrypto
