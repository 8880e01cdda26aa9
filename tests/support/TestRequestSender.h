#pragma once

#include "session/KORequestSender.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>

#include <QJsonObject>
#include <QList>

// Holds every request a page sends until the test answers it, so a test drives the page's own
// load path with the answer it scripts.
class TestRequestSender : public KORequestSender {
public:
    QString send(const std::shared_ptr<KPNetworkRequest>& request,
                 KPNetworkModule::CompletionBlock complete) override {
        const QString id = QString::number(++m_lastId);
        m_sent.append(request);
        // The parameters as they went out: a page may change its request object later.
        m_waiting.append(Waiting{id, request, request->normalParams(), std::move(complete)});
        return id;
    }
    void cancel(const QString& requestId) override {
        m_waiting.removeIf([&](const Waiting& w) { return w.id == requestId; });
    }

    // Answers the oldest request still waiting; false when none waits.
    bool answer(const KPNetworkResponse& response) { return answerAt(0, response); }
    // Answers the request sent last of those still waiting; false when none waits.
    bool answerLatest(const KPNetworkResponse& response) { return answerAt(m_waiting.size() - 1, response); }
    int waitingCount() const { return int(m_waiting.size()); }
    // The parameters of the oldest request still waiting, as they were when it was sent.
    QJsonObject oldestWaitingParams() const {
        return m_waiting.isEmpty() ? QJsonObject() : m_waiting.first().params;
    }
    // Every request sent, oldest first.
    const QList<std::shared_ptr<KPNetworkRequest>>& sent() const { return m_sent; }

private:
    bool answerAt(qsizetype index, const KPNetworkResponse& response) {
        if (m_waiting.isEmpty())
            return false;
        const Waiting waiting = m_waiting.takeAt(index);
        if (waiting.complete)
            waiting.complete(response);
        return true;
    }

    struct Waiting {
        QString id;
        std::shared_ptr<KPNetworkRequest> request;
        QJsonObject params;
        KPNetworkModule::CompletionBlock complete;
    };
    int m_lastId = 0;
    QList<Waiting> m_waiting;
    QList<std::shared_ptr<KPNetworkRequest>> m_sent;
};
