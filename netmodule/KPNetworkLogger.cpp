/*
 * Turns outgoing requests, finished replies and signing strings into boxed, readable text and
 * hands it to KTLog. The debugInfo and signInfo functions build the text and the log functions
 * pass it on to write, so a dump can be had without logging it. Nothing is remembered between
 * calls. Bytes go through strict decoding that reports failure, and text that can't be decoded
 * shows up as a marker such as (null) or N/A. The phrases of reasonPhrase also end up in the
 * errors the network module builds.
 */
#include "KPNetworkLogger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cstdio>

#include "KPNetworkError.h"
#include "KPNetworkRequest.h"
#include "KPNetworkURLRequest.h"
#include "KTLog.h"

namespace {

// The paddings are the caller's job and nothing checks them: for "Request Start", 1 + 23 + 13 + 24
// + 1 gives 62 characters, the width of the rule. A new title needs its own left and right values
// to keep the frame square. feeds is the number of line breaks after the lower rule.
QString box(QChar ch, int left, const QString& title, int right, int feeds) {
    const QString rule(62, ch);
    return QStringLiteral("\n\n") + rule + QLatin1Char('\n') + ch + QString(left, QLatin1Char(' ')) + title +
           QString(right, QLatin1Char(' ')) + ch + QLatin1Char('\n') + rule +
           QString(feeds, QLatin1Char('\n'));
}

// An empty object reads "(null)" instead of a pair of braces.
QString describe(const QJsonObject& obj) {
    if (obj.isEmpty())
        return QStringLiteral("(null)");
    // Indented JSON ends with a line break; trimming it leaves the spacing to the caller.
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented)).trimmed();
}

// Only a null string is replaced; an empty one stays empty, so a dump tells "not set" from "set to
// nothing".
QString orNull(const QString& text) {
    return text.isNull() ? QStringLiteral("(null)") : text;
}

// On failure the returned text may hold replacement characters, so callers must look at ok before
// using it.
QString strictUtf8(const QByteArray& bytes, bool* ok) {
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back, waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() means something only after
    // it.
    QString text = decoder(bytes);
    *ok = !decoder.hasError();
    return text;
}

// Percent-decoding that refuses a "%" not followed by two hexadecimal digits.
bool percentDecode(const QString& text, QString* out) {
    // Works on bytes, not characters, because one character may be spread over several escapes:
    // "%E4%BD%A0" first becomes three bytes and only then one character. A "+" is copied as it is.
    const QByteArray in = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            bytes += in[i];
            continue;
        }
        // Both digits must exist: in "a%4" the sign is at 1 and the size is 3, so 1 + 2 >= 3
        // refuses it.
        if (i + 2 >= in.size())
            return false;
        // Checked by hand because fromHex skips characters that aren't hexadecimal; for "%zz" it
        // would return nothing and at(0) would have no byte to read.
        const auto hex = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        };
        if (!hex(in[i + 1]) || !hex(in[i + 2]))
            return false;
        bytes += char(QByteArray::fromHex(in.mid(i + 1, 2)).at(0));
        // Steps onto the second digit; the loop's own increment then moves past it.
        i += 2;
    }
    // Well-formed escapes can still give bytes that aren't UTF-8, such as "%FF", and that fails
    // too.
    bool ok = false;
    *out = strictUtf8(bytes, &ok);
    return ok;
}

} // namespace

// request is used unchecked and must not be null; prepareSend tests it before asking for this
// dump.
QString KPNetworkLogger::debugInfoWithRequest(KPNetworkRequest* request) {
    QString text = box(QLatin1Char('*'), 23, QStringLiteral("Request Start"), 24, 2);
    text += QStringLiteral("Method:\t\t\t%1\n").arg(request->requestMethodName());
    text += QStringLiteral("ApiVersion:\t\t%1\n").arg(orNull(request->apiVersion()));
    text += QStringLiteral("Service:\t\t%1\n").arg(orNull(request->requestURL()));
    text += QStringLiteral("EncryptParams:\n%1").arg(describe(request->encryptParams()));
    text += QStringLiteral("\n\nHTTP URL:\n\t%1").arg(orNull(request->baseURL()));
    text += box(QLatin1Char('*'), 25, QStringLiteral("Request End"), 24, 1);
    return text;
}

QString KPNetworkLogger::bodyText(const QByteArray& body) {
    bool utf8 = false;
    QString text = strictUtf8(body, &utf8);
    // Null means "nothing to show", which debugInfoWithTask prints as N/A.
    if (!utf8 || text.isEmpty())
        return QString();
    // The pieces are split off before the loop, so replacing text inside it doesn't disturb the
    // walk. The unpacked params2 replaces the whole body: when base64DecodedString turns eD0x into
    // x=1, the body "k=1&params2=eD0x" is shown as "x=1". With several params2 pieces the last one
    // stays.
    for (const QString& piece : text.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() >= 2 && parts.at(0) == QLatin1String("params2")) {
            text = KPNetworkRequest::base64DecodedString(parts.at(1));
            if (text.isNull())
                return QString();
        }
    }
    // Runs after the unpacking, so that escapes inside the params2 text are resolved as well.
    QString decoded;
    if (!percentDecode(text, &decoded))
        return QString();
    return decoded;
}

