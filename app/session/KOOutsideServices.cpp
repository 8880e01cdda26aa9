/*
 * Stands in for WeChat, QQ and Apple sign-in and records crashes, keeping the shared data in
 * function-local statics. A granted WeChat or QQ sign-in makes a round trip: authorize takes a
 * scripted answer or shows a dialog, answer builds a callback URL in the shape the URL handlers
 * recognise, the router passes it on, and a responder gets its query as a map. App ids must be set
 * first, because the URL handlers refuse everything while theirs is empty. The crash reporter
 * stands apart: it prepares its folder and handlers at start, since little can be done once a
 * signal has arrived.
 */
#include "session/KOOutsideServices.h"

#include "session/KOServiceKeys.h"
#include "session/KOShellPresenter.h"

#include <KTLocalization.h>
#include <KTLog.h>
#include <KTPaths.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QUrlQuery>
#include <QUuid>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

struct WeChatState {
    QString appId;
    QString universalLink;
    std::function<void(const QString&)> log;
};
// Built on first use, so calls made during static initialisation elsewhere still find a
// constructed state.
WeChatState& weChat() {
    static WeChatState state;
    return state;
}

QString& qqAppId() {
    static QString id;
    return id;
}

// QUrl lower-cases the scheme it parses while app ids and the "QQ" prefix keep their capitals, so
// an exact comparison would fail: id "1A" gives "QQ1A", and the URL reports "qq1a".
bool sameScheme(const QUrl& url, const QString& scheme) {
    return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

QVariantMap responseOf(const QUrl& url) {
    QVariantMap response;
    // A name that occurs twice keeps its last value: "code=a&code=b" leaves code as "b".
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        response.insert(item.first, item.second);
    // Inserted after the query items so that an item named "url" cannot replace the full address.
    response.insert(QStringLiteral("url"), url.toString());
    return response;
}

// The type of a WeChat response, from what the address answers: an authorisation ("oauth", and
// "wapoauth" from the Messages app), a payment or a share. A universal link names it in its path.
QVariantMap weChatResponseOf(const QUrl& url, bool universal) {
    // Path "/app/oauth" gives "oauth", but "/app/oauth/" gives an empty name, which ends as
    // "other". A custom-scheme URL carries the same word as its host.
    const QString name = universal ? url.path().section(QLatin1Char('/'), -1) : url.host();
    QVariantMap response = responseOf(url);
    QString kind = QStringLiteral("other");
    if (name == QLatin1String("oauth") || name == QLatin1String("wapoauth"))
        kind = QStringLiteral("auth");
    else if (name == QLatin1String("pay"))
        kind = QStringLiteral("pay");
    else if (name == QLatin1String("share"))
        kind = QStringLiteral("share");
    else if (name == QLatin1String("request"))
        kind = QStringLiteral("request");
    // Has to follow responseOf, which may have copied a query item called "kind"; this insert
    // overwrites it.
    response.insert(QStringLiteral("kind"), kind);
    return response;
}

// A request WeChat starts goes to the request callback, everything else to the response one.
void handToResponder(const QVariantMap& message, KOOutsideResponder* delegate) {
    if (message.value(QStringLiteral("kind")).toString() == QLatin1String("request"))
        delegate->onOutsideRequest(QStringLiteral("wechat"), message);
    else
        delegate->onOutsideResponse(QStringLiteral("wechat"), message);
}

} // namespace

bool KOWeChatApi::registerApp(const QString& appId, const QString& universalLink) {
    weChat().appId = appId;
    weChat().universalLink = universalLink;
    // Only a callback installed through startLogByLevel before registration sees this line.
    if (weChat().log)
        weChat().log(QStringLiteral("registered"));
    // False for an empty id, which also leaves isRegistered false and both WeChat URL handlers
    // refusing.
    return !appId.isEmpty();
}

bool KOWeChatApi::isRegistered() {
    return !weChat().appId.isEmpty();
}

QString KOWeChatApi::appId() {
    return weChat().appId;
}

QString KOWeChatApi::universalLink() {
    return weChat().universalLink;
}

// The level is ignored, and a second call replaces the earlier callback.
void KOWeChatApi::startLogByLevel(int, std::function<void(const QString&)> log) {
    weChat().log = std::move(log);
}

bool KOWeChatApi::handleOpenURL(const QUrl& url, KOOutsideResponder* delegate) {
    if (!isRegistered() || !sameScheme(url, weChat().appId))
        return false;
    // True means the address belongs to this app id, not that somebody received it: without a
    // delegate the URL is still claimed and its content dropped.
    if (delegate)
        handToResponder(weChatResponseOf(url, false), delegate);
    return true;
}

