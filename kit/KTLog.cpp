#include "KTLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <utility>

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

QString keyAlternation(bool namesOnly) {
    QStringList keys;
    for (const QString& k : sensitiveKeys())
        if (!namesOnly || k.contains(QLatin1String("name")))
            keys << QRegularExpression::escape(k);
    keys.sort();
    return keys.join(QLatin1Char('|'));
}

// The forms a key's value takes in a line, each pattern's group "v" or "u" the value itself and
// nothing around it. Compiled once for the current set of keys (every line the program logs goes
// through them) and handed out as a copy, which a key added meanwhile on another thread leaves as
// it is.
QList<QRegularExpression> keyPatterns() {
    static QList<QRegularExpression> compiled;
    QMutexLocker lock(&s_keysMutex);
    if (!s_patternsCurrent) {
        // A key stands alone: not the end of a longer name ("monkey"), though right after a
        // percent escape in an encoded query ("%26password%3D") it still counts.
        static const QString keyStart = QStringLiteral(R"re((?:(?<![A-Za-z0-9_])|(?<=%[0-9A-Fa-f]{2})))re");
        // An authorisation value names its scheme before the secret ("Bearer <token>").
        static const QString scheme = QStringLiteral(R"re((?:(?:Bearer|Basic|Digest|Token)[ \t]+)?)re");
        // A word of a value written as it is, up to a field's end or an encoded "&" or quote.
        static const QString word = QStringLiteral(R"re((?:[^\s,;"}&%]|%(?!26|22))+)re");
        // Each pattern names the value "v" when it is quoted and "u" when it is not.
        static const QStringList patterns = {
            // "key" : "value"  /  "key" : 123
            QStringLiteral(R"re("(?:@KEYS@)"\s*:\s*(?:"(?<v>(?:[^"\\]|\\.)*)"|(?<u>[^,}\s\]"]+)))re"),
            // The same inside a JSON string: \"key\":\"value\" (escaped once or more)
            QStringLiteral(
                R"re(\\+"(?:@KEYS@)\\+"\s*:\s*(?:\\+"(?<v>(?:[^"\\]|\\(?!\\*"))*)\\+"|(?<u>[^,}\s\]"\\]+)))re"),
            // 'key': 'value' in dumps of other languages' maps
            QStringLiteral(R"re('(?:@KEYS@)'\s*:\s*(?:'(?<v>(?:[^'\\]|\\.)*)'|(?<u>[^,}\s\]']+)))re"),
            // Qt's dump of a map: ("key", QVariant(QString, "value")), ("key", "value"),
            // ("key", QVariant(qlonglong, 123))
            QStringLiteral(R"re(\(\s*"(?:@KEYS@)"\s*,\s*(?:QVariant\([\w:<>* ]+,\s*)?)re"
                           R"re((?:"(?<v>(?:[^"\\]|\\.)*)"|(?<u>\*\*\*\(\d+\)|[^,)\s"]+)))re"),
            // A person's name, all its words, up to the end of its field or the next key:
            // "nick_name: John Smith", "nick_name = John Smith, lang: en"
            QStringLiteral(R"re(@START@(?:@NAMES@)(?:[ \t]*[:=][ \t]*|%3D))re"
                           R"re((?<u>@WORD@(?:[ \t]+(?![^\s,;"}&]*[=:])@WORD@)*))re"),
            // key=value in forms and queries (spaces around "=" too), key%3Dvalue encoded; in a
            // cookie header "; " ends the pair, though a ";" alone may be the value's own
            QStringLiteral(
                R"re(@START@(?:@KEYS@)(?:[ \t]*=[ \t]*|%3D)@SCHEME@)re"
                R"re((?<u>(?:[^&\s"%;]|;(?!\s|$)|%(?!26|22)[0-9A-Fa-f]{2}|%(?![0-9A-Fa-f]{2}))*))re"),
            // key: value header lines and debug dumps
            QStringLiteral(R"re(\b(?:@KEYS@)\s*:\s*@SCHEME@(?<u>[^\s,;"}]+))re"),
        };
        const QString keys = keyAlternation(false);
        const QString names = keyAlternation(true);
        compiled.clear();
        for (const QString& p : patterns) {
            // No names among the keys: that pattern would match an empty key.
            if (p.contains(QLatin1String("@NAMES@")) && names.isEmpty())
                continue;
            const QString pattern = QString(p)
                                        .replace(QLatin1String("@KEYS@"), keys)
                                        .replace(QLatin1String("@NAMES@"), names)
                                        .replace(QLatin1String("@START@"), keyStart)
                                        .replace(QLatin1String("@SCHEME@"), scheme)
                                        .replace(QLatin1String("@WORD@"), word);
            compiled << QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                        QRegularExpression::DontCaptureOption);
        }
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

// Every character that is the digit `value` in some script: "1", "１" and "١" alike.
QString digitClass(int value) {
    QString out = QStringLiteral("[");
    for (char32_t c = 0; c < 0x20000; ++c)
        if (QChar::category(c) == QChar::Number_DecimalDigit && QChar::digitValue(c) == value)
            out += QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
    return out + QLatin1Char(']');
}

