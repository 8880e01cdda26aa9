#pragma once

#include <QString>

// Console logging. Every line is masked here, once, on its way out: callers hand over their text
// as it is, and tokens, passwords, codes and mobile numbers never reach the console, whichever
// caller wrote them. Lines Qt and the libraries write through Qt's message handler are masked
// too once the program installs the logger's handler.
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

    // Puts the logger in front of Qt's message handler, so that whatever reaches the console
    // through it (Qt's own warnings, a library's lines) is masked before the handler that was
    // there before gets it. Later calls do nothing until it is removed again.
    static void installMessageHandler();
    // Gives Qt back the handler that was there before, when the logger's is still the current one.
    static void removeMessageHandler();
    // A line on its way to the console or a log kept in memory, masked: what every message
    // handler of the program passes on. A line the logger itself is writing is masked already and
    // passes unchanged.
    static QString masked(const QString& line);
};

// Masks secrets in text bound for the console.
class KTRedact {
public:
    // Masks the values of sensitive keys in every form a line carries them: JSON ("token":"..."),
    // JSON inside a JSON string (\"token\":\"...\"), quoted maps ('token': '...'), Qt's dumps of
    // maps (("token", QVariant(QString, "..."))), a value after its label as qDebug() writes it
    // (token: "...", token "...", token: QJsonValue(string, "...")), form or query pairs
    // (token=..., token = ..., token%3D... encoded; a cookie's "; " ends one), XML elements
    // (<token>...</token>) and header lines (token: ..., the secret after an authorisation scheme
    // such as "Bearer"); a person's name whole, all its words. A value that holds more than one
    // is masked whole, whatever it holds, up to its closing bracket or the line's end: a list or
    // an object (["...", "..."], {...}, nested), Qt's dumps of its containers (QList(...),
    // QMap(...), QJsonArray([...]), inside QVariant(QStringList, ...) too). Each of these is found also under
    // the escapes a line carries, up to three layers deep: a query's percent escapes
    // (%22token%22%3A%22...%22) and HTML's character references (&quot;token&quot;:...), the
    // escapes around the mask kept as written. Mobile numbers are masked wherever they appear: 11
    // digits starting with 1, written whole or in groups of 3, 4 and 4 or 4, 4 and 3
    // (138-0013-8000, 138 - 0013 - 8000, 138   0013   8000, 138. 0013. 8000, 138·0013·8000,
    // 138,0013,8000, 138/0013/8000, 138--0013--8000, 138%200013%208000, (138) 0013-8000, spaces of
    // any width and number between, zero-width ones too, and a line break between or inside its
    // groups, as a console that wraps cuts it), with the country code (+86, 0086, 86)
    // or the trunk prefix 0 in front or without, in any script's digits (full-width,
    // Arabic-Indic), also right after a percent escape in an address; never the digits of a UUID,
    // of a word ("a13800138000b") or of a decimal fraction ("0.13800138000"). Text masked once
    // comes back the same when masked again.
    static QString text(const QString& text);

    // A secret value reduced to its length ("***(32)"): nothing of the value itself shows.
    static QString secret(const QString& value);

    // Keys are matched case-insensitively. The default set covers tokens, passwords,
    // verification codes, authorisation headers and passphrases.
    static void addSensitiveKey(const QString& key);
    static bool isSensitiveKey(const QString& key);
};
