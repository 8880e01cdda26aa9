#include "KTQtHttpBackend.h"

#include "KTQtHttpClient.h"

#include <KTReachability.h>

#include <QNetworkInformation>

namespace {

KTReachability::Status statusOf(const QNetworkInformation* info) {
    if (!info)
        return KTReachability::StatusViaWiFi;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return KTReachability::StatusNotReachable;
    case QNetworkInformation::Reachability::Unknown:
        return KTReachability::StatusViaWiFi;
    default:
        break;
    }
    return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
               ? KTReachability::StatusViaWWAN
               : KTReachability::StatusViaWiFi;
}

} // namespace

KTQtHttpBackend* KTQtHttpBackend::instance() {
    static KTQtHttpBackend backend;
    return &backend;
}

KTHttpClient* KTQtHttpBackend::createClient(QObject* parent) {
    return new KTQtHttpClient(parent);
}

bool KTQtHttpBackend::loadReachability() {
    return (QNetworkInformation::loadDefaultBackend() ||
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) &&
           QNetworkInformation::instance();
}

int KTQtHttpBackend::reachability() {
    return statusOf(QNetworkInformation::instance());
}

void KTQtHttpBackend::watchReachability(QObject* context, std::function<void(int status)> changed) {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !changed)
        return;
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context,
                     [info, changed] { changed(statusOf(info)); });
}

KTHttpBackend* korvel_http_backend() {
    return KTQtHttpBackend::instance();
}