bool KOWeChatApi::handleOpenUniversalLink(const QUrl& webpageURL, KOOutsideResponder* delegate) {
    // Any string starts with an empty one, so without the isEmpty test a registration that has no
    // universal link would claim every web address.
    if (!isRegistered() || weChat().universalLink.isEmpty() ||
        !webpageURL.toString().startsWith(weChat().universalLink))
        return false;
    if (delegate)
        handToResponder(weChatResponseOf(webpageURL, true), delegate);
    return true;
}

void KOWeChatApi::resetForTesting() {
    weChat() = WeChatState();
}

bool KOTencentOAuth::canHandleOpenURL(const QUrl& url) const {
    // The empty-id test keeps a bare "tencent" scheme from matching. The host must be "qzapp" too,
    // while KOQQApiInterface::handleOpenURL takes the same scheme with any host; if both hold one
    // id, the first one asked gets a sign-in callback.
    return !m_appId.isEmpty() && sameScheme(url, QStringLiteral("tencent") + m_appId) &&
           url.host() == QStringLiteral("qzapp");
}

bool KOTencentOAuth::handleOpenURL(const QUrl& url, KOOutsideResponder* delegate) const {
    if (!canHandleOpenURL(url))
        return false;
    if (delegate)
        delegate->onOutsideResponse(QStringLiteral("qq"), responseOf(url));
    return true;
}

void KOQQApiInterface::setAppId(const QString& appId) {
    qqAppId() = appId;
}

bool KOQQApiInterface::handleOpenURL(const QUrl& url, KOOutsideResponder* delegate) {
    const QString id = qqAppId();
    // For id "42" both "qq42" and "tencent42" pass, in any letter case; the host is not looked at.
    if (id.isEmpty() ||
        (!sameScheme(url, QStringLiteral("QQ") + id) && !sameScheme(url, QStringLiteral("tencent") + id)))
        return false;
    if (delegate)
        delegate->onOutsideResponse(QStringLiteral("qq"), responseOf(url));
    return true;
}

// ---- crash reporter -------------------------------------------------------------------------

