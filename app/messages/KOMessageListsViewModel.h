#pragma once

#include "messages/KOMessageListsModel.h"

#include <KTCommand.h>
#include <KTIndexPath.h>

#include <QList>
#include <memory>
#include <optional>

// One loaded page as the list page sees it.
struct KOMessagePage {
    bool noMoreData = false;
    qint64 total = 0;
};

// The messages of the list page and the commands that load pages, delete messages, report one
// read and tell whether the list is empty. Every page after the first is asked relative to the
// first loaded message's time, by a page number derived from how many messages are loaded.
class KOMessageListsViewModel {
public:
    static constexpr int PageSize = 10;
    static constexpr int ListCap = 200;

    KOMessageListsViewModel();
    ~KOMessageListsViewModel();

    // Absent until the first page arrives; row i of the page is element i.
    bool hasMessageList() const { return m_hasList; }
    KOMessageList& messageList() { return m_list; }

    // Input: first load (or refresh) when true. Value: the page, or nothing when the reply held
    // no list.
    KTCommand<bool, std::optional<KOMessagePage>>& messageListCommand();
    // Input: the rows to delete; sends them back once the server deleted them.
    KTCommand<QList<KTIndexPath>, QList<KTIndexPath>>& deleteMessageListCommand();
    // Input: the opened row; sends it back once reported.
    KTCommand<KTIndexPath, KTIndexPath>& messageReadCommand();
    // Sends whether the list is empty.
    KTCommand<bool, bool>& listEmptyCommand();

    // The page number the next load asks for.
    int nextPageNo(bool firstLoad) const;

private:
    KOMessageList m_list;
    bool m_hasList = false;
    std::unique_ptr<KTCommand<bool, std::optional<KOMessagePage>>> m_load;
    std::unique_ptr<KTCommand<QList<KTIndexPath>, QList<KTIndexPath>>> m_delete;
    std::unique_ptr<KTCommand<KTIndexPath, KTIndexPath>> m_read;
    std::unique_ptr<KTCommand<bool, bool>> m_empty;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
