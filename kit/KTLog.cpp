#include "KTLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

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

struct KeyPatterns {
    // The forms a key's value takes in a line, each pattern's group "v" or "u" the value itself
    // and nothing around it.
    QList<QRegularExpression> values;
    // A key whose value opens a list, an object or a dump of one of Qt's containers: group "c" is
    // the value's start up to its opening bracket, group "q" the backslashes before the key's
    // quote in JSON (escaped that many times).
    QRegularExpression containers;
};

// Compiled once for the current set of keys (every line the program logs goes through them) and
// handed out as a copy, which a key added meanwhile on another thread leaves as it is.
KeyPatterns keyPatterns() {
    static KeyPatterns compiled;
    QMutexLocker lock(&s_keysMutex);
    if (!s_patternsCurrent) {
        // A key stands alone: not the end of a longer name ("monkey"), though right after a
        // percent escape in an encoded query ("%26password%3D") it still counts.
        static const QString keyStart = QStringLiteral(R"re((?:(?<![A-Za-z0-9_])|(?<=%[0-9A-Fa-f]{2})))re");
        // An authorisation value names its scheme before the secret ("Bearer <token>").
        static const QString scheme = QStringLiteral(R"re((?:(?:Bearer|Basic|Digest|Token)[ \t]+)?)re");
        // A word of a value written as it is, up to a field's end or an encoded "&" or quote.
        static const QString word = QStringLiteral(R"re((?:[^\s,;"}&%]|%(?!26|22))+)re");
        // Qt's debug wrapper around a string: QJsonValue(string, "..."), QVariant(QString, "...").
        static const QString wrapperName = QStringLiteral(R"re((?:QJsonValue|QVariant)\()re");
        static const QString wrapper = wrapperName + QStringLiteral(R"re([\w:<>* ]+,\s*)re");
        // A value in brackets written without quotes (a number), up to its field's end; or its
        // mask, whose own bracket would end it early.
        static const QString bare = QStringLiteral(R"re((?<u>\*\*\*\(\d+\)|[^,)\s"]+))re");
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
            QStringLiteral(R"re(\(\s*"(?:@KEYS@)"\s*,\s*(?:@WRAPPER@)?)re"
                           R"re((?:"(?<v>(?:[^"\\]|\\.)*)"|@BARE@))re"),
            // A value after its label as qDebug() writes them, the label quoted or not: key: "value",
            // key "value", "key" "value" (escapes and splits as in "a\x01""b" inside), and in Qt's
            // wrapper key: QJsonValue(string, "value"), key: QJsonValue(double, 123)
            QStringLiteral(R"re(@START@(?:@KEYS@)"?(?:[ \t]*[:=][ \t]*|[ \t]+))re"
                           R"re((?:@WRAPPER@@BARE@|(?:@WRAPPER@)?"@SCHEME@(?<v>(?:[^"\\]|\\.|"")*)"))re"),
            // <key>value</key>: an element of a document written as XML or HTML
            QStringLiteral(R"re(<(?:@KEYS@)(?:[ \t][^<>]*)?>(?<v>[^<]*)<)re"),
            // A person's name, all its words, up to the end of its field or the next key:
            // "nick_name: John Smith", "nick_name = John Smith, lang: en"
            QStringLiteral(R"re(@START@(?:@NAMES@)(?:[ \t]*[:=][ \t]*|%3D))re"
                           R"re((?<u>@WORD@(?:[ \t]+(?![^\s,;"}&]*[=:])@WORD@)*))re"),
            // key=value in forms and queries (spaces around "=" too), key%3Dvalue encoded; in a
            // cookie header "; " ends the pair, though a ";" alone may be the value's own
            QStringLiteral(
                R"re(@START@(?:@KEYS@)(?:[ \t]*=[ \t]*|%3D)@SCHEME@)re"
                R"re((?<u>(?:[^&\s"%;]|;(?!\s|$)|%(?!26|22)[0-9A-Fa-f]{2}|%(?![0-9A-Fa-f]{2}))*))re"),
            // key: value header lines and debug dumps (Qt's wrapper is no value: what it holds is,
            // and "QJsonValue(null)" holds none)
            QStringLiteral(R"re(\b(?:@KEYS@)\s*:\s*(?!@WRAPPERNAME@)@SCHEME@(?<u>[^\s,;"}]+))re"),
        };
        // A value that holds more than one: a list or an object in brackets, or Qt's dump of a
        // container (QList(...), QMap(...), QJsonArray([...]), std::vector(...)), maybe inside Qt's
        // wrapper (QVariant(QStringList, QList(...))). After a key in JSON, quoted maps and Qt's
        // map dumps, or after a label with ":" or "=" (a label and a space only before a dump, as
        // qDebug() writes "token" QList(...)).
        static const QString call =
            QStringLiteral(R"re((?!@WRAPPERNAME@)[A-Za-z_][\w:]*(?:<[^<>()]*>)?\()re");
        static const QString container =
            QStringLiteral(R"re((?:(?<q>\\*)"(?:@KEYS@)\\*"\s*:\s*|'(?:@KEYS@)'\s*:\s*|)re"
                           R"re(\(\s*"(?:@KEYS@)"\s*,\s*|@START@(?:@KEYS@)"?[ \t]*[:=][ \t]*|)re"
                           R"re(@START@(?:@KEYS@)"?[ \t]+(?=(?:@WRAPPER@)?@CALL@)))re"
                           R"re((?:@WRAPPER@)?(?<c>[\[{(]|@CALL@))re");
        const QString keys = keyAlternation(false);
        const QString names = keyAlternation(true);
        compiled.values.clear();
        for (const QString& p : patterns + QStringList{container}) {
            // No names among the keys: that pattern would match an empty key.
            if (p.contains(QLatin1String("@NAMES@")) && names.isEmpty())
                continue;
            const QString pattern = QString(p)
                                        .replace(QLatin1String("@CALL@"), call)
                                        .replace(QLatin1String("@KEYS@"), keys)
                                        .replace(QLatin1String("@NAMES@"), names)
                                        .replace(QLatin1String("@START@"), keyStart)
                                        .replace(QLatin1String("@SCHEME@"), scheme)
                                        .replace(QLatin1String("@WORD@"), word)
                                        .replace(QLatin1String("@WRAPPER@"), wrapper)
                                        .replace(QLatin1String("@WRAPPERNAME@"), wrapperName)
                                        .replace(QLatin1String("@BARE@"), bare);
            const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DontCaptureOption);
            if (p == container)
                compiled.containers = re;
            else
                compiled.values << re;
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
// Between the groups: a dash of any kind (one or two), a dot or a middle dot, a slash, an
// underscore, a comma or a "+", in half or full width, with spaces on either side; or spaces alone.
// Spaces of any width count (no-break, thin and zero-width ones too), as many as a column needs, and
// a line break (a number a console wrapped between its groups; one cut inside a group is found in
// the text joined again). In front,
// the country code (+86, 0086, 86, maybe in brackets) or the trunk prefix 0, and the first group may stand in
// brackets ("+86 (138) 0013-8000"). A number glued to a percent escape in an address ("%B713800138000") is
// one too, though the escape ends in a digit.
const QRegularExpression& mobilePattern() {
    static const QRegularExpression pattern = [] {
        const QString space =
            QStringLiteral(R"re([ \t\x{00A0}\x{2000}-\x{200D}\x{202F}\x{205F}\x{2060}\x{3000}\x{FEFF}])re");
        const QString dash = QStringLiteral(R"re([-\x{2010}-\x{2015}\x{2212}\x{FE58}\x{FE63}\x{FF0D}])re");
        // Dots, middle dots, slashes, underscores, commas and a form's "+" for a space.
        const QString mark = QStringLiteral(
            R"re([.\/_,+\x{00B7}\x{2022}\x{2027}\x{2219}\x{30FB}\x{3001}\x{FF0B}\x{FF0C}\x{FF0E}\x{FF0F}\x{FF3F}\x{FF65}])re");
        // A line break on its own or after a dash: after a comma or a dot it ends an item of an
        // indented list ("138,", "1013,", "8000" on lines of their own), which is no number.
        const QString lineBreak = QStringLiteral(R"re((?:\r\n|[\r\n]))re");
        const QString separator = QStringLiteral("(?:%1*+(?:%2{1,2}|%3)%1*+|%1++|%1*+(?:%2{1,2}%1*+)?%4%1*+)")
                                      .arg(space, dash, mark, lineBreak);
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

// A line as the masks read it: its text, each character of which stands for a stretch of the line
// as written. Read as it is, each stands for itself; decoded, "%22" and "&quot;" are the one quote
// they stand for, and "%E7%94%A8" the one character. A mask put over the reading covers what its
// characters stand for in the line as written, and the rest of the line is written as it came.
class LineReading {
public:
    explicit LineReading(const QString& line) : m_line(line), m_text(line) {}

    // Decodes one more layer of the escapes the reading carries: percent escapes of UTF-8 and
    // HTML's character references. An escape that decodes to no whole character stays as it is.
    // False, and the reading as it was, when there was nothing to decode.
    bool decode() {
        static const QRegularExpression reference(
            QStringLiteral(R"re(\G&(?:(quot|amp|lt|gt|apos)|#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6}));)re"));
        const QString& text = m_text;
        // Most lines carry no escape at all.
        if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('&')))
            return false;
        QString decoded;
        std::vector<Stretch> from;
        decoded.reserve(text.size());
        from.reserve(size_t(text.size()));
        bool any = false;
        auto append = [&](QStringView characters, const Stretch& s) {
            from.insert(from.end(), size_t(characters.size()), s);
            decoded += characters;
        };
        auto hex = [&](qsizetype i) {
            return i < text.size() && text.at(i).unicode() < 0x80 && isxdigit(text.at(i).unicode());
        };
        auto escapeAt = [&](qsizetype i) {
            return text.at(i) == QLatin1Char('%') && hex(i + 1) && hex(i + 2);
        };
        qsizetype i = 0;
        while (i < text.size()) {
            if (escapeAt(i)) {
                // A run of escapes names bytes, and a character may take several of them.
                QByteArray bytes;
                qsizetype end = i;
                for (; end < text.size() && escapeAt(end); end += 3)
                    bytes.append(char(QStringView(text).sliced(end + 1, 2).toUInt(nullptr, 16)));
                for (qsizetype b = 0; b < bytes.size();) {
                    const uchar lead = uchar(bytes.at(b));
                    const qsizetype length = lead < 0x80    ? 1
                                             : lead >= 0xF0 ? 4
                                             : lead >= 0xE0 ? 3
                                             : lead >= 0xC0 ? 2
                                                            : 0;
                    const QByteArray sequence = bytes.mid(b, length);
                    const QString character = QString::fromUtf8(sequence);
                    const qsizetype at = i + 3 * b;
                    if (length > 0 && sequence.size() == length && character.toUtf8() == sequence) {
                        append(character, stretch(at, at + 3 * length));
                        b += length;
                        any = true;
                    } else {
                        for (qsizetype k = at; k < at + 3; ++k)
                            append(QStringView(text).sliced(k, 1), stretch(k, k + 1));
                        ++b;
                    }
                }
                i = end;
                continue;
            }
            if (text.at(i) == QLatin1Char('&')) {
                const QRegularExpressionMatch m = reference.match(text, i);
                const QString name = m.captured(1);
                const char32_t code = name == QLatin1String("quot")   ? U'"'
                                      : name == QLatin1String("amp")  ? U'&'
                                      : name == QLatin1String("lt")   ? U'<'
                                      : name == QLatin1String("gt")   ? U'>'
                                      : name == QLatin1String("apos") ? U'\''
                                      : m.hasCaptured(2)              ? m.captured(2).toUInt()
                                                                      : m.captured(3).toUInt(nullptr, 16);
                if (m.hasMatch() && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code)) {
                    append(QString::fromUcs4(&code, 1), stretch(i, m.capturedEnd()));
                    any = true;
                    i = m.capturedEnd();
                    continue;
                }
            }
            append(QStringView(text).sliced(i, 1), stretch(i, i + 1));
            ++i;
        }
        if (any) {
            m_text = decoded;
            m_from = std::move(from);
        }
        return any;
    }

    const QString& text() const { return m_text; }
    const QString& line() const { return m_line; }

    // The line as written behind the reading's characters start..end.
    QString written(qsizetype start, qsizetype end) const {
        const Stretch s = stretch(start, end);
        return m_line.mid(s.start, s.end - s.start);
    }

    // Puts `with` over the reading's characters start..end, and so over all they stand for.
    void mask(qsizetype start, qsizetype end, const QString& with) {
        if (end <= start)
            return;
        if (m_from.empty()) {
            // Read as written: the mask goes straight into the line.
            m_text.replace(start, end - start, with);
            m_line = m_text;
            return;
        }
        Stretch covered = stretch(start, end);
        covered.mask = ++m_masks;
        m_text.replace(start, end - start, with);
        m_from.erase(m_from.begin() + start, m_from.begin() + end);
        m_from.insert(m_from.begin() + start, size_t(with.size()), covered);
    }

    // Writes the line anew with the masks over what they cover; the reading then reads that line.
    void writeMasks() {
        if (m_masks == 0)
            return;
        QString line;
        std::vector<Stretch> from;
        line.reserve(m_line.size());
        from.reserve(m_from.size());
        qsizetype done = 0;
        Stretch last{0, 0, 0};
        for (qsizetype i = 0; i < m_text.size();) {
            const Stretch s = m_from[size_t(i)];
            if (s.mask != 0) {
                for (; i < m_text.size() && m_from[size_t(i)].mask == s.mask; ++i) {
                    from.push_back({line.size(), line.size() + 1, 0});
                    line += m_text.at(i);
                }
                last = {line.size(), line.size(), 0};
            } else {
                // Characters that stand for one stretch (a pair of surrogates) write it once.
                if (s.start >= done) {
                    last = {line.size(), line.size() + (s.end - s.start), 0};
                    line += QStringView(m_line).sliced(s.start, s.end - s.start);
                }
                from.push_back(last);
                ++i;
            }
            done = std::max(done, s.end);
        }
        m_line = line;
        m_from = std::move(from);
        m_masks = 0;
    }

