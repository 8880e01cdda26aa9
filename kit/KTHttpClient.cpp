/*
 * Hands out the backend's client, or a plain one whose replies only finish with an error.
 */
#include "KTHttpClient.h"

#include "KTHttpBackend.h"
#include "KTScheduler.h"

#include <QPointer>

KTHttpClient* KTHttpClient::create(QObject* parent) {
    if (KTHttpBackend* backend = KTHttpBackend::shared())
        return backend->createClient(parent);
    return new KTHttpClient(parent);
}

KTHttpReply* KTHttpClient::send(const KTHttpRequest& request) {
    auto* reply = new KTHttpReply(request.url(), this);
    // The QPointer turns null if the reply is deleted before this runs.
    KTScheduler::runOnMain([reply = QPointer<KTHttpReply>(reply)] {
        if (reply)
            reply->finishUnsent();
    });
    return reply;
}
