#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// Checks and formatting of the login pages, the password encryption applied before a password
// leaves the phone, and the app-version check with its update prompts.
class KOLoginUtil {
public:
    static const QString CheckVersionFinishNotification; // "kCheckVersionFinishNotification"

    // Whole seconds since 1970.
    static QString getNSDateToSecond();
    // end - start, both read as 64-bit integers.
    static QString getSecondWithStartTime(const QString& start, const QString& end);
    // True for no text; with trim, also for text of white space and line breaks only.
    static bool empytOrNullRemind(const QString& text, bool trim);
    // 11 digits, the first of them 1.
    static bool validateTelNumber(const QString& text);
    // "138****5678" for an 11-character text; the empty text otherwise.
    static QString transPhoneNumWithString(const QString& text);
    // RSA of "password,<milliseconds>" under the environment's login key, Base64; the empty text
    // for no password, a null text when the key is unusable.
    static QString encryptPassword(const QString& password);

    // Asks the server whether this version should be updated and shows the matching prompt. The
    // completion is accepted and never called.
    static void checkVersion(const std::function<void(const QVariant&)>& completion = {});
    // Mode 0: update required (one dialog, no way on). Mode 1: update offered (two dialogs).
    static void showAlerView(qint64 mode, const QString& title, const QString& content, const QString& url);
    // Opens the update address; only https addresses are opened.
    static bool openAppStore(const QString& url);
};
