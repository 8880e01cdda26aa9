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
    m_stopped = false;
    QNetworkInformation* info = nullptr;
    if (QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        info = QNetworkInformation::instance();
    if (info && !m_connected) {
        m_connected = true;
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this, info]() {
            if (!m_testOverride)
                update(fromQt(info));
        });
    }
    // The status of the moment comes on the next turn of the event loop, as the phone's monitor
    // gives it, and is reported when it differs from the last report (a change while stopped);
    // a stop (or another start) before then takes it back.
    QPointer<QNetworkInformation> guard(info);
    const quint64 start = ++m_starts;
    KTScheduler::runOnMain([this, guard, start]() {
        if (!m_monitoring || start != m_starts)
            return;
        if (!m_testOverride)
            m_latest = guard ? fromQt(guard) : StatusViaWiFi;
        update(m_latest);
    });
}

void KTReachability::stopMonitoring() {
    // A monitor that never ran has nothing to stop.
    if (!m_monitoring)
        return;
    m_monitoring = false;
    m_stopped = true;
    ++m_starts;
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
    m_latest = status;
    if (m_stopped || status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
    KTNotificationCenter::defaultCenter().post(DidChangeNotification, this,
                                               {{QStringLiteral("status"), int(status)}});
}