// Listed codes get their own phrase, others the phrase of their hundred: 418 gives "client error",
// 226 "success". clientError in the network module puts these words into its error descriptions,
// so changing one alters more than the dumps.
QString KPNetworkLogger::reasonPhrase(int status) {
    switch (status) {
    case 100:
        return QStringLiteral("continue");
    case 101:
        return QStringLiteral("switching protocols");
    case 200:
        return QStringLiteral("no error");
    case 201:
        return QStringLiteral("created");
    case 202:
        return QStringLiteral("accepted");
    case 204:
        return QStringLiteral("no content");
    case 206:
        return QStringLiteral("partial content");
    case 301:
        return QStringLiteral("moved permanently");
    case 302:
        return QStringLiteral("found");
    case 304:
        return QStringLiteral("not modified");
    case 307:
        return QStringLiteral("temporarily redirected");
    case 400:
        return QStringLiteral("bad request");
    case 401:
        return QStringLiteral("unauthorized");
    case 403:
        return QStringLiteral("forbidden");
    case 404:
        return QStringLiteral("not found");
    case 405:
        return QStringLiteral("method not allowed");
    case 408:
        return QStringLiteral("request timed out");
    case 409:
        return QStringLiteral("conflict");
    case 413:
        return QStringLiteral("request too large");
    case 415:
        return QStringLiteral("unsupported media type");
    case 429:
        return QStringLiteral("too many requests");
    case 500:
        return QStringLiteral("internal server error");
    case 501:
        return QStringLiteral("unimplemented");
    case 502:
        return QStringLiteral("bad gateway");
    case 503:
        return QStringLiteral("service unavailable");
    case 504:
        return QStringLiteral("gateway timed out");
    default:
        break;
    }
    if (status >= 200 && status < 300)
        return QStringLiteral("success");
    if (status >= 300 && status < 400)
        return QStringLiteral("redirected");
    if (status >= 400 && status < 500)
        return QStringLiteral("client error");
    if (status >= 500 && status < 600)
        return QStringLiteral("server error");
    return QStringLiteral("server error");
}

QString KPNetworkLogger::debugInfoWithTask(const KPNetworkURLRequest& request, int httpStatus,
                                           const QByteArray* data, const KPNetworkError* error) {
    QString text = box(QLatin1Char('='), 24, QStringLiteral("API Response"), 24, 2);
    text += QStringLiteral("\nHTTP URL:\n\t%1").arg(orNull(request.urlText()));
    const auto headers = request.allHTTPHeaderFields();
    if (headers.isEmpty()) {
        text += QStringLiteral("\n\nHTTP Header:\n\t\t\t\t\tN/A");
    } else {
        // QJsonObject sorts its keys and holds one value for each, so the dump doesn't show the
        // order of the headers, and of a repeated name only the last value appears.
        QJsonObject obj;
        for (const auto& h : headers)
            obj.insert(h.first, h.second);
        text += QStringLiteral("\n\nHTTP Header:\n%1").arg(describe(obj));
    }
    // Stays null both when the request has no body and when bodyText can't decode it; the dump
    // shows N/A for either.
    const QString body = request.hasBody() ? bodyText(request.httpBody()) : QString();
    text += QStringLiteral("\n\nHTTP Body:\t%1").arg(body.isNull() ? QStringLiteral("\t\t\t\tN/A") : body);
    text += QStringLiteral("\nStatus:\t%1\t(%2)\n").arg(httpStatus).arg(reasonPhrase(httpStatus));
    // Left null for a missing, empty or non-UTF-8 reply, an image for instance, so all three print
    // "(null)".
    QString content;
    if (data && !data->isEmpty()) {
        bool ok = false;
        content = strictUtf8(*data, &ok);
        if (!ok)
            content = QString();
    }
    text += QStringLiteral("Content:\n\t%1\n").arg(orNull(content));
    // The error lines are left out both for a null pointer and for an error object that holds no
    // error.
    if (error && error->isValid()) {
        text += QStringLiteral("Error Domain:\t\t\t\t\t\t\t%1\n").arg(error->domain());
        text += QStringLiteral("Error Domain Code:\t\t\t\t\t\t%1\n").arg(error->code());
        text += QStringLiteral("Error Localized Description:\t\t\t%1\n")
                    .arg(orNull(error->localizedDescription()));
        text += QStringLiteral("Error Localized Failure Reason:\t\t\t%1\n")
                    .arg(orNull(error->localizedFailureReason()));
        text += QStringLiteral("Error Localized Recovery Suggestion:\t%1\n")
                    .arg(orNull(error->localizedRecoverySuggestion()));
    }
    text += box(QLatin1Char('='), 24, QStringLiteral("Response End"), 24, 1);
    return text;
}

// The text goes between the two boxes unchanged; the four line breaks after the lower box set it
// off from the next output.
QString KPNetworkLogger::signInfoWithString(const QString& text) {
    return box(QLatin1Char('*'), 23, QStringLiteral("签名参数"), 30, 2) + text +
           box(QLatin1Char('*'), 25, QStringLiteral("签名参数"), 28, 4);
}

void KPNetworkLogger::write(const QString& text) {
    KTLog::debug(QStringLiteral("KPNetwork"), text);
}

void KPNetworkLogger::logDebugInfoWithRequest(KPNetworkRequest* request) {
    write(debugInfoWithRequest(request));
}

void KPNetworkLogger::logDebugInfoWithTask(const KPNetworkURLRequest& request, int httpStatus,
                                           const QByteArray* data, const KPNetworkError* error) {
    write(debugInfoWithTask(request, httpStatus, data, error));
}

void KPNetworkLogger::logSignInfoWithString(const QString& text) {
    write(signInfoWithString(text));
}
