#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class KPNetworkError;

using KPHeaderDictionary = QMap<QString, QString>;

// The one process-wide settings object of the HTTP module: default server, parameters and
// headers added to every request, the server certificate, how a reply envelope is read, the
// unified response callback and the debug switch. The app fills it at start-up; the module
// reads it whenever it builds a request or a result record.
class KPNetworkConfigure {
public:
    // Called each time a request's parameters are built; its entries are added last.
    using DynamicParametersBlock = std::function<QJsonObject()>;
    // Called each time a URL request is built, with the parameters the request sends.
    using DynamicHeadersBlock = std::function<KPHeaderDictionary(const QJsonObject& parameters)>;
    // Called for every finished request before its caller hears of it: with the parsed body of
    // an answered request (an object, an array, or undefined when the body is not JSON) and a
    // null error, or with an undefined content and the error of a failed transfer.
    using ResponseUnifiedCallBack =
        std::function<void(const QJsonValue& content, const KPNetworkError* error)>;

    static KPNetworkConfigure* shareInstance();

    KPNetworkConfigure();

    // Base name of the server certificate ("<name>.cer" among the app's resources). Setting it
    // on the shared settings reloads the trust of the app's HTTPS clients.
    QString securityCerName() const { return m_securityCerName; }
    void setSecurityCerName(const QString& name);

    QJsonObject generalParameters() const { return m_generalParameters; }
    void setGeneralParameters(const QJsonObject& parameters) { m_generalParameters = parameters; }

    DynamicParametersBlock generalDynamicParameters() const { return m_generalDynamicParameters; }
    void setGeneralDynamicParameters(DynamicParametersBlock block) {
        m_generalDynamicParameters = std::move(block);
    }

    KPHeaderDictionary generalHeaders() const { return m_generalHeaders; }
    void setGeneralHeaders(const KPHeaderDictionary& headers) { m_generalHeaders = headers; }

    DynamicHeadersBlock generalDynamicHeaders() const { return m_generalDynamicHeaders; }
    void setGeneralDynamicHeaders(DynamicHeadersBlock block) { m_generalDynamicHeaders = std::move(block); }

    ResponseUnifiedCallBack responseUnifiedCallBack() const { return m_responseUnifiedCallBack; }
    void setResponseUnifiedCallBack(ResponseUnifiedCallBack block) {
        m_responseUnifiedCallBack = std::move(block);
    }

    QString generalServer() const { return m_generalServer; }
    // The shared settings' server is also the one host the server certificate is trusted for.
    void setGeneralServer(const QString& server);

    QStringList respondeSuccessKeys() const { return m_respondeSuccessKeys; }
    void setRespondeSuccessKeys(const QStringList& keys) { m_respondeSuccessKeys = keys; }

    QStringList respondeDataKeys() const { return m_respondeDataKeys; }
    void setRespondeDataKeys(const QStringList& keys) { m_respondeDataKeys = keys; }

    QStringList respondeMsgKeys() const { return m_respondeMsgKeys; }
    void setRespondeMsgKeys(const QStringList& keys) { m_respondeMsgKeys = keys; }

    // "0" when nothing (or an empty text) was set; reading stores that default.
    QString respondeSuccessCode();
    void setRespondeSuccessCode(const QString& code) { m_respondeSuccessCode = code; }

    bool enableDebug() const { return m_enableDebug; }
    void setEnableDebug(bool enable) { m_enableDebug = enable; }

    // Adds key only when it is not present yet; a null value adds nothing.
    static void addGeneralParameter(const QString& key, const QJsonValue& value);
    static void removeGeneralParameter(const QString& key);

private:
    QString m_securityCerName;
    QJsonObject m_generalParameters;
    DynamicParametersBlock m_generalDynamicParameters;
    KPHeaderDictionary m_generalHeaders;
    DynamicHeadersBlock m_generalDynamicHeaders;
    ResponseUnifiedCallBack m_responseUnifiedCallBack;
    QString m_generalServer;
    QStringList m_respondeSuccessKeys;
    QStringList m_respondeDataKeys;
    QStringList m_respondeMsgKeys;
    QString m_respondeSuccessCode;
    bool m_enableDebug = false;
};
