#pragma once

#include <QString>
#include <QVariantMap>

// The module's error record. As everywhere in the app, the human-readable text travels in the
// domain (pages show it as the message) and a number in the code: the HTTP status code, 0
// without a reply, the server's result code, or a transport code such as -1001 (time-out).
class KPNetworkError {
public:
    KPNetworkError() = default;
    KPNetworkError(const QString& domain, qint64 code, const QVariantMap& userInfo = {});

    // A default-constructed record stands for "no error".
    bool isValid() const { return m_valid; }

    QString domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    QVariantMap userInfo() const { return m_userInfo; }

    // The details the debug dump prints; each is empty when the error carries none.
    QString localizedDescription() const;
    QString localizedFailureReason() const;
    QString localizedRecoverySuggestion() const;

    // Keys of userInfo understood by the accessors above.
    static const char* const DescriptionKey;
    static const char* const FailureReasonKey;
    static const char* const RecoverySuggestionKey;
    // The address a transfer failed at, as text.
    static const char* const FailingURLKey;

    // Transport codes of the URL-loading layer and the domain they come in.
    static const char* const URLErrorDomain; // "NSURLErrorDomain"
    enum URLErrorCode : int {
        URLErrorCancelled = -999,
        URLErrorBadURL = -1000,
        URLErrorTimedOut = -1001,
        URLErrorCannotConnectToHost = -1004,
        URLErrorNotConnectedToInternet = -1009,
        // A redirect to another scheme, host or port, not followed; FailingURLKey holds its target.
        URLErrorRedirectRefused = -1010,
        URLErrorBadServerResponse = -1011,
        URLErrorSecureConnectionFailed = -1200,
        URLErrorServerCertificateUntrusted = -1202,
        URLErrorCannotCreateFile = -3000,
    };

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
    bool m_valid = false;
};