private:
    // What a character of the reading stands for in the line as written, and the mask over it.
    struct Stretch {
        qsizetype start;
        qsizetype end;
        int mask;
    };

    // What the characters start..end stand for together.
    Stretch stretch(qsizetype start, qsizetype end) const {
        if (end <= start)
            return {0, 0, 0};
        if (m_from.empty())
            return {start, end, 0};
        return {m_from[size_t(start)].start, m_from[size_t(end - 1)].end, 0};
    }

    QString m_line;
    QString m_text;
    // Empty while the reading is the line as written. A std::vector: a QList grows far more
    // slowly one element at a time, and a decoded line has a stretch for each character.
    std::vector<Stretch> m_from;
    int m_masks = 0;
};

// Where the value that opens at `open` (a bracket) closes: past its matching bracket, or at the
// end of the text for a value the line cut short. Brackets inside the value's strings are the
// strings' own. A string is delimited by `quote` preceded by `escapes` backslashes (JSON inside a
// JSON string, escaped once or more), give or take escaped backslashes; one preceded by more is
// the string's own character.
qsizetype valueEnd(const QString& text, qsizetype open, QChar quote, qsizetype escapes) {
    std::vector<QChar> closers;
    bool inString = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == quote) {
            qsizetype backslashes = 0;
            while (i - backslashes > open && text.at(i - backslashes - 1) == QLatin1Char('\\'))
                ++backslashes;
            if (backslashes % (2 * escapes + 2) == escapes)
                inString = !inString;
            continue;
        }
        if (inString)
            continue;
        switch (c.unicode()) {
        case '(':
            closers.push_back(QLatin1Char(')'));
            break;
        case '[':
            closers.push_back(QLatin1Char(']'));
            break;
        case '{':
            closers.push_back(QLatin1Char('}'));
            break;
        case ')':
        case ']':
        case '}':
            if (!closers.empty() && closers.back() == c) {
                closers.pop_back();
                if (closers.empty())
                    return i + 1;
            }
            break;
        default:
            break;
        }
    }
    return text.size();
}

