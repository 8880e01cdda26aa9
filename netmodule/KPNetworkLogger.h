#pragma once

#include <QByteArray>
#include <QString>

class KPNetworkRequest;
class KPNetworkURLRequest;
class KPNetworkError;

// The module's boxed diagnostic dumps. They reach the console through the kit's logger, which
// masks them, and the sender only asks for dumps in debug builds with the debug switch on. The *Text
// functions build the text without writing it.
class KPNetworkLogger {
public:
    static void logDebugInfoWithRequest(KPNetworkRequest* request);
    // httpStatus 0 when there was no reply; data and error may be null.
    static void logDebugInfoWithTask(const KPNetworkURLRequest& request, int httpStatus,
                                     const QByteArray* data, const KPNetworkError* error);
    static void logSignInfoWithString(const QString& text);

    static QString debugInfoWithRequest(KPNetworkRequest* request);
    static QString debugInfoWithTask(const KPNetworkURLRequest& request, int httpStatus,
                                     const QByteArray* data, const KPNetworkError* error);
    static QString signInfoWithString(const QString& text);

    // The body text the response dump shows (params2 unpacked, percent-encoding removed); null
    // when there is none or it can't be decoded.
    static QString bodyText(const QByteArray& body);
    // The standard reason phrase of an HTTP status code.
    static QString reasonPhrase(int httpStatus);

    // Writes text to the console in one piece (masked by the logger on its way).
    static void write(const QString& text);
};
