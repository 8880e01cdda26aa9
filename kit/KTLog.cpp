#include "KTLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

#include <array>

namespace {

#ifdef NDEBUG
KTLog::Level s_minimum = KTLog::LevelInfo;
#else
KTLog::Level s_minimum = KTLog::LevelDebug;
#endif

QMutex s_keysMutex;
// False once a key is added: the patterns are compiled again at their next use.
bool s_patternsCurrent = false;

QSet<QString>& sensitiveKeys() {
    static QSet<QString> keys = {
        QStringLiteral("token"),
        QStringLiteral("access_token"),
        QStringLiteral("refresh_token"),
        QStringLiteral("password"),
        QStringLiteral("pwd"),
        QStringLiteral("passwd"),
        QStringLiteral("oldpassword"),
        QStringLiteral("newpassword"),
        QStringLiteral("verifycode"),
        QStringLiteral("smscode"),
        QStringLiteral("verificationcode"),
        QStringLiteral("authcode"),
        QStringLiteral("captcha"),
        QStringLiteral("authorization"),
        QStringLiteral("passphrase"),
        QStringLiteral("secret"),
        QStringLiteral("client_secret"),
        // The app's own wire names: the oven's binding key, verification codes sent under their
        // various names, outside-account codes and open ids, and who the member is.
        QStringLiteral("key"),
        QStringLiteral("mobile_code"),
        QStringLiteral("mobilecode"),
        QStringLiteral("third_code"),
        QStringLiteral("opencode"),
        QStringLiteral("fpassword"),
        QStringLiteral("openid"),
        QStringLiteral("open_id"),
        QStringLiteral("unionid"),
        QStringLiteral("identitytoken"),
        QStringLiteral("authorizationcode"),
        QStringLiteral("mobile_id"),
        // Phone numbers, under the names the account requests and answers give them.
        QStringLiteral("phone"),
        QStringLiteral("telephone"),
        QStringLiteral("mobile"),
        QStringLiteral("uid"),
        QStringLiteral("member_id"),
        QStringLiteral("usermemberid"),
        QStringLiteral("nick_name"),
        QStringLiteral("nickname"),
        QStringLiteral("usermembernickname"),
    };
    return keys;
}

QString keyAlternation() {
    QStringList keys;
    for (const QString& k : sensitiveKeys())
        keys << QRegularExpression::escape(k);
    keys.sort();
    return keys.join(QLatin1Char('|'));
}

// The three key patterns, compiled once for the current set of keys: every line the program logs
// goes through them.
std::array<QRegularExpression, 3> keyPatterns() {
    static std::array<QRegularExpression, 3> compiled;
    QMutexLocker lock(&s_keysMutex);
    if (!s_patternsCurrent) {
        const QString keys = keyAlternation();
        // "key" : "value"  /  "key" : 123
        static const QString jsonPattern =
            QStringLiteral(R"re(("(?:%1)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\s\]]+))re");
        // key=value in forms and queries
        static const QString pairPattern = QStringLiteral(R"re((\b(?:%1)=)([^&\s"]*))re");
        // key: value header lines and debug dumps
        static const QString headerPattern = QStringLiteral(R"re((\b(?:%1)\s*:\s*)([^\s,;"}]+))re");
        int i = 0;
        for (const QString& p : {jsonPattern, pairPattern, headerPattern})
            compiled[i++] = QRegularExpression(p.arg(keys), QRegularExpression::CaseInsensitiveOption);
        s_patternsCurrent = true;
    }
    return compiled;
}

// What KTRedact::secret makes of a value, and nothing else: masking it again would only blur the
// length it keeps. A value that merely ends like one ("a*secret123" became "a****(11)" when secrets
// kept their first characters) is masked as any other.
bool isMaskedValue(const QString& value) {
    static const QRegularExpression masked(QStringLiteral(R"re(^\*\*\*\([0-9]+\)$)re"));
    return masked.match(value).hasMatch();
}

// True on the thread while KTLog hands a line it has masked to Qt's message handler.
thread_local bool t_writingMaskedLine = false;

QtMessageHandler s_previousHandler = nullptr;
bool s_handlerInstalled = false;
QMutex s_handlerMutex;

void maskingMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&s_handlerMutex);
        next = s_previousHandler;
    }
    if (next)
        next(type, context, KTLog::masked(message));
}

} // namespace

void KTLog::setMinimumLevel(Level level) {
    s_minimum = level;
}
KTLog::Level KTLog::minimumLevel() {
    return s_minimum;
}

bool KTLog::isDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void KTLog::log(Level level, const QString& category, const QString& message) {
    if (level < s_minimum)
        return;
    const QString line = KTRedact::text(QStringLiteral("[%1] %2").arg(category, message));
    // The program's message handler, when installed, need not mask the line a second time.
    const bool outer = t_writingMaskedLine;
    t_writingMaskedLine = true;
    switch (level) {
    case LevelDebug:
        qDebug().noquote() << line;
        break;
    case LevelInfo:
        qInfo().noquote() << line;
        break;
    case LevelWarning:
        qWarning().noquote() << line;
        break;
    case LevelError:
        qCritical().noquote() << line;
        break;
    }
    t_writingMaskedLine = outer;
}

