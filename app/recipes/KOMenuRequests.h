#pragma once

#include "session/KONetworkBaseRequest.h"

#include <QString>

// The paged recipe list of the current oven; recipeName narrows it to a search (left out when
// nothing is searched). pageNo and pageSize always travel, also when 0.
class KOMenuRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString recipeName READ recipeName WRITE setRecipeName)
    Q_PROPERTY(QString did READ did WRITE setDid)
    Q_PROPERTY(qint64 pageNo READ pageNo WRITE setPageNo)
    Q_PROPERTY(qint64 pageSize READ pageSize WRITE setPageSize)

public:
    KOMenuRequest();
    QString recipeName() const { return m_recipeName; }
    void setRecipeName(const QString& value) { m_recipeName = value; }
    QString did() const { return m_did; }
    void setDid(const QString& value) { m_did = value; }
    qint64 pageNo() const { return m_pageNo; }
    void setPageNo(qint64 value) { m_pageNo = value; }
    qint64 pageSize() const { return m_pageSize; }
    void setPageSize(qint64 value) { m_pageSize = value; }

private:
    QString m_recipeName;
    QString m_did;
    qint64 m_pageNo = 0;
    qint64 m_pageSize = 0;
};

// Adds one recipe to an oven's favourites. The favourites service reads a form body although the
// header says JSON; both favourite calls keep that pairing because the service expects it.
class KOMenuAddColRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString cookId READ cookId WRITE setCookId)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId)

public:
    KOMenuAddColRequest();
    QString cookId() const { return m_cookId; }
    void setCookId(const QString& value) { m_cookId = value; }
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& value) { m_deviceId = value; }

private:
    QString m_cookId;
    QString m_deviceId;
};

// Removes recipes from an oven's favourites; cookIds is the compact JSON text of the id array.
class KOMenuCancelColRequest : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString cookIds READ cookIds WRITE setCookIds)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId)

public:
    KOMenuCancelColRequest();
    QString cookIds() const { return m_cookIds; }
    void setCookIds(const QString& value) { m_cookIds = value; }
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& value) { m_deviceId = value; }

private:
    QString m_cookIds;
    QString m_deviceId;
};

// One recipe's detail; the id travels only in the path, percent-encoded as one segment.
class KOMenuDetailRequest : public KONetworkBaseRequest {
    Q_OBJECT
public:
    explicit KOMenuDetailRequest(const QString& cookId);
    static QString pathSegment(const QString& cookId);
    // False for an id that no encoding keeps inside its segment ("." and ".."); such an id is
    // never sent.
    static bool isPathSegment(const QString& cookId);
};
