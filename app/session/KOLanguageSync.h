#pragma once

#include "session/KOLanguageViewModel.h"

#include <KTDisposable.h>

#include <QObject>
#include <QString>

// Tells the server the language the app now shows: when it changes, and at every sign-in (the
// account's first included), since the server writes the account's texts in the language it was
// last told. Until the server has answered the code stays
// stored under PendingLanguageKey: while no answer comes it is sent again when the network comes
// back, at the next start and at the next sign-in. A code the server refuses is dropped, since
// sending it again would be refused again; an answer that ends the session is no such refusal.
// The latest choice wins.
class KOLanguageSync : public QObject {
    Q_OBJECT
public:
    // Not tied to any page (a language change rebuilds the pages that asked for it): it lives as
    // long as the application object.
    static KOLanguageSync& shared();
    ~KOLanguageSync() override;

    // Called at start, once the HTTP module is set up: sends a stored code now when signed in,
    // and the language in use at every sign-in from then on.
    void start();
    void syncLanguage(const QString& code);
    // Sends the stored code, if any, when signed in.
    void syncPendingLanguage();
    // Whether a code is on its way to the server now.
    bool isSyncingLanguage();

    static QString pendingLanguage();
    static const QString PendingLanguageKey; // "KOLanguagePendingSync"

private:
    explicit KOLanguageSync(QObject* parent);
    void languageFailed(const KTError& error);
    // Sends the stored code, else the language shown now: for the account just signed in.
    void syncSignedInLanguage();

    KOLanguageViewModel m_model;
    KTDisposeBag m_bag;
    // The code of the send under way.
    QString m_sending;
    // Waits for the network after a send that got no answer; one wait at a time.
    QMetaObject::Connection m_waitingForNetwork;
    QMetaObject::Connection m_signInWatch;
    bool m_signedIn = false;
};