QString KTLog::masked(const QString& line) {
    return t_writingMaskedLine ? line : KTRedact::text(line);
}

void KTLog::installMessageHandler() {
    QMutexLocker lock(&s_handlerMutex);
    if (s_handlerInstalled)
        return;
    s_handlerInstalled = true;
    s_previousHandler = qInstallMessageHandler(maskingMessageHandler);
}

void KTLog::removeMessageHandler() {
    QMutexLocker lock(&s_handlerMutex);
    if (!s_handlerInstalled)
        return;
    s_handlerInstalled = false;
    // Someone put a handler of their own in front since: it keeps the logger's behind it, which
    // passes lines on to the one before.
    const QtMessageHandler current = qInstallMessageHandler(s_previousHandler);
    if (current != maskingMessageHandler) {
        qInstallMessageHandler(current);
        s_handlerInstalled = true;
    }
}

void KTLog::debug(const QString& c, const QString& m) {
    log(LevelDebug, c, m);
}
void KTLog::info(const QString& c, const QString& m) {
    log(LevelInfo, c, m);
}
void KTLog::warning(const QString& c, const QString& m) {
    log(LevelWarning, c, m);
}
void KTLog::error(const QString& c, const QString& m) {
    log(LevelError, c, m);
}

void KTRedact::addSensitiveKey(const QString& key) {
    QMutexLocker lock(&s_keysMutex);
    sensitiveKeys().insert(key.toLower());
    s_patternsCurrent = false;
}

bool KTRedact::isSensitiveKey(const QString& key) {
    QMutexLocker lock(&s_keysMutex);
    return sensitiveKeys().contains(key.toLower());
}

QString KTRedact::secret(const QString& value) {
    if (value.isEmpty())
        return value;
    return QStringLiteral("***(%1)").arg(value.size());
}

QString KTRedact::text(const QString& input) {
    if (input.isEmpty())
        return input;
    // A mobile number is known by its shape wherever it stands (a path, a key nobody listed,
    // escaped JSON, a server's message): eleven digits starting with 1, not part of a longer run
    // of digits, whole or grouped 3-4-4 by dashes, spaces or dots, with or without the country
    // code in front. Digits of any script count, so a number typed in full-width digits is one
    // too. Numbers go first: a key's value that stops at a space would leave the rest of a
    // grouped number behind.
    //
    // Between the groups: a dash of any kind (one or two), a space of any width (no-break and thin
    // ones too), a dot, a slash or an underscore, in half or full width. In front, the country
    // code (+86, 0086, 86, maybe in brackets) or the trunk prefix 0, and the first group may
    // stand in brackets ("+86 (138) 0013-8000"). A number glued to a percent escape in an
    // address ("%B713800138000") is one too, though the escape ends in a digit.
    static const QString separator = QStringLiteral(
        R"re((?:[-\x{2010}-\x{2015}\x{2212}\x{FE58}\x{FE63}\x{FF0D}]{1,2}|[ .\/_\x{00A0}\x{2000}-\x{200A}\x{202F}\x{205F}\x{3000}\x{FF0E}\x{FF0F}\x{FF3F}]))re");
    static const QRegularExpression mobilePattern(
        QStringLiteral(
            R"re((?:(?<!\d)|(?<=%[0-9A-Fa-f]{2})))re"
            R"re((?:\(?(?:[+\x{FF0B}]|[0\x{FF10}]{2})?[8\x{FF18}][6\x{FF16}]\)?%1?|[0\x{FF10}](?=[1\x{FF11}]))?)re"
            R"re(((?:\([1\x{FF11}]\d\d\)|[1\x{FF11}]\d\d)%1?\d{4}%1?\d{4})(?!\d))re")
            .arg(separator),
        QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    qsizetype last = 0;
    auto numbers = mobilePattern.globalMatch(input);
    while (numbers.hasNext()) {
        const auto m = numbers.next();
        QString digits;
        for (const QChar c : m.capturedView(1))
            if (c.isDigit())
                digits += c;
        out += input.mid(last, m.capturedStart(1) - last) + secret(digits);
        last = m.capturedEnd(1);
    }
    out += input.mid(last);

    for (const QRegularExpression& re : keyPatterns()) {
        QString result;
        last = 0;
        auto it = re.globalMatch(out);
        while (it.hasNext()) {
            const auto m = it.next();
            QString value = m.captured(2);
            const bool quoted = value.startsWith(QLatin1Char('"'));
            if (quoted)
                value = value.mid(1, value.size() - 2);
            if (isMaskedValue(value))
                continue;
            result += out.mid(last, m.capturedStart(2) - last);
            const QString masked = secret(value);
            result += quoted ? QStringLiteral("\"%1\"").arg(masked) : masked;
            last = m.capturedEnd(2);
        }
        result += out.mid(last);
        out = result;
    }
    return out;
}
