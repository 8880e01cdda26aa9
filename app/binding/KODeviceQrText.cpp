#include "binding/KODeviceQrText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

QString KODeviceQrText::handleScannerResult(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray()))
        return text;
    if (text.contains(QLatin1String("http")) && text.contains(QLatin1String("deviceId")))
        return text;
    return dencodeBase64String(reverseString(text));
}

QString KODeviceQrText::reverseString(const QString& text) {
    if (text.size() <= 1)
        return text;
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        reversed.append(text.at(i));
    return reversed;
}

QString KODeviceQrText::dencodeBase64String(const QString& text) {
    QByteArray clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
            u == '/' || u == '=')
            clean.append(char(u));
    }
    const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        return QString();
    // An empty decoding is still "decoded"; the caller rejects it as empty text.
    if (result.isNull())
        result = QLatin1String("");
    return result;
}

QJsonValue KODeviceQrText::bindingKey(const QString& qrCodeMessage, bool* ok) {
    *ok = false;
    // JSON first: a JSON code may well hold an address among its values, and is still JSON.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(qrCodeMessage.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        // The key goes to the service as the code holds it: a number stays a number.
        const QJsonValue key = doc.object().value(QLatin1String("key"));
        // A missing, null or empty key would go out as no key at all: nothing the service could
        // bind.
        if (key.isUndefined() || key.isNull() || (key.isString() && key.toString().isEmpty()))
            return QJsonValue(QJsonValue::Undefined);
        *ok = true;
        return key;
    }
    if (!qrCodeMessage.contains(QLatin1String("http")) || !qrCodeMessage.contains(QLatin1String("key")))
        return QJsonValue(QJsonValue::Undefined);
    const QUrl url(qrCodeMessage, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return QJsonValue(QJsonValue::Undefined);
    // The query as the text has it: the parsed address would normalise its escapes.
    QString query = qrCodeMessage.mid(qrCodeMessage.indexOf(QLatin1Char('?')) + 1);
    const qsizetype fragment = query.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        query.truncate(fragment);
    const QStringList items = query.split(QLatin1Char('&'));
    if (items.size() > 3 || !items.first().contains(QLatin1String("key")))
        return QJsonValue(QJsonValue::Undefined);
    const QStringList pieces = items.first().split(QLatin1Char('='));
    // A first item that merely contains the letters (another name, or in the value) carries
    // no key; binding with an empty key could only fail on the server, so it is refused here.
    if (pieces.first() != QLatin1String("key"))
        return QJsonValue(QJsonValue::Undefined);
    // The last piece goes as the address carries it, escapes and all: the service reads the key
    // as the oven printed it.
    const QString key = pieces.last();
    if (key.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    *ok = true;
    return key;
}

QString KODeviceQrText::deviceId(const QString& qrCodeMessage) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(qrCodeMessage.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonValue did = doc.object().value(QLatin1String("deviceId"));
        return did.isString() ? did.toString() : QString();
    }
    const QUrl url(qrCodeMessage, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return QString();
    return QUrlQuery(url).queryItemValue(QStringLiteral("deviceId"), QUrl::FullyDecoded);
}
