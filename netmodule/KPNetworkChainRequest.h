#pragma once

#include <QList>
#include <functional>
#include <memory>

#include "KPNetworkResponse.h"

class KPNetworkRequest;

// Requests sent one after another: the first filled in by onFirst, each next one by an onNext
// callback from the previous step's record. The completion runs once with every record.
class KPNetworkChainRequest {
public:
    using FirstBlock = std::function<void(KPNetworkRequest* request)>;
    // Set *sendNext to false to end the chain successfully without sending this request.
    using NextBlock =
        std::function<void(KPNetworkRequest* request, const KPNetworkResponse& previous, bool* sendNext)>;
    using CompleteBlock = std::function<void(const QList<KPNetworkResponse>& responses, bool success)>;

    KPNetworkChainRequest();

    KPNetworkChainRequest& onFirst(FirstBlock firstBlock);
    KPNetworkChainRequest& onNext(NextBlock nextBlock);

    // Records one step's result; true when the chain has ended.
    bool onFinishedOneRequest(KPNetworkRequest* request, const KPNetworkResponse& response);
    void cleanCallbackBlocks();

    KPNetworkRequest* runningRequest() const { return m_runningRequest.get(); }
    std::shared_ptr<KPNetworkRequest> runningRequestHandle() const { return m_runningRequest; }
    QList<NextBlock> nextBlockArray() const { return m_nextBlockArray; }
    QList<KPNetworkResponse> responseArray() const { return m_responseArray; }
    CompleteBlock completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(CompleteBlock block) { m_completeBlock = std::move(block); }

private:
    std::shared_ptr<KPNetworkRequest> m_runningRequest;
    QList<NextBlock> m_nextBlockArray;
    QList<KPNetworkResponse> m_responseArray;
    CompleteBlock m_completeBlock;
};
