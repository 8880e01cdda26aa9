#include "KPNetworkResponse.h"

#include <KTJson.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "KPNetworkConfigure.h"
#include "KTNotificationCenter.h"

namespace {

QJsonValue lookup(const QJsonValue& content, const QStringList& keys) {
    if (!content.isObject())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonObject obj = content.toObject();
    for (const QString& key : keys) {
        const auto it = obj.constFind(key);
        if (it != obj.constEnd() && !it->isNull() && !it->isUndefined())
            return *it;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString invalidReplyText() {
    return QStringLiteral("服务器返回数据格式错误");
}

} // namespace

qint64 KPNetworkResponse::integerValue(const QJsonValue& value) {
    return KTJson::integer(value, 0);
}

void KPNetworkResponse::storeCommon(quint64 requestId, const KPNetworkURLRequest& request,
                                    const QByteArray& responseData) {
    m_requestId = QString::number(requestId);
    m_request = request;
    m_rawData = responseData;
}

void KPNetworkResponse::storeToken(const QString& token) {
    // An empty "token" header carries no session: passed on, it would replace the signed-in
    // user's token with nothing and sign them out.
    if (token.isEmpty())
        return;
    m_token = token;
    postUpdateToken(token);
}

KPNetworkResponse::KPNetworkResponse(quint64 requestId, const KPNetworkURLRequest& request,
                                     const QByteArray& responseData, int status, const QString& token,
                                     bool moduleBody) {
    (void)status; // the record decides its status from the body
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    storeCommon(requestId, request, responseData);
    storeToken(token);

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(responseData, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        if (doc.isObject())
            m_content = doc.object();
        else if (doc.isArray())
            m_content = doc.array();
    }

    const QJsonValue code = lookup(m_content, config->respondeSuccessKeys());
    m_statueCode = integerValue(code);
    m_data = lookup(m_content, config->respondeDataKeys());
    const QJsonValue msg = lookup(m_content, config->respondeMsgKeys());
    m_message = msg.isUndefined() ? QStringLiteral("") : msg.toVariant().toString();

    m_answered = !moduleBody && m_content.isObject() && !code.isUndefined();
    if (moduleBody) {
        m_status = ResponseStatusSuccess;
    } else if (!m_content.isObject() || code.isUndefined()) {
        // A reply without the envelope (empty, an HTML error page, not JSON) says nothing about
        // whether the server did what was asked: never report it as done.
        m_status = ResponseStatusFailed;
        m_error = KPNetworkError(invalidReplyText(), m_statueCode);
    } else if (m_statueCode == config->respondeSuccessCode().trimmed().toLongLong()) {
        m_status = ResponseStatusSuccess;
    } else {
        m_status = ResponseStatusFailed;
        m_error = KPNetworkError(m_message, m_statueCode);
    }

    if (const auto unified = config->responseUnifiedCallBack())
        unified(m_content, nullptr);
    checkCode(m_statueCode);
}

KPNetworkResponse::KPNetworkResponse(quint64 requestId, const KPNetworkURLRequest& request,
                                     const QByteArray& responseData, const KPNetworkError& error,
                                     const QString& token) {
    m_status = ResponseStatusFailed;
    storeCommon(requestId, request, responseData);
    m_statueCode = error.code();
    m_error = error;
    // A refusal may come with an HTTP error status; its body is still the service's envelope. A
    // gateway's failure (502, 503, 504) is never the service's verdict, whatever body it brings:
    // proxies send their own JSON error pages too.
    const bool gatewayFailure = error.code() >= 502 && error.code() <= 504;
    if (error.code() > 0 && !gatewayFailure) {
        const QJsonDocument doc = QJsonDocument::fromJson(responseData);
        m_answered =
            doc.isObject() &&
            !lookup(doc.object(), KPNetworkConfigure::shareInstance()->respondeSuccessKeys()).isUndefined();
    }
    storeToken(token);
    if (const auto unified = KPNetworkConfigure::shareInstance()->responseUnifiedCallBack())
        unified(QJsonValue(QJsonValue::Undefined), &m_error);
    checkCode(m_statueCode);
}

void KPNetworkResponse::postUpdateToken(const QString& token) {
    KTNotificationCenter::defaultCenter().post(QString::fromLatin1(kUserUpdateTokenNotification), nullptr,
                                               {{QString::fromLatin1(KPNetworkResponseTokenKey), token}});
}

void KPNetworkResponse::checkCode(qint64 code) {
    if (code == 1003)
        resetlogin();
}

void KPNetworkResponse::resetlogin() {
    KTNotificationCenter::defaultCenter().post(QString::fromLatin1(kUserResetLoginNotification));
}
