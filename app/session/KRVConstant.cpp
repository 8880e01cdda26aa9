/*
 * Gives the fixed user-defaults key names and passes the RSA key through from the server
 * environment on each call, keeping no copy.
 */
#include "session/KRVConstant.h"

#include "session/KOServerEnvironment.h"

QString KRVConstant::USERDEFAUITS_DEVICE_DATA() {
    return QStringLiteral("userDefaults_device_data");
}

QString KRVConstant::USERDEFAUITS_MQCONFIG_DATA() {
    return QStringLiteral("userDefaults_mqConfig_data");
}

QString KRVConstant::USERDEFAUITS_CACHE_MEMBER() {
    return QStringLiteral("userDefaults_cache_member");
}

QString KRVConstant::RSA_PUBLIC_KEY() {
    return KOServerEnvironment::rsaPublicKey();
}
