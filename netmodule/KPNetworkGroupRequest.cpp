/*
 * Counts finished members under a lock and, when the count reaches the number added, reports the
 * outcome and drops the callback.
 */
#include "KPNetworkGroupRequest.h"

#include "KPNetworkRequest.h"

KPNetworkGroupRequest::KPNetworkGroupRequest() = default;

void KPNetworkGroupRequest::addRequest(std::shared_ptr<KPNetworkRequest> request) {
    if (request)
        m_requestArray.append(std::move(request));
}

bool KPNetworkGroupRequest::onFinishedOneRequest(KPNetworkRequest* request,
                                                 const KPNetworkResponse* response) {
    (void)request;
    QMutexLocker locker(&m_lock);
    if (response)
        m_responseArray.append(*response);
    // The flag stays set once raised; a null response raises it but adds no record, so there can
    // be fewer records than members.
    m_failed = m_failed || !response || response->status() == ResponseStatusFailed;
    ++m_finishedCount;
    // Add every member before the first one finishes: otherwise a count of 1 out of 1 ends the
    // group early.
    if (m_finishedCount == uint(m_requestArray.size())) {
        if (m_completeBlock) {
            const CompleteBlock complete = m_completeBlock;
            complete(m_responseArray, !m_failed);
        }
        cleanCallbackBlocks();
        return true;
    }
    return false;
}

void KPNetworkGroupRequest::cleanCallbackBlocks() {
    m_completeBlock = nullptr;
}
