/*
 * Finds the visible text for a key and fills printf-style formats with values. A look-up reads the
 * current language each time, tries an in-memory override for it, then the compiled table, which
 * is loaded at first use and kept in one shared state. When neither has a text, the key itself
 * comes back. KTFormat::string() is independent of that state and works only from its arguments.
 */
#include "KTLocalization.h"

#include "KTPropertyList.h"
#include "KTUserDefaults.h"

#include <QTranslator>
#include <memory>

namespace {

const QString kLanguageKey = QStringLiteral("KOLanguage");
const char* const kContext = "Korvel";

struct State {
    // The language last tried, whether or not its table loaded; a null translator beside it means
    // there is no table.
    QString loadedCode;
    std::unique_ptr<QTranslator> translator;
    QHash<QString, QHash<QString, QString>> overrides;
};

// Created at its first use, so it is ready even for a look-up made while other static objects are
// being set up.
State& state() {
    static State s;
    return s;
}

} // namespace

QStringList KTLocalization::supportedLanguages() {
    return {QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en_US"),
            QStringLiteral("es_US")};
}

QString KTLocalization::currentLanguage() {
    // Read again at each look-up, so a changed setting takes effect at the next text() even
    // without reload().
    QString code = KTUserDefaults::standard().string(kLanguageKey);
    if (code.isEmpty())
        code = KTBundle::infoValue(kLanguageKey).toString();
    if (code.isEmpty())
        code = QStringLiteral("zh_CN");
    return code;
}

void KTLocalization::setLanguage(const QString& code) {
    KTUserDefaults::standard().setObject(kLanguageKey, code);
    reload();
}

void KTLocalization::setTableOverride(const QString& code, const QHash<QString, QString>& table) {
    state().overrides.insert(code, table);
}

void KTLocalization::clearOverrides() {
    state().overrides.clear();
}

void KTLocalization::reload() {
    state().translator.reset();
    // Must be cleared together with the translator: with the code left in place, text() would take
    // the table as tried already and return keys only.
    state().loadedCode.clear();
}

QString KTLocalization::text(const QString& key) {
    if (key.isEmpty())
        return key;
    State& s = state();
    const QString code = currentLanguage();
    auto ov = s.overrides.constFind(code);
    // An override stands for the whole table: a key it lacks shows as itself and is not looked up
    // in the compiled one.
    if (ov != s.overrides.constEnd())
        return ov->value(key, key);
    if (s.loadedCode != code) {
        s.translator = std::make_unique<QTranslator>();
        if (!s.translator->load(QStringLiteral(":/translations/korvel_%1.qm").arg(code)))
            s.translator.reset();
        // Recorded after a failed load too, so a missing table is not searched for again at every
        // look-up.
        s.loadedCode = code;
    }
    if (!s.translator)
        return key;
    const QString out = s.translator->translate(kContext, key.toUtf8().constData());
    return out.isEmpty() ? key : out;
}

// Walks the format once. At a "%", i stays on it while j reads ahead through the directive; then i
// moves to j, and the loop steps past the conversion letter.
QString KTFormat::string(const QString& format, const QVariantList& args) {
    QString out;
    out.reserve(format.size() + 16);
    int next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[position$][flags][width][.precision][length]conversion: a translation may put the
        // values in its own word order ("%2$@ %1$@"); a position past the values fills in empty.
        qsizetype j = i + 1;
        int position = -1;
        {
            // Reads ahead on trial: the digits are a position only if "$" follows. "%2$@" gives
            // position 1, counted from 0; in "%02d" no "$" comes, so j stays and the digits are
            // read again as flag 0 and width 2.
            qsizetype k = j;
            int p = 0;
            while (k < n && format.at(k).isDigit() && p < 1000)
                p = p * 10 + format.at(k++).digitValue();
            if (k > j && k < n && format.at(k) == QLatin1Char('$') && p >= 1) {
                position = p - 1;
                j = k + 1;
            }
        }
        bool zeroPad = false, leftAlign = false, plus = false;
        while (j < n && QStringLiteral("0-+ #").contains(format.at(j))) {
            zeroPad |= format.at(j) == QLatin1Char('0');
            leftAlign |= format.at(j) == QLatin1Char('-');
            plus |= format.at(j) == QLatin1Char('+');
            ++j;
        }
        int width = 0;
        // The bound stops the reading after at most four significant digits, so a long run of
        // digits cannot overflow the int.
        while (j < n && format.at(j).isDigit() && width < 1000)
            width = width * 10 + format.at(j++).digitValue();
        // -1 stands for no precision given, as 0 is a real one: "%.0f" shows no decimals, "%f"
        // six.
        int precision = -1;
        if (j < n && format.at(j) == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < n && format.at(j).isDigit() && precision < 100)
                precision = precision * 10 + format.at(j++).digitValue();
        }
        // Length letters are skipped, since whole numbers are read as 64 bits whatever the format
        // says.
        while (j < n && QStringLiteral("hlqLzjt").contains(format.at(j)))
            ++j;
        if (j >= n) {
            out += format.mid(i); // dangling '%': copy as written
            break;
        }
        const QChar conv = format.at(j);
        const int index = position >= 0 ? position : next;
        // Past the end of the values an invalid QVariant stands in, which reads as empty text for
        // "%@" and as 0 for "%d".
        const QVariant arg = index < args.size() ? args.at(index) : QVariant();
        QString piece;
        bool known = true;
        switch (conv.unicode()) {
        case '@':
        case 's':
            piece = arg.toString();
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case 'd':
        case 'i':
        case 'u': {
            bool ok = false;
            qint64 v = arg.toLongLong(&ok);
            // Text such as "3.7" is no whole number, so it is read as a double and cut to 3.
            if (!ok)
                v = qint64(arg.toDouble());
            piece = QString::number(qAbs(v));
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            // The zeros leave room for the sign, which is put in front afterwards: -5 in "%04d" is
            // padded to "005", then becomes "-005".
            if (zeroPad && !leftAlign && width > 0)
                piece = piece.rightJustified(width - ((v < 0 || plus) ? 1 : 0), QLatin1Char('0'));
            if (v < 0)
                piece.prepend(QLatin1Char('-'));
            else if (plus)
                piece.prepend(QLatin1Char('+'));
            break;
        }
        case 'f':
        case 'F': {
            const double v = arg.toDouble();
            piece = QString::number(v, 'f', precision < 0 ? 6 : precision);
            if (zeroPad && !leftAlign && width > 0)
                piece = piece.rightJustified(width, QLatin1Char('0'));
            break;
        }
        case 'x':
        case 'X':
            piece = QString::number(arg.toLongLong(), 16);
            if (conv == QLatin1Char('X'))
                piece = piece.toUpper();
            break;
        case 'c':
            piece = arg.toString().left(1);
            break;
        default:
            known = false;
        }
        if (!known) {
            // Copied without using up a value: "%y %d" with the value 5 gives "%y 5".
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // Directives with a position count as well: in "%2$@ %@" the second one also takes the
        // second value.
        ++next;
        // Pads with spaces after any cut by the precision: "abc" in "%5.2s" becomes "ab" behind
        // three spaces.
        if (width > piece.size())
            piece = leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        i = j;
    }
    return out;
}
