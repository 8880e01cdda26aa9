/*
 * Keeps the loaded messages of one kind and runs the load, delete, read-report and empty-check
 * commands over them. A load asks pages from a position made of a time and a page number, and
 * touches m_list only when it answers. Deletes and read reports pass through queues: one entry
 * runs at a time, and the end of an execution starts the next on a later main-loop turn. A delete
 * sends row positions and leaves the removal to its receiver. The response callbacks capture a raw
 * this, so they first check a weak reference to m_alive.
 */
#include "messages/KOMessageListsViewModel.h"

#include "session/KORequestWork.h"

#include <KTLog.h>
#include <KTScheduler.h>

#include <QJsonArray>

KOMessageListsViewModel::KOMessageListsViewModel(uint kind, KORequestSender* sender)
    : m_kind(kind), m_sender(sender) {}

// m_alive is declared last and so is destroyed first: weak references to it have expired before
// the commands, the queues and the list go away.
KOMessageListsViewModel::~KOMessageListsViewModel() {
    *m_alive = false;
    m_bag.disposeAll();
}

// Kind 0 takes type "0" only; any other kind takes all the rest, including a record whose type is
// missing or empty.
bool KOMessageListsViewModel::acceptsRecord(const KOMessageListsModel& record) const {
    const bool device = record.type == QStringLiteral("0");
    return m_kind == 0 ? device : !device;
}

// A linear search that returns the first match. Callers look the row up when an answer arrives
// instead of keeping an index, because a reload can move the messages.
int KOMessageListsViewModel::indexOfMessage(const QString& messageId) const {
    for (int i = 0; i < m_list.size(); ++i)
        if (m_list.at(i)->messageId == messageId)
            return i;
    return -1;
}

namespace {
// Starts work on a later turn of the main loop; the returned disposable cancels what it started.
KTDisposable koMessageListsLater(std::function<KTDisposable()> start) {
    // The pair is shared by both closures: first says that the work was cancelled, second holds
    // what start returned. Disposing before the turn comes keeps start from running at all;
    // disposing afterwards cancels the work already started.
    auto state = std::make_shared<std::pair<bool, KTDisposable>>(false, KTDisposable());
    KTScheduler::runOnMain([state, start]() {
        if (!state->first)
            state->second = start();
    });
    return KTDisposable([state]() {
        state->first = true;
        state->second.dispose();
    });
}
} // namespace

