#pragma once

#include <QList>
#include <QMutex>
#include <functional>
#include <memory>

#include "KPNetworkResponse.h"

class KPNetworkRequest;

// Requests sent together; the completion runs once, when every member has finished, with the
// records in the order they finished and false when any of them failed.
class KPNetworkGroupRequest {
public:
    using CompleteBlock = std::function<void(const QList<KPNetworkResponse>& responses, bool success)>;

    KPNetworkGroupRequest();

    // The group keeps the member until the group is gone.
    void addRequest(std::shared_ptr<KPNetworkRequest> request);

    // Records one member's result; true when the group has ended. A member without a record
    // (refused by the request interceptors) counts as finished and failed.
    bool onFinishedOneRequest(KPNetworkRequest* request, const KPNetworkResponse* response);
    void cleanCallbackBlocks();

    bool isFailed() const { return m_failed; }
    QList<std::shared_ptr<KPNetworkRequest>> requestArray() const { return m_requestArray; }
    QList<KPNetworkResponse> responseArray() const { return m_responseArray; }
    uint finishedCount() const { return m_finishedCount; }
    CompleteBlock completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(CompleteBlock block) { m_completeBlock = std::move(block); }
    void resetResponses() { m_responseArray.clear(); }

private:
    bool m_failed = false;
    QList<std::shared_ptr<KPNetworkRequest>> m_requestArray;
    QList<KPNetworkResponse> m_responseArray;
    // Members finish on the main thread one at a time; the lock keeps the bookkeeping sound if
    // that ever changes.
    QRecursiveMutex m_lock;
    uint m_finishedCount = 0;
    CompleteBlock m_completeBlock;
};
