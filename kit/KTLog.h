#pragma once

#include <QString>

// Console logging. Every line goes through here so that secrets are redacted in one place:
// callers pass text that may hold tokens or passwords through KTRedact first, or use the
// *Redacted helpers that do it for them.
class KTLog {
public:
    enum Level : int { LevelDebug = 0, LevelInfo = 1, LevelWarning = 2, LevelError = 3 };

    static void debug(const QString& category, const QString& message);
    static void info(const QString& category, const QString& message);
    static void warning(const QString& category, const QString& message);
    static void error(const QString& category, const QString& message);
    static void log(Level level, const QString& category, const QString& message);

    // Lines below this level are dropped (default: debug in debug builds, info otherwise).
    static void setMinimumLevel(Level level);
    static Level minimumLevel();

    // True in debug builds (NDEBUG not defined).
    static bool isDebugBuild();
};

// Masks secrets in text bound for the console.
class KTRedact {
public:
    // Masks the values of sensitive keys wherever they appear as JSON ("token":"..."),
    // form or query pairs (token=...), or header lines (token: ...), and mobile numbers
    // (11 digits starting with 1) wherever they appear.
    static QString text(const QString& text);

    // A secret value reduced to a hint: the first two characters and the length ("ab…(32)").
    static QString secret(const QString& value);

    // Keys are matched case-insensitively. The default set covers tokens, passwords,
    // verification codes, authorisation headers and passphrases.
    static void addSensitiveKey(const QString& key);
    static bool isSensitiveKey(const QString& key);
};
