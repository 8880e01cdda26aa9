/*
 * Decodes percent escapes, hashes text, prints decimals for display and derives this phone's
 * identifier. The three text operations work on their arguments alone, though stringWithDecimal()
 * also reads the current locale for its point and minus sign. uniqueDeviceIdentifier() reads or
 * creates a UUID in the secret store and returns it through md5String(), so its callers get the
 * hash rather than the stored value.
 */
#include "session/KOStringUtil.h"

#include <KTLog.h>
#include <KTSecretStore.h>

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

#include <cmath>

// Service and account together address the stored item; changing either makes the next call miss
// it and create a different identifier.
const QString KOStringUtil::DeviceIdentifierService = QStringLiteral("Rudev_Edod");
const QString KOStringUtil::DeviceIdentifierAccount = QStringLiteral("Rudev_Edod_ID");

QString KOStringUtil::URLDecodedString(const QString& text) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes:
    // "%E4%BD" gives null. The decoding runs on conversion to QString, so hasError() has to be
    // read after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    // Null is reserved for a failed decoding, so empty input comes back as empty text.
    return result.isNull() ? QStringLiteral("") : result;
}

QString KOStringUtil::md5String(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString KOStringUtil::stringWithDecimal(double value, int length) {
    if (length < 0)
        length = 0;
    // Round on the shortest decimal form of the value, as a number formatter does, so 0.25 is
    // treated as exactly 0.25 and goes to the even digit.
    QString digits = QLocale::c().toString(std::abs(value), 'f', QLocale::FloatingPointShortest);
    digits.remove(QLatin1Char(','));
    const bool negative = value < 0;
    QString integerPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.contains(QLatin1Char('.')) ? digits.section(QLatin1Char('.'), 1) : QString();
    if (fraction.size() > length) {
        const QString kept = fraction.left(length);
        const QString rest = fraction.mid(length);
        bool roundUp = false;
        if (rest.at(0) > QLatin1Char('5')) {
            roundUp = true;
        } else if (rest.at(0) == QLatin1Char('5')) {
            const bool beyond = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
            // The digit before the 5 decides a tie; with length 0 it is the last integer digit, so
            // 2.5 gives "2" and 3.5 gives "4".
            const QChar last = kept.isEmpty() ? integerPart.back() : kept.back();
            roundUp = beyond || ((last.unicode() - '0') % 2 == 1);
        }
        QString number = integerPart + kept;
        if (roundUp) {
            // The carry runs over integer and fraction digits as one number. 9.96 with length 1
            // keeps "99", which turns to "00" and then "100"; cutting one digit from the right
            // gives "10" and "0", printed as "10".
            int i = number.size() - 1;
            while (i >= 0) {
                if (number.at(i) == QLatin1Char('9')) {
                    number[i] = QLatin1Char('0');
                    --i;
                } else {
                    number[i] = QChar(number.at(i).unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                number.prepend(QLatin1Char('1'));
        }
        integerPart = number.left(number.size() - length);
        fraction = number.right(length);
    }
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");
    // A value rounded to zero loses its sign: -0.04 with length 1 prints "0".
    const bool isZero =
        !integerPart.contains(QRegularExpression(QStringLiteral("[1-9]"))) && fraction.isEmpty();
    QString result = integerPart;
    if (!fraction.isEmpty())
        result += QLocale().decimalPoint() + fraction;
    if (negative && !isZero)
        result.prepend(QLocale().negativeSign());
    return result;
}

QString KOStringUtil::uniqueDeviceIdentifier() {
    bool found = false;
    const QByteArray stored = KTSecretStore::get(DeviceIdentifierService, DeviceIdentifierAccount, &found);
    QString identifier;
    if (found && !stored.isEmpty()) {
        identifier = QString::fromUtf8(stored);
        KTLog::debug(QStringLiteral("device-id"),
                     QStringLiteral("keychainId查询成功:%1").arg(KTRedact::secret(identifier)));
    } else {
        const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // A fresh UUID counts only once it is stored; otherwise each call would report another
        // phone.
        if (KTSecretStore::set(DeviceIdentifierService, DeviceIdentifierAccount, fresh.toUtf8())) {
            identifier = fresh;
            KTLog::debug(QStringLiteral("device-id"),
                         QStringLiteral("keychainId存储成功 %1").arg(KTRedact::secret(identifier)));
        } else {
            KTLog::warning(QStringLiteral("device-id"), QStringLiteral("存储失败"));
        }
    }
    return identifier.isEmpty() ? QString() : md5String(identifier);
}
