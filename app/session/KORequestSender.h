#pragma once

#include <KPNetworkModule.h>

#include <QString>
#include <memory>

class KPNetworkRequest;

// Where a view model sends its requests: the shared HTTP module in the app. A page takes one in
// its constructor, so its tests answer the very requests the page sent.
class KORequestSender {
public:
    virtual ~KORequestSender() = default;
    // The shared HTTP module.
    static KORequestSender* shared();

    // Sends the request, keeping it alive until it completes (or is refused); returns the request
    // identifier (empty when nothing was sent).
    virtual QString send(const std::shared_ptr<KPNetworkRequest>& request,
                         KPNetworkModule::CompletionBlock complete) = 0;
    virtual void cancel(const QString& requestId) = 0;
};
