/*
 * Turns the settings held by a request object into a finished KPNetworkURLRequest.
 * generateRequest() drives the work: it collects the merged parameters once from
 * generateRequestBody(), writes them into the query or the body, layers the headers on top, and
 * for form POST and PUT writes the body a second time. The shared KPNetworkConfigure instance
 * supplies the fallback server and the app-wide parameters and headers, so the result depends on
 * its state at the time of the call. The static text helpers do the encoding and keep no state.
 */
#include "KPNetworkRequest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <cmath>

#include "KTLog.h"

namespace {

// Plain text of one parameter value: a text unchanged, a number in decimal, a boolean as 1 or 0.
QString plainText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers below 9.0e15 fit a double exactly, so the cast loses nothing: 5.0 gives
        // "5". Others get 17 significant digits, enough to read the same double back, so 0.1 gives
        // "0.10000000000000001".
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    default:
        // Reached from formEncodedBody() only, since appendPairs() takes lists and objects apart
        // before it asks for plain text.
        return KPNetworkRequest::compactJsonText(value);
    }
}

// A space becomes %20, not "+", and characters outside ASCII are encoded as their UTF-8 bytes.
QByteArray escaped(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

// Query pairs the way web servers read nested values: key[sub]=v for objects, key[]=v for lists.
void appendPairs(QList<QByteArray>& pairs, const QString& key, const QJsonValue& value) {
    // Recursion carries the growing key: {"a":{"b":1,"c":[2,3]}} gives a[b]=1, a[c][]=2 and
    // a[c][]=3, with the brackets percent-encoded at the leaf. An empty object or list adds no
    // pair, while a null value still sends "key=".
    if (value.isObject()) {
        const QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            appendPairs(pairs, QStringLiteral("%1[%2]").arg(key, it.key()), it.value());
    } else if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            appendPairs(pairs, key + QStringLiteral("[]"), v);
    } else {
        pairs.append(escaped(key) + '=' + escaped(plainText(value)));
    }
}

QByteArray queryText(const QJsonObject& parameters) {
    QList<QByteArray> pairs;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        appendPairs(pairs, it.key(), it.value());
    return pairs.join('&');
}

QString userAgent() {
    // Built on the first call and then kept, so the application version has to be set before the
    // first request is generated.
    static const QString agent =
        QStringLiteral("KorvelOven/%1 (Qt %2)")
            .arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0")
                                                                  : QCoreApplication::applicationVersion(),
                 QString::fromLatin1(qVersion()));
    return agent;
}

} // namespace

KPNetworkRequest::KPNetworkRequest(QObject* parent) : QObject(parent) {}

KPNetworkRequest::~KPNetworkRequest() {
    if (KPNetworkConfigure::shareInstance()->enableDebug())
        KTLog::debug(QStringLiteral("KPNetwork"),
                     QStringLiteral("dealloc: %1").arg(QString::fromLatin1(metaObject()->className())));
}

// Null means unset. An empty but non-null text counts as a chosen server and is not replaced by
// the shared one.
QString KPNetworkRequest::baseURL() const {
    // The first read of an unset server keeps the shared one, so a later environment switch
    // does not move a request that is already being built or sent.
    if (m_baseURL.isNull())
        m_baseURL = KPNetworkConfigure::shareInstance()->generalServer();
    return m_baseURL;
}

void KPNetworkRequest::addRequestHeader(const QString& key, const QString& value) {
    // Only a null value is turned away; an empty non-null value is stored.
    if (key.isEmpty() || value.isNull())
        return;
    m_requestHeader.insert(key, value);
}

// generateRequest() takes its method from httpMethod(), so a name stored here does not change what
// it builds.
QString KPNetworkRequest::requestMethodName() const {
    return m_requestMethodName.isNull() ? httpMethod() : m_requestMethodName;
}

