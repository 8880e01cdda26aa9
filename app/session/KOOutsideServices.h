#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// Stand-ins for the outside services the phone app links against (the WeChat and QQ open
// platforms, Sign in with Apple, the crash reporter), with the calls the start-up commands and
// the sign-in pages make. On this platform there is no other app to hand a sign-in to: the
// provider asks the developer in a dialog or follows a scripted answer, and answers the way the
// real platform does (a callback URL for WeChat and QQ, a direct answer for Apple).

// Who receives the platforms' responses (sign-in, share).
class KOOutsideResponder {
public:
    virtual ~KOOutsideResponder() = default;
    // service: "wechat" or "qq"; response: the callback's query items plus "url". A WeChat
    // response also carries its type as "kind" ("auth", "pay", "share" or "other"), which the
    // platform reads from the address, never from the query; a "request" address goes to
    // onOutsideRequest instead.
    virtual void onOutsideResponse(const QString& service, const QVariantMap& response) = 0;
    // A message the other app starts itself (WeChat's "request" address), not an answer to one
    // of ours: its query items plus "url".
    virtual void onOutsideRequest(const QString& service, const QVariantMap& request) {
        Q_UNUSED(service);
        Q_UNUSED(request);
    }
};

class KOWeChatApi {
public:
    static bool registerApp(const QString& appId, const QString& universalLink);
    static bool isRegistered();
    static QString appId();
    static QString universalLink();
    // Level 0 is normal; the callback gets each log line.
    static void startLogByLevel(int level, std::function<void(const QString&)> log);
    // A URL under the registered app id's scheme: handed to the responder, true. Others: false.
    static bool handleOpenURL(const QUrl& url, KOOutsideResponder* delegate);
    // A universal link under the registered link: handed to the responder, true. Others: false.
    static bool handleOpenUniversalLink(const QUrl& webpageURL, KOOutsideResponder* delegate);
    static void resetForTesting();
};

// The QQ platform's sign-in object for one app id.
class KOTencentOAuth {
public:
    explicit KOTencentOAuth(const QString& appId) : m_appId(appId) {}
    QString appId() const { return m_appId; }
    int shareType() const { return m_shareType; }
    void setShareType(int type) { m_shareType = type; }
    // "tencent<appid>" callbacks.
    bool canHandleOpenURL(const QUrl& url) const;
    bool handleOpenURL(const QUrl& url, KOOutsideResponder* delegate) const;

private:
    QString m_appId;
    int m_shareType = 0;
};

class KOQQApiInterface {
public:
    // "QQ<appid>" and "tencent<appid>" callbacks of the registered app id.
    static bool handleOpenURL(const QUrl& url, KOOutsideResponder* delegate);
    static void setAppId(const QString& appId);
};

// Records crashes to a folder of the app's caches: one text file per fatal signal, read and
// shown by the debug tools on the next start.
class KOCrashReporter {
public:
    static void startWithAppId(const QString& appId);
    static bool isStarted();
    static QString appId();
    static QString reportsFolder();
    // Writes a report now (what the signal handler does); returns its path.
    static QString recordCrash(const QString& reason);
    static void resetForTesting();
};

// Sign-in with an outside account. Each provider can be marked as not installed; its answer is
// scripted (tests, the testbed) or asked of the developer in a dialog on the key window.
class KOSignInProvider {
public:
    enum Kind : int { KindWeChat = 1, KindQQ = 2, KindApple = 3 };
    enum Answer : int { AnswerAsk = 0, AnswerGrant = 1, AnswerDeny = 2, AnswerCancel = 3 };
    // Granted: "openId" (Apple "user"), "code"; denied and cancelled: empty.
    using Completion = std::function<void(Answer answer, const QVariantMap& credentials)>;

    static bool isInstalled(Kind kind);
    static void setInstalled(Kind kind, bool installed);
    // AnswerAsk shows the developer dialog. The default comes from KORVEL_SIGNIN_ANSWER
    // ("grant", "deny", "cancel"), else AnswerAsk.
    static void setScriptedAnswer(Answer answer);
    static Answer scriptedAnswer();
    // The account the granted answer signs in with; without one, each provider keeps one account
    // of its own for this phone (made on its first grant, then the same on every grant).
    static void setGrantedOpenId(const QString& openId);

    // WeChat and QQ answer through their callback URL, handed to urlRouter (the app's URL
    // routing); Apple and every refusal answer through completion. A WeChat or QQ grant carries
    // state back unchanged (in the URL and as the credential "state"). scopes are what the
    // request asks to be granted (WeChat's scope, QQ's permissions, Apple's scopes); the
    // stand-in grants them all and says on the console what it was asked for. False when the
    // request could not be sent (the app is not installed): then nothing answers it.
    static bool authorize(Kind kind, Completion completion, const QString& state = QString(),
                          const QStringList& scopes = {});
    static void setUrlRouter(std::function<bool(const QUrl&)> router);
    // QQ's user information of the signed-in account, answered after the round trip: "ret" 0,
    // "msg" empty and the account's "openid" (the stand-in knows no more of the person).
    static void getQQUserInfo(const QString& openId, std::function<void(const QVariantMap&)> response);
    static void resetForTesting();

private:
    static void answer(Kind kind, Answer a, const Completion& completion, const QString& state);
};
