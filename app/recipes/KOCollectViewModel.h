#pragma once

#include "recipes/KOCollectModel.h"

#include <KPNetworkResponse.h>
#include <KTCommand.h>
#include <KTIndexPath.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

class KORequestSender;

// The favourites of the current oven, 20 a page, and their removal.
class KOCollectViewModel : public QObject {
    Q_OBJECT
public:
    struct Page {
        bool valid = false; // false: the answer carried no list
        bool noMore = false;
    };
    struct Removal {
        bool all = false;
        QStringList ids; // the removed favourites' ids (empty when all were removed)
    };
    struct LoadInput {
        bool firstLoad = true;
        QString deviceId;
    };
    // The favourites to remove are named by their ids, never by row: rows move when a refresh
    // lands between the choice and the answer.
    struct DeleteInput {
        QString deviceId;
        std::optional<QStringList> recipeIds; // nothing: remove all
    };

    // Loads and removals go through sender (the shared HTTP module when null).
    explicit KOCollectViewModel(KORequestSender* sender = nullptr);
    ~KOCollectViewModel() override;

    QList<KOCollectModelPtr>& collectList() { return m_collectList; }
    qint64 totalCount() const { return m_totalCount; }
    KTCommand<LoadInput, Page>& collectListCommand() { return *m_list; }
    KTCommand<DeleteInput, Removal>& deleteCollectListCommand() { return *m_delete; }
    // Reports whether the list is empty; the loads start it once their result was handled.
    KTSubject<bool>& listEmpty() { return m_listEmpty; }

    // The page a further load asks for: 1 for a first load, else rows / 20 + 1.
    qint64 pageFor(bool firstLoad) const;
    // The ids of the favourites at these rows (a row's section is its place in collectList).
    QStringList recipeIdsAt(const QList<KTIndexPath>& indexPaths) const;
    // The rows that hold these favourites now, in list order.
    QList<KTIndexPath> indexPathsOf(const QStringList& recipeIds) const;

    static qint64 getTimestampWithFormatString(const QString& format, const QString& date);
    // "今天 08:05", "昨天 08:05" or "2024年3月1日 08:05", against now.
    static QString conversionTimeStringWithTimestamp(const QString& time, const QDateTime& now);
    static QString conversionTimeStringWithTimestamp(const QString& time);

private:
    void applyListResponse(qint64 page, const KPNetworkResponse& response, const KTCommandSink<Page>& sink);
    void applyDeleteResponse(const Removal& removal, const KPNetworkResponse& response,
                             const KTCommandSink<Removal>& sink);
    void startEmptyCheck();

    QList<KOCollectModelPtr> m_collectList;
    qint64 m_totalCount = 0;
    std::unique_ptr<KTCommand<LoadInput, Page>> m_list;
    std::unique_ptr<KTCommand<DeleteInput, Removal>> m_delete;
    KTSubject<bool> m_listEmpty;
};