QString KPNetworkRequest::httpMethod() const {
    switch (m_requestMethod) {
    case RequestMethodPost:
        return QStringLiteral("POST");
    case RequestMethodPut:
        return QStringLiteral("PUT");
    case RequestMethodDelete:
        return QStringLiteral("DELETE");
    case RequestMethodPatch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("GET");
    }
}

QString KPNetworkRequest::httpContenType() const {
    switch (m_requestContenType) {
    case RequestContentTypeForm:
        return QStringLiteral("application/x-www-form-urlencoded");
    case RequestContentTypeJson:
        return QStringLiteral("application/json");
    case RequestContentTypeMultipart:
        return QStringLiteral("multipart/form-data");
    case RequestContentTypeXml:
        return QStringLiteral("application/xml");
    default:
        return QString();
    }
}

QJsonObject KPNetworkRequest::generateRequestBody() const {
    QJsonObject body;
    for (auto it = m_encryptParams.begin(); it != m_encryptParams.end(); ++it) {
        switch (m_encryptType) {
        case RequestEncryptTypeBase64:
            // The JSON form is what gets encoded, so a text keeps its quotes: ab becomes "ab" in
            // quotes and then ImFiIg==. The MD5 case hashes the same quoted form.
            body.insert(it.key(), base64EncodedString(compactJsonText(it.value())));
            break;
        case RequestEncryptTypeMd5:
            body.insert(it.key(), md532BitEncodedString(compactJsonText(it.value())));
            break;
        default:
            body.insert(it.key(), it.value());
            break;
        }
    }
    // Held in a local because normalParams() is virtual and returns by value; begin() and end()
    // must come from the same object.
    const QJsonObject normal = normalParams();
    for (auto it = normal.begin(); it != normal.end(); ++it)
        body.insert(it.key(), it.value());
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    const QJsonObject general = config->generalParameters();
    for (auto it = general.begin(); it != general.end(); ++it)
        body.insert(it.key(), it.value());
    if (const auto dynamic = config->generalDynamicParameters()) {
        const QJsonObject extra = dynamic();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
    }
    return body;
}

