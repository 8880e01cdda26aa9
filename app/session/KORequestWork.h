#pragma once

#include "session/KONetworkBaseRequest.h"
#include "session/KORequestSender.h"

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
        return send(KORequestSender::shared(), request, std::move(complete));
    }

    // The same through the given sender (the shared module's when null).
    static KTDisposable send(KORequestSender* sender, const std::shared_ptr<KPNetworkRequest>& request,
                             Completion complete) {
        if (!sender)
            sender = KORequestSender::shared();
        auto cancelled = std::make_shared<bool>(false);
        const QString requestId =
            sender->send(request, [cancelled, complete](const KPNetworkResponse& response) {
                if (!*cancelled && complete)
                    complete(response);
            });
        return KTDisposable([cancelled, sender, requestId]() {
            if (*cancelled)
                return;
            *cancelled = true;
            sender->cancel(requestId);
        });
    }

    // The failure as commands report it: the text pages show travels in the domain.
    static KTError errorOf(const KPNetworkResponse& response) {
        const KPNetworkError error = response.error();
        return KTError{int(error.code()), error.domain(), error.domain(), response.isAnswered()};
    }
};
