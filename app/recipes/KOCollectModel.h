#pragma once

#include "session/KONetworkBaseRequest.h"

#include <QJsonObject>
#include <QString>
#include <memory>

enum CollectOption : uint {
    CollectOptionList = 0,
    CollectOptionDeleteListed = 1,
    CollectOptionDeleteAll = 2
};

// The request of the three favourites calls (list a page, remove named favourites, remove all) and
// the record of one favourite as the list delivers it. Only the request fields travel: a record's
// own texts are empty on a request object.
class KOCollectModel : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(qint64 page READ page WRITE setPage)
    Q_PROPERTY(qint64 pageSize READ pageSize WRITE setPageSize)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId)
    Q_PROPERTY(QString cookIds READ cookIds WRITE setCookIds)

public:
    explicit KOCollectModel(uint option = 99);
    static std::shared_ptr<KOCollectModel> fromJson(const QJsonObject& record);

    qint64 page() const { return m_page; }
    void setPage(qint64 v) { m_page = v; }
    // Reading it while it is 0 stores and returns 20.
    qint64 pageSize() const;
    void setPageSize(qint64 v) { m_pageSize = v; }
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& v) { m_deviceId = v; }
    QString cookIds() const { return m_cookIds; }
    void setCookIds(const QString& v) { m_cookIds = v; }

    // The record.
    QString recipeId; // "id"
    QString cookId;
    QString name;
    QString img;
    QString createTime;
    QString cookTime;

private:
    qint64 m_page = 0;
    mutable qint64 m_pageSize = 0;
    QString m_deviceId;
    QString m_cookIds;
};

using KOCollectModelPtr = std::shared_ptr<KOCollectModel>;
