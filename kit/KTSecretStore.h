#pragma once

#include <QByteArray>
#include <QString>

// Secrets (session token, device identifier): the system keyring through QtKeychain where one
// answers, else a file in the app's data folder readable by the user only. Items are named by
// service and account, as keychain items are.
class KTSecretStore {
public:
    enum Backend : int { BackendAuto = 0, BackendKeyring = 1, BackendFile = 2 };

    static bool set(const QString& service, const QString& account, const QByteArray& secret);
    static QByteArray get(const QString& service, const QString& account, bool* found = nullptr);
    static bool remove(const QString& service, const QString& account);

    // Auto tries the keyring once and falls back to the file; the choice is kept in the user
    // defaults under BackendDefaultsKey, and later runs use it without asking the keyring again.
    static const QString BackendDefaultsKey;
    static void setBackend(Backend backend);
    static Backend activeBackend();
    static QString filePath();
};
