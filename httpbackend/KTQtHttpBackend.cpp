/*
 * Serves Qt Network through one process-wide backend, which creates clients and reports
 * reachability. Without a loaded QNetworkInformation backend, reachability() answers Wi-Fi and
 * watchReachability() connects nothing, so loading has to come first.
 */
#include "KTQtHttpBackend.h"

#include "KTNetworkWatch.h"
#include "KTQtHttpClient.h"

#include <QNetworkInformation>

KTQtHttpBackend* KTQtHttpBackend::instance() {
    static KTQtHttpBackend backend;
    return &backend;
}

KTHttpClient* KTQtHttpBackend::createClient(QObject* parent) {
    return new KTQtHttpClient(parent);
}

bool KTQtHttpBackend::loadReachability() {
    // The lookup by feature runs only if the platform's default backend fails to load.
    return (QNetworkInformation::loadDefaultBackend() ||
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) &&
           QNetworkInformation::instance();
}

int KTQtHttpBackend::reachability() {
    return KTNetworkWatch::statusOf(QNetworkInformation::instance());
}

void KTQtHttpBackend::watchReachability(QObject* context, std::function<void(int status)> changed) {
    KTNetworkWatch::follow(QNetworkInformation::instance(), context, std::move(changed));
}

KTHttpBackend* korvel_http_backend() {
    return KTQtHttpBackend::instance();
}