struct Mask {
    qsizetype start;
    qsizetype end;
    QString with;
};

// The mobile numbers in the text, each masked as the digits it holds.
QList<Mask> numberMasks(const QString& text) {
    QList<Mask> masks;
    const QList<std::pair<qsizetype, qsizetype>> ids = uuidSpans(text);
    auto numbers = mobilePattern().globalMatch(text);
    while (numbers.hasNext()) {
        const auto m = numbers.next();
        const qsizetype start = m.capturedStart(QStringLiteral("n"));
        const qsizetype end = m.capturedEnd(QStringLiteral("n"));
        // Digits inside an identifier are no telephone number, whatever their shape.
        if (std::any_of(ids.cbegin(), ids.cend(),
                        [&](const auto& id) { return start < id.second && end > id.first; }) ||
            insideAWordOrAFraction(text, m.capturedStart(), m.capturedEnd()))
            continue;
        QString digits;
        for (const QChar c : m.capturedView(QStringLiteral("n")))
            if (c.isDigit())
                digits += c;
        masks.append({start, end, KTRedact::secret(digits)});
    }
    return masks;
}

// The text with every line break that stands between two digits taken out, as a console that
// wraps a long line would have cut a number ("1380013" and "8000" on the next line), and for each
// of its characters where it stands in the text. Empty when no line break cuts a run of digits.
std::pair<QString, std::vector<qsizetype>> joinedAcrossLineBreaks(const QString& text) {
    auto lineBreak = [&](qsizetype i) {
        return text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r');
    };
    QString joined;
    std::vector<qsizetype> at;
    qsizetype copied = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!lineBreak(i) || !text.at(i - 1).isDigit())
            continue;
        qsizetype after = i;
        while (after < text.size() && after - i < 2 && lineBreak(after))
            ++after;
        if (after == text.size() || !text.at(after).isDigit())
            continue;
        if (joined.isEmpty()) {
            joined.reserve(text.size());
            at.reserve(size_t(text.size()));
        }
        for (qsizetype k = copied; k < i; ++k)
            at.push_back(k);
        joined += QStringView(text).sliced(copied, i - copied);
        copied = after;
        i = after;
    }
    if (joined.isEmpty())
        return {};
    for (qsizetype k = copied; k < text.size(); ++k)
        at.push_back(k);
    joined += QStringView(text).sliced(copied);
    return {joined, std::move(at)};
}

