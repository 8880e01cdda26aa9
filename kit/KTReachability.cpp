#include "KTReachability.h"

#include "KTNotificationCenter.h"
#include "KTScheduler.h"

#include <QNetworkInformation>

const QString KTReachability::DidChangeNotification = QStringLiteral("KTReachabilityDidChangeNotification");

KTReachability& KTReachability::shared() {
    static KTReachability* instance = new KTReachability;
    return *instance;
}

static KTReachability::Status fromQt(QNetworkInformation* info) {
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

void KTReachability::startMonitoring() {
    if (m_monitoring)
        return;
    m_monitoring = true;
    QNetworkInformation* info = nullptr;
    if (QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        info = QNetworkInformation::instance();
    if (info) {
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this, info]() {
            if (!m_testOverride)
                update(fromQt(info));
        });
    }
    QPointer<QNetworkInformation> guard(info);
    KTScheduler::runOnMain([this, guard]() {
        if (!m_testOverride)
            update(guard ? fromQt(guard) : StatusViaWiFi);
    });
}

std::optional<int> KTReachability::notifiedStatus(const QVariantMap& userInfo) {
    const QVariant value = userInfo.value(QStringLiteral("status"));
    bool ok = false;
    const int status = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return status;
}

void KTReachability::setStatusForTesting(Status status) {
    m_testOverride = true;
    update(status);
}

void KTReachability::update(Status status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
    KTNotificationCenter::defaultCenter().post(DidChangeNotification, this,
                                               {{QStringLiteral("status"), int(status)}});
}
