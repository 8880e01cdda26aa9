#include "messages/KOMessageListsViewModel.h"

#include "session/KORequestWork.h"

#include <KTLog.h>
#include <KTScheduler.h>

#include <QJsonArray>

KOMessageListsViewModel::KOMessageListsViewModel() = default;

KOMessageListsViewModel::~KOMessageListsViewModel() {
    *m_alive = false;
}

int KOMessageListsViewModel::nextPageNo(bool firstLoad) const {
    return firstLoad ? 1 : int(m_list.size()) / PageSize + 1;
}

namespace {
// Starts work on a later turn of the main loop; the returned disposable cancels what it started.
KTDisposable later(std::function<KTDisposable()> start) {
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

KTCommand<bool, std::optional<KOMessagePage>>& KOMessageListsViewModel::messageListCommand() {
    if (!m_load) {
        std::weak_ptr<bool> alive = m_alive;
        m_load = std::make_unique<KTCommand<bool, std::optional<KOMessagePage>>>(
            [this, alive](const bool& firstLoad, KTCommandSink<std::optional<KOMessagePage>> sink) {
                return later([this, alive, firstLoad, sink]() {
                    auto request = std::make_shared<KOMessageListsModel>(MessageRequestOptionQuery);
                    request->pageNo = nextPageNo(firstLoad);
                    if (!firstLoad && !m_list.isEmpty())
                        request->createTime = m_list.first()->created_time;
                    const qint64 pageNo = request->pageNo;
                    return KORequestWork::send(request, [this, alive, sink,
                                                         pageNo](const KPNetworkResponse& response) {
                        if (alive.expired())
                            return;
                        if (!response.isSuccess()) {
                            sink.sendError(KORequestWork::errorOf(response));
                            return;
                        }
                        const QJsonObject body = response.content().toObject();
                        const QJsonValue data = body.value(QStringLiteral("data"));
                        std::optional<KOMessagePage> page;
                        if (data.isArray()) {
                            KOMessageList records;
                            for (const QJsonValue& item : data.toArray())
                                records.append(KOMessageListsModel::fromJson(item.toObject()));
                            if (pageNo == 1)
                                m_list = records;
                            else
                                m_list.append(records);
                            m_hasList = true;
                            const qint64 total = body.value(QStringLiteral("total")).toVariant().toLongLong();
                            const quint64 count = quint64(m_list.size());
                            page = KOMessagePage{
                                count >= quint64(std::max<qint64>(total, 0)) || count > ListCap, total};
                        }
                        listEmptyCommand().execute(true);
                        sink.sendValue(page);
                        sink.sendCompleted();
                    });
                });
            });
    }
    return *m_load;
}

KTCommand<QList<KTIndexPath>, QList<KTIndexPath>>& KOMessageListsViewModel::deleteMessageListCommand() {
    if (!m_delete) {
        std::weak_ptr<bool> alive = m_alive;
        m_delete = std::make_unique<KTCommand<QList<KTIndexPath>, QList<KTIndexPath>>>(
            [this, alive](const QList<KTIndexPath>& rows, KTCommandSink<QList<KTIndexPath>> sink) {
                return later([this, alive, rows, sink]() {
                    QStringList ids;
                    for (const KTIndexPath& ip : rows)
                        if (ip.section >= 0 && ip.section < m_list.size())
                            ids.append(m_list.at(ip.section)->messageId);
                    auto request = std::make_shared<KOMessageListsModel>(MessageRequestOptionBatchDelete);
                    request->messageIds = ids.join(QLatin1Char(','));
                    return KORequestWork::send(request,
                                               [this, alive, rows, sink](const KPNetworkResponse& response) {
                                                   if (alive.expired())
                                                       return;
                                                   if (!response.isSuccess()) {
                                                       sink.sendError(KORequestWork::errorOf(response));
                                                       return;
                                                   }
                                                   // The check runs after the page's delegate removed the
                                                   // rows.
                                                   listEmptyCommand().execute(true);
                                                   sink.sendValue(rows);
                                                   sink.sendCompleted();
                                               });
                });
            });
    }
    return *m_delete;
}

KTCommand<KTIndexPath, KTIndexPath>& KOMessageListsViewModel::messageReadCommand() {
    if (!m_read) {
        std::weak_ptr<bool> alive = m_alive;
        m_read = std::make_unique<KTCommand<KTIndexPath, KTIndexPath>>(
            [this, alive](const KTIndexPath& indexPath, KTCommandSink<KTIndexPath> sink) {
                return later([this, alive, indexPath, sink]() {
                    if (indexPath.section < 0 || indexPath.section >= m_list.size()) {
                        sink.sendCompleted();
                        return KTDisposable();
                    }
                    KOMessageListsModelPtr record = m_list.at(indexPath.section);
                    auto request = std::make_shared<KOMessageRequest>(record->messageId);
                    request->messageId = record->messageId.toLongLong();
                    return KORequestWork::send(
                        request, [record, indexPath, sink](const KPNetworkResponse& response) {
                            if (!response.isSuccess()) {
                                sink.sendError(KORequestWork::errorOf(response));
                                return;
                            }
                            KTLog::info(QStringLiteral("messages"), QStringLiteral("消息已读上报成功！"));
                            record->read_flag = QStringLiteral("1");
                            sink.sendValue(indexPath);
                            sink.sendCompleted();
                        });
                });
            });
    }
    return *m_read;
}

KTCommand<bool, bool>& KOMessageListsViewModel::listEmptyCommand() {
    if (!m_empty) {
        std::weak_ptr<bool> alive = m_alive;
        m_empty =
            std::make_unique<KTCommand<bool, bool>>([this, alive](const bool&, KTCommandSink<bool> sink) {
                return later([this, alive, sink]() {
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
