#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "KPNetworkError.h"
#include "KPNetworkURLRequest.h"

enum ResponseStatus : int {
    ResponseStatusSuccess = 0,
    ResponseStatusFailed = -1,
};

// Notification names the record posts on KTNotificationCenter::defaultCenter().
// The token travels in the user information under KPNetworkResponseTokenKey.
inline constexpr const char* kUserUpdateTokenNotification = "kUserUpdateTokenNotification";
inline constexpr const char* kUserResetLoginNotification = "kUserResetLoginNotification";
inline constexpr const char* KPNetworkResponseTokenKey = "token";

// The one result of a finished request. Building it reads the reply envelope (result code,
// payload and message under the configured keys) and, in this order, posts a refreshed token,
// runs the unified response callback and announces a forced re-login (code 1003): all before
// the interceptors and the caller's completion see it. Records are cheap to copy.
class KPNetworkResponse {
public:
    KPNetworkResponse() = default;
    // A transfer that ended with an answer. status is ignored: the record computes its own.
    // moduleBody marks the body the module writes itself for a finished download or upload,
    // which is a success whatever the configured success code.
    KPNetworkResponse(quint64 requestId, const KPNetworkURLRequest& request, const QByteArray& responseData,
                      int status, const QString& token, bool moduleBody = false);
    // A transfer that failed.
    KPNetworkResponse(quint64 requestId, const KPNetworkURLRequest& request, const QByteArray& responseData,
                      const KPNetworkError& error, const QString& token);

    ResponseStatus status() const { return m_status; }
    bool isSuccess() const { return m_status == ResponseStatusSuccess; }
    // The whole parsed body: an object, an array, or undefined.
    QJsonValue content() const { return m_content; }
    // The payload under the first configured data key present.
    QJsonValue data() const { return m_data; }
    QByteArray rawData() const { return m_rawData; }
    // Invalid (isValid() false) on success.
    KPNetworkError error() const { return m_error; }
    // The server's result code, or the error's code after a failed transfer.
    qint64 statueCode() const { return m_statueCode; }
    // The server's message; "" when the body has none, null after a failed transfer.
    QString message() const { return m_message; }
    // Whether the service itself answered: the body is its envelope (an object with a result
    // code), whatever the HTTP status. No reply, a time-out, a gateway's failure (a 502, 503 or
    // 504, whatever its body) or any other page (an HTML page with status 200) is no answer from it.
    bool isAnswered() const { return m_answered; }
    QString requestId() const { return m_requestId; }
    KPNetworkURLRequest request() const { return m_request; }
    // The reply's "token" header; null when there was none.
    QString token() const { return m_token; }
    // Nothing sets it: kept for readers that look at it, always 0.
    qint64 code() const { return 0; }

    static void postUpdateToken(const QString& token);
    static void checkCode(qint64 code);
    static void resetlogin();

    // Integer value of a result code as the envelope carries it: a number's integer part, or a
    // text's leading decimal integer; 0 otherwise.
    static qint64 integerValue(const QJsonValue& value);

private:
    void storeCommon(quint64 requestId, const KPNetworkURLRequest& request, const QByteArray& responseData);
    void storeToken(const QString& token);

    ResponseStatus m_status = ResponseStatusFailed;
    QJsonValue m_content = QJsonValue(QJsonValue::Undefined);
    QJsonValue m_data = QJsonValue(QJsonValue::Undefined);
    QByteArray m_rawData;
    KPNetworkError m_error;
    qint64 m_statueCode = 0;
    QString m_message;
    bool m_answered = false;
    QString m_requestId;
    KPNetworkURLRequest m_request;
    QString m_token;
};
