#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Visible texts are looked up with their Chinese source text as the key, in the table of the
// current language ("zh_CN", "zh_TW", "en_US", "es_US"). The tables are Qt Linguist files
// (resources/translations/korvel_<code>.ts, context "Korvel") compiled into the program.
// A text missing from the table shows the key itself.
class KTLocalization {
public:
    // The language in use: the user-defaults value "KOLanguage", else the information file's
    // "KOLanguage", else "zh_CN".
    static QString currentLanguage();
    // Stores the choice under "KOLanguage" and switches the table.
    static void setLanguage(const QString& code);
    static QStringList supportedLanguages();

    static QString text(const QString& key);

    // Replaces the table of a language with an in-memory one (tests, tools).
    static void setTableOverride(const QString& code, const QHash<QString, QString>& table);
    static void clearOverrides();
    // Drops the loaded table so the next look-up loads it again.
    static void reload();
};

// The look-up every page uses: KOLocalized("确定").
inline QString KOLocalized(const QString& key) {
    return KTLocalization::text(key);
}

// printf-style texts from the tables ("%@", "%d", "%ld", "%02d", "%.0f", "%s", "%%"), filled
// from a list of values. A missing argument fills in empty text, a value of the wrong kind is
// converted, an unknown directive is copied as written: a bad format never crashes.
class KTFormat {
public:
    static QString string(const QString& format, const QVariantList& args);
};
