#pragma once

#include "messages/KOMessageListsModel.h"

#include <KTCommand.h>
#include <KTIndexPath.h>

#include <QList>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

class KORequestSender;

// One loaded page as the list page sees it.
struct KOMessagePage {
    bool noMoreData = false;
    qint64 total = 0;
    // How many messages of the list's kind the load brought that the list did not hold yet.
    int added = 0;
    // The list ended because it holds as many as it keeps, not because the server has no more:
    // once rows are deleted it may ask on.
    bool capped = false;
};

// The messages of the list page and the commands that load pages, delete messages, report one
// read and tell whether the list is empty.
//
// Later pages are asked relative to the oldest message seen so far (the server answers the
// messages created at or before that time), so messages deleted or arrived meanwhile do not
// shift the pages; what comes back twice is dropped by id. The list holds one kind only: the
// server answers both kinds to the same query, each message carrying its kind in "type".
class KOMessageListsViewModel {
public:
    static constexpr int PageSize = 10;
    static constexpr int ListCap = 200;
    // The most ids one delete request may carry: the service refuses a longer list, and a full
    // list (up to ListCap + PageSize messages) is deleted in more than one request.
    static constexpr int DeleteBatchMax = 200;

    // kind: the MessageType of the page ("type" "0" device reminders; everything else is a
    // system notice). sender: where the requests go (the shared HTTP module when null).
    explicit KOMessageListsViewModel(uint kind = 0, KORequestSender* sender = nullptr);
    ~KOMessageListsViewModel();

    uint kind() const { return m_kind; }
    // Whether a record from the server belongs to this list.
    bool acceptsRecord(const KOMessageListsModel& record) const;

    // Absent until the first page arrives; row i of the page is element i.
    bool hasMessageList() const { return m_hasList; }
    // Whether a page of messages ever came, also one the list kept nothing of (the list itself
    // may still be absent while further pages are asked).
    bool hasSeenPage() const { return m_seenPage; }
    KOMessageList& messageList() { return m_list; }
    // Where the message with this id is now; -1 when it is not loaded.
    int indexOfMessage(const QString& messageId) const;

    // Input: first load (or refresh) when true. Value: the page, or nothing when the reply held
    // no list.
    KTCommand<bool, std::optional<KOMessagePage>>& messageListCommand();
    // Input: the ids to delete. Value: where those messages are in the list when the server has
    // deleted them (the list may have been reloaded meanwhile), for the page's delegate.
    KTCommand<QStringList, QList<KTIndexPath>>& deleteMessageListCommand();
    // Input: the opened message. Value: its row once reported (when it is still loaded).
    KTCommand<KOMessageListsModelPtr, KTIndexPath>& messageReadCommand();
    // Sends whether the list is empty.
    KTCommand<bool, bool>& listEmptyCommand();

    // Deletes and read reports asked while an earlier one is still running wait their turn
    // instead of being refused. A delete of more than DeleteBatchMax ids goes as several.
    void deleteMessages(const QStringList& ids);
    void reportRead(const KOMessageListsModelPtr& record);
    int pendingDeletes() const { return int(m_pendingDeletes.size()); }
    int pendingReads() const { return int(m_pendingReads.size()); }

private:
    void drainDeletes();
    void drainReads();
    void acceptPage(const QJsonArray& records);

    uint m_kind = 0;
    KORequestSender* m_sender = nullptr;
    KOMessageList m_list;
    bool m_hasList = false;
    bool m_seenPage = false;
    // The paging position: the oldest creation time seen and how many pages were asked at it.
    QString m_cursor;
    int m_cursorPage = 0;
    QList<QStringList> m_pendingDeletes;
    QList<KOMessageListsModelPtr> m_pendingReads;
    std::unique_ptr<KTCommand<bool, std::optional<KOMessagePage>>> m_load;
    std::unique_ptr<KTCommand<QStringList, QList<KTIndexPath>>> m_delete;
    std::unique_ptr<KTCommand<KOMessageListsModelPtr, KTIndexPath>> m_read;
    std::unique_ptr<KTCommand<bool, bool>> m_empty;
    KTDisposeBag m_bag;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
