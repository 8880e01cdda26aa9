/*
 * Returns the identifiers used with outside services; all but the push channel are looked up in
 * the user defaults at each call, so a changed setting counts from the next call on.
 */
#include "session/KOServiceKeys.h"

#include <KTUserDefaults.h>

const QString KOServiceKeys::PushAppKeyKey = QStringLiteral("KOPushAppKey");
const QString KOServiceKeys::WeChatAppIdKey = QStringLiteral("KOWeChatAppId");
const QString KOServiceKeys::QQAppIdKey = QStringLiteral("KOQQAppId");
const QString KOServiceKeys::CrashAppIdKey = QStringLiteral("KOCrashReporterAppId");
const QString KOServiceKeys::UniversalLinkKey = QStringLiteral("KOUniversalLink");

// An override stored as empty text counts as none, so a setting can replace an identifier but
// cannot blank it out.
QString KOServiceKeys::setting(const QString& key, const QString& fallback) {
    const QString value = KTUserDefaults::standard().string(key);
    return value.isEmpty() ? fallback : value;
}

QString KOServiceKeys::pushAppKey() {
    return setting(PushAppKeyKey, QStringLiteral("5e632c0c4e2f8ab78352fb66"));
}

// Fixed, unlike the others: no defaults key overrides it.
QString KOServiceKeys::pushChannel() {
    return QStringLiteral("App Store");
}

QString KOServiceKeys::weChatAppId() {
    return setting(WeChatAppIdKey, QStringLiteral("wx3c7f21b08e64d5a9"));
}

QString KOServiceKeys::qqAppId() {
    return setting(QQAppIdKey, QStringLiteral("738204519"));
}

QString KOServiceKeys::crashReporterAppId() {
    return setting(CrashAppIdKey, QStringLiteral("4f1e82c06b"));
}

QString KOServiceKeys::universalLink() {
    return setting(UniversalLinkKey, QStringLiteral("https://www.korvel.com/app/"));
}
