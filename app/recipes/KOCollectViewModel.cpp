#include "recipes/KOCollectViewModel.h"

#include "recipes/KOMenuViewModel.h"
#include "recipes/KORecipeError.h"
#include "session/KORequestSender.h"

#include <KTJson.h>
#include <KTLocalization.h>
#include <KTScheduler.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

namespace {
KTError errorOf(const KPNetworkResponse& r) {
    return KORecipeError::of(r, QStringLiteral("网络连接失败"), 0);
}

} // namespace

KOCollectViewModel::KOCollectViewModel(KORequestSender* sender) {
    if (!sender)
        sender = KORequestSender::shared();
    const auto cancelling = [sender](const QString& requestId) {
        return KTDisposable([sender, requestId]() { sender->cancel(requestId); });
    };
    QPointer<KOCollectViewModel> weak(this);
    m_list = std::make_unique<KTCommand<LoadInput, Page>>(
        [weak, sender, cancelling](const LoadInput& in, KTCommandSink<Page> sink) {
            if (!weak) {
                sink.sendCompleted();
                return KTDisposable();
            }
            auto request = std::make_shared<KOCollectModel>(CollectOptionList);
            request->setPage(weak->pageFor(in.firstLoad));
            request->setDeviceId(in.deviceId);
            const qint64 page = request->page();
            return cancelling(sender->send(request, [weak, page, sink](const KPNetworkResponse& r) {
                if (weak)
                    weak->applyListResponse(page, r, sink);
            }));
        });
    m_delete = std::make_unique<KTCommand<DeleteInput, Removal>>(
        [weak, sender, cancelling](const DeleteInput& in, KTCommandSink<Removal> sink) {
            if (!weak) {
                sink.sendCompleted();
                return KTDisposable();
            }
            // Without an oven there is nothing to name: never let it reach the server as "all". Like
            // every favourite call without an oven or a recipe, it does nothing, visibly or on the
            // network (no failure is reported: nothing failed).
            if (in.deviceId.isEmpty() || (in.recipeIds && in.recipeIds->isEmpty())) {
                sink.sendCompleted();
                return KTDisposable();
            }
            Removal removal;
            removal.all = !in.recipeIds.has_value();
            auto request = std::make_shared<KOCollectModel>(removal.all ? CollectOptionDeleteAll
                                                                        : CollectOptionDeleteListed);
            request->setDeviceId(in.deviceId);
            if (in.recipeIds) {
                removal.ids = *in.recipeIds;
                request->setCookIds(QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(removal.ids)).toJson(QJsonDocument::Compact)));
            }
            return cancelling(sender->send(request, [weak, removal, sink](const KPNetworkResponse& r) {
                if (weak)
                    weak->applyDeleteResponse(removal, r, sink);
            }));
        });
}

KOCollectViewModel::~KOCollectViewModel() {
    m_list.reset();
    m_delete.reset();
}

qint64 KOCollectViewModel::pageFor(bool firstLoad) const {
    return firstLoad ? 1 : m_collectList.size() / 20 + 1;
}

QStringList KOCollectViewModel::recipeIdsAt(const QList<KTIndexPath>& indexPaths) const {
    QStringList ids;
    for (const KTIndexPath& p : indexPaths)
        if (const KOCollectModelPtr m = m_collectList.value(p.section))
            ids << m->recipeId;
    return ids;
}

QList<KTIndexPath> KOCollectViewModel::indexPathsOf(const QStringList& recipeIds) const {
    QList<KTIndexPath> paths;
    for (int i = 0; i < m_collectList.size(); ++i)
        if (m_collectList[i] && recipeIds.contains(m_collectList[i]->recipeId))
            paths << KTIndexPath(i, 0);
    return paths;
}

void KOCollectViewModel::startEmptyCheck() {
    // Runs on a later turn, after the page has handled the result (and taken out removed rows).
    QPointer<KOCollectViewModel> weak(this);
    KTScheduler::runOnMain([weak]() {
        if (weak)
            weak->m_listEmpty.send(weak->m_collectList.isEmpty());
    });
}

void KOCollectViewModel::applyListResponse(qint64 page, const KPNetworkResponse& response,
                                           const KTCommandSink<Page>& sink) {
    if (response.status() != ResponseStatusSuccess) {
        sink.sendError(errorOf(response));
        return;
    }
    Page result;
    const QJsonValue data = response.content().toObject().value(QStringLiteral("data"));
    if (data.isObject()) {
        QList<KOCollectModelPtr> records;
        for (const QJsonValue& v : data.toObject().value(QStringLiteral("list")).toArray()) {
            auto m = KOCollectModel::fromJson(v.toObject());
            m->createTime = conversionTimeStringWithTimestamp(m->createTime);
            records << m;
        }
        if (page == 1)
            m_collectList = records;
        else
            m_collectList.append(records);
        m_totalCount = KTJson::integer(data.toObject().value(QStringLiteral("totalCount")), 0);
        result.valid = true;
        result.noMore = static_cast<quint64>(m_collectList.size()) >= static_cast<quint64>(m_totalCount);
    }
    startEmptyCheck();
    sink.sendValue(result);
    sink.sendCompleted();
}

void KOCollectViewModel::applyDeleteResponse(const Removal& removal, const KPNetworkResponse& response,
                                             const KTCommandSink<Removal>& sink) {
    // The envelope's usual 0, or the 200 the favourites service answers its removals with (the
    // recipe cards judge the same call by it) when the server wrote it: a transfer that failed
    // after an HTTP 200 carries 200 as its code too, and removed nothing we know of.
    if (response.status() != ResponseStatusSuccess && !KOMenuViewModel::isFavoriteSuccess(response)) {
        sink.sendError(errorOf(response));
        return;
    }
    startEmptyCheck();
    sink.sendValue(removal);
    sink.sendCompleted();
}

qint64 KOCollectViewModel::getTimestampWithFormatString(const QString& format, const QString& date) {
    QDateTime t = QLocale::c().toDateTime(date, format);
    if (!t.isValid())
        return 0;
    t.setTimeZone(QTimeZone::systemTimeZone());
    return t.toSecsSinceEpoch() * 1000;
}

QString KOCollectViewModel::conversionTimeStringWithTimestamp(const QString& time, const QDateTime& now) {
    const qint64 stamp = getTimestampWithFormatString(QStringLiteral("yyyy-MM-dd HH:mm:ss"), time);
    const qint64 seconds = QString::number(stamp).size() > 10 ? stamp / 1000 : stamp;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QDate today = now.toLocalTime().date();
    // The patterns come from the tables: each language has its own words for today and yesterday
    // and its own order of day and month (numbers only, as the C locale names months in English).
    QString pattern;
    if (at.date() == today)
        pattern = KOLocalized(QStringLiteral("今天 HH:mm"));
    else if (at.date() == today.addDays(-1))
        pattern = KOLocalized(QStringLiteral("昨天 HH:mm"));
    else
        pattern = KOLocalized(QStringLiteral("yyyy年M月d日 HH:mm"));
    return QLocale::c().toString(at, pattern);
}

QString KOCollectViewModel::conversionTimeStringWithTimestamp(const QString& time) {
    return conversionTimeStringWithTimestamp(time,
                                             QDateTime::fromMSecsSinceEpoch(KTScheduler::shared().wallNow()));
}