KPNetworkURLRequest KPNetworkRequest::generateRequest() const {
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    // Built once and reused for the query or body, the dynamic header block and the form body, so
    // a value the dynamic parameter block makes afresh is the same in all of them.
    const QJsonObject parameters = generateRequestBody();
    const QString method = httpMethod();

    KPNetworkURLRequest request;
    request.setHttpMethod(method);
    request.setTimeoutInterval(m_reqeustTimeoutInterval);
    request.setValue(QStringLiteral("User-Agent"), userAgent());

    QString urlText = baseURL() + m_requestURL;
    const bool inQuery = method == QLatin1String("GET") || method == QLatin1String("DELETE");
    if (inQuery) {
        // A requestURL may bring its own query: "/list?page=1" with size 20 becomes
        // "/list?page=1&size=20". Without parameters the URL stays as it is.
        const QByteArray query = queryText(parameters);
        if (!query.isEmpty())
            urlText += (urlText.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
                       QString::fromLatin1(query);
    } else if (m_requestSerializer != RequestSerializerTypePlain) {
        request.setValue(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        request.setHttpBody(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    } else {
        request.setValue(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
        request.setHttpBody(queryText(parameters));
    }
    request.setUrlText(urlText);

    // The content type chosen on the request has precedence over the one the serializer branch has
    // just set, and an unknown choice removes the header.
    const QString contentType = httpContenType();
    if (contentType.isEmpty())
        request.removeHeader(QStringLiteral("Content-Type"));
    else
        request.setValue(QStringLiteral("Content-Type"), contentType);
    // Order matters: the request's own headers go in first, then the shared ones, then the dynamic
    // ones, so the dynamic block writes last when names collide.
    for (auto it = m_requestHeader.begin(); it != m_requestHeader.end(); ++it)
        request.setValue(it.key(), it.value());
    const KPHeaderDictionary general = config->generalHeaders();
    for (auto it = general.begin(); it != general.end(); ++it)
        request.setValue(it.key(), it.value());
    if (const auto dynamic = config->generalDynamicHeaders()) {
        const KPHeaderDictionary extra = dynamic(parameters);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            request.setValue(it.key(), it.value());
    }

    // Replaces the body built above whichever serializer was chosen; PATCH keeps its serializer's
    // body. Nested values differ between the two forms: {"a":[1,2]} is sent here as one pair,
    // a=[1,2] percent-encoded, where queryText() would write two a[] pairs.
    if (contentType == QLatin1String("application/x-www-form-urlencoded") &&
        (m_requestMethod == RequestMethodPost || m_requestMethod == RequestMethodPut)) {
        // Keys and values are percent-encoded: a value holding "&", "=" or "+" (a Base64
        // password, a nickname) must reach the server as it was typed.
        const QByteArray body = formEncodedBody(parameters);
        request.setHttpBody(body);
        // Counts the encoded bytes, and is set after the configured headers so that none of them
        // is applied over it.
        request.setValue(QStringLiteral("Content-Length"), QString::number(body.size()));
    }
    return request;
}

QByteArray KPNetworkRequest::formEncodedBody(const QJsonObject& parameters) {
    QByteArray body;
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        // Each pair holds at least "=", so an empty body can only mean that no pair has been
        // written yet.
        if (!body.isEmpty())
            body += '&';
        body += escaped(it.key()) + '=' + escaped(plainText(it.value()));
    }
    return body;
}

QString KPNetworkRequest::compactJsonText(const QJsonValue& value) {
    QByteArray json;
    if (value.isObject()) {
        json = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        json = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A single value is written as the one element of a list, without the brackets.
        json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the two brackets: ["a/b"] is 7 bytes, of which the middle 5 remain. A null value
        // comes out as the word null, unlike the empty text plainText() gives.
        json = json.mid(1, json.size() - 2);
    }
    // The server side expects the escaped slash its own writers produce.
    json.replace("/", "\\/");
    // In compact JSON a slash occurs only inside strings, where the escaped form reads back as the
    // same character, so the values are unchanged.
    return QString::fromUtf8(json);
}

QString KPNetworkRequest::toJsonString(const QJsonObject& dictionary) {
    return QString::fromUtf8(QJsonDocument(dictionary).toJson(QJsonDocument::Indented));
}

QString KPNetworkRequest::base64EncodedString(const QString& text) {
    const QByteArray encoded = text.toUtf8().toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 32);
    // Lines of 64 characters joined by CRLF, with none at the end. 48 input bytes fill one line;
    // 49 give 68 characters, split 64 and 4. Such broken text needs its line breaks removed before
    // base64DecodedString() accepts it.
    for (qsizetype i = 0; i < encoded.size(); i += 64) {
        if (i > 0)
            out += "\r\n";
        out += encoded.mid(i, 64);
    }
    return QString::fromLatin1(out);
}

QString KPNetworkRequest::base64DecodedString(const QString& text) {
    // Characters outside Latin-1 may be dropped or turned into "?" by the conversion; the size
    // check catches the first case and the alphabet loop the second.
    const QByteArray input = text.toLatin1();
    if (input.size() != text.size())
        return QString();
    for (char c : input) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/' || c == '=';
        if (!ok)
            return QString();
    }
    // Padding is required: "YQ==" decodes to "a", but "YQ" is refused.
    if (input.size() % 4 != 0)
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(input, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to a QString, so hasError() may only be
    // asked afterwards.
    QString result = decoder(*decoded);
    if (decoder.hasError())
        return QString();
    // Null is the failure signal, so a successfully decoded empty text must be returned as
    // non-null.
    if (result.isNull())
        result = QStringLiteral("");
    return result;
}

QString KPNetworkRequest::md532BitEncodedString(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // Only the bytes before the first NUL are hashed, as for a C string. The digest is 32
    // uppercase hex digits.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}
