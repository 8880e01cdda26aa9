/*
 * Builds the message requests and turns query records into objects of the same class. The option
 * given to the constructor picks URL and method, while fromJson starts from an object with no
 * request set up and fills its properties by name, with "id" mapped to messageId. KOMessageRequest
 * carries the read report, with the message id as part of its path.
 */
#include "messages/KOMessageListsModel.h"

#include "session/KRVUrlCode.h"

#include <QUrl>

KOMessageListsModel::KOMessageListsModel() = default;

KOMessageListsModel::KOMessageListsModel(uint option) {
    // An unknown option leaves the object without URL, method or content type, just as the default
    // constructor does.
    switch (option) {
    case MessageRequestOptionQuery:
        setRequestURL(KRVUrlCode::m_messages_query());
        setRequestMethod(RequestMethodGet);
        break;
    case MessageRequestOptionBatchDelete:
        setRequestURL(KRVUrlCode::m_messages_batch());
        setRequestMethod(RequestMethodDelete);
        break;
    default:
        return;
    }
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
}

qint64 KOMessageListsModel::pageSize() const {
    if (m_pageSize == 0)
        m_pageSize = DefaultPageSize;
    return m_pageSize;
}

KOObjectMapper::KeyMap KOMessageListsModel::modelCustomPropertyMapper() const {
    return {{QStringLiteral("messageId"), QStringLiteral("id")}};
}

std::shared_ptr<KOMessageListsModel> KOMessageListsModel::fromJson(const QJsonObject& json) {
    auto record = std::make_shared<KOMessageListsModel>();
    QVariantMap dictionary = json.toVariantMap();
    // A numeric id becomes its decimal text (large ids must not turn into exponent notation).
    const QJsonValue id = json.value(QStringLiteral("id"));
    // The round trip through qint64 lets whole numbers only pass: 1234567 becomes "1234567", while
    // 1.5 would come back as 1 and so keeps its own value.
    if (id.isDouble() && id.toDouble() == double(qint64(id.toDouble())))
        dictionary.insert(QStringLiteral("id"), QString::number(qint64(id.toDouble())));
    KOObjectMapper::fill(record.get(), dictionary, record->modelCustomPropertyMapper(),
                         &KPNetworkRequest::staticMetaObject);
    return record;
}

// Percent-encoding keeps a slash from splitting the path: "a/b" is sent as "a%2Fb".
KOMessageRequest::KOMessageRequest(const QString& messageIdText) {
    // The id goes into the path as one segment, whatever it holds.
    setRequestURL(QStringLiteral("/v1.0/messages/%1/read-flag")
                      .arg(QString::fromUtf8(QUrl::toPercentEncoding(messageIdText))));
    setRequestMethod(RequestMethodPut);
    setRequestContenType(RequestContentTypeForm);
    setRequestSerializer(RequestSerializerTypeJson);
}
