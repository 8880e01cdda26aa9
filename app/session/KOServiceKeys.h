#pragma once

#include <QString>

// The identifiers the app registers with its outside services. Each is a setting: the user
// defaults key below overrides it (a deployment or a developer points the app at its own
// accounts), and the shipped value is the default.
class KOServiceKeys {
public:
    static const QString PushAppKeyKey;    // "KOPushAppKey"
    static const QString WeChatAppIdKey;   // "KOWeChatAppId"
    static const QString QQAppIdKey;       // "KOQQAppId"
    static const QString CrashAppIdKey;    // "KOCrashReporterAppId"
    static const QString UniversalLinkKey; // "KOUniversalLink"

    static QString pushAppKey();
    static QString pushChannel(); // "App Store"
    static QString weChatAppId();
    static QString qqAppId();
    static QString crashReporterAppId();
    static QString universalLink();

private:
    static QString setting(const QString& key, const QString& fallback);
};