// Built on first use and kept for the life of the view model, so callers can hold the reference. A
// first load leaves the old list in place until its answer is complete.
KTCommand<bool, std::optional<KOMessagePage>>& KOMessageListsViewModel::messageListCommand() {
    if (m_load)
        return *m_load;
    std::weak_ptr<bool> alive = m_alive;
    m_load = std::make_unique<KTCommand<bool, std::optional<KOMessagePage>>>(
        [this, alive](const bool& firstLoad, KTCommandSink<std::optional<KOMessagePage>> sink) {
            // One execution may ask several pages: a page that brings nothing of this list's kind
            // (or only messages already shown) is followed by the next one while more remain.
            auto running = std::make_shared<KTDisposable>();
            // Set once the execution is cancelled (a refresh takes over): an answer that still
            // arrives must not move the paging position nor reach the list.
            auto cancelled = std::make_shared<bool>(false);
            // The messages of this execution gather here and reach the list only with its answer:
            // while a further page is asked, the table still shows the list as it was, and its row
            // numbers (a choice, a delete's answer) must keep naming the same messages.
            auto arrived = std::make_shared<KOMessageList>();
            // Every id this execution's pages brought, of either kind: a page with none new is the
            // server repeating itself, and asking on would only bring it again.
            auto seenIds = std::make_shared<QSet<QString>>();
            auto ask = std::make_shared<std::function<void(bool, int)>>();
            // The function calls itself for further pages. Capturing its own shared pointer would
            // make a cycle that is never freed, so it holds a weak one; the closures started below
            // hold the strong one.
            std::weak_ptr<std::function<void(bool, int)>> weakAsk = ask;
            *ask = [this, alive, sink, running, cancelled, weakAsk, firstLoad, arrived, seenIds](bool replace,
                                                                                                 int round) {
                auto request = std::make_shared<KOMessageListsModel>(MessageRequestOptionQuery);
                // replace is true only for round 0 of a first load, which starts without a time at
                // page 1. Later rounds of the same load continue from m_cursor, while firstLoad
                // still decides at the end that the list is replaced rather than extended.
                const QString cursor = replace ? QString() : m_cursor;
                const int pageNo = replace ? 1 : m_cursorPage + 1;
                request->pageNo = pageNo;
                request->createTime = cursor;
                *running = KORequestWork::send(
                    m_sender, request,
                    [this, alive, sink, cancelled, replace, round, cursor, pageNo, weakAsk, firstLoad,
                     arrived, seenIds](const KPNetworkResponse& response) {
                        if (alive.expired() || *cancelled)
                            return;
                        if (!response.isSuccess()) {
                            sink.sendError(KORequestWork::errorOf(response));
                            return;
                        }
                        const QJsonObject body = response.content().toObject();
                        const QJsonValue data = body.value(QStringLiteral("data"));
                        std::optional<KOMessagePage> page;
                        bool askAgain = false;
                        // A successful reply without an array leaves page empty and the paging
                        // position untouched, and no further page is asked.
                        if (data.isArray()) {
                            const QJsonArray raw = data.toArray();
                            m_seenPage = true;
                            if (replace) {
                                m_cursor.clear();
                                m_cursorPage = 0;
                            }
                            // On a first load the current list is left out: it is about to be
                            // replaced, and counting its messages as known would drop them from
                            // the new one. What earlier rounds gathered counts in both cases.
                            QSet<QString> known;
                            if (!firstLoad)
                                for (const KOMessageListsModelPtr& record : std::as_const(m_list))
                                    known.insert(record->messageId);
                            for (const KOMessageListsModelPtr& record : std::as_const(*arrived))
                                known.insert(record->messageId);
                            int added = 0;
                            bool anythingNew = false;
                            QString oldest;
                            for (const QJsonValue& item : raw) {
                                KOMessageListsModelPtr record =
                                    KOMessageListsModel::fromJson(item.toObject());
                                // No times are compared: the last record that carries one wins,
                                // which relies on the server listing newest first. Records of the
                                // other kind count too, so the position also moves past pages that
                                // add nothing to this list.
                                if (!record->created_time.isEmpty())
                                    oldest = record->created_time;
                                // A record without an id can't be recognised as a repeat, so it
                                // counts as new here and is not dropped as a duplicate below.
                                if (record->messageId.isEmpty() || !seenIds->contains(record->messageId))
                                    anythingNew = true;
                                seenIds->insert(record->messageId);
                                if (!acceptsRecord(*record) ||
                                    (!record->messageId.isEmpty() && known.contains(record->messageId)))
                                    continue;
                                known.insert(record->messageId);
                                arrived->append(record);
                                ++added;
                            }
                            // The next page is asked at the oldest time seen; while that time does
                            // not move (many messages of one second) the page number moves on.
                            if (!oldest.isEmpty() && oldest != cursor) {
                                m_cursor = oldest;
                                m_cursorPage = 0;
                            } else {
                                m_cursor = cursor;
                                m_cursorPage = pageNo;
                            }
                            const qint64 total = body.value(QStringLiteral("total")).toVariant().toLongLong();
                            // Counts within the query at the current time: page 3 with 4 records
                            // gives 2 * 10 + 4 = 24, and the end is reached once total is 24 or
                            // less. A missing total reads as 0 and therefore ends the paging.
                            const qint64 seen = qint64(pageNo - 1) * PageSize + raw.size();
                            const qsizetype listed = (firstLoad ? 0 : m_list.size()) + arrived->size();
                            const bool serverEnd = raw.isEmpty() || seen >= total;
                            // The end reported by the server takes precedence. Otherwise 200
                            // listed messages may still grow, and 201 or more stop the paging as
                            // capped.
                            const bool capped = !serverEnd && listed > ListCap;
                            const bool noMore = serverEnd || capped;
                            page = KOMessagePage{noMore, total, int(arrived->size()), capped};
                            // Another round needs all four conditions. With 200 / 10 = 20 the last
                            // round is number 19, so one execution sends at most 20 requests even
                            // if every page holds only the other kind.
                            askAgain = !noMore && added == 0 && anythingNew && round + 1 < ListCap / PageSize;
                        }
                        if (askAgain) {
                            if (auto next = weakAsk.lock())
                                (*next)(false, round + 1);
                            return;
                        }
                        // A later round is only asked after a page came (possibly with nothing to keep).
                        if (page || round > 0) {
                            m_hasList = true;
                            if (firstLoad)
                                m_list = *arrived;
                            else
                                m_list.append(*arrived);
                        }
                        // The check starts on a later main-loop turn, so it reads the list after
                        // the receivers of the value below have run.
                        listEmptyCommand().execute(true);
                        sink.sendValue(page);
                        sink.sendCompleted();
                    });
            };
            KTDisposable started = koMessageListsLater([ask, running, firstLoad]() {
                (*ask)(firstLoad, 0);
                // running is read at disposal, so this cancels the request of the latest round and
                // not just the first one.
                return KTDisposable([ask, running]() { running->dispose(); });
            });
            // The flag is set before the request is disposed, so a response delivered during or
            // after disposal is already ignored.
            return KTDisposable([started, cancelled]() {
                *cancelled = true;
                started.dispose();
            });
        });
    return *m_load;
}

