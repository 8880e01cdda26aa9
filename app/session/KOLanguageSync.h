#pragma once

#include "session/KOLanguageViewModel.h"

#include <KTDisposable.h>

#include <QObject>
#include <QString>

// Tells the server the language the app now shows: when it changes, and at a sign-in (an
// account's first included) to an account the server holds in another language, since the server
// writes the account's reminders in the language it holds. Until the server has answered the code
// stays stored under PendingLanguageKey: while no answer comes it is sent again when the network
// comes back, at the next start and at the next sign-in. A code the server refuses is dropped,
// since sending it again would be refused again; an answer that ends the session is no such
// refusal. The latest choice wins.
class KOLanguageSync : public QObject {
    Q_OBJECT
public:
    // Not tied to any page (a language change rebuilds the pages that asked for it): it lives as
    // long as the application object.
    static KOLanguageSync& shared();
    ~KOLanguageSync() override;

    // Called at start, once the HTTP module is set up: sends a stored code now when signed in,
    // and again at every sign-in from then on.
    void start();
    void syncLanguage(const QString& code);
    // Sends the stored code, if any, when signed in.
    void syncPendingLanguage();
    // The signed-in account's record was read with the language the server holds for it: at the
    // first read after a sign-in, unless a code went since, a language other than the one shown is
    // sent.
    void accountLanguageRead(const QString& held);
    // Whether a code is on its way to the server now.
    bool isSyncingLanguage();

    static QString pendingLanguage();
    static const QString PendingLanguageKey; // "KOLanguagePendingSync"

private:
    explicit KOLanguageSync(QObject* parent);
    void languageFailed(const KTError& error);

    KOLanguageViewModel m_model;
    KTDisposeBag m_bag;
    // The code of the send under way.
    QString m_sending;
    // Waits for the network after a send that got no answer; one wait at a time.
    QMetaObject::Connection m_waitingForNetwork;
    QMetaObject::Connection m_signInWatch;
    bool m_signedIn = false;
    // Whether a code went to the server, and whether the account's record was read, since the
    // last sign-in.
    bool m_sentSinceSignIn = false;
    bool m_accountReadSinceSignIn = false;
};
