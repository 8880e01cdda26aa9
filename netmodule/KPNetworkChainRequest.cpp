/*
 * Steps through a chain of requests: onFirst fills in the first one, and each result given to
 * onFinishedOneRequest either makes the next request the running one or ends the chain, handing
 * over the responses so far and dropping the callbacks.
 */
#include "KPNetworkChainRequest.h"

#include "KPNetworkRequest.h"

KPNetworkChainRequest::KPNetworkChainRequest() = default;

KPNetworkChainRequest& KPNetworkChainRequest::onFirst(FirstBlock firstBlock) {
    Q_ASSERT_X(firstBlock, "KPNetworkChainRequest", "The first block for chain requests can't be nil.");
    Q_ASSERT_X(m_nextBlockArray.isEmpty(), "KPNetworkChainRequest",
               "The `-onFirst:` method must called befault `-onNext:` method");
    if (!firstBlock)
        return *this; // without a first request the chain is never sent
    m_runningRequest = std::make_shared<KPNetworkRequest>();
    firstBlock(m_runningRequest.get());
    return *this;
}

KPNetworkChainRequest& KPNetworkChainRequest::onNext(NextBlock nextBlock) {
    Q_ASSERT_X(nextBlock, "KPNetworkChainRequest", "The next block for chain requests can't be nil.");
    if (nextBlock)
        m_nextBlockArray.append(std::move(nextBlock));
    return *this;
}

bool KPNetworkChainRequest::onFinishedOneRequest(KPNetworkRequest* request,
                                                 const KPNetworkResponse& response) {
    (void)request;
    m_responseArray.append(response);
    const auto finish = [this](bool success) {
        if (m_completeBlock) {
            // The local copy keeps the callable alive while it runs, even if it clears or replaces
            // m_completeBlock.
            const CompleteBlock complete = m_completeBlock;
            complete(m_responseArray, success);
        }
        cleanCallbackBlocks();
        return true;
    };
    if (response.status() == ResponseStatusFailed)
        return finish(false);
    // k counts the results so far, so block k - 1 prepares the next request: with two blocks, the
    // first result runs block 0, and the third gives k = 3 and ends the chain.
    const qsizetype k = m_responseArray.size();
    if (k <= m_nextBlockArray.size()) {
        m_runningRequest = std::make_shared<KPNetworkRequest>();
        bool sendNext = true;
        const NextBlock next = m_nextBlockArray.at(k - 1);
        next(m_runningRequest.get(), response, &sendNext);
        if (!sendNext)
            return finish(true);
        return false;
    }
    return finish(true);
}

void KPNetworkChainRequest::cleanCallbackBlocks() {
    // m_responseArray is left alone, so the records stay readable after the chain ends.
    m_runningRequest.reset();
    m_completeBlock = nullptr;
    m_nextBlockArray.clear();
}