namespace {

struct CrashState {
    QString appId;
    QString folder;
    QByteArray folderBytes; // for the signal handler, which may not allocate
};
CrashState& crash() {
    static CrashState state;
    return state;
}

// A plain array that the signal handler can read without touching a Qt object or the guarded
// static inside crash().
char g_crashFolder[1024];

// Repeats because write may take only part of the text: if 5 of 13 bytes go out, the pointer moves
// on 5 and 8 remain. An error or a zero result ends it, so a full disk cannot trap a crashing
// process in this loop.
void writeAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

extern "C" void koCrashSignalHandler(int sig) {
    // Only async-signal-safe calls here.
    char path[1200];
    // SIGILL is what remains of the five signals startWithAppId installs; adding a sixth there
    // needs a branch here, or its report would be named SIGILL.
    const char* name = sig == SIGSEGV   ? "SIGSEGV"
                       : sig == SIGABRT ? "SIGABRT"
                       : sig == SIGFPE  ? "SIGFPE"
                       : sig == SIGBUS  ? "SIGBUS"
                                        : "SIGILL";
    // Leaves 64 bytes for the suffix. The longest, "/crash-signal-SIGSEGV.txt", takes 25 and its
    // terminator one more, so a longer signal name or prefix must still fit in that room.
    std::strncpy(path, g_crashFolder, sizeof(path) - 64);
    path[sizeof(path) - 64] = 0;
    std::strcat(path, "/crash-signal-");
    std::strcat(path, name);
    std::strcat(path, ".txt");
    // One file per signal name, truncated each time: a second SIGSEGV replaces the report of the
    // first.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        writeAll(fd, "fatal signal ");
        writeAll(fd, name);
        writeAll(fd, "\n");
        ::close(fd);
    }
    // The default action is restored before the signal is raised again, so the process ends with
    // its true signal status instead of entering this handler once more.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

void KOCrashReporter::startWithAppId(const QString& appId) {
    CrashState& state = crash();
    state.appId = appId;
    state.folder = reportsFolder();
    // The folder has to exist before a crash, since open creates the file but not its directories.
    KTPaths::makePrivatePath(state.folder);
    state.folderBytes = QFile::encodeName(state.folder);
    // Copies at most 1023 bytes, and the next line ends the text even when the path fills the
    // array. Both come before the handlers are installed, so none can run with the folder unset.
    std::strncpy(g_crashFolder, state.folderBytes.constData(), sizeof(g_crashFolder) - 1);
    g_crashFolder[sizeof(g_crashFolder) - 1] = 0;
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(sig, koCrashSignalHandler);
}

bool KOCrashReporter::isStarted() {
    return !crash().appId.isEmpty();
}

QString KOCrashReporter::appId() {
    return crash().appId;
}

QString KOCrashReporter::reportsFolder() {
    return KTPaths::caches() + QStringLiteral("/crashes");
}

QString KOCrashReporter::recordCrash(const QString& reason) {
    // Makes the folder itself, so a report can be written before startWithAppId; its app line then
    // has an empty id.
    KTPaths::makePrivatePath(reportsFolder());
    const QString path =
        reportsFolder() + QStringLiteral("/crash-%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
    QFile file(path);
    // An empty path tells the caller that no report was written.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Called while the file is still empty, before any of the report is in it.
    KTPaths::makePrivate(file);
    // Both values go into one arg call, so a "%2" inside the app id stays as text instead of being
    // replaced by the reason.
    file.write(QStringLiteral("app %1\n%2\n").arg(crash().appId, reason).toUtf8());
    return path;
}

void KOCrashReporter::resetForTesting() {
    // Checked before the state is cleared, because isStarted reads the app id that the assignment
    // below empties.
    if (isStarted())
        for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
            std::signal(sig, SIG_DFL);
    crash() = CrashState();
}

// ---- sign-in providers ----------------------------------------------------------------------

namespace {

struct SignInState {
    QHash<int, bool> installed;
    // Unset means the environment decides; a stored AnswerAsk is different, as it forces the
    // dialog whatever the environment says.
    std::optional<KOSignInProvider::Answer> answer;
    QString openId;
    std::function<bool(const QUrl&)> router;
};
SignInState& signIn() {
    static SignInState state;
    return state;
}

// The one account this phone holds at each provider: made on the first grant and kept, so every
// later grant signs in the same account (as the real platforms do for one user on one phone).
QString signInStandInOpenId(KOSignInProvider::Kind kind) {
    // The key ends in the enum's number, so WeChat uses "KOSignInProviderOpenId1". Renumbering
    // Kind or changing this text would orphan the saved accounts, and resetForTesting builds the
    // same key.
    const QString key = QStringLiteral("KOSignInProviderOpenId%1").arg(int(kind));
    KTUserDefaults& defaults = KTUserDefaults::standard();
    QString openId = defaults.string(key);
    if (openId.isEmpty()) {
        openId = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
        defaults.setObject(key, openId);
    }
    return openId;
}

KOSignInProvider::Answer answerFromEnvironment() {
    // Read again at each call. An unset variable gives an empty value and so AnswerAsk; "GRANT"
    // works like "grant".
    const QByteArray value = qgetenv("KORVEL_SIGNIN_ANSWER").toLower();
    if (value == "grant")
        return KOSignInProvider::AnswerGrant;
    if (value == "deny")
        return KOSignInProvider::AnswerDeny;
    if (value == "cancel")
        return KOSignInProvider::AnswerCancel;
    return KOSignInProvider::AnswerAsk;
}

} // namespace

bool KOSignInProvider::isInstalled(Kind kind) {
    // A provider nobody has marked counts as installed.
    return signIn().installed.value(kind, true);
}

void KOSignInProvider::setInstalled(Kind kind, bool installed) {
    signIn().installed.insert(kind, installed);
}

void KOSignInProvider::setScriptedAnswer(Answer a) {
    signIn().answer = a;
}

KOSignInProvider::Answer KOSignInProvider::scriptedAnswer() {
    return signIn().answer.value_or(answerFromEnvironment());
}

void KOSignInProvider::setGrantedOpenId(const QString& openId) {
    signIn().openId = openId;
}

void KOSignInProvider::setUrlRouter(std::function<bool(const QUrl&)> router) {
    signIn().router = std::move(router);
}

void KOSignInProvider::resetForTesting() {
    signIn() = SignInState();
    // The open ids live in the user defaults, outside SignInState, so they are removed one by one;
    // the next sign-in then makes new accounts.
    for (int kind : {KindWeChat, KindQQ, KindApple})
        KTUserDefaults::standard().removeObject(QStringLiteral("KOSignInProviderOpenId%1").arg(kind));
}

void KOSignInProvider::getQQUserInfo(const QString& openId,
                                     std::function<void(const QVariantMap&)> response) {
    if (!response)
        return;
    const QVariantMap answer{
        {QStringLiteral("ret"), 0}, {QStringLiteral("msg"), QString()}, {QStringLiteral("openid"), openId}};
    // Captures copies, because the caller's arguments may be gone when the response runs.
    KTScheduler::shared().after(0, [response, answer]() { response(answer); });
}

bool KOSignInProvider::authorize(Kind kind, Completion completion, const QString& state,
                                 const QStringList& scopes) {
    // A request the other app cannot take is never sent, so nothing answers it: the caller
    // learns it from the result alone, as the platforms report it.
    if (!isInstalled(kind))
        return false;
    const QString service = kind == KindWeChat ? QStringLiteral("WeChat")
                            : kind == KindQQ   ? QStringLiteral("QQ")
                                               : QStringLiteral("Apple");
    KTLog::info(QStringLiteral("signin"),
                QStringLiteral("%1 sign-in asked for: %2").arg(service, scopes.join(QStringLiteral(", "))));
    const Answer scripted = scriptedAnswer();
    // AnswerCancel can come only from this branch, since the dialog below offers just refusal and
    // consent.
    if (scripted != AnswerAsk) {
        // The other app answers after the round trip, never inside the call.
        KTScheduler::shared().after(
            0, [kind, scripted, completion, state]() { answer(kind, scripted, completion, state); });
        return true;
    }
    // Returns to the caller once the dialog has been requested; the button callbacks hold their
    // own copies of completion and state for the later answer.
    KOShellPresenter::shared().showSmartOvenAlert(
        KTFormat::string(KOLocalized(QStringLiteral("%@ 授权登录")), {service}), false,
        KOLocalized(QStringLiteral("开发环境：是否同意授权？")), KOLocalized(QStringLiteral("拒绝")),
        [kind, completion, state]() { answer(kind, AnswerDeny, completion, state); },
        KOLocalized(QStringLiteral("同意")),
        [kind, completion, state]() { answer(kind, AnswerGrant, completion, state); });
    return true;
}

void KOSignInProvider::answer(Kind kind, Answer a, const Completion& completion, const QString& state) {
    // An id set through setGrantedOpenId serves all three providers and leaves their stored ids
    // untouched.
    QString openId = signIn().openId;
    if (openId.isEmpty())
        openId = signInStandInOpenId(kind);
    // A WeChat code is good for one exchange; the stand-in's code names its account before the
    // one-time part, which is how the testbed cloud exchanges it for the open id.
    const QString nonce = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
    // With open id "abc" a WeChat code reads "abc." plus 32 hex digits, while QQ and Apple get the
    // digits alone. The part after the dot differs on each call.
    const QString code = kind == KindWeChat ? openId + QLatin1Char('.') + nonce : nonce;
    // Apple grants and refusals skip the URL, and so does a grant when no router is set; the
    // completion is then the one way to learn the result.
    if (a == AnswerGrant && kind != KindApple && signIn().router) {
        QUrl url;
        QUrlQuery query;
        if (kind == KindWeChat) {
            // The registered id comes first because handleOpenURL compares the scheme with it. The
            // host "oauth" set below then makes weChatResponseOf report the kind "auth".
            url.setScheme(KOWeChatApi::appId().isEmpty() ? KOServiceKeys::weChatAppId()
                                                         : KOWeChatApi::appId());
            url.setHost(QStringLiteral("oauth"));
            query.addQueryItem(QStringLiteral("code"), code);
            // The platform hands back the state the request carried, untouched.
            if (!state.isEmpty())
                query.addQueryItem(QStringLiteral("state"), state);
        } else {
            // This scheme and the "qzapp" host are what canHandleOpenURL looks for, provided its
            // object was made with the same app id.
            url.setScheme(QStringLiteral("tencent") + KOServiceKeys::qqAppId());
            url.setHost(QStringLiteral("qzapp"));
            url.setPath(QStringLiteral("/mqzone/0"));
            query.addQueryItem(QStringLiteral("openid"), openId);
            query.addQueryItem(QStringLiteral("access_token"), code);
            if (!state.isEmpty())
                query.addQueryItem(QStringLiteral("state"), state);
        }
        url.setQuery(query);
        // Runs before the completion and does not replace it: a routed grant with a completion
        // reaches both, whatever the router returns, so receivers must cope with the same code
        // arriving twice.
        signIn().router(url);
    }
    if (!completion)
        return;
    QVariantMap credentials;
    if (a == AnswerGrant) {
        credentials.insert(kind == KindApple ? QStringLiteral("user") : QStringLiteral("openId"), openId);
        credentials.insert(QStringLiteral("code"), code);
        if (!state.isEmpty())
            credentials.insert(QStringLiteral("state"), state);
    }
    completion(a, credentials);
}