// Puts the masks on the reading from the last to the first, so the earlier ones keep their places.
// Of masks that overlap, the first to start (the longer of two that start together) goes on.
void applyMasks(LineReading& reading, QList<Mask> masks) {
    std::sort(masks.begin(), masks.end(), [](const Mask& a, const Mask& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    QList<Mask> kept;
    for (const Mask& m : masks)
        if (kept.isEmpty() || m.start >= kept.last().end)
            kept.append(m);
    for (auto it = kept.crbegin(); it != kept.crend(); ++it)
        reading.mask(it->start, it->end, it->with);
}

// Masks the mobile numbers, then the values of the sensitive keys, in the reading.
void maskReading(LineReading& reading) {
    // Numbers go first: a key's value that stops at a space would leave the rest of a grouped
    // number behind. A number cut by a line break is found in the text joined again as well.
    const QString& text = reading.text();
    QList<Mask> masks = numberMasks(text);
    const auto [joined, at] = joinedAcrossLineBreaks(text);
    if (!joined.isEmpty())
        for (const Mask& m : numberMasks(joined))
            masks.append({at[size_t(m.start)], at[size_t(m.end - 1)] + 1, m.with});
    applyMasks(reading, masks);

    const KeyPatterns patterns = keyPatterns();
    // A value that holds more than one goes whole, up to its closing bracket, before the patterns
    // below would take its opening bracket for the value.
    masks.clear();
    auto containers = patterns.containers.globalMatch(reading.text());
    while (containers.hasNext()) {
        const auto m = containers.next();
        const qsizetype start = m.capturedStart(QStringLiteral("c"));
        // A key inside a value masked already goes with it.
        if (!masks.isEmpty() && start < masks.last().end)
            continue;
        const QChar quote =
            reading.text().at(m.capturedStart()) == QLatin1Char('\'') ? QLatin1Char('\'') : QLatin1Char('"');
        const qsizetype end = valueEnd(reading.text(), m.capturedEnd(QStringLiteral("c")) - 1, quote,
                                       std::max<qsizetype>(0, m.capturedLength(QStringLiteral("q"))));
        masks.append({start, end, KTRedact::secret(reading.written(start, end))});
    }
    applyMasks(reading, masks);

    for (const QRegularExpression& re : patterns.values) {
        masks.clear();
        auto it = re.globalMatch(reading.text());
        while (it.hasNext()) {
            const auto m = it.next();
            const QString group =
                m.capturedStart(QStringLiteral("v")) >= 0 ? QStringLiteral("v") : QStringLiteral("u");
            const qsizetype start = m.capturedStart(group);
            if (start < 0 || isMaskedValue(m.captured(group)))
                continue;
            // The value as the line wrote it: its length is what the mask shows.
            const qsizetype end = m.capturedEnd(group);
            masks.append({start, end, KTRedact::secret(reading.written(start, end))});
        }
        applyMasks(reading, masks);
    }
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
    // The line as written, then each layer of escapes it carries decoded in turn: JSON in a query
    // in an address given as a parameter of another, or written into HTML. Three layers are
    // deeper than the program's own writers nest.
    LineReading reading(input);
    for (int layer = 0;; ++layer) {
        maskReading(reading);
        reading.writeMasks();
        if (layer == 3 || !reading.decode())
            break;
    }
    return reading.line();
}
