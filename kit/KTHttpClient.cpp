#include "KTHttpClient.h"

#include "KTHttpBackend.h"

#include <QTimer>

KTHttpClient* KTHttpClient::create(QObject* parent) {
    if (KTHttpBackend* backend = KTHttpBackend::shared())
        return backend->createClient(parent);
    return new KTHttpClient(parent);
}

KTHttpReply* KTHttpClient::send(const KTHttpRequest& request) {
    auto* reply = new KTHttpReply(request.url(), this);
    QTimer::singleShot(0, reply, [reply] { reply->finishUnsent(); });
    return reply;
}
