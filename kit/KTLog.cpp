#include "KTLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

namespace {

#ifdef NDEBUG
KTLog::Level s_minimum = KTLog::LevelInfo;
#else
KTLog::Level s_minimum = KTLog::LevelDebug;
#endif

QMutex s_keysMutex;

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
    QMutexLocker lock(&s_keysMutex);
    QStringList keys;
    for (const QString& k : sensitiveKeys())
        keys << QRegularExpression::escape(k);
    keys.sort();
    return keys.join(QLatin1Char('|'));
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
    const QString line = QStringLiteral("[%1] %2").arg(category, message);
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
}

bool KTRedact::isSensitiveKey(const QString& key) {
    QMutexLocker lock(&s_keysMutex);
    return sensitiveKeys().contains(key.toLower());
}

QString KTRedact::secret(const QString& value) {
    if (value.isEmpty())
        return value;
    return value.left(value.size() > 8 ? 2 : 0) + QStringLiteral("***(%1)").arg(value.size());
}

QString KTRedact::text(const QString& input) {
    if (input.isEmpty())
        return input;
    const QString keys = keyAlternation();
    QString out = input;
    // "key" : "value"  /  "key" : 123
    static const QString jsonPattern =
        QStringLiteral(R"re(("(?:%1)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\s\]]+))re");
    // key=value in forms and queries
    static const QString pairPattern = QStringLiteral(R"re((\b(?:%1)=)([^&\s"]*))re");
    // key: value header lines and debug dumps
    static const QString headerPattern = QStringLiteral(R"re((\b(?:%1)\s*:\s*)([^\s,;"}]+))re");
    for (const QString& p : {jsonPattern, pairPattern, headerPattern}) {
        QRegularExpression re(p.arg(keys), QRegularExpression::CaseInsensitiveOption);
        QString result;
        qsizetype last = 0;
        auto it = re.globalMatch(out);
        while (it.hasNext()) {
            const auto m = it.next();
            result += out.mid(last, m.capturedStart(2) - last);
            QString value = m.captured(2);
            const bool quoted = value.startsWith(QLatin1Char('"'));
            if (quoted)
                value = value.mid(1, value.size() - 2);
            const QString masked = secret(value);
            result += quoted ? QStringLiteral("\"%1\"").arg(masked) : masked;
            last = m.capturedEnd(2);
        }
        result += out.mid(last);
        out = result;
    }
    // A mobile number is known by its shape wherever it stands (a path, a key nobody listed,
    // escaped JSON, a server's message): eleven digits starting with 1, not part of a longer
    // run of digits, with or without the country code in front.
    static const QRegularExpression mobilePattern(
        QStringLiteral(R"re((?<![0-9])(?:\+?86)?(1[0-9]{10})(?![0-9]))re"));
    QString result;
    qsizetype last = 0;
    auto it = mobilePattern.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        result += out.mid(last, m.capturedStart(1) - last) + secret(m.captured(1));
        last = m.capturedEnd(1);
    }
    result += out.mid(last);
    return result;
}
