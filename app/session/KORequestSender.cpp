/*
 * Supplies the sender behind KORequestSender::shared(): a stateless adapter that starts requests
 * through KONetworkBaseRequest and cancels them by identifier in the shared KPNetworkModule.
 */
#include "session/KORequestSender.h"

#include "session/KONetworkBaseRequest.h"

namespace {
class KOModuleRequestSender : public KORequestSender {
public:
    QString send(const std::shared_ptr<KPNetworkRequest>& request,
                 KPNetworkModule::CompletionBlock complete) override {
        return KONetworkBaseRequest::send(request, std::move(complete));
    }
    void cancel(const QString& requestId) override {
        // An empty identifier means nothing was sent, so there is nothing to cancel.
        if (!requestId.isEmpty())
            KPNetworkModule::shareModule()->cancelRequestWithRequestID(requestId);
    }
};
} // namespace

KORequestSender* KORequestSender::shared() {
    static KOModuleRequestSender sender;
    return &sender;
}
