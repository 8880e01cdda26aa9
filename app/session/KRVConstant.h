#pragma once

#include <QString>

// Keys and the login key the REST layer shares with the device link.
class KRVConstant {
public:
    // User-defaults key of the cached bound-device list: "userDefaults_device_data".
    static QString USERDEFAUITS_DEVICE_DATA();
    // User-defaults key of the cached broker configuration: "userDefaults_mqConfig_data".
    static QString USERDEFAUITS_MQCONFIG_DATA();
    // User-defaults key naming the account the two caches above belong to.
    static QString USERDEFAUITS_CACHE_MEMBER();
    // The REST service's RSA public key for the login text: Base64 of a DER SubjectPublicKeyInfo.
    // It is a setting of the server environment in use (its "rsaPublicKey"), falling back to the
    // production environment's key.
    static QString RSA_PUBLIC_KEY();
};
