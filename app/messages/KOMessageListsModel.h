#pragma once

#include "session/KONetworkBaseRequest.h"

#include <QJsonObject>
#include <QList>
#include <memory>

enum MessageRequestOption : uint { MessageRequestOptionQuery = 0, MessageRequestOptionBatchDelete = 1 };

// One message as the list query returns it, and the request of the list query and of the batch
// delete. The record's "id" is messageId; the other keys are the property names.
class KOMessageListsModel : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(qint64 pageSize READ pageSize WRITE setPageSize)
    Q_PROPERTY(QString ids MEMBER ids)
    Q_PROPERTY(QString msgId MEMBER msgId)
    Q_PROPERTY(QString alert MEMBER alert)
    Q_PROPERTY(QString isRead MEMBER isRead)
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString timestamp MEMBER timestamp)
    Q_PROPERTY(QString createTime MEMBER createTime)
    Q_PROPERTY(qint64 pageNo MEMBER pageNo)
    Q_PROPERTY(QString messageIds MEMBER messageIds)
    Q_PROPERTY(QString biz_type MEMBER biz_type)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QString created_time MEMBER created_time)
    Q_PROPERTY(QString did MEMBER did)
    Q_PROPERTY(QString event_code MEMBER event_code)
    Q_PROPERTY(QString messageId MEMBER messageId)
    Q_PROPERTY(QString lang MEMBER lang)
    Q_PROPERTY(QString read_flag MEMBER read_flag)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString updated_time MEMBER updated_time)
    Q_PROPERTY(QVariant user_id MEMBER user_id)

public:
    static constexpr qint64 DefaultPageSize = 10;

    KOMessageListsModel();
    explicit KOMessageListsModel(uint option);

    // A page size never set (or set to 0) reads, and is sent, as 10.
    qint64 pageSize() const;
    void setPageSize(qint64 size) { m_pageSize = size; }

    // A record from one element of the query's "data".
    static std::shared_ptr<KOMessageListsModel> fromJson(const QJsonObject& json);

    QString ids, msgId, alert, isRead, deviceId, timestamp, createTime;
    qint64 pageNo = 0;
    QString messageIds, biz_type, content, created_time, did, event_code, messageId, lang, read_flag, title,
        type, updated_time;
    QVariant user_id;

protected:
    KOObjectMapper::KeyMap modelCustomPropertyMapper() const override;

private:
    mutable qint64 m_pageSize = 0;
};
using KOMessageListsModelPtr = std::shared_ptr<KOMessageListsModel>;
using KOMessageList = QList<KOMessageListsModelPtr>;

// Reports one message as read: PUT "/v1.0/messages/<id>/read-flag" with messageId in the form.
class KOMessageRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(qint64 messageId MEMBER messageId)
public:
    explicit KOMessageRequest(const QString& messageIdText);
    qint64 messageId = 0;
};