// One execution is one request, with the ids joined by commas, such as "7,8". m_list is not
// changed here: the value names the positions, and whoever receives it removes the rows. Longer
// deletes should go through deleteMessages, which splits them.
KTCommand<QStringList, QList<KTIndexPath>>& KOMessageListsViewModel::deleteMessageListCommand() {
    if (m_delete)
        return *m_delete;
    std::weak_ptr<bool> alive = m_alive;
    m_delete = std::make_unique<KTCommand<QStringList, QList<KTIndexPath>>>(
        [this, alive](const QStringList& ids, KTCommandSink<QList<KTIndexPath>> sink) {
            return koMessageListsLater([this, alive, ids, sink]() {
                if (ids.isEmpty()) {
                    sink.sendCompleted();
                    return KTDisposable();
                }
                auto request = std::make_shared<KOMessageListsModel>(MessageRequestOptionBatchDelete);
                request->messageIds = ids.join(QLatin1Char(','));
                return KORequestWork::send(m_sender, request,
                                           [this, alive, ids, sink](const KPNetworkResponse& response) {
                                               if (alive.expired())
                                                   return;
                                               if (!response.isSuccess()) {
                                                   sink.sendError(KORequestWork::errorOf(response));
                                                   return;
                                               }
                                               // The rows are found by id now: a refresh while the request
                                               // ran may have moved them, or taken them away already.
                                               QList<KTIndexPath> rows;
                                               // Positions follow the order of ids, not of the
                                               // list: with a, b, c loaded, deleting c and a gives
                                               // 2 and then 0. All of them refer to the list before
                                               // any removal, so removing one by one must allow for
                                               // the shift.
                                               for (const QString& id : ids) {
                                                   const int index = indexOfMessage(id);
                                                   if (index >= 0)
                                                       rows.append(KTIndexPath(index, 0));
                                               }
                                               // The check runs after the page's delegate removed the rows.
                                               listEmptyCommand().execute(true);
                                               sink.sendValue(rows);
                                               sink.sendCompleted();
                                           });
            });
        });
    // Runs after success and failure alike, so a failed batch does not hold up those behind it.
    // The drain waits for another turn, by which time the view model may be gone, hence the check.
    m_bag += m_delete->executing().subscribe([this](const bool& busy) {
        if (!busy)
            KTScheduler::runOnMain([this, alive = std::weak_ptr<bool>(m_alive)]() {
                if (!alive.expired())
                    drainDeletes();
            });
    });
    return *m_delete;
}