// A mobile number is known by its shape wherever it stands (a path, a key nobody listed, escaped
// JSON, a server's message): eleven digits starting with 1, not part of a longer run of digits,
// whole or grouped 3-4-4 or 4-4-3, with or without the country code in front. Digits of any
// script count, so a number typed in full-width or Arabic-Indic digits is one too. The number
// itself is the group "n".
//
// Between the groups: a dash of any kind (one or two), a dot, a slash or an underscore, in half or
// full width, with up to two spaces on either side; or one or two spaces alone. Spaces of any
// width count (no-break, thin and zero-width ones too). In front, the country code (+86, 0086, 86,
// maybe in brackets) or the trunk prefix 0, and the first group may stand in brackets ("+86 (138)
// 0013-8000"). A number glued to a percent escape in an address ("%B713800138000") is one too,
// though the escape ends in a digit.
const QRegularExpression& mobilePattern() {
    static const QRegularExpression pattern = [] {
        const QString space =
            QStringLiteral(R"re([ \t\x{00A0}\x{2000}-\x{200D}\x{202F}\x{205F}\x{2060}\x{3000}\x{FEFF}])re");
        const QString dash = QStringLiteral(R"re([-\x{2010}-\x{2015}\x{2212}\x{FE58}\x{FE63}\x{FF0D}])re");
        const QString mark = QStringLiteral(R"re([.\/_\x{FF0E}\x{FF0F}\x{FF3F}])re");
        const QString separator =
            QStringLiteral("(?:%1{0,2}(?:%2{1,2}|%3)%1{0,2}|%1{1,2})").arg(space, dash, mark);
        const QString zero = digitClass(0), one = digitClass(1), six = digitClass(6), eight = digitClass(8);
        const QString prefix = QStringLiteral(R"re((?:\(?(?:[+\x{FF0B}]|%1{2})?%2%3\)?%4?|%1(?=%5))?)re")
                                   .arg(zero, eight, six, separator, one);
        const QString number =
            QStringLiteral(R"re((?<n>(?:\(%1\d\d\)|%1\d\d)%2?\d{4}%2?\d{4}|%1\d{3}%2?\d{4}%2?\d{3})(?!\d))re")
                .arg(one, separator);
        return QRegularExpression(QStringLiteral(R"re((?:(?<!\d)|(?<=%[0-9A-Fa-f]{2})))re") + prefix + number,
                                  QRegularExpression::UseUnicodePropertiesOption |
                                      QRegularExpression::DontCaptureOption);
    }();
    return pattern;
}

// Where the line holds UUIDs ("3f2a1380-0138-4000-8000-..."), whose digit groups can take the
// shape of a number.
QList<std::pair<qsizetype, qsizetype>> uuidSpans(const QString& line) {
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"),
        QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<qsizetype, qsizetype>> spans;
    auto it = uuid.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        spans.append({m.capturedStart(), m.capturedEnd()});
    }
    return spans;
}

// Digits of a number's shape that go on a word on both sides ("trace a13800138000b", an id) or
// that follow a decimal point ("0.13800138000") are part of something else. A percent escape
// before them ends a word, though its last character may be a letter ("%AB13800138000c").
bool insideAWordOrAFraction(const QString& line, qsizetype start, qsizetype end) {
    auto latinLetter = [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); };
    auto hex = [](QChar c) { return c.unicode() < 0x80 && isxdigit(c.unicode()); };
    const bool escapeBefore = start >= 3 && line.at(start - 3) == QLatin1Char('%') &&
                              hex(line.at(start - 2)) && hex(line.at(start - 1));
    const bool word = start > 0 && end < line.size() && line.at(start).isDigit() &&
                      latinLetter(line.at(start - 1)) && latinLetter(line.at(end)) && !escapeBefore;
    const bool fraction =
        start >= 2 && line.at(start - 1) == QLatin1Char('.') && line.at(start - 2).isDigit();
    return word || fraction;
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
    QString out;
    qsizetype last = 0;
    // Numbers go first: a key's value that stops at a space would leave the rest of a grouped
    // number behind.
    const QList<std::pair<qsizetype, qsizetype>> ids = uuidSpans(input);
    auto numbers = mobilePattern().globalMatch(input);
    while (numbers.hasNext()) {
        const auto m = numbers.next();
        const qsizetype start = m.capturedStart(QStringLiteral("n"));
        const qsizetype end = m.capturedEnd(QStringLiteral("n"));
        // Digits inside an identifier are no telephone number, whatever their shape.
        if (std::any_of(ids.cbegin(), ids.cend(),
                        [&](const auto& id) { return start < id.second && end > id.first; }) ||
            insideAWordOrAFraction(input, m.capturedStart(), m.capturedEnd()))
            continue;
        QString digits;
        for (const QChar c : m.capturedView(QStringLiteral("n")))
            if (c.isDigit())
                digits += c;
        out += input.mid(last, start - last) + secret(digits);
        last = end;
    }
    out += input.mid(last);

    const QList<QRegularExpression> patterns = keyPatterns();
    for (const QRegularExpression& re : patterns) {
        QString result;
        last = 0;
        auto it = re.globalMatch(out);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString group =
                m.capturedStart(QStringLiteral("v")) >= 0 ? QStringLiteral("v") : QStringLiteral("u");
            const QString value = m.captured(group);
            if (m.capturedStart(group) < 0 || isMaskedValue(value))
                continue;
            result += out.mid(last, m.capturedStart(group) - last) + secret(value);
            last = m.capturedEnd(group);
        }
        result += out.mid(last);
        out = result;
    }
    return out;
}
