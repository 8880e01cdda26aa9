#include "session/KOLanguageSync.h"

#include "session/KOUserInfo.h"

#include <KTLocalization.h>
#include <KTLog.h>
#include <KTReachability.h>
#include <KTUserDefaults.h>

#include <QCoreApplication>
#include <QPointer>

const QString KOLanguageSync::PendingLanguageKey = QStringLiteral("KOLanguagePendingSync");

KOLanguageSync& KOLanguageSync::shared() {
    static QPointer<KOLanguageSync> instance;
    if (!instance)
        instance = new KOLanguageSync(QCoreApplication::instance());
    return *instance;
}

KOLanguageSync::KOLanguageSync(QObject* parent) : QObject(parent) {
    m_bag += m_model.modifyLanguageCommand().values().subscribe([](const QString& taken) {
        if (pendingLanguage() == taken)
            KTUserDefaults::standard().removeObject(PendingLanguageKey);
    });
    m_bag += m_model.modifyLanguageCommand().errors().subscribe(
        [this](const KTError& error) { languageFailed(error); });
}

// The bag goes before the model: the answers' subscribers point back here.
KOLanguageSync::~KOLanguageSync() = default;

QString KOLanguageSync::pendingLanguage() {
    return KTUserDefaults::standard().string(PendingLanguageKey);
}

void KOLanguageSync::start() {
    m_signedIn = KOUserInfo::isLogin();
    if (!m_signInWatch) {
        m_signInWatch = connect(KOUserInfo::userInfo(), &KOUserInfo::tokenChanged, this, [this] {
            const bool signedIn = KOUserInfo::isLogin();
            const bool signedInNow = signedIn && !m_signedIn;
            m_signedIn = signedIn;
            if (signedInNow) {
                m_sentSinceSignIn = false;
                m_accountReadSinceSignIn = false;
                syncPendingLanguage();
            }
        });
    }
    syncPendingLanguage();
}

bool KOLanguageSync::isSyncingLanguage() {
    return m_model.modifyLanguageCommand().executing().value();
}

void KOLanguageSync::syncLanguage(const QString& code) {
    if (code.isEmpty())
        return;
    KTUserDefaults::standard().setObject(PendingLanguageKey, code);
    m_sending = code;
    m_sentSinceSignIn = true;
    m_model.modifyLanguageCommand().cancel();
    m_model.modifyLanguageCommand().execute(code);
}

void KOLanguageSync::accountLanguageRead(const QString& held) {
    // An answer that names no language says nothing about it. Only the read that finishes a
    // sign-in counts: a later one may find a language set for the account elsewhere since.
    if (held.isEmpty() || !KOUserInfo::isLogin() || m_accountReadSinceSignIn)
        return;
    m_accountReadSinceSignIn = true;
    // A choice still on its way went with the sign-in, and the record may have been read before
    // the server took it: the app has told the server already.
    if (m_sentSinceSignIn)
        return;
    const QString shown = KTLocalization::currentLanguage();
    if (held != shown)
        syncLanguage(shown);
}

void KOLanguageSync::syncPendingLanguage() {
    const QString code = pendingLanguage();
    if (!code.isEmpty() && KOUserInfo::isLogin())
        syncLanguage(code);
}

void KOLanguageSync::languageFailed(const KTError& error) {
    // The answer's session handling has run by now: a refusal that ended the session (or came
    // after it ended) is about the token, not the language, which goes at the next sign-in.
    if (error.answered && KOUserInfo::isLogin()) {
        KTLog::warning(QStringLiteral("mine"),
                       QStringLiteral("language %1 refused by the server: %2").arg(m_sending, error.domain));
        if (pendingLanguage() == m_sending)
            KTUserDefaults::standard().removeObject(PendingLanguageKey);
        return;
    }
    KTLog::warning(QStringLiteral("mine"),
                   QStringLiteral("language not taken by the server, kept for later: %1").arg(error.domain));
    // Once the network is back the stored code goes again; otherwise at the next start.
    if (m_waitingForNetwork)
        return;
    m_waitingForNetwork =
        connect(&KTReachability::shared(), &KTReachability::statusChanged, this, [this](int) {
            if (!KTReachability::shared().isReachable())
                return;
            QObject::disconnect(m_waitingForNetwork);
            m_waitingForNetwork = {};
            syncPendingLanguage();
        });
}