KTCommand<KOMessageListsModelPtr, KTIndexPath>& KOMessageListsViewModel::messageReadCommand() {
    if (m_read)
        return *m_read;
    std::weak_ptr<bool> alive = m_alive;
    m_read = std::make_unique<KTCommand<KOMessageListsModelPtr, KTIndexPath>>(
        [this, alive](const KOMessageListsModelPtr& record, KTCommandSink<KTIndexPath> sink) {
            return koMessageListsLater([this, alive, record, sink]() {
                if (!record) {
                    sink.sendCompleted();
                    return KTDisposable();
                }
                auto request = std::make_shared<KOMessageRequest>(record->messageId);
                // An id that is not a number gives 0 in the form, while the path still carries its
                // text.
                request->messageId = record->messageId.toLongLong();
                return KORequestWork::send(
                    m_sender, request, [this, alive, record, sink](const KPNetworkResponse& response) {
                        if (alive.expired())
                            return;
                        if (!response.isSuccess()) {
                            sink.sendError(KORequestWork::errorOf(response));
                            return;
                        }
                        KTLog::info(QStringLiteral("messages"), QStringLiteral("消息已读上报成功！"));
                        // The mark is set on the opened record itself, not on a copy. If a refresh
                        // has since put a new object with the same id into the list, that object
                        // keeps the flag the server sent.
                        record->read_flag = QStringLiteral("1");
                        // When the message is no longer loaded the path holds -1, so a receiver
                        // must check it before using it as a row.
                        sink.sendValue(KTIndexPath(indexOfMessage(record->messageId), 0));
                        sink.sendCompleted();
                    });
            });
        });
    // Same hand-over as for deletes: the next report starts once this one has ended, whatever its
    // result.
    m_bag += m_read->executing().subscribe([this](const bool& busy) {
        if (!busy)
            KTScheduler::runOnMain([this, alive = std::weak_ptr<bool>(m_alive)]() {
                if (!alive.expired())
                    drainReads();
            });
    });
    return *m_read;
}

// 450 ids become batches of 200, 200 and 50, since mid stops at the end of the list. They join the
// queue behind earlier deletes and are sent in that order, each with its own answer.
void KOMessageListsViewModel::deleteMessages(const QStringList& ids) {
    if (ids.isEmpty())
        return;
    for (qsizetype at = 0; at < ids.size(); at += DeleteBatchMax)
        m_pendingDeletes.append(ids.mid(at, DeleteBatchMax));
    drainDeletes();
}

// Reports are not merged: asking twice for the same record queues it twice.
void KOMessageListsViewModel::reportRead(const KOMessageListsModelPtr& record) {
    if (!record)
        return;
    m_pendingReads.append(record);
    drainReads();
}

// Starts at most one batch. Called both when work is queued and when an execution ends, it does
// nothing while a request is running.
void KOMessageListsViewModel::drainDeletes() {
    if (m_pendingDeletes.isEmpty() || deleteMessageListCommand().executing().value())
        return;
    // The batch leaves the queue only if the command accepted it; a refused one stays first for
    // the next drain. Once accepted it is not put back, even when the server rejects it. The
    // request itself starts on a later turn, so the queue's head is still this batch when it is
    // removed.
    if (deleteMessageListCommand().execute(m_pendingDeletes.first()))
        m_pendingDeletes.removeFirst();
}

void KOMessageListsViewModel::drainReads() {
    if (m_pendingReads.isEmpty() || messageReadCommand().executing().value())
        return;
    // As with deletes, a report is dropped from the queue on acceptance, not on success.
    if (messageReadCommand().execute(m_pendingReads.first()))
        m_pendingReads.removeFirst();
}

// The input value is ignored. The list is examined on a later main-loop turn and not at the call,
// so changes made in the rest of the current turn are included in the answer.
KTCommand<bool, bool>& KOMessageListsViewModel::listEmptyCommand() {
    if (!m_empty) {
        std::weak_ptr<bool> alive = m_alive;
        m_empty =
            std::make_unique<KTCommand<bool, bool>>([this, alive](const bool&, KTCommandSink<bool> sink) {
                return koMessageListsLater([this, alive, sink]() {
                    if (!alive.expired()) {
                        sink.sendValue(m_list.isEmpty());
                        sink.sendCompleted();
                    }
                    return KTDisposable();
                });
            });
    }
    return *m_empty;
}
