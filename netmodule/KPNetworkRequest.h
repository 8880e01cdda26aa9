#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "KPNetworkConfigure.h"
#include "KPNetworkURLRequest.h"

// HTTP methods; the numbers are what callers store. Any value other than 1 to 4 means GET.
enum RequestMethod : uint {
    RequestMethodGet = 0,
    RequestMethodPost = 1,
    RequestMethodPut = 2,
    RequestMethodDelete = 3,
    RequestMethodPatch = 4,
};

// Value of the "Content-Type" header; any other value sends none.
enum RequestContentType : uint {
    RequestContentTypeForm = 0,
    RequestContentTypeJson = 1,
    RequestContentTypeMultipart = 2,
    RequestContentTypeXml = 3,
};

// How the URL request is built: query/form text, or a JSON body for any value other than 0.
enum RequestSerializerType : uint {
    RequestSerializerTypePlain = 0,
    RequestSerializerTypeJson = 1,
};

// How each value of encryptParams is encoded; any value other than 1 and 2 sends it unchanged.
enum RequestEncryptType : uint {
    RequestEncryptTypeNone = 0,
    RequestEncryptTypeBase64 = 1,
    RequestEncryptTypeMd5 = 2,
};

// One REST call: where it goes (baseURL followed by requestURL), how (method, content type,
// serializer kind, time-out) and what it carries (parameters, some of them encoded, and
// headers). The app's requests subclass it and answer their parameters from normalParams().
// The property names below are read by the app's base request to leave them out of bodies.
class KPNetworkRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString baseURL READ baseURL WRITE setBaseURL)
    Q_PROPERTY(QString requestURL READ requestURL WRITE setRequestURL)
    Q_PROPERTY(KPHeaderDictionary requestHeader READ requestHeader WRITE setRequestHeader)
    Q_PROPERTY(uint encryptType READ encryptType WRITE setEncryptType)
    Q_PROPERTY(QJsonObject encryptParams READ encryptParams WRITE setEncryptParams)
    Q_PROPERTY(QJsonObject normalParams READ normalParams WRITE setNormalParams)
    Q_PROPERTY(uint requestMethod READ requestMethod WRITE setRequestMethod)
    Q_PROPERTY(uint requestContenType READ requestContenType WRITE setRequestContenType)
    Q_PROPERTY(uint requestSerializer READ requestSerializer WRITE setRequestSerializer)
    Q_PROPERTY(QString requestMethodName READ requestMethodName WRITE setRequestMethodName)
    Q_PROPERTY(double reqeustTimeoutInterval READ reqeustTimeoutInterval WRITE setReqeustTimeoutInterval)
    Q_PROPERTY(QString apiVersion READ apiVersion WRITE setApiVersion)
    Q_PROPERTY(uchar retryCount READ retryCount WRITE setRetryCount)

public:
    explicit KPNetworkRequest(QObject* parent = nullptr);
    ~KPNetworkRequest() override;

    // When unset, the shared generalServer is read, kept and answered.
    QString baseURL() const;
    void setBaseURL(const QString& url) { m_baseURL = url; }

    QString requestURL() const { return m_requestURL; }
    void setRequestURL(const QString& url) { m_requestURL = url; }

    KPHeaderDictionary requestHeader() const { return m_requestHeader; }
    void setRequestHeader(const KPHeaderDictionary& headers) { m_requestHeader = headers; }
    // Merges one header over requestHeader (an empty name or value adds nothing).
    void addRequestHeader(const QString& key, const QString& value);

    uint encryptType() const { return m_encryptType; }
    void setEncryptType(uint type) { m_encryptType = type; }

    QJsonObject encryptParams() const { return m_encryptParams; }
    void setEncryptParams(const QJsonObject& params) { m_encryptParams = params; }

    // Plain parameters; subclasses override this to answer their own fields.
    virtual QJsonObject normalParams() const { return m_normalParams; }
    void setNormalParams(const QJsonObject& params) { m_normalParams = params; }

    uint requestMethod() const { return m_requestMethod; }
    void setRequestMethod(uint method) { m_requestMethod = method; }

    uint requestContenType() const { return m_requestContenType; }
    void setRequestContenType(uint type) { m_requestContenType = type; }

    uint requestSerializer() const { return m_requestSerializer; }
    void setRequestSerializer(uint type) { m_requestSerializer = type; }

    // The stored name, else httpMethod().
    QString requestMethodName() const;
    void setRequestMethodName(const QString& name) { m_requestMethodName = name; }

    double reqeustTimeoutInterval() const { return m_reqeustTimeoutInterval; }
    void setReqeustTimeoutInterval(double seconds) { m_reqeustTimeoutInterval = seconds; }

    QString apiVersion() const { return m_apiVersion; }
    void setApiVersion(const QString& version) { m_apiVersion = version; }

    // Kept for callers; the module sends every request once.
    uchar retryCount() const { return m_retryCount; }
    void setRetryCount(uchar count) { m_retryCount = count; }

    // The finished URL request, built anew on every call (the shared blocks run again).
    KPNetworkURLRequest generateRequest() const;
    // The parameters sent: encoded params, then normalParams, then the shared parameters, then
    // the shared dynamic parameters, each later source winning on a key collision.
    QJsonObject generateRequestBody() const;
    QString httpMethod() const;
    // Empty when requestContenType names no content type.
    QString httpContenType() const;

    // Text utilities used by the encoding of parameters and by the debug dump.
    static QString toJsonString(const QJsonObject& dictionary);
    static QString base64EncodedString(const QString& text);
    // Strict: anything outside the Base64 alphabet (line breaks too) or non-UTF-8 bytes give a
    // null string.
    static QString base64DecodedString(const QString& text);
    static QString md532BitEncodedString(const QString& text);
    // Compact JSON of a value as the parameter encoding writes it (slashes escaped).
    static QString compactJsonText(const QJsonValue& value);
    // application/x-www-form-urlencoded text of a parameter dictionary.
    static QByteArray formEncodedBody(const QJsonObject& parameters);

private:
    mutable QString m_baseURL;
    QString m_requestURL;
    KPHeaderDictionary m_requestHeader;
    uint m_encryptType = RequestEncryptTypeNone;
    QJsonObject m_encryptParams;
    QJsonObject m_normalParams;
    uint m_requestMethod = RequestMethodPost;
    uint m_requestContenType = RequestContentTypeForm;
    uint m_requestSerializer = RequestSerializerTypePlain;
    QString m_requestMethodName;
    double m_reqeustTimeoutInterval = 10.0;
    QString m_apiVersion = QStringLiteral("1.0");
    uchar m_retryCount = 1;
};
