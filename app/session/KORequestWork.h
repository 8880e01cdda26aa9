#pragma once

#include "session/KONetworkBaseRequest.h"

#include <KPNetworkModule.h>
#include <KPNetworkResponse.h>
#include <KTCommand.h>
#include <KTDisposable.h>

#include <functional>
#include <memory>

// Runs one request as a command execution: sends it through the shared module and returns what
// cancels it. A cancelled request still completes once in the module, as a failure; that late
// completion is swallowed here so a disposed execution reports nothing.
class KORequestWork {
public:
    using Completion = std::function<void(const KPNetworkResponse&)>;

    static KTDisposable send(const std::shared_ptr<KPNetworkRequest>& request, Completion complete) {
        auto cancelled = std::make_shared<bool>(false);
        const QString requestId =
            KONetworkBaseRequest::send(request, [cancelled, complete](const KPNetworkResponse& response) {
                if (!*cancelled && complete)
                    complete(response);
            });
        return KTDisposable([cancelled, requestId]() {
            if (*cancelled)
                return;
            *cancelled = true;
            KPNetworkModule::shareModule()->cancelRequestWithRequestID(requestId);
        });
    }

    // The failure as commands report it: the text pages show travels in the domain.
    static KTError errorOf(const KPNetworkResponse& response) {
        const KPNetworkError error = response.error();
        return KTError{int(error.code()), error.domain(), error.domain(), response.isAnswered()};
    }
};
